/*
 * Keeps the process-wide channel handlers and event listeners in function-local statics and
 * dispatches calls and events to them. Plug-in registrars write handlers into the same table that
 * the application invokes through. PluginRegistry owns each registrar it creates and remembers the
 * order in which names were first requested.
 */
#include "runtime/ChannelRegistry.h"

#include <algorithm>
#include <vector>

namespace runtime {
namespace {
QHash<QString, ChannelHandler>& handlers()
{
    static QHash<QString, ChannelHandler> map;
    return map;
}

struct Listener {
    quint64 id;
    QString channel;
    EventListener listener;
};

std::vector<Listener>& listeners()
{
    static std::vector<Listener> list;
    return list;
}
}  // namespace

quint64 ChannelRegistry::addEventListener(const QString& channel, EventListener listener)
{
    // Ids start at 1 and only ever increase, so removing a stale id cannot drop a newer listener.
    static quint64 lastId = 0;
    listeners().push_back({++lastId, channel, std::move(listener)});
    return lastId;
}

void ChannelRegistry::removeEventListener(quint64 id)
{
    auto& list = listeners();
    // An unknown id removes nothing.
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Listener& l) { return l.id == id; }), list.end());
}

void ChannelRegistry::sendEvent(const QString& channel, const QVariant& event)
{
    // By id and looked up again before each call: a listener may remove itself or others.
    std::vector<quint64> ids;
    for (const Listener& l : listeners())
        if (l.channel == channel)
            ids.push_back(l.id);
    for (const quint64 id : ids) {
        const auto& list = listeners();
        const auto it = std::find_if(list.begin(), list.end(), [id](const Listener& l) { return l.id == id; });
        if (it == list.end())
            continue;
        // The listener is copied out before the call because it may erase entries and reallocate
        // the vector, which would invalidate `it`.
        const EventListener listener = it->listener;
        listener(event);
    }
}

void ChannelRegistry::setHandler(const QString& channel, ChannelHandler handler)
{
    // An empty std::function removes the channel instead of storing a handler that could not be
    // called.
    if (handler)
        handlers().insert(channel, std::move(handler));
    else
        handlers().remove(channel);
}

bool ChannelRegistry::hasHandler(const QString& channel) { return handlers().contains(channel); }

void ChannelRegistry::invoke(const QString& channel, const QString& method, const QVariant& arguments,
                             ChannelReply reply)
{
    const auto it = handlers().constFind(channel);
    if (it == handlers().constEnd()) {
        ChannelResult result;
        result.notImplemented = true;
        result.error = QStringLiteral("No handler on channel %1").arg(channel);
        // A null reply is allowed here, and the result is simply dropped.
        if (reply)
            reply(result);
        return;
    }
    const ChannelHandler handler = it.value();  // a copy: the handler may replace itself
    // A null reply becomes a no-op, so handlers can always call reply.
    handler(method, arguments, reply ? std::move(reply) : ChannelReply([](const ChannelResult&) {}));
}

void PluginRegistrar::setChannelHandler(const QString& channel, ChannelHandler handler)
{
    ChannelRegistry::setHandler(channel, std::move(handler));
}

void PluginRegistrar::openUnavailableChannel(const QString& channel)
{
    // Unlike unknownMethod, this answer has empty error text and only notImplemented set.
    setChannelHandler(channel, [](const QString&, const QVariant&, ChannelReply reply) {
        ChannelResult result;
        result.notImplemented = true;
        reply(result);
    });
}

PluginRegistrar* PluginRegistry::registrarFor(const QString& pluginName)
{
    // A repeated name returns the same registrar and keeps its first position in m_order.
    if (auto* existing = m_registrars.value(pluginName))
        return existing;
    m_owned.push_back(std::make_unique<PluginRegistrar>(pluginName));
    m_registrars.insert(pluginName, m_owned.back().get());
    m_order.append(pluginName);
    return m_owned.back().get();
}

}  // namespace runtime
