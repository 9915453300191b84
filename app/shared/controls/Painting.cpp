/*
 * Elides text after capping it, and paints repeated shapes once into a pixmap, then copies that
 * pixmap. The pixmaps live in a process-wide hash keyed by look, logical size and pixel ratio.
 * copiesLandWhole() decides on each call whether a copy can be used; otherwise draw paints in
 * place. The hash is dropped whole when it would pass 8 MiB, and a post routine empties it when
 * the application goes.
 */
#include "shared/controls/Painting.h"

#include "shared/controls/ServiceText.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace Paint {

QString elided(const QFontMetrics& metrics, const QString& text, Qt::TextElideMode mode, int width, int flags)
{
    return metrics.elidedText(cappedServiceText(text), mode, width, flags);
}

namespace {
struct DrawnKey {
    QString look;
    QSize size;
    qreal ratio;
    bool operator==(const DrawnKey&) const = default;
};
size_t qHash(const DrawnKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.look, key.size.width(), key.size.height(), key.ratio);
}

// Pictures kept for drawOnce; painting happens on one thread. The bound keeps a screen's worth
// of pieces (a few hundred small pictures) and starts again when a resize made many stale ones.
struct DrawnPictures {
    QHash<DrawnKey, QPixmap> pictures;
    qint64 bytes = 0;
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
};
DrawnPictures& drawnPictures()
{
    static DrawnPictures kept;
    static const bool freedWithTheApplication = [] {
        // Pictures must go before the application that made them.
        qAddPostRoutine([] {
            drawnPictures().pictures.clear();
            drawnPictures().bytes = 0;
        });
        return true;
    }();
    Q_UNUSED(freedWithTheApplication);
    return kept;
}
}  // namespace

bool copiesLandWhole(const QPainter* p)
{
    const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const auto whole = [](qreal value) { return qAbs(value - qRound(value)) < 1e-6; };
    const QTransform& shift = p->transform();
    // Only an identity or a pure translation qualifies; the 1e-6 tolerance lets a ratio such as
    // 2.0000001 count as whole.
    return shift.type() <= QTransform::TxTranslate && whole(ratio) && whole(shift.dx()) && whole(shift.dy());
}

void drawOnce(QPainter* p, const QRect& r, const QString& look, const std::function<void(QPainter*, const QRect&)>& draw)
{
    if (r.isEmpty())
        return;
    if (!copiesLandWhole(p)) {
        // draw gets the same origin-based rectangle as on the cached path; save and restore give
        // back the caller's transform and hints.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->translate(r.topLeft());
        draw(p, QRect(QPoint(0, 0), r.size()));
        p->restore();
        return;
    }
    const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    DrawnPictures& kept = drawnPictures();
    DrawnKey key{look, r.size(), ratio};
    auto found = kept.pictures.constFind(key);
    if (found == kept.pictures.constEnd()) {
        // The pixmap is sized in device pixels: a 40×20 rect at ratio 2 makes an 80×40 pixmap,
        // 12800 bytes at 4 per pixel, which is drawn back as 40×20.
        QPixmap drawn(r.size() * ratio);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(&painter, QRect(QPoint(0, 0), r.size()));
        painter.end();
        const qint64 size = qint64(drawn.width()) * drawn.height() * 4;
        // An overflow drops every picture, not just the oldest; the new one still goes in, even
        // when it alone is larger than the bound.
        if (kept.bytes + size > DrawnPictures::kMaxBytes) {
            kept.pictures.clear();
            kept.bytes = 0;
        }
        kept.bytes += size;
        found = kept.pictures.insert(std::move(key), std::move(drawn));
    }
    p->drawPixmap(r.topLeft(), found.value());
}

}  // namespace Paint
