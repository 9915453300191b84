/*
 * Hosts the runtime engine's view in a Qt widget. open sets title, size and position, then
 * afterCreate builds the engine, registers the native plug-ins and fills the window with the view.
 * The window stays hidden until showOnce runs on the engine's next frame or on the safety timer,
 * whichever comes first. A font change repaints the view.
 */
#include "HostWindow.h"

#include "audio_playback/AudioPlaybackPlugin.h"
#include "audio_recording/AudioRecordingPlugin.h"
#include "protected_storage/ProtectedStoragePlugin.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QTimer>
#include <QVBoxLayout>

void registerNativePlugins(runtime::PluginRegistry& registry)
{
    AudioPlaybackPluginRegisterWithRegistrar(registry.registrarFor(QStringLiteral("audio_playback")));
    ProtectedStoragePluginRegisterWithRegistrar(registry.registrarFor(QStringLiteral("protected_storage")));
    AudioRecordingPluginRegisterWithRegistrar(registry.registrarFor(QStringLiteral("audio_recording")));
}

HostWindow::HostWindow(runtime::AppProject project) : m_project(std::move(project)) {}

HostWindow::~HostWindow()
{
    // The view goes before the window's own children so the application tears down first.
    m_engine.reset();
}

bool HostWindow::open(const QString& title, QPoint origin, QSize size)
{
    setWindowTitle(title);
    // Logical pixels: Qt applies the monitor's scale itself.
    resize(size);
    move(origin);
    return afterCreate();
}

bool HostWindow::afterCreate()
{
    QString error;
    // An unset program folder falls back to the executable's directory, against which the
    // project's relative paths resolve.
    const QString folder = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    m_engine = runtime::Engine::create(m_project, folder, &error);
    if (!m_engine || !m_engine->view()) {
        qWarning("Corvani OS: cannot start the application: %s", qPrintable(error));
        return false;
    }
    registerNativePlugins(m_engine->pluginRegistry());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_engine->view());
    m_engine->view()->setFocus();

    m_engine->setNextFrameCallback([this] { showOnce(); });
    // Never stay invisible, whatever happens to the first frame.
    QTimer::singleShot(kFirstFrameSafetyMs, this, &HostWindow::showOnce);
    // The forced redraw runs from the event loop, after open has returned.
    QTimer::singleShot(0, this, [this] {
        if (m_engine)
            m_engine->forceRedraw();
    });
    return true;
}

void HostWindow::showOnce()
{
    // The frame callback and the safety timer both call here; only the first call shows the window
    // and emits firstFrameShown.
    if (m_shown)
        return;
    m_shown = true;
    showNormal();
    emit firstFrameShown();
}

bool HostWindow::event(QEvent* event)
{
    if (event->type() == QEvent::ApplicationFontChange && m_engine && m_engine->view())
        m_engine->view()->update();
    return QWidget::event(event);
}
