/*
 * Builds a channel handler that loads a back-end library on its first call and forwards every
 * later call to the function resolved from it. All copies of the handler share one load attempt
 * and its outcome.
 */
#include "runtime/BackendLibrary.h"

#include "runtime/platform/RuntimePlatform.h"

#include <QDir>
#include <QLibrary>

namespace runtime {

ChannelHandler backendHandler(const QString& library, const char* symbol, const void* besideAddress)
{
    struct Backend {
        bool tried = false;
        BackendHandler handler = nullptr;
        QString error;
    };
    // The state is shared rather than kept per copy because ChannelRegistry::invoke copies the
    // handler before each call, and state held by value would be lost.
    auto backend = std::make_shared<Backend>();
    return [=](const QString& method, const QVariant& arguments, ChannelReply reply) {
        // There is only one attempt: after a failure, later calls reuse the stored error without
        // trying the load again.
        if (!backend->tried) {
            backend->tried = true;
            const QString folder = QString::fromStdU16String(platform::moduleFolder(besideAddress).u16string());
            // Never unloaded: its objects and metatypes live until the application goes.
            QLibrary loaded(QDir(folder).filePath(library));
            if (!loaded.load())
                backend->error = loaded.errorString();
            else if (!(backend->handler = reinterpret_cast<BackendHandler>(loaded.resolve(symbol))))
                backend->error = QStringLiteral("%1 has no %2").arg(library, QLatin1String(symbol));
            if (!backend->handler)
                qWarning("Corvani OS: %s", qUtf8Printable(backend->error));
        }
        if (!backend->handler) {
            reply(ChannelResult::failure(QStringLiteral("Audio is not available: ") + backend->error));
            return;
        }
        backend->handler(method, arguments, std::move(reply));
    };
}

}  // namespace runtime
