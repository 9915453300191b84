#include "LinuxHostWindow.h"

#include "core/ProgramBinding.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

LinuxHostWindow::LinuxHostWindow(runtime::AppProject project) : m_project(std::move(project)) {}

LinuxHostWindow::~LinuxHostWindow()
{
    // The view goes before the window's own children so the application tears down first.
    m_engine.reset();
}

bool LinuxHostWindow::open(const QString& title, QPoint origin, QSize size)
{
    setWindowTitle(title);
    // Logical pixels: Qt applies the monitor's scale itself.
    resize(size);
    move(origin);
    return afterCreate();
}

bool LinuxHostWindow::afterCreate()
{
    QString error;
    const QString folder = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    m_engine = runtime::Engine::load(m_project, folder, &error);
    if (!m_engine || !m_engine->createView(&error)) {
        qWarning("Corvani OS: cannot start the application: %s", qPrintable(error));
        return false;
    }
    host::RegisterNativePlugins(host::BoundRuntime(), m_engine->ref());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_engine->view());
    // A hidden window lays out nothing until it is shown: the first frame is drawn at the
    // window's size, as it will be shown, not at a new widget's default size.
    layout->activate();
    m_engine->view()->setFocus();

    m_engine->setNextFrameCallback([this] { showOnFirstFrame(); });
    QTimer::singleShot(m_safetyMs, this, &LinuxHostWindow::showOnFirstFrame);
    QTimer::singleShot(0, this, [this] {
        if (m_engine)
            m_engine->forceRedraw();
    });
    return true;
}

void LinuxHostWindow::showOnFirstFrame()
{
    if (!m_firstFrame.Pass())
        return;
    showNormal();
    emit firstFrameShown();
}

bool LinuxHostWindow::event(QEvent* event)
{
    if (event->type() == QEvent::ApplicationFontChange && m_engine && m_engine->view())
        m_engine->view()->update();
    return QWidget::event(event);
}
