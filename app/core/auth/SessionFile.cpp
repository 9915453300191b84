#include "core/auth/SessionFile.h"

#include "core/json/Json.h"
#include "core/platform/DataProtection.h"
#include "core/platform/KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent>

namespace {
QThreadPool& queue()
{
    // One thread: operations run one at a time in FIFO order.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// Reads and decrypts the whole file. A file that cannot be decrypted or parsed is deleted.
std::optional<SessionFile::Entries> readEntries()
{
    SessionFile::Entries entries;
    QFile file(SessionFile::filePath());
    if (!file.exists())
        return entries;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray cipher = file.readAll();
    file.close();

    const auto plain = platform::unprotectData(cipher.toStdString());
    std::optional<Json> parsed;
    if (plain) {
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
    return file.commit();
}
}  // namespace

QString SessionFile::filePath()
{
    return QDir(platform::applicationSupportFolder()).filePath(QStringLiteral("cv_secure_storage.dat"));
}

QFuture<std::optional<SessionFile::Entries>> SessionFile::readAll()
{
    return QtConcurrent::run(&queue(), readEntries);
}

QFuture<bool> SessionFile::write(const Entries& updates)
{
    return QtConcurrent::run(&queue(), [updates] {
        auto current = readEntries();
        Entries entries = current.value_or(Entries{});
        for (auto it = updates.begin(); it != updates.end(); ++it)
            entries.insert(it.key(), it.value());
        return writeEntries(entries);
    });
}

QFuture<bool> SessionFile::remove(const QStringList& keys)
{
    return QtConcurrent::run(&queue(), [keys] {
        auto current = readEntries();
        if (!current)
            return false;
        bool changed = false;
        for (const QString& key : keys)
            changed |= current->remove(key) > 0;
        return changed ? writeEntries(*current) : true;
    });
}

QFuture<void> SessionFile::drain()
{
    return QtConcurrent::run(&queue(), [] {});
}

void SessionFile::waitForPending() { queue().waitForDone(); }
