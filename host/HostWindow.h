#pragma once
#include "runtime/Engine.h"

#include <QWidget>
#include <memory>

// The main window: hosts the runtime's view, registers the native plug-ins and shows itself
// only once the view has rendered its first frame.
// Registers the audio playback, protected storage and audio recording plug-ins, in that order.
void registerNativePlugins(runtime::PluginRegistry& registry);

class HostWindow : public QWidget {
    Q_OBJECT
public:
    explicit HostWindow(runtime::AppProject project);
    ~HostWindow() override;

    // Creates the view inside the (hidden) window; false when the runtime cannot make it.
    bool open(const QString& title, QPoint origin, QSize size);
    // How long the window waits for the first frame before it shows itself anyway.
    static constexpr int kFirstFrameSafetyMs = 3000;
    // The folder the project's relative paths are resolved against (the program's folder).
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    runtime::Engine* engine() const { return m_engine.get(); }

signals:
    void firstFrameShown();

protected:
    bool event(QEvent* event) override;

private:
    bool afterCreate();
    void showOnce();

    runtime::AppProject m_project;
    std::unique_ptr<runtime::Engine> m_engine;
    bool m_shown = false;
    QString m_programFolder;
};
