#pragma once
// The native objects a plug-in hands out by number ("handle" in a call's argument map).
// They are released before the application object goes: Qt objects must not outlive it.
#include <QCoreApplication>
#include <QVariantMap>
#include <map>
#include <memory>

namespace runtime {

template <typename T>
class PluginHandles {
public:
    static PluginHandles& instance()
    {
        static PluginHandles handles;
        return handles;
    }

    // Makes the object for the next handle with `make(handle)` and answers the handle.
    template <typename Make>
    qint64 create(Make make)
    {
        if (!_cleanupRegistered) {
            qAddPostRoutine([] { instance()._objects.clear(); });
            _cleanupRegistered = true;
        }
        const qint64 handle = ++_lastHandle;
        _objects.emplace(handle, make(handle));
        return handle;
    }
    // The object named by the arguments' "handle", or nullptr.
    T* find(const QVariantMap& arguments) const
    {
        const auto it = _objects.find(arguments.value(QStringLiteral("handle")).toLongLong());
        return it == _objects.end() ? nullptr : it->second.get();
    }
    void release(const QVariantMap& arguments) { _objects.erase(arguments.value(QStringLiteral("handle")).toLongLong()); }

private:
    std::map<qint64, std::unique_ptr<T>> _objects;
    qint64 _lastHandle = 0;
    bool _cleanupRegistered = false;
};

}  // namespace runtime
