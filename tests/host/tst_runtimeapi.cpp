// The runtime's embedding interface over Qt, offscreen. The interface makes the application
// object itself, so this test has a main of its own and no QApplication before the first
// controller.
#include "runtime/Engine.h"
#include "runtime/corvani_runtime.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QtTest>
#include <cstdio>

namespace {
const std::u16string kAssets = u"data/assets";
const std::u16string kIcu = u"data/icudtl.dat";
// Only the real application's path is absolute; the assets and ICU paths stay relative.
const std::u16string kApp = QStringLiteral(CORVANI_BIN_DIR "/data/libapp.so").toStdU16String();
const std::u16string kTestApp = QStringLiteral(CORVANI_TEST_APP).toStdU16String();

CorvaniProject project(const std::u16string& library)
{
    // The project holds pointers into the caller's strings, so `library` must outlive every use of
    // the returned value; the entry arguments are null with a count of 0.
    return {kAssets.c_str(), kIcu.c_str(), library.c_str(), nullptr, 0};
}

// The view reference is used directly as a QWidget pointer.
QWidget* widget(CorvaniViewRef view) { return reinterpret_cast<QWidget*>(view); }

// The child mode: the view's logical size for 1280 x 720 physical pixels.
int printViewSize()
{
    const CorvaniProject p = project(kTestApp);
    // 1280 x 720 is in physical pixels; the parent process compares the logical size printed
    // below.
    CorvaniViewControllerRef controller = CorvaniViewControllerCreate(1280, 720, &p);
    const QWidget* view = widget(CorvaniViewControllerGetView(controller));
    // With no view it prints "-1x-1", which matches no expected row.
    std::printf("%dx%d\n", view ? view->width() : -1, view ? view->height() : -1);
    CorvaniViewControllerDestroy(controller);
    return 0;
}
}  // namespace

class RuntimeApiTest : public QObject {
    Q_OBJECT

private slots:
    void viewSizeIsPhysicalOverRatio_data()
    {
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QByteArray>("size");
        QTest::newRow("ratio 1") << "1" << QByteArray("1280x720");
        // With a ratio of 2, 1280 / 2 = 640 and 720 / 2 = 360.
        QTest::newRow("ratio 2") << "2" << QByteArray("640x360");
    }

    void viewSizeIsPhysicalOverRatio()
    {
        QFETCH(QString, ratio);
        QFETCH(QByteArray, size);
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        // The scale factor must be set before an application object exists, and this process
        // already made one in main, so a child process measures instead.
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), ratio);
        child.setProcessEnvironment(environment);
        // The child is this same executable; main sees the flag and prints the size before Qt Test
        // runs.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-view-size")});
        QVERIFY(child.waitForFinished(kEventWaitMs));
        // trimmed() drops the newline from printf, leaving "1280x720" or "640x360".
        QCOMPARE(child.readAllStandardOutput().trimmed(), size);
    }

    void missingPartsGiveAControllerWithout_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("engine");
        QTest::newRow("no library: no engine") << QStringLiteral("/nonexistent/libapp.so") << false;
        // The test application loads and gives an engine, but under CORVANI_TEST_APP=noview it
        // gives no view.
        QTest::newRow("no view from the application: no view") << QStringLiteral(CORVANI_TEST_APP) << true;
    }

    void missingPartsGiveAControllerWithout()
    {
        QFETCH(QString, library);
        QFETCH(bool, engine);
        // Set only around the create call and unset right after, so later tests get the test
        // application's normal behaviour.
        qputenv("CORVANI_TEST_APP", "noview");
        const std::u16string path = library.toStdU16String();
        const CorvaniProject p = project(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot start the application"));
        CorvaniViewControllerRef controller = CorvaniViewControllerCreate(1280, 720, &p);
        qunsetenv("CORVANI_TEST_APP");
        // In both rows a controller still comes back, just without the missing parts.
        QVERIFY(controller);
        QCOMPARE(CorvaniViewControllerGetEngine(controller) != nullptr, engine);
        QVERIFY(!CorvaniViewControllerGetView(controller));
        CorvaniViewControllerDestroy(controller);
    }

    // The real application: a first frame while hidden, one callback, nothing claimed, and a
    // second controller after the first was released (the library stays loaded).
    void applicationLifecycle()
    {
        // `arguments` outlives both rounds because the project points into its storage.
        const std::vector<const char*> arguments = {"-style", "fusion"};
        CorvaniProject p = project(kApp);
        p.entry_arguments = arguments.data();
        p.entry_argument_count = arguments.size();
        for (int round = 0; round < 2; ++round) {
            CorvaniViewControllerRef controller = CorvaniViewControllerCreate(800, 600, &p);
            CorvaniEngineRef engine = CorvaniViewControllerGetEngine(controller);
            // QPointer turns null when the widget is deleted, which the check after destroying the
            // controller relies on.
            QPointer<QWidget> view = widget(CorvaniViewControllerGetView(controller));
            QVERIFY(engine && view);
            QVERIFY(CorvaniViewGetNativeWindow(CorvaniViewControllerGetView(controller)));
            QCOMPARE(view->objectName(), QStringLiteral("CorvaniApp"));

            struct Frames {
                int count = 0;
                bool hidden = true;
                QWidget* view = nullptr;
            } frames{0, true, view};
            // The lambda captures nothing, so it converts to a plain function pointer; the state
            // reaches it through the `frames` pointer.
            CorvaniEngineSetNextFrameCallback(
                engine,
                [](void* data) {
                    auto* f = static_cast<Frames*>(data);
                    ++f->count;
                    // `hidden` stays true only if the view was invisible at every call.
                    f->hidden = f->hidden && !f->view->isVisible();
                },
                &frames);
            CorvaniViewControllerForceRedraw(controller);
            // Two forced redraws but one expected call: the callback covers the next frame only.
            CorvaniViewControllerForceRedraw(controller);
            QCOMPARE(frames.count, 1);
            QVERIFY(frames.hidden);

            // The preset 7 shows that a message the controller does not handle leaves `result`
            // untouched.
            intptr_t result = 7;
            QVERIFY(!CorvaniViewControllerHandleTopLevelWindowProc(controller, nullptr, 0x0005, 0, 0, &result));
            QCOMPARE(result, intptr_t(7));
            CorvaniEngineReloadSystemFonts(engine);

            CorvaniViewControllerDestroy(controller);
            // Destroying the controller deletes the view widget.
            QVERIFY(!view);
        }
        // Qt saw the program name only, never the entry arguments.
        QCOMPARE(QCoreApplication::arguments(), QStringList{QStringLiteral("CorvaniOS")});
    }
};

int main(int argc, char** argv)
{
    // Checked before any application object exists, so the child never runs the tests.
    if (argc > 1 && qstrcmp(argv[1], "--print-view-size") == 0)
        return printViewSize();
    // The interface makes the application object; Qt Test then runs on it.
    const std::u16string none = u"/nonexistent/libapp.so";
    const CorvaniProject p = project(none);
    // A missing library is enough: the only effect needed is the application object that the
    // interface makes, which qExec then uses.
    CorvaniViewControllerDestroy(CorvaniViewControllerCreate(1, 1, &p));
    RuntimeApiTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_runtimeapi.moc"
