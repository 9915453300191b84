#pragma once
#include <QObject>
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
    if (!state->finished)
        co_await qCoro(&state->signal, &CompletionSignal::done, limit);
    co_return state->finished ? state->value : std::nullopt;
}

}  // namespace async
