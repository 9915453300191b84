#pragma once
#include "core/FirstFrame.h"
#include "runtime/Engine.h"

#include <QWidget>
#include <memory>

// The main window on Linux: a Qt window of its own (Qt scales it) that hosts the runtime's
// view, registers the native plug-ins and shows itself on the view's first frame, or when
// the safety timer fires first.
class LinuxHostWindow : public QWidget {
    Q_OBJECT
public:
    explicit LinuxHostWindow(runtime::AppProject project);
    ~LinuxHostWindow() override;

    // Creates the view inside the (hidden) window; false when the runtime cannot make it.
    bool open(const QString& title, QPoint origin, QSize size);
    // The folder the project's relative paths are resolved against (the program's folder).
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    void setFirstFrameSafetyMs(int milliseconds) { m_safetyMs = milliseconds; }
    runtime::Engine* engine() const { return m_engine.get(); }
    // Whichever of frame and safety timer comes first shows the window; the other does nothing.
    void showOnFirstFrame();

signals:
    void firstFrameShown();

protected:
    bool event(QEvent* event) override;

private:
    bool afterCreate();

    runtime::AppProject m_project;
    std::unique_ptr<runtime::Engine> m_engine;
    host::FirstFrameGate m_firstFrame;
    int m_safetyMs = int(host::kFirstFrameSafetyMs);
    QString m_programFolder;
};
