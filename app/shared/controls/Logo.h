#pragma once
#include <QPixmap>
#include <QString>

namespace Logo {
// What stands in for a missing logo: the `icon` symbol in the accent green, `size` square.
QPixmap fallback(int size, qreal dpr, const QString& icon = QStringLiteral("chat-unread"));
// A logo asset fitted to a `size` square and sharp on a screen of `dpr`, or the fallback when
// the asset is missing.
QPixmap pixmap(const QString& assetName, int size, qreal dpr,
               const QString& fallbackIcon = QStringLiteral("chat-unread"));
}  // namespace Logo
