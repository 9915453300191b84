#pragma once
// Named message channels between the application library and the native plug-ins: a
// channel name, a method name, arguments and an asynchronous answer. The host registers the
// plug-ins once; the application only ever talks to channel names, and tests put a fake
// handler on the same channel.
#include "runtime/corvani_runtime.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#if defined(CORVANI_RUNTIME_LIBRARY)
#define CORVANI_RUNTIME_EXPORT Q_DECL_EXPORT
#else
#define CORVANI_RUNTIME_EXPORT Q_DECL_IMPORT
#endif

namespace runtime {

struct ChannelResult {
    QVariant value;
    QString error;        // empty on success
    bool notImplemented = false;

    static ChannelResult success(QVariant value = {}) { return {std::move(value), {}, false}; }
    static ChannelResult failure(QString message) { return {{}, std::move(message), false}; }
    static ChannelResult unknownMethod() { return {{}, QStringLiteral("Unknown method"), true}; }
};
using ChannelReply = std::function<void(const ChannelResult&)>;
using ChannelHandler = std::function<void(const QString& method, const QVariant& arguments, ChannelReply reply)>;
using EventListener = std::function<void(const QVariant& event)>;

class CORVANI_RUNTIME_EXPORT ChannelRegistry {
public:
    static void setHandler(const QString& channel, ChannelHandler handler);  // empty handler removes
    static bool hasHandler(const QString& channel);
    // Calls the channel's handler; with no handler the reply says "not implemented".
    static void invoke(const QString& channel, const QString& method, const QVariant& arguments, ChannelReply reply);

    // Events from a plug-in to the application (positions, completions): every listener of
    // the channel gets each event, in the order the listeners were added. The id removes it.
    static quint64 addEventListener(const QString& channel, EventListener listener);
    static void removeEventListener(quint64 id);
    static void sendEvent(const QString& channel, const QVariant& event);
};

// What a plug-in receives at registration: its own name and a way to open channels.
class CORVANI_RUNTIME_EXPORT PluginRegistrar {
public:
    explicit PluginRegistrar(QString pluginName) : m_name(std::move(pluginName)) {}
    const QString& pluginName() const { return m_name; }
    void setChannelHandler(const QString& channel, ChannelHandler handler);

    // Opens `channel` with a handler that answers every call as not implemented, which callers
    // treat as "unavailable"; for a plug-in whose methods have not arrived yet.
    void openUnavailableChannel(const QString& channel);

    CorvaniPluginRegistrarRef ref() { return reinterpret_cast<CorvaniPluginRegistrarRef>(this); }
    static PluginRegistrar* fromRef(CorvaniPluginRegistrarRef ref) { return reinterpret_cast<PluginRegistrar*>(ref); }

private:
    QString m_name;
};

// The engine's registry: one registrar per plug-in registration name.
class CORVANI_RUNTIME_EXPORT PluginRegistry {
public:
    PluginRegistrar* registrarFor(const QString& pluginName);
    QStringList registeredPlugins() const { return m_order; }

private:
    QHash<QString, PluginRegistrar*> m_registrars;
    QStringList m_order;
    std::vector<std::unique_ptr<PluginRegistrar>> m_owned;
};

}  // namespace runtime
