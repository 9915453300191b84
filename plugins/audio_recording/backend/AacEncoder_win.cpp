/*
 * The Windows version of aacencoder::encode. The Media Foundation encoder runs on a QThreadPool
 * worker, and its error text (empty on success) is queued back to the application's thread for
 * `done`.
 */
#include "AacEncoder.h"

#include "mf/MfAacEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThreadPool>

namespace aacencoder {

void encode(const QString& wavPath, const QString& output, const Settings& settings,
            std::function<void(const QString& error)> done)
{
    // The paths are converted to native separators and wide strings because mfaac takes Windows
    // paths.
    const std::wstring in = QDir::toNativeSeparators(wavPath).toStdWString();
    const std::wstring out = QDir::toNativeSeparators(output).toStdWString();
    // The QPointer turns null if the application object is destroyed, so no completion is queued
    // once it is gone.
    QPointer<QCoreApplication> application = QCoreApplication::instance();
    // Media Foundation encodes synchronously: off the main thread, answered back on it.
    QThreadPool::globalInstance()->start([=, done = std::move(done)]() mutable {
        const QString error = QString::fromStdString(mfaac::encodeWavFile(in, out, settings));
        if (application)
            QMetaObject::invokeMethod(application, [done = std::move(done), error] { done(error); },
                                      Qt::QueuedConnection);
    });
}

}  // namespace aacencoder
