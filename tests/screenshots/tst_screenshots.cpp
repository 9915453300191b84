#include "screenshots/Screenshots.h"
#include "shared/controls/SearchField.h"
#include "support/MnemonicWalker.h"

#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QToolButton>
#include <QtTest>

bool registerShot(Shot shot)
{
    const_cast<QList<Shot>&>(registeredShots()).append(std::move(shot));
    return true;
}

const QList<Shot>& registeredShots()
{
    static QList<Shot> shots;
    return shots;
}

bool waitUntilLoaded(ScreenHarness& h, QWidget* page, int timeoutMs)
{
    DataPage* data = qobject_cast<DataPage*>(page);
    if (!data)
        data = page->findChild<DataPage*>();
    if (!data)
        return true;
    QPointer<DataPage> guard(data);
    return QTest::qWaitFor([&] { return guard && guard->face() != DataPage::Face::loading; }, timeoutMs);
}

class TestScreenshots : public QObject {
    Q_OBJECT
    ScreenHarness h;

private slots:
    void initTestCase() { h.initTestCase(); }
    void cleanup() { h.cleanup(); }

    void shot_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("size");
        const auto& shots = registeredShots();
        for (int i = 0; i < shots.size(); ++i)
            for (const QSize& size : shots[i].sizes)
                QTest::addRow("%s %dx%d", qPrintable(shots[i].name), size.width(), size.height()) << i << size;
        if (shots.isEmpty())
            QTest::newRow("none") << -1 << QSize();
    }
    void shot()
    {
        QFETCH(int, index);
        QFETCH(QSize, size);
        if (index < 0)
            QSKIP("no screenshots registered");
        const Shot& shot = registeredShots()[index];
        h.init(shot.email);
        if (shot.prepare)
            shot.prepare(h);
        QWidget* page = h.mount(shot.open(h), size.width(), size.height());
        QVERIFY(page);
        if (shot.arrange)
            QVERIFY2(shot.arrange(h, page), qPrintable(shot.name));
        else
            QVERIFY(waitUntilLoaded(h, page));
        QTest::qWait(50);  // lets pictures and animations settle
        // Every label as it shows once loaded: a single "&" must not turn into a mnemonic.
        VERIFY_NO_MANGLED_LABELS(h.window.get());
        if (QDialog* dialog = h.dialog(0))
            VERIFY_NO_MANGLED_LABELS(dialog);
        // A search box offers to clear only what it holds.
        for (SearchField* search : h.window->findChildren<SearchField*>())
            for (QToolButton* b : search->findChildren<QToolButton*>())
                if (b->defaultAction() == search->clearAction())
                    QVERIFY2(b->isVisibleTo(search) == !search->text().isEmpty(), qPrintable(search->objectName()));
        QPixmap pixels = h.window->grab();
        QVERIFY(!pixels.isNull());
        // An open dialog is a window of its own: drawn centred over the dimmed page, as on screen.
        if (QDialog* dialog = h.dialog(0)) {
            QPainter painter(&pixels);
            painter.fillRect(QRect(QPoint(), pixels.deviceIndependentSize().toSize()), QColor(15, 23, 42, 90));
            const QPixmap front = dialog->grab();
            const QSize room = pixels.deviceIndependentSize().toSize();
            const QSize shown = front.deviceIndependentSize().toSize().boundedTo(room);
            painter.drawPixmap(QRect(QPoint((room.width() - shown.width()) / 2, (room.height() - shown.height()) / 2), shown), front);
        }
        const QString dir = qEnvironmentVariable("CORVANI_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(pixels.save(QStringLiteral("%1/%2_%3x%4.png").arg(dir, shot.name).arg(size.width()).arg(size.height())));
        }
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
