// The Linux host window in-process: plug-in registration, geometry, and showing only once
// the application's first frame exists.
#include "LinuxHostWindow.h"
#include "runtime/ChannelRegistry.h"
#include "support/TestEnv.h"

#include <QSignalSpy>
#include <QtTest>

class HostWindowTest : public QObject {
    Q_OBJECT

    static runtime::AppProject project()
    {
        runtime::AppProject p;
        p.assetsPath = QStringLiteral("data/assets");
        p.libraryPath = QStringLiteral("data/libapp.so");
        p.entryArguments = {"--one", QByteArray("zwei drei")};
        return p;
    }

private slots:
    void initTestCase() { TestEnv::isolateFolders(); }

    // The spy is attached before open() so that a firstFrameShown sent during open() would still
    // be counted.
    void opensHiddenThenShowsOnFirstFrame()
    {
        LinuxHostWindow window(project());
        // The relative libraryPath is looked for under this folder; the other test points it at
        // the temporary folder, where open() fails.
        window.setProgramFolder(QStringLiteral(CORVANI_BIN_DIR));
        // Past the wait below: only the first frame can show the window, however slow it comes.
        window.setFirstFrameSafetyMs(2 * kEventWaitMs);
        QSignalSpy shown(&window, &LinuxHostWindow::firstFrameShown);
        // open() succeeds while the window is still hidden; only the first frame may show it.
        QVERIFY(window.open(QStringLiteral("Corvani OS"), QPoint(10, 10), QSize(1280, 720)));
        QVERIFY(!window.isVisible());
        QVERIFY(window.engine() && window.engine()->view());
        // The order of the three registered plug-ins is compared exactly.
        QCOMPARE(window.engine()->pluginRegistry().registeredPlugins(),
                 QStringList({"audio_playback", "protected_storage", "audio_recording"}));
        for (const char* channel : {"corvani/audio_playback", "corvani/protected_storage", "corvani/audio_recording"})
            QVERIFY(runtime::ChannelRegistry::hasHandler(QString::fromLatin1(channel)));
        QCOMPARE(window.windowTitle(), QStringLiteral("Corvani OS"));
        QCOMPARE(window.size(), QSize(1280, 720));
        // The view has the window's full size, not a smaller default, from the first frame on.
        QCOMPARE(window.engine()->view()->size(), window.size());  // the first frame's size
        QCOMPARE(window.pos(), QPoint(10, 10));
        QVERIFY(shown.wait(kEventWaitMs));
        QVERIFY(window.isVisible());
        // One emission so far; after another 50 ms the count must still be one, so later frames
        // never send it again.
        QCOMPARE(shown.count(), 1);
        QTest::qWait(50);
        QCOMPARE(shown.count(), 1);
    }

    void missingLibraryFailsToOpen()
    {
        LinuxHostWindow window(project());
        window.setProgramFolder(QDir::tempPath());
        // The warning is declared before open() so that Qt Test treats it as expected output.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot start the application"));
        QVERIFY(!window.open(QStringLiteral("Corvani OS"), QPoint(10, 10), QSize(1280, 720)));
        QVERIFY(!window.isVisible());
    }
};

// QTEST_MAIN makes the application object and runs the slots in declaration order.
QTEST_MAIN(HostWindowTest)
#include "tst_hostwindow.moc"
