/*
 * Chooses a path, through the test chooser or the native dialog, then loads it. load checks type
 * and size on the calling thread and then reads on a QtConcurrent worker, which it awaits through
 * QCoro. The worker repeats the checks on what it actually read, because the file can change in
 * between. A result holds the file on success, an error text on refusal, and neither when
 * cancelled; the same three error texts serve both checks.
 */
#include "shared/platform/FilePicker.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {
FilePicker::Chooser& testChooser()
{
    // Empty by default, which selects the native dialog.
    static FilePicker::Chooser chooser;
    return chooser;
}

constexpr qint64 kMegabyte = 1024 * 1024;

// Runs on a worker thread. Reads at most one byte past the limit, so a file that grew after
// the size check is still refused without being read whole.
FilePicker::Result readFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, FilePicker::unreadableText()};
    // Example: with a limit of 1048576 bytes, at most 1048577 are read, and any read of that
    // length is refused.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, FilePicker::unreadableText()};
    // Catches a file emptied after the size check.
    if (bytes.isEmpty())
        return {std::nullopt, FilePicker::emptyText()};
    if (bytes.size() > maxBytes)
        return {std::nullopt, FilePicker::tooLargeText(maxBytes)};
    const QString name = QFileInfo(path).fileName();
    // The content decides; the name only refines a generic answer (text/plain → text/csv).
    const QMimeDatabase mimes;
    const QMimeType sniffed = mimes.mimeTypeForData(bytes);
    const QMimeType named = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const bool generic = sniffed.isDefault() || sniffed.name() == QLatin1String("text/plain");
    // Example: for "data.csv" holding comma-separated text, the sniffed type is text/plain, which
    // counts as generic, so the name-based text/csv wins. For PNG bytes named "a.txt", the sniffed
    // image/png is not generic and is kept.
    const QString mime = (generic && named.inherits(sniffed.name()) ? named : sniffed).name();
    return {PickedFile{name, std::move(bytes), mime}, {}};
}
}  // namespace

QString FilePicker::emptyText() { return QStringLiteral("The selected file is empty."); }

QString FilePicker::tooLargeText(qint64 maxBytes)
{
    const double megabytes = double(maxBytes) / kMegabyte;
    // Whole megabytes print bare and the rest with one decimal: 5242880 gives "5", and 1572864
    // gives "1.5".
    const QString figure = maxBytes % kMegabyte == 0 ? QString::number(maxBytes / kMegabyte)
                                                     : QString::number(megabytes, 'f', 1);
    return QStringLiteral("The selected file is larger than %1 MB.").arg(figure);
}

QString FilePicker::unreadableText() { return QStringLiteral("The selected file could not be read."); }

void FilePicker::setChooserForTests(Chooser chooser) { testChooser() = std::move(chooser); }

QString FilePicker::choose(QWidget* parent, const QString& caption, const QStringList& nameFilters)
{
    return testChooser() ? testChooser()(parent, caption, nameFilters)
                         : QFileDialog::getOpenFileName(parent, caption, QString(), nameFilters.join(QStringLiteral(";;")));
}

// The parameters are taken by value, so the coroutine frame owns copies that outlive each
// suspension.
QCoro::Task<FilePicker::Result> FilePicker::pick(QWidget* parent, QString caption, QStringList nameFilters,
                                                 qint64 maxBytes)
{
    const QString path = choose(parent, caption, nameFilters);
    if (path.isEmpty())
        co_return Result{};
    co_return co_await load(path, maxBytes);
}

QCoro::Task<FilePicker::Result> FilePicker::load(QString path, qint64 maxBytes)
{
    const QFileInfo info(path);
    // A missing path or a folder counts as unreadable.
    if (!info.isFile())
        co_return Result{std::nullopt, unreadableText()};
    if (info.size() == 0)
        co_return Result{std::nullopt, emptyText()};
    // Refused before any byte is read.
    if (info.size() > maxBytes)
        co_return Result{std::nullopt, tooLargeText(maxBytes)};
    co_return co_await QtConcurrent::run(readFile, path, maxBytes);
}
