#pragma once
#include <QPixmap>
#include <QString>

namespace Assets {
// The file of an asset named like "assets/branding/logo.png", looked up in the data folder
// the host announced, then beside the library, then in the source tree of a development build.
QString path(const QString& assetName);
// The asset as an image, null when missing. Its format comes from its name, so Qt does not
// load every image plug-in to guess it.
QPixmap pixmap(const QString& assetName);
// The asset scaled to fit a `size` square on a screen of `dpr`, sharp there; null when missing.
QPixmap scaledPixmap(const QString& assetName, int size, qreal dpr);
}
