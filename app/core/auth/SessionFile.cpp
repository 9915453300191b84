/*
 * Keeps the encrypted key-value session file. Each read, write or removal is queued on a single
 * worker thread, runs to completion in queue order, and is reported through a QFuture backed by a
 * QPromise. A change reads the whole file, decrypts it with platform data protection, merges or
 * drops keys, and writes the whole map back through QSaveFile while it holds a lock file beside
 * the data. A file that fails to decrypt, to decode as strict UTF-8, or to parse as a JSON object
 * is deleted when it is read. drain and waitForPending let callers wait for the queue to empty.
 */
#include "core/auth/SessionFile.h"

#include "core/json/Json.h"
#include "core/platform/DataProtection.h"
#include "core/platform/KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {
// One worker thread running jobs strictly in the order they were queued. (A thread pool
// would not do: waiting on a QtConcurrent future may run that job at once on the waiting
// thread, ahead of jobs queued before it.)
class SerialQueue {
public:
    // m_thread is declared last, so the mutex, condition variables and deque exist before loop
    // starts on the new thread.
    SerialQueue() : m_thread([this] { loop(); }) {}
    // The loop returns only once the queue is empty, so jobs already queued still run before the
    // join returns.
    ~SerialQueue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    template <typename T, typename F>
    QFuture<T> run(F job)
    {
        // Held by shared_ptr because std::function needs a copyable callable and QPromise can only
        // be moved.
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        // Started before it is handed out, so the future reports that it is running until finish
        // is called.
        promise->start();
        enqueue([promise, job = std::move(job)]() mutable {
            if constexpr (std::is_void_v<T>) {
                job();
            } else {
                promise->addResult(job());
            }
            promise->finish();
        });
        return future;
    }

    void waitForIdle()
    {
        std::unique_lock lock(m_mutex);
        // m_busy matters because a job leaves m_jobs before it runs; an empty deque alone does not
        // mean the work is done.
        m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    }

private:
    void enqueue(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                // Reached only when stopping with nothing left to run.
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_busy = true;
            }
            job();
            {
                std::lock_guard lock(m_mutex);
                m_busy = false;
            }
            // Woken after the lock is released, so waitForIdle can take the mutex at once.
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

// A function-local static: the worker thread starts on first use and is joined during static
// destruction.
SerialQueue& queue()
{
    static SerialQueue instance;
    return instance;
}

// Reads and decrypts the whole file. A file that cannot be decrypted or parsed is deleted.
std::optional<SessionFile::Entries> readEntries()
{
    SessionFile::Entries entries;
    QFile file(SessionFile::filePath());
    // A missing file is a success with no entries.
    if (!file.exists())
        return entries;
    // A file that exists but cannot be opened gives nothing and is kept, unlike a file that cannot
    // be decrypted or parsed.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray cipher = file.readAll();
    file.close();

    const auto plain = platform::unprotectData(cipher.toStdString());
    std::optional<Json> parsed;
    if (plain) {
        // Strict, stateless decoding: any invalid UTF-8 sequence sets hasError, and the bytes are
        // then treated as corrupt.
        QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = strict.decode(QByteArrayView(plain->data(), qsizetype(plain->size())));
        if (!strict.hasError())
            parsed = cjson::parse(text.toUtf8());
    }
    if (!parsed || !parsed->is_object()) {
        QFile::remove(SessionFile::filePath());
        return std::nullopt;
    }
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        // Values that are not text are dropped from the map; the next write then leaves them out
        // of the file.
        if (it.value().is_string())
            entries.insert(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
    }
    return entries;
}

bool writeEntries(const SessionFile::Entries& entries)
{
    Json object = Json::object();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        object[it.key().toStdString()] = it.value().toStdString();
    // When encryption fails, the result is false and the file on disk is left untouched.
    const auto cipher = platform::protectData(cjson::dump(object).toStdString());
    if (!cipher)
        return false;
    if (!QDir().mkpath(platform::applicationSupportFolder()))
        return false;
    // QSaveFile writes beside the target and renames, so an interrupted write never leaves
    // half a file behind.
    QSaveFile file(SessionFile::filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(cipher->data(), qint64(cipher->size()));
    file.flush();
    // commit does the rename; it returns false, and leaves the old file in place, if any step of
    // the write failed.
    return file.commit();
}
}  // namespace

QString SessionFile::filePath()
{
    return platform::applicationSupportFile(QStringLiteral("cv_secure_storage.dat"));
}

QFuture<std::optional<SessionFile::Entries>> SessionFile::readAll()
{
    // Reads run in queue order but take no lock file.
    return queue().run<std::optional<Entries>>(readEntries);
}

namespace {
// Another running client may change the file between our read and our write: the whole
// read-modify-write holds a lock file beside it, so neither undoes the other's change.
template <typename F>
bool underFileLock(F change)
{
    if (!QDir().mkpath(platform::applicationSupportFolder()))
        return false;
    QLockFile lock(SessionFile::filePath() + QStringLiteral(".lock"));
    // lock() waits until the other client releases the file, and returns false on an error.
    if (!lock.lock())
        return false;
    return change();
}
}  // namespace

QFuture<bool> SessionFile::write(const Entries& updates)
{
    return queue().run<bool>([updates] {
        return underFileLock([&updates] {
            // A file that could not be read counts as empty: with {a:1} unreadable and updates
            // {b:2}, the result is {b:2}.
            auto current = readEntries();
            Entries entries = current.value_or(Entries{});
            for (auto it = updates.begin(); it != updates.end(); ++it)
                entries.insert(it.key(), it.value());
            return writeEntries(entries);
        });
    });
}

QFuture<bool> SessionFile::remove(const QStringList& keys)
{
    return queue().run<bool>([keys] {
        // With no file there is nothing to remove, so the result is true and no lock is taken.
        if (!QFile::exists(filePath()))
            return true;
        return underFileLock([&keys] {
            auto current = readEntries();
            // An unreadable file fails the removal; a corrupt one has already been deleted by
            // readEntries.
            if (!current)
                return false;
            bool changed = false;
            for (const QString& key : keys)
                changed |= current->remove(key) > 0;
            // With keys {x} and a file {a:1}, nothing changes and the file is not rewritten.
            return changed ? writeEntries(*current) : true;
        });
    });
}

QFuture<void> SessionFile::drain()
{
    // An empty job: it resolves only after every job queued before it has run.
    return queue().run<void>([] {});
}

// Blocks the calling thread, unlike drain.
void SessionFile::waitForPending() { queue().waitForIdle(); }
