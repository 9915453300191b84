#pragma once
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

// Signals the end of a detached coroutine to whoever waits for it.
class CompletionSignal : public QObject {
    Q_OBJECT
signals:
    void done();
};

namespace async {

// A single-shot precise timer: the fixed delays and limits of the client are exact, and a
// coarse timer may fire up to 5% early (long ones rounded to whole seconds). The timeout is
// relayed through a public signal: awaiting QTimer::timeout itself hands QCoro a private-signal
// argument it binds through a null reference.
inline QCoro::Task<> sleepFor(std::chrono::milliseconds delay)
{
    QTimer timer;
    CompletionSignal elapsed;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &elapsed, &CompletionSignal::done);
    timer.start(delay);
    co_await qCoro(&elapsed, &CompletionSignal::done);
}

// The task's result, or nothing when `limit` passes first. The task is not cancelled: it
// runs to its end and a late result is dropped.
template <typename T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    struct State {
        std::optional<T> value;
        bool finished = false;
        CompletionSignal signal;
    };
    auto state = std::make_shared<State>();
    [](QCoro::Task<T> t, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            s->value = co_await std::move(t);
        } catch (...) {
        }
        s->finished = true;
        emit s->signal.done();
    }(std::move(task), state);
    if (!state->finished) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &state->signal, &CompletionSignal::done);
        timer.start(limit);
        co_await qCoro(&state->signal, &CompletionSignal::done);
    }
    co_return state->finished ? state->value : std::nullopt;
}

}  // namespace async
