/*
 * Draws round avatars. When the image loader holds a picture for the address at the circle's
 * device-pixel size, it is cropped to the disc; otherwise the initial is drawn on a filled disc.
 * picture() also serves as the request: on a cache miss it asks the loader and returns null.
 * AvatarView repaints when the loader announces its own address, and its next paintEvent calls
 * picture() again and now finds the pixmap.
 */
#include "shared/controls/Avatar.h"

#include "shared/controls/Painting.h"
#include "shared/media/ImageLoader.h"
#include "ui/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

namespace Avatar {

QString initialOf(const QString& name, const QString& fallback)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return fallback;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    // Returns the end of the first grapheme. With "e" followed by a combining accent, that is 2,
    // and both characters are kept.
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

bool isPictureAddress(const QString& url)
{
    return url.startsWith(QLatin1String("http")) && ImageLoader::isFetchable(url);
}

QFont letterFont(const QFont& base, qreal diameter, const Style& style)
{
    QFont font = base;
    // The letter size is half the diameter times letterScale, never below 6. A 40-pixel circle at
    // 0.75 gives 15; a 10-pixel circle gives 3.75, which is raised to 6.
    font.setPixelSize(qMax(6, int(diameter / 2 * style.letterScale)));
    font.setBold(style.boldLetter);
    return font;
}

void paint(QPainter& painter, const QRectF& circle, const QString& initial, const QPixmap& picture,
           const Style& style)
{
    // Saving and restoring keep the clip, pen, brush and font from leaking into the caller's
    // painter.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.fill);
    painter.drawEllipse(circle);
    if (!picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip, Qt::IntersectClip);
        // The picture is scaled up to cover the circle and centred, and the clip cuts off the
        // overflow. An 80×40 picture in a 40×40 circle is drawn 80×40, starting 20 pixels to the
        // left.
        const QSizeF drawn = QSizeF(picture.size() / picture.devicePixelRatio())
                                 .scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(circle.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
    } else if (!initial.isEmpty()) {
        painter.setFont(letterFont(painter.font(), circle.height(), style));
        painter.setPen(style.ink);
        painter.drawText(circle, Qt::AlignCenter, initial);
    }
    painter.restore();
}

QPixmap picture(const QString& url, int diameter, qreal devicePixelRatio)
{
    if (!isPictureAddress(url))
        return {};
    // The cache key is measured in device pixels: a 40-pixel circle at ratio 2 is looked up as
    // 80×80. showsPicture() must build the same key.
    const QSize size = QSize(diameter, diameter) * devicePixelRatio;
    ImageLoader* loader = ImageLoader::instance();
    QPixmap found = loader->cached(url, size);
    if (found.isNull()) {
        loader->request(url, size);
        return {};
    }
    found.setDevicePixelRatio(devicePixelRatio);
    return found;
}

}  // namespace Avatar

Avatar::Style Avatar::tinted(const QColor& ink)
{
    const QColor letter = ink.isValid() ? ink : Palette::accent;
    return Style{Paint::tint(letter, 0.14), letter};
}

void AvatarView::setName(const QString& name) { setInitial(Avatar::initialOf(name, QStringLiteral("?"))); }

AvatarView::AvatarView(int radius, QWidget* parent)
    : QWidget(parent), _radius(radius), _style{Palette::border, Palette::muted}
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Repaints only when the finished load is this view's own address.
    connect(ImageLoader::instance(), &ImageLoader::loaded, this, [this](const QString& url) {
        if (url == _url)
            update();
    });
}

void AvatarView::setRadius(int radius)
{
    _radius = radius;
    updateGeometry();
    update();
}

void AvatarView::setStyle(const Avatar::Style& style)
{
    _style = style;
    update();
}

void AvatarView::setInitial(const QString& initial)
{
    _initial = initial;
    update();
}

void AvatarView::setUrl(const QString& url)
{
    // An unchanged address returns early, so no second request goes to the loader.
    if (url == _url)
        return;
    _url = url;
    // Asks for the picture now, so it may be there by the first paint.
    Avatar::picture(_url, 2 * _radius, devicePixelRatioF());
    update();
}

bool AvatarView::showsPicture() const
{
    return Avatar::isPictureAddress(_url)
           && !ImageLoader::instance()->cached(_url, QSize(2 * _radius, 2 * _radius) * devicePixelRatioF()).isNull();
}

void AvatarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF circle(QPointF(0, 0), QSizeF(2 * _radius, 2 * _radius));
    Avatar::paint(painter, circle, _initial, Avatar::picture(_url, 2 * _radius, devicePixelRatioF()), _style);
}
