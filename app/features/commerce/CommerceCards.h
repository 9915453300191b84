#pragma once
#include "features/commerce/CommerceRecords.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <optional>

class QPainter;

namespace commerce {

// An amount as the service sent it, in rupees.
inline QString rupees(const QString& asReceived) { return QStringLiteral("₹") + asReceived; }

// Icons drawn from their shapes once per colour and size: a list paints dozens a frame.
QPixmap cachedIcon(const QString& name, const QColor& colour, int size, qreal dpr);
// A rounded label in the colour on the colour at 15 %; returns the rectangle it took.
QRect paintPill(QPainter* p, const QRect& cell, const Shown& pill, Qt::Alignment side = Qt::AlignLeft);
// An icon on a tinted rounded square.
void paintIconBox(QPainter* p, const QRect& box, const QString& icon, const QColor& colour, qreal dpr);

// What a card of the hub's lists shows: an icon box, a bold title, lines under it, and at the
// end an amount, a pill and a chevron, each when given.
struct CardLook {
    struct Line {
        QString text;
        QColor colour;
        bool bold = false;
    };
    CardLook(QString iconName, QColor colour, QString heading, QList<Line> under = {})
        : icon(std::move(iconName)), iconColour(std::move(colour)), title(std::move(heading)), lines(std::move(under))
    {
    }
    QString icon;
    QColor iconColour;
    QString title;
    QList<Line> lines;
    std::optional<Shown> pill;
    std::optional<Line> amount;
    bool chevron = true;
    int rightReserve = 0;  // room kept at the right for a painted button
};
void paintCard(QPainter* p, const QRect& body, const CardLook& look, qreal dpr);

}  // namespace commerce
