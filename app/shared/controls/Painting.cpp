#include "shared/controls/Painting.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QtMath>

namespace Paint {

void drawOnce(QPainter* p, const QRect& r, const QString& look, const std::function<void(QPainter*, const QRect&)>& draw)
{
    if (r.isEmpty())
        return;
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const auto whole = [](qreal value) { return qAbs(value - qRound(value)) < 1e-6; };
    const QTransform& shift = p->transform();
    if (shift.type() > QTransform::TxTranslate || !whole(dpr) || !whole(shift.dx()) || !whole(shift.dy())) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->translate(r.topLeft());
        draw(p, QRect(QPoint(0, 0), r.size()));
        p->restore();
        return;
    }
    const QString key = QStringLiteral("drawn-once:%1:%2x%3:%4").arg(look).arg(r.width()).arg(r.height()).arg(dpr);
    QPixmap drawn;
    if (!QPixmapCache::find(key, &drawn)) {
        drawn = QPixmap(r.size() * dpr);
        drawn.setDevicePixelRatio(dpr);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(&painter, QRect(QPoint(0, 0), r.size()));
        painter.end();
        QPixmapCache::insert(key, drawn);
    }
    p->drawPixmap(r.topLeft(), drawn);
}

}  // namespace Paint
