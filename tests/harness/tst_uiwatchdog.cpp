// The UI watch of every test program judges a block by the UI thread's own CPU time: a step that
// spins past the bound fails its test function, one that takes long on the clock only because
// it waits or shares its core with other work does not, and a loop that never comes back ends
// the program naming where it stopped. Each block runs in a child (this program again), whose
// verdict is what is checked.
#include "support/UiWatchdog.h"

#include <QProcess>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <time.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

const char* const kChildVariable = "CORVANI_UI_WATCH_CHILD";

std::chrono::nanoseconds threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Keeps the calling thread running until it has spent `cpu` of its own CPU time.
void spin(std::chrono::nanoseconds cpu)
{
    const auto end = threadCpu() + cpu;
    while (threadCpu() < end) {
    }
}

// The first core this process may run on, and a mask of it alone.
cpu_set_t oneCore()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    return one;
}

}  // namespace

class UiWatchdogTest : public QObject {
    Q_OBJECT

    // Small, so that each block is short; the blocks are several times past it or well within.
    static constexpr std::chrono::milliseconds kBound{300};

private slots:
    void blocks_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("said");
        QTest::newRow("spins past the bound") << QStringLiteral("spins") << true
                                              << QStringLiteral("FAIL!  : UiWatchdogTest::child(spins) The event loop was blocked in child(spins)");
        QTest::newRow("works within the bound on a core shared with eight busy threads")
            << QStringLiteral("shared core") << false << QStringLiteral("PASS   : UiWatchdogTest::child(shared core)");
        QTest::newRow("sleeps past the bound") << QStringLiteral("sleeps") << false
                                               << QStringLiteral("PASS   : UiWatchdogTest::child(sleeps)");
        QTest::newRow("waits for good") << QStringLiteral("waits for good") << true
                                        << QStringLiteral("in child(waits for good) and does not come back");
    }
    void blocks()
    {
        QFETCH(QString, block);
        QFETCH(bool, fails);
        QFETCH(QString, said);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        // A program ended by the watch needs no debugger's stack trace (seconds of gdb) here.
        env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child:") + block});
        QVERIFY(child.waitForStarted());
        // Only against a child that hangs: every block ends on its own within seconds.
        QVERIFY(child.waitForFinished(600000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(output.contains(said), qPrintable(output));
        QCOMPARE(child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0, fails);
    }

    // The blocks, run only in a child: each one blocks the event loop, then lets it answer.
    void child_data()
    {
        QTest::addColumn<QString>("block");
        for (const char* block : {"spins", "shared core", "sleeps", "waits for good"})
            QTest::newRow(block) << QString::fromLatin1(block);
    }
    void child()
    {
        if (!qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("a block run by blocks() in a child");
        QFETCH(QString, block);
        uiwatchdog::setBound(kBound);
        // Starts from an answered heartbeat: the next is posted during the block.
        QTest::qWait(0);
        if (block == QLatin1String("spins")) {
            spin(5 * kBound);
        } else if (block == QLatin1String("shared core")) {
            // The UI thread does a third of its bound of work on one core with eight threads
            // that never stop: it gets a ninth of the core, so the work takes three times the
            // bound on the clock.
            const cpu_set_t core = oneCore();
            pthread_setaffinity_np(pthread_self(), sizeof core, &core);
            std::atomic<bool> stop{false};
            std::vector<std::thread> busy;
            for (int i = 0; i < 8; ++i)
                busy.emplace_back([&stop, core] {
                    pthread_setaffinity_np(pthread_self(), sizeof core, &core);
                    while (!stop) {
                    }
                });
            const auto from = std::chrono::steady_clock::now();
            spin(kBound / 3);
            const auto took = std::chrono::steady_clock::now() - from;
            stop = true;
            for (auto& t : busy)
                t.join();
            // Without it the row would show nothing; more load only makes it longer.
            QVERIFY2(took > kBound, "the busy threads did not share the core");
        } else if (block == QLatin1String("sleeps")) {
            std::this_thread::sleep_for(10 * kBound);
        } else {
            uiwatchdog::setHangLimit(3s);
            // Past the hang limit many times over; a watch that lets it pass ends the row passing.
            std::this_thread::sleep_for(120s);
        }
        // The heartbeat posted during the block is answered here, in this function.
        QCoreApplication::sendPostedEvents();
    }
};

QTEST_GUILESS_MAIN(UiWatchdogTest)
#include "tst_uiwatchdog.moc"
