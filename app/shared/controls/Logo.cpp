/*
 * Loads the named logo asset scaled to a `size` square at `dpr`; when that gives a null pixmap, it
 * draws the fallback icon in the accent colour at the same size instead.
 */
#include "shared/controls/Logo.h"

#include "ui/assets/Assets.h"
#include "ui/theme/AppTheme.h"
#include "shared/controls/Icons.h"

namespace Logo {

QPixmap fallback(int size, qreal dpr, const QString& icon)
{
    return Icons::pixmap(icon, Palette::accent, size, dpr);
}

QPixmap pixmap(const QString& assetName, int size, qreal dpr, const QString& fallbackIcon)
{
    const QPixmap image = Assets::scaledPixmap(assetName, size, dpr);
    return image.isNull() ? fallback(size, dpr, fallbackIcon) : image;
}

}  // namespace Logo
