#include "support/UiWatchdog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <time.h>

namespace uiwatchdog {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often the loop is asked, and so how late past the bound a block is seen.
constexpr milliseconds kInterval{250};

std::atomic<long long> boundMs{kDefaultBound.count()};
std::atomic<long long> hangLimitMs{kHangLimit.count()};

// A loop spinning this long past its bound will not come back in time for the test run to say
// anything.
milliseconds spinLimit(milliseconds bound) { return bound + milliseconds(60000); }

milliseconds hangLimit() { return milliseconds(hangLimitMs.load()); }

// The UI thread's own CPU time, read from any thread: the kernel counts it only while the
// thread runs, so a busy machine delays it but does not add to it.
clockid_t uiThreadClock;
Clock::duration uiThreadCpu()
{
    timespec t{};
    clock_gettime(uiThreadClock, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

QByteArray where()
{
    // Read from the watchdog's thread while the UI thread is blocked inside that function, so
    // the names stay put; QTest keeps no other record of where a program is.
    const char* function = QTest::currentTestFunction();
    const char* tag = QTest::currentDataTag();
    QByteArray out = function ? QByteArray(function) : QByteArrayLiteral("(between test functions)");
    out += '(';
    if (tag)
        out += tag;
    out += ')';
    return out;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class Receiver;

struct State {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // The heartbeat in flight: when it was posted, the UI thread's CPU time then, and whether
    // the loop has answered it.
    bool pending = false;
    Clock::time_point sentAt;
    Clock::duration cpuAtSend{};
    // Where the loop was when the heartbeat in flight passed the bound; empty before that.
    QByteArray blockedIn;
    Receiver* receiver = nullptr;
    std::thread thread;
};
State* state = nullptr;

const QEvent::Type kHeartbeat = QEvent::Type(QEvent::registerEventType());

// Where each block longer than a second is written (CPU time, then time on the clock), for
// looking at a whole suite's blocks.
void logBlock(const QByteArray& in, Clock::duration cpu, Clock::duration waited)
{
    static const QByteArray path = qgetenv("CORVANI_UI_BLOCK_LOG");
    if (path.isEmpty() || waited < std::chrono::seconds(1))
        return;
    QFile log(QFile::decodeName(path));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write(QCoreApplication::applicationName().toUtf8() + ' ' + in + ' ' +
                  QByteArray::number(seconds(cpu), 'f', 1) + ' ' + QByteArray::number(seconds(waited), 'f', 1) + '\n');
}

// Lives on the UI thread: answering the heartbeat is the loop showing it runs.
class Receiver : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kHeartbeat)
            return QObject::event(e);
        Clock::duration waited;
        Clock::duration cpu;
        QByteArray in;
        {
            std::lock_guard lock(state->mutex);
            state->pending = false;
            waited = Clock::now() - state->sentAt;
            cpu = uiThreadCpu() - state->cpuAtSend;
            in = std::exchange(state->blockedIn, {});
        }
        state->wake.notify_all();
        if (in.isEmpty())
            in = where();
        logBlock(in, cpu, waited);
        const milliseconds limit = bound();
        if (cpu <= limit)
            return true;
        const QByteArray message = QByteArrayLiteral("The event loop was blocked in ") + in + " for " +
                                   QByteArray::number(seconds(cpu), 'f', 1) + " s of the UI thread's CPU time (" +
                                   QByteArray::number(seconds(waited), 'f', 1) +
                                   " s on the clock), longer than the test's bound of " +
                                   QByteArray::number(seconds(limit), 'f', 1) + " s";
        if (QTest::currentTestFunction()) {
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        } else {
            std::fprintf(stderr, "FAIL! %s\n", message.constData());
            std::abort();
        }
        return true;
    }
};

void watch()
{
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        state->pending = true;
        state->sentAt = Clock::now();
        state->cpuAtSend = uiThreadCpu();
        QCoreApplication::postEvent(state->receiver, new QEvent(kHeartbeat));
        while (!state->stopping && state->pending) {
            state->wake.wait_for(lock, kInterval);
            if (!state->pending)
                break;
            const auto waited = Clock::now() - state->sentAt;
            const auto cpu = uiThreadCpu() - state->cpuAtSend;
            const milliseconds limit = bound();
            if (cpu > limit && state->blockedIn.isEmpty()) {
                state->blockedIn = where();
                std::fprintf(stderr, "The event loop has been blocked for more than %.1f s of the UI thread's CPU time in %s\n",
                             seconds(limit), state->blockedIn.constData());
            }
            if (cpu > spinLimit(limit) || waited > hangLimit()) {
                const QByteArray in = state->blockedIn.isEmpty() ? where() : state->blockedIn;
                std::fprintf(stderr,
                             "FAIL! The event loop has been blocked for %.1f s (%.1f s of the UI thread's CPU time) in %s "
                             "and does not come back\n",
                             seconds(waited), seconds(cpu), in.constData());
                std::fflush(stderr);
                std::abort();
            }
        }
        state->wake.wait_for(lock, kInterval, [] { return state->stopping; });
    }
}

void stop()
{
    if (!state)
        return;
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    state->thread.join();
    // A block that lasted to the end (the last test function never went back to the loop).
    const auto cpu = uiThreadCpu() - state->cpuAtSend;
    if (state->pending && cpu > bound()) {
        const QByteArray in = state->blockedIn.isEmpty() ? where() : state->blockedIn;
        std::fprintf(stderr, "FAIL! The event loop was blocked for %.1f s of the UI thread's CPU time in %s until the program ended\n",
                     seconds(cpu), in.constData());
        std::abort();
    }
    delete state->receiver;  // drops a heartbeat still queued to it
    delete std::exchange(state, nullptr);
}

}  // namespace

void start()
{
    if (state)
        return;
    // Started by the application object, on the UI thread.
    pthread_getcpuclockid(pthread_self(), &uiThreadClock);
    state = new State;
    state->receiver = new Receiver;
    state->thread = std::thread(watch);
    qAddPostRoutine(stop);
}

void setBound(milliseconds bound) { boundMs = bound.count(); }
milliseconds bound() { return milliseconds(boundMs.load()); }
void setHangLimit(milliseconds limit) { hangLimitMs = limit.count(); }

}  // namespace uiwatchdog

// Every test program's application object starts the watch.
static void startUiWatchdog() { uiwatchdog::start(); }
Q_COREAPP_STARTUP_FUNCTION(startUiWatchdog)
