// The fixed delays and limits of the client (the splash's pause, its check limit, the
// installer hand-over delay) never end before their time.
#include "core/async/Async.h"

#include <QElapsedTimer>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

class AsyncTest : public QObject {
    Q_OBJECT
private slots:
    void delaysAreNeverEarly_data()
    {
        QTest::addColumn<bool>("limited");
        QTest::newRow("sleep") << false;
        QTest::newRow("limit on a slow task") << true;
    }
    void delaysAreNeverEarly()
    {
        QFETCH(bool, limited);
        QElapsedTimer clock;
        clock.start();
        if (limited) {
            CompletionSignal late;
            bool slowEnded = false;
            auto slow = [&late, &slowEnded]() -> QCoro::Task<int> {
                co_await qCoro(&late, &CompletionSignal::done);
                slowEnded = true;
                co_return 1;
            };
            const auto result = QCoro::waitFor(async::withTimeout(slow(), 1000ms));
            // Lets the task end before its signal goes: the wake-up is queued, and dropped
            // unread with `late`, which would leave the task suspended for good.
            emit late.done();
            QCoreApplication::sendPostedEvents(&late, QEvent::MetaCall);
            QVERIFY(slowEnded);
            QVERIFY(!result);
        } else {
            QCoro::waitFor(async::sleepFor(1000ms));
        }
        QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
    }

    void limitPassesTheResultThrough()
    {
        auto quick = []() -> QCoro::Task<int> {
            co_await async::sleepFor(10ms);
            co_return 7;
        };
        QCOMPARE(QCoro::waitFor(async::withTimeout(quick(), 1000ms)), std::optional<int>(7));
    }
};

QTEST_GUILESS_MAIN(AsyncTest)
#include "tst_async.moc"
