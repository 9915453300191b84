// The embedding interface over the Qt runtime: a view controller owns one engine, whose view
// is the application's root widget.
#include "runtime/Engine.h"
#include "runtime/corvani_runtime.h"
#include "runtime/platform/RuntimePlatform.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

struct CorvaniViewController {
    // The host's window as Qt knows it; it goes after the view that lives in it.
    std::unique_ptr<QWindow> host;
    std::unique_ptr<runtime::Engine> engine;
};

namespace {
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Qt gets the program name only: every argument belongs to the application, and Qt must
    // not consume "-style" or "-platform". The application object lives as long as the process.
    static int argc = 1;
    static char name[] = "CorvaniOS";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

runtime::AppProject toProject(const CorvaniProject& project)
{
    runtime::AppProject out;
    out.assetsPath = project.assets_path ? QString::fromUtf16(project.assets_path) : QString();
    out.libraryPath = project.library_path ? QString::fromUtf16(project.library_path) : QString();
    for (size_t i = 0; i < project.entry_argument_count; ++i)
        out.entryArguments.append(QByteArray(project.entry_arguments[i] ? project.entry_arguments[i] : ""));
    return out;
}

runtime::Engine* engineOf(CorvaniViewControllerRef controller) { return controller ? controller->engine.get() : nullptr; }

// The host moves the view's native window into its own and tells nobody: once it has, Qt
// learns of that parent as a foreign window, so the view lives on as its child (same native
// window, now a child) with the geometry the host gave it, and is shown. It appears when the
// host's window does; until then nothing of it is on screen.
void adoptHostParent(CorvaniViewController& controller)
{
    QWidget* view = controller.engine->view();
    if (!view)
        return;
    const auto placement = runtime::platform::hostPlacement(view->winId());
    if (!placement)
        return;
    QWindow* window = view->windowHandle();
    if (!controller.host || controller.host->winId() != WId(placement->parent)) {
        std::unique_ptr<QWindow> host(QWindow::fromWinId(WId(placement->parent)));
        window->setParent(host.get());
        controller.host = std::move(host);
    }
    // Qt re-parents at the position it knew; the host's placement is the one that holds.
    const qreal ratio = window->devicePixelRatio();
    view->setGeometry(QRectF(placement->x / ratio, placement->y / ratio, placement->width / ratio,
                             placement->height / ratio)
                          .toRect());
    // The host's window is hidden still: it is activated when it shows, and focuses the view.
    view->setAttribute(Qt::WA_ShowWithoutActivating);
    view->show();
}
}  // namespace

CorvaniViewControllerRef CorvaniViewControllerCreate(int width, int height, const CorvaniProject* project)
{
    ensureApplication();
    auto* controller = new CorvaniViewController;
    QString error;
    controller->engine = runtime::Engine::load(toProject(*project), QCoreApplication::applicationDirPath(), &error);
    if (!controller->engine || !controller->engine->createView(&error)) {
        qWarning("Corvani OS: cannot start the application: %s", qPrintable(error));
        return controller;
    }
    QWidget* view = controller->engine->view();
    // The host speaks physical pixels, Qt logical ones.
    const qreal ratio = view->screen() ? view->screen()->devicePixelRatio() : 1.0;
    view->setWindowFlag(Qt::FramelessWindowHint);
    view->resize((QSizeF(width, height) / ratio).toSize());
    // A hidden top-level until the host puts it into its window (see adoptHostParent).
    view->winId();  // the native window the host re-parents
    return controller;
}

CorvaniEngineRef CorvaniViewControllerGetEngine(CorvaniViewControllerRef controller)
{
    runtime::Engine* engine = engineOf(controller);
    return engine ? engine->ref() : nullptr;
}

CorvaniViewRef CorvaniViewControllerGetView(CorvaniViewControllerRef controller)
{
    runtime::Engine* engine = engineOf(controller);
    return engine && engine->view() ? reinterpret_cast<CorvaniViewRef>(engine->view()) : nullptr;
}

void* CorvaniViewGetNativeWindow(CorvaniViewRef view)
{
    return view ? reinterpret_cast<void*>(reinterpret_cast<QWidget*>(view)->winId()) : nullptr;
}

CorvaniPluginRegistrarRef CorvaniEngineGetRegistrarForPlugin(CorvaniEngineRef engine, const char* pluginName)
{
    return runtime::Engine::fromRef(engine)->pluginRegistry().registrarFor(QString::fromUtf8(pluginName))->ref();
}

void CorvaniEngineSetNextFrameCallback(CorvaniEngineRef engine, CorvaniFrameCallback callback, void* userData)
{
    runtime::Engine::fromRef(engine)->setNextFrameCallback([callback, userData] { callback(userData); });
}

void CorvaniViewControllerForceRedraw(CorvaniViewControllerRef controller)
{
    runtime::Engine* engine = engineOf(controller);
    if (!engine)
        return;
    // The host asks for the first frame once the view is in its window.
    adoptHostParent(*controller);
    engine->forceRedraw();
}

bool CorvaniViewControllerHandleTopLevelWindowProc(CorvaniViewControllerRef, void*, uint32_t, uintptr_t, intptr_t,
                                                   intptr_t*)
{
    // Qt handles the messages of its own native windows; nothing of the host's is claimed.
    return false;
}

void CorvaniEngineReloadSystemFonts(CorvaniEngineRef engine)
{
    // Qt offers no public way to re-read the installed fonts; the best it does is to let
    // every widget of the view re-resolve its font and repaint.
    QWidget* view = runtime::Engine::fromRef(engine)->view();
    if (!view)
        return;
    QList<QWidget*> widgets = view->findChildren<QWidget*>();
    widgets.prepend(view);
    for (QWidget* widget : widgets) {
        QEvent change(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &change);
    }
    view->update();
}

void CorvaniViewControllerDestroy(CorvaniViewControllerRef controller)
{
    // The engine deletes the view; the application library itself stays loaded.
    delete controller;
}

uint32_t CorvaniGetDpiForMonitor(void* monitor) { return runtime::platform::monitorDpi(monitor); }

void CorvaniResyncOutputStreams(void) { runtime::platform::resyncOutputStreams(); }
