/*
 * Adapts the channel registry's callback API for the audio recorder. `call` turns one invocation
 * into an awaitable task, and Subscription holds an event-listener id, removing it when cancelled,
 * overwritten or destroyed.
 */
#include "core/audio/PluginChannel.h"

#include "core/async/Async.h"

#include <memory>

namespace audiochannel {

QCoro::Task<runtime::ChannelResult> call(QString channel, QString method, QVariantMap arguments)
{
    struct State {
        std::optional<runtime::ChannelResult> result;
        CompletionSignal signal;
    };
    auto state = std::make_shared<State>();
    // The shared state outlives this coroutine, so a late callback still writes to live memory;
    // only the first answer is kept.
    runtime::ChannelRegistry::invoke(channel, method, arguments, [state](const runtime::ChannelResult& r) {
        if (state->result)
            return;
        state->result = r;
        emit state->signal.done();
    });
    // An answer given synchronously inside invoke is returned without suspending.
    if (!state->result)
        co_await qCoro(&state->signal, &CompletionSignal::done);
    co_return *state->result;
}

Subscription::Subscription(const QString& channel, qint64 handle, const QString& event,
                           std::function<void(const QVariantMap&)> onEvent)
{
    _id = runtime::ChannelRegistry::addEventListener(
        eventsOf(channel), [handle, event, onEvent = std::move(onEvent)](const QVariant& value) {
            const QVariantMap map = value.toMap();
            // Every listener on the events channel sees every event; only those matching this
            // handle and event name reach onEvent.
            if (map.value(QStringLiteral("handle")).toLongLong() == handle
                && map.value(QStringLiteral("event")).toString() == event)
                onEvent(map);
        });
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

void Subscription::cancel()
{
    if (_id)
        runtime::ChannelRegistry::removeEventListener(std::exchange(_id, 0));
}

}  // namespace audiochannel
