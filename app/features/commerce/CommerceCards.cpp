/*
 * Paints the commerce lists' cards, pills and icon boxes with QPainter, keeping icon pixmaps in
 * QPixmapCache and handing rounded fills to Paint::drawOnce. paintCard sets the icon at the left,
 * then fills the right end inward: the reserved room, the chevron, the pill and the amount each
 * take width and move a running right edge left. The title and lines then fill whatever lies
 * between the icon and that edge.
 */
#include "features/commerce/CommerceCards.h"

#include "shared/controls/Icons.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace commerce {

QPixmap cachedIcon(const QString& name, const QColor& colour, int size, qreal dpr)
{
    // The key holds name, colour, size and pixel ratio, so "plus" at 16 px on a 2.0 display and on
    // a 1.0 display are separate entries.
    const QString key = QStringLiteral("commerce:%1:%2:%3:%4").arg(name, colour.name()).arg(size).arg(dpr);
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        pm = Icons::pixmap(name, colour, size, dpr);
        // Later calls with the same key take the stored pixmap instead of drawing the icon again.
        QPixmapCache::insert(key, pm);
    }
    return pm;
}

namespace {

// A rounded rectangle filled with `fill`, drawn once per size, radius and colour, then copied.
void fillRounded(QPainter* p, const QRect& r, qreal radius, const QColor& fill)
{
    // rgba() includes alpha, so the 15 % pill tint and the 12 % icon-box tint of one colour get
    // different keys.
    const QString look = QStringLiteral("commerce-rounded:%1:%2").arg(radius).arg(fill.rgba());
    Paint::drawOnce(p, r, look, [radius, fill](QPainter* q, const QRect& at) {
        QPainterPath path;
        path.addRoundedRect(at, radius, radius);
        q->fillPath(path, fill);
    });
}

}  // namespace

QRect paintPill(QPainter* p, const QRect& cell, const Shown& pill, Qt::Alignment side)
{
    QFont f = p->font();
    f.setBold(true);
    f.setPixelSize(12);
    p->setFont(f);
    const QFontMetrics fm(f);
    // The pill is 20 px wider than its text and 8 px taller than a line: text 40 px wide with a 15
    // px line gives 60 × 23.
    const int w = fm.horizontalAdvance(pill.text) + 20;
    const int h = fm.height() + 8;
    // Right alignment ends the pill at the cell's right edge; any other side starts it at the left
    // edge; either way it is centred vertically.
    const QRect r(side & Qt::AlignRight ? cell.right() - w : cell.left(), cell.center().y() - h / 2, w, h);
    QColor fill = pill.colour;
    fill.setAlphaF(0.15);
    // A radius of half the height makes both ends fully round.
    fillRounded(p, r, h / 2.0, fill);
    p->setPen(pill.colour);
    p->drawText(r, Qt::AlignCenter, pill.text);
    return r;
}

void paintIconBox(QPainter* p, const QRect& box, const QString& icon, const QColor& colour, qreal dpr)
{
    QColor tint = colour;
    tint.setAlphaF(0.12);
    fillRounded(p, box, 10, tint);
    // The icon is half the box: a 40 px box gets a 20 px icon, centred and nudged 1 px right and
    // down.
    const int s = box.width() / 2;
    p->drawPixmap(QRect(box.center().x() - s / 2 + 1, box.center().y() - s / 2 + 1, s, s), cachedIcon(icon, colour, s, dpr));
}

void paintCard(QPainter* p, const QRect& body, const CardLook& look, qreal dpr)
{
    p->setRenderHint(QPainter::Antialiasing);
    const int iconSize = 40;
    // The icon is centred in the top 96 px at most: a 120 px body puts it (96 − 40) / 2 = 28 px
    // down, an 80 px body (80 − 40) / 2 = 20 px down.
    const QRect icon(body.left(), body.top() + (std::min(body.height(), 96) - iconSize) / 2, iconSize, iconSize);
    paintIconBox(p, icon, look.icon, look.iconColour, dpr);
    // `right` is the text's right edge; each item painted at the end moves it further left.
    int right = body.right() - look.rightReserve;
    if (look.chevron) {
        const QRect chevron(right - 18, icon.center().y() - 9, 18, 18);
        p->drawPixmap(chevron, cachedIcon(QStringLiteral("chevron-right"), Palette::mutedLight, 18, dpr));
        right = chevron.left() - 8;
    }
    if (look.pill) {
        const QRect taken = paintPill(p, QRect(body.left(), icon.top(), right - body.left(), iconSize), *look.pill, Qt::AlignRight);
        right = taken.left() - 10;
    }
    QFont f = p->font();
    if (look.amount) {
        f.setPixelSize(15);
        f.setBold(true);
        p->setFont(f);
        const int w = p->fontMetrics().horizontalAdvance(look.amount->text);
        p->setPen(look.amount->colour);
        p->drawText(QRect(right - w, icon.top(), w, iconSize), Qt::AlignVCenter | Qt::AlignRight, look.amount->text);
        // The amount takes its text width plus a 12 px gap.
        right -= w + 12;
    }
    const QRect text(icon.right() + 14, body.top(), right - icon.right() - 14, body.height());
    const int line = 22;
    int y = text.top() + 2;
    f.setPixelSize(15);
    f.setBold(false);
    f.setWeight(QFont::DemiBold);
    p->setFont(f);
    p->setPen(Palette::ink);
    p->drawText(QRect(text.left(), y, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(p->fontMetrics(), look.title, Qt::ElideRight, text.width()));
    y += line;
    for (const CardLook::Line& l : look.lines) {
        f.setPixelSize(13);
        f.setWeight(l.bold ? QFont::Bold : QFont::Normal);
        p->setFont(f);
        p->setPen(l.colour.isValid() ? l.colour : Palette::muted);
        p->drawText(QRect(text.left(), y, text.width(), line - 2), Qt::AlignLeft | Qt::AlignVCenter,
                    Paint::elided(p->fontMetrics(), l.text, Qt::ElideRight, text.width()));
        y += line - 2;
    }
}

}  // namespace commerce
