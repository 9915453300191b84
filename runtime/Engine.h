#pragma once
#include "runtime/ChannelRegistry.h"

#include <QLibrary>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace runtime {

// What the host tells the runtime about the application; paths are relative to the folder
// that holds the program.
struct AppProject {
    QString assetsPath;
    QString libraryPath;
    QList<QByteArray> entryArguments;  // UTF-8
};

// The entry every application library exports: builds the root view for the arguments.
using AppEntry = QWidget* (*)(const QList<QByteArray>* arguments);
inline constexpr const char* kAppEntrySymbol = "corvani_app_entry";

// Loads the application library and owns its root view. The library is never unloaded:
// its widgets, metatypes and static objects may outlive the view.
class CORVANI_RUNTIME_EXPORT Engine {
public:
    // The engine, or nothing with `error` set when the library or its entry cannot be used.
    static std::unique_ptr<Engine> load(const AppProject& project, const QString& programFolder, QString* error);
    ~Engine();

    // Calls the application's entry, which builds the root view; false when it gives none.
    bool createView(QString* error);
    QWidget* view() const { return m_view; }
    PluginRegistry& pluginRegistry() { return m_registry; }
    QString assetsFolder() const { return m_assetsFolder; }

    // Calls `callback` once, after the view has rendered its next frame.
    void setNextFrameCallback(std::function<void()> callback);
    // Renders a frame now, also while the window is hidden.
    void forceRedraw();

    CorvaniEngineRef ref() { return reinterpret_cast<CorvaniEngineRef>(this); }
    static Engine* fromRef(CorvaniEngineRef ref) { return reinterpret_cast<Engine*>(ref); }

private:
    Engine() = default;
    AppEntry m_entry = nullptr;
    QList<QByteArray> m_arguments;
    QPointer<QWidget> m_view;
    PluginRegistry m_registry;
    QString m_assetsFolder;
    std::function<void()> m_nextFrame;
};

}  // namespace runtime
