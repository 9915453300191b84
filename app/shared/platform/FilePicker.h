#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

struct PickedFile {
    QString name;  // file name without folders
    QByteArray bytes;
    QString mimeType;
};

// The open-file dialog with type filters, returning the chosen file's name and bytes. The size
// is checked before anything is read and the reading happens off the interface thread.
class FilePicker {
public:
    struct Result {
        std::optional<PickedFile> file;  // set on success
        QString error;                   // set when the file was refused
        bool cancelled() const { return !file && error.isEmpty(); }
    };
    // What stands in for the native dialog: returns a path, or nothing when cancelled.
    using Chooser = std::function<QString(QWidget* parent, const QString& caption, const QStringList& nameFilters)>;

    // `nameFilters` in the dialog's form, e.g. "Images (*.png *.jpg)".
    static QCoro::Task<Result> pick(QWidget* parent, QString caption, QStringList nameFilters, qint64 maxBytes);
    // Only the dialog (or the tests' chooser): the chosen path, or empty when cancelled. For
    // callers that treat an empty or a large file in their own way before load().
    static QString choose(QWidget* parent, const QString& caption, const QStringList& nameFilters);
    // Reads a chosen path with the same checks as pick().
    static QCoro::Task<Result> load(QString path, qint64 maxBytes);
    // An empty function brings the native dialog back.
    static void setChooserForTests(Chooser chooser);

    static QString emptyText();
    static QString tooLargeText(qint64 maxBytes);
    static QString unreadableText();
};
