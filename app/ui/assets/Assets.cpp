/*
 * Finds an asset's file by trying each root folder in turn and loads it as a pixmap, its format
 * taken from the file suffix; scaledPixmap builds on pixmap, which builds on path.
 */
#include "ui/assets/Assets.h"


#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace Assets {

QString path(const QString& assetName)
{
    QString relative = assetName;
    // Drops a leading "assets/" (seven characters), so "assets/branding/logo.png" is looked up as
    // "branding/logo.png" under each root.
    if (relative.startsWith(QLatin1String("assets/")))
        relative = relative.mid(7);
    QStringList roots;
    if (const QString announced = qEnvironmentVariable("CORVANI_ASSETS"); !announced.isEmpty())
        roots << announced;
    roots << QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets")
          << QStringLiteral(CORVANI_SOURCE_ASSETS);
    for (const QString& root : roots) {
        const QString candidate = QDir(root).filePath(relative);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

QPixmap pixmap(const QString& assetName)
{
    const QString file = path(assetName);
    if (file.isEmpty())
        return {};
    QImageReader reader(file, QFileInfo(file).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap scaledPixmap(const QString& assetName, int size, qreal dpr)
{
    QPixmap image = pixmap(assetName);
    if (image.isNull())
        return image;
    // A size of 32 at dpr 2 scales to fit 64 by 64 device pixels, and the ratio then makes it
    // paint as 32.
    image = image.scaled(QSize(size, size) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(dpr);
    return image;
}

}  // namespace Assets
