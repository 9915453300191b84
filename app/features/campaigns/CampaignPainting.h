#pragma once
#include <QColor>
#include <QFont>
#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QStyleOptionViewItem>

class QPainter;
class QWidget;
class WrappedTextMeasure;
struct CampaignLogEntry;

// How the campaigns page draws its cards, log rows, telemetry tiles and status pill.
namespace CampaignPainting {

constexpr int cardHeight = 100;
constexpr int logRowHeight = 84;  // the least: a row with a one-line error and a time
constexpr int menuButton = 30;

// Where a card's menu button sits in its body.
QRect menuButtonIn(const QRect& body);
void card(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option);
void logRow(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option);
// A log row's card as tall as its error, read whole and wrapped, at the list's width; `small` is
// the error's font, from logErrorFont.
int logRowHeightAt(const CampaignLogEntry& entry, const WrappedTextMeasure& small, int width);
QFont logErrorFont(const QFont& listFont);
// One telemetry tile: the count over its label, in the tile's colour.
QWidget* metricTile(const QString& label, qint64 value, const QColor& colour);
// The status pill of the detail sheet.
QWidget* statusPill(const QString& text, const QColor& colour);

}  // namespace CampaignPainting
