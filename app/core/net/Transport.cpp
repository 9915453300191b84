/*
 * Finds the network module next to the program's library, takes its transport from the exported
 * entry function, and keeps it for the life of the process. When no candidate loads, or a loaded
 * module has no working entry, a built-in fallback transport is used instead. Its exchanges all
 * fail with a message naming the reason, so callers see an ordinary failed exchange.
 * warmUpInBackground starts this one-time load on a pool thread.
 */
#include "core/net/Transport.h"

#include "core/platform/OwnLibrary.h"

#include <QDir>
#include <QLibrary>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <mutex>

namespace net {
namespace {

// What stands in when the module cannot be loaded: every exchange fails, on the next turn of
// the event loop, with the reason.
class UnloadedExchange final : public Exchange {
public:
    // Only `finished` is kept, so head, data, progress and redirect never fire. It is delivered by
    // a zero-delay timer, so it never runs inside send(). The timer's context is m_guard, so
    // deleting the exchange first drops the pending event.
    UnloadedExchange(QString reason, Events events) : m_reason(std::move(reason))
    {
        QTimer::singleShot(0, &m_guard, [this, finished = std::move(events.finished)] {
            m_finished = true;
            if (finished)
                finished();
        });
    }
    void abort() override {}
    void allowRedirect() override {}
    bool isFinished() const override { return m_finished; }
    bool isOpen() const override { return false; }
    QByteArray readAll() override { return {}; }
    std::optional<int> status() const override { return std::nullopt; }
    bool hasRedirectTarget() const override { return false; }
    std::optional<qint64> contentLength() const override { return std::nullopt; }
    Headers headers() const override { return {}; }
    // Reports protocolFailure with the load reason as its text, and status stays empty.
    int error() const override { return protocolFailure; }
    QString errorString() const override { return m_reason; }

private:
    QString m_reason;
    QObject m_guard;
    bool m_finished = false;
};

class UnloadedSession final : public Session {
public:
    explicit UnloadedSession(QString reason) : m_reason(std::move(reason)) {}
    std::unique_ptr<Exchange> send(const Request&, Exchange::Events events) override
    {
        return std::make_unique<UnloadedExchange>(m_reason, std::move(events));
    }

private:
    QString m_reason;
};

class UnloadedTransport final : public Transport {
public:
    explicit UnloadedTransport(QString reason) : m_reason(std::move(reason)) {}
    std::unique_ptr<Session> session() override { return std::make_unique<UnloadedSession>(m_reason); }
    bool isLoopbackHost(const QString& host) const override
    {
        // The comparison ignores case, so "LocalHost" matches.
        return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    }
    void warmUp() override {}

private:
    QString m_reason;
};

Transport* load()
{
    // The program's library and the module share a folder; the tests' copy of the library sits
    // one level above the program's folder.
    const QString folder = ownLibraryFolder();
    QString reason;
    // The plain name is tried first. Only the first load error is kept, so a later candidate's
    // error doesn't hide it.
    for (const QString& candidate : {QStringLiteral("app_net"), QStringLiteral("data/app_net")}) {
        // QLibrary's destructor does not unload the library, so the transport stays valid after
        // `module` goes out of scope.
        QLibrary module(QDir(folder).filePath(candidate));
        if (!module.load()) {
            if (reason.isEmpty())
                reason = module.errorString();
            continue;
        }
        // A module without the entry symbol, or whose entry returns null, ends the search without
        // trying the other candidate.
        if (const auto entry = reinterpret_cast<NetTransportEntry>(module.resolve(CORVANI_NET_ENTRY)))
            if (Transport* transport = entry())
                return transport;
        reason = QStringLiteral("the network module has no entry");
        break;
    }
    // Static, so the returned pointer outlives this call.
    static UnloadedTransport unloaded(QStringLiteral("The network module could not be loaded: ") + reason);
    return &unloaded;
}

}  // namespace

Transport& transport()
{
    // A function-local static is initialised once under the language's thread-safety guarantee, so
    // a concurrent caller blocks until load() returns.
    static Transport* const loaded = load();
    return *loaded;
}

void warmUpInBackground()
{
    static std::once_flag started;
    // call_once lets repeated calls start at most one pool task. That task goes through
    // transport(), so it shares the same one-time load.
    std::call_once(started, [] { QThreadPool::globalInstance()->start([] { transport().warmUp(); }); });
}

}  // namespace net
