#include "runtime/Engine.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace runtime {

namespace {
// The first frame's image, mapped by itself on Linux: a block this large freed back to the C
// library raises its threshold for mapping large blocks, and the allocations that follow the
// first frame would then stay resident in the heap.
QImage firstFrameImage(QSize size)
{
#if defined(Q_OS_LINUX)
    struct Mapping {
        void* start;
        size_t bytes;
    };
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    void* start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start != MAP_FAILED) {
        auto* mapping = new Mapping{start, bytes};
        return QImage(static_cast<uchar*>(start), size.width(), size.height(), bytesPerLine,
                      QImage::Format_ARGB32_Premultiplied, [](void* info) {
                          auto* m = static_cast<Mapping*>(info);
                          munmap(m->start, m->bytes);
                          delete m;
                      }, mapping);
    }
#endif
    return QImage(size, QImage::Format_ARGB32_Premultiplied);
}
}  // namespace


std::unique_ptr<Engine> Engine::load(const AppProject& project, const QString& programFolder, QString* error)
{
    const QDir folder(programFolder);
    // The library stays loaded for the process after this handle goes: only unload() drops it.
    QLibrary library(folder.filePath(QDir::fromNativeSeparators(project.libraryPath)));
    if (!library.load()) {
        if (error)
            *error = library.errorString();
        return nullptr;
    }
    auto entry = reinterpret_cast<AppEntry>(library.resolve(kAppEntrySymbol));
    if (!entry) {
        if (error)
            *error = QStringLiteral("the application library has no entry");
        return nullptr;
    }
    std::unique_ptr<Engine> engine(new Engine);
    engine->m_entry = entry;
    engine->m_arguments = project.entryArguments;
    engine->m_assetsFolder = folder.filePath(QDir::fromNativeSeparators(project.assetsPath));
    return engine;
}

bool Engine::createView(QString* error)
{
    qputenv("CORVANI_ASSETS", m_assetsFolder.toLocal8Bit());
    m_view = m_entry(&m_arguments);
    if (!m_view && error)
        *error = QStringLiteral("the application did not build its view");
    return m_view;
}

Engine::~Engine() { delete m_view.data(); }

void Engine::setNextFrameCallback(std::function<void()> callback) { m_nextFrame = std::move(callback); }

void Engine::forceRedraw()
{
    if (!m_view)
        return;
    // A hidden window is never exposed, so Qt would never paint it: render the widget tree
    // into an image once; that is the first frame.
    m_view->ensurePolished();
    QImage frame = firstFrameImage(m_view->size().expandedTo(QSize(1, 1)));
    m_view->render(&frame);
    if (auto callback = std::exchange(m_nextFrame, nullptr))
        callback();
}

}  // namespace runtime
