/*
 * Paints the campaign cards and delivery log rows of the campaigns list, and builds the telemetry
 * tiles and status pill used by the detail sheet. card and logRow each get their record through
 * campaignAt, and draw nothing when the index's model holds another record type or the row is past
 * its end. Both paint a right-aligned pill first, then fit the title into the space left of it.
 * logRowHeightAt copies logRow's vertical layout: the same top offset, line height, gap and error
 * text. A measured row therefore matches what is painted, and a change to one must be made to the
 * other.
 */
#include "features/campaigns/CampaignPainting.h"

#include "features/campaigns/CampaignsScreen.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Painting.h"
#include "shared/list/RecordList.h"
#include "shared/list/TextMeasure.h"
#include "ui/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A log row: the recipient's line, then the error and the time, each line this high.
constexpr int kLogErrorTop = 26;
// kLogLine is the least height given to the error or to the time, and kLogLineGap separates the
// error block from the time below it.
constexpr int kLogLine = 18;
constexpr int kLogLineGap = 2;

// A log row's error as shown: whole, up to the long-form bound.
QString logErrorText(const CampaignLogEntry& e)
{
    // The "Error: " prefix is added before capping, so it counts against kMaxMessageBodyChars.
    // Painting and measuring both call this, so they wrap the same text.
    return cappedServiceText(QStringLiteral("Error: ") + e.error, kMaxMessageBodyChars);
}

// Text in `color` on a rounded tint of it, right-aligned at `right`; returns its rectangle.
QRect paintPill(QPainter* p, int right, int top, const QString& text, const QColor& color, qreal alpha)
{
    const QFont font = p->font();
    // Adds 8 px of padding on each side. With a fixed height of 22 and a radius of 11, the ends
    // are fully round. Example: text 40 px wide with right 300 gives width 56 and a left edge of
    // 245, so the pill spans 245..300 inclusive.
    const int width = QFontMetrics(font).horizontalAdvance(text) + 16;
    const QRect r(right - width + 1, top, width, 22);
    QPainterPath path;
    path.addRoundedRect(QRectF(r), 11, 11);
    p->fillPath(path, Paint::tint(color, alpha));
    p->setPen(color);
    p->drawText(r, Qt::AlignCenter, text);
    return r;
}

template <typename Record>
const Record* campaignAt(const QModelIndex& index)
{
    // The dynamic_cast is null when the index comes from a model of another record type. The size
    // check rejects rows past the end.
    const auto* model = dynamic_cast<const RecordModel<Record>*>(index.model());
    return model && index.row() < model->size() ? &model->at(index.row()) : nullptr;
}

// One telemetry tile: the count over its label, in the tile's colour.
class MetricTile : public QWidget {
public:
    MetricTile(const QString& label, qint64 value, const QColor& color) : _label(label), _value(QString::number(value)), _color(color)
    {
        setObjectName(QStringLiteral("metric_") + label);
        setMinimumSize(72, 72);
        // The accessible name carries both the label and the count, so the number is read out
        // along with its meaning.
        setCappedAccessibleName(this, label + QLatin1Char(' ') + _value);
    }
    QString value() const { return _value; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(path, Paint::tint(_color, 0.08));
        p.setPen(Paint::tint(_color, 0.3));
        p.drawPath(path);
        p.setFont(Paint::font(font(), 20, true));
        p.setPen(_color);
        // The value goes in the upper half and the label in the lower half, with the two boxes
        // overlapping slightly. For a 72 px tile, the value box runs from y 8 to 41 and the label
        // box from 36 to 63.
        p.drawText(rect().adjusted(4, 8, -4, -rect().height() / 2 + 6), Qt::AlignCenter, _value);
        p.setFont(Paint::font(font(), 12));
        p.setPen(Palette::muted);
        p.drawText(rect().adjusted(4, rect().height() / 2, -4, -8), Qt::AlignCenter, _label);
    }

private:
    QString _label, _value;
    QColor _color;
};

// The status pill of the detail sheet.
class PillLabel : public QWidget {
public:
    PillLabel(const QString& text, const QColor& color) : _text(text), _color(color)
    {
        setObjectName(QStringLiteral("statusPill"));
        setCappedAccessibleName(this, text);
        // The width is measured with the same font that paintEvent sets. paintPill adds 16 to the
        // text width, so the 18 here leaves 2 px spare. The height of 24 leaves 1 px above and
        // below the 22 px pill.
        setFixedSize(QFontMetrics(Paint::font(font(), 11, true)).horizontalAdvance(text) + 18, 24);
    }
    QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(Paint::font(font(), 11, true));
        paintPill(&p, width() - 1, 1, _text, _color, 0.14);
    }

private:
    QString _text;
    QColor _color;
};

}  // namespace

// A menuButton-sized square in the body's bottom-right corner. Example: a body with right 400 and
// bottom 90 gives a button at 371,61 that is 30×30.
QRect CampaignPainting::menuButtonIn(const QRect& body) { return {body.right() - CampaignPainting::menuButton + 1, body.bottom() - CampaignPainting::menuButton + 1, CampaignPainting::menuButton, CampaignPainting::menuButton}; }

void CampaignPainting::card(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option)
{
    const BroadcastCampaign* c = campaignAt<BroadcastCampaign>(index);
    if (!c)
        return;
    p->setRenderHint(QPainter::Antialiasing);
    const QRect icon(body.left(), body.top() + 4, 44, 44);
    QPainterPath square;
    square.addRoundedRect(QRectF(icon), 12, 12);
    p->fillPath(square, Paint::tint(Palette::accent, 0.12));
    p->drawPixmap(icon.adjusted(11, 11, -11, -11), Icons::pixmap(QStringLiteral("megaphone"), Palette::accent, 22, p->device()->devicePixelRatioF()));

    p->setFont(Paint::font(option.font, 11, true));
    // The pill is painted first because its left edge bounds the title's width.
    const QRect pill = paintPill(p, body.right(), body.top(), CampaignStatus::label(c->status), CampaignsScreen::statusColour(c->status), 0.14);

    const int left = icon.right() + 14;
    const QFont bold = Paint::font(option.font, 15, true);
    p->setFont(bold);
    p->setPen(Palette::ink);
    const int titleWidth = pill.left() - 10 - left;
    p->drawText(QRect(left, body.top(), titleWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(bold), c->titleOr(QStringLiteral("Campaign")), Qt::ElideRight, titleWidth));
    const QFont small = Paint::font(option.font, 12);
    p->setFont(small);
    p->setPen(Palette::muted);
    // The template and recipient lines stop 10 px short of the menu button's column rather than
    // the pill, since the button sits at the bottom right beside them.
    const int lineWidth = body.right() - CampaignPainting::menuButton - 10 - left;
    p->drawText(QRect(left, body.top() + 26, lineWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(small), QStringLiteral("Template: ") + c->templateName, Qt::ElideRight, lineWidth));
    p->setFont(Paint::font(option.font, 12, true));
    p->setPen(Palette::info);
    p->drawText(QRect(left, body.top() + 48, lineWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Recipients: ") + c->recipients);

    const QRect menu = CampaignPainting::menuButtonIn(body);
    QPainterPath round;
    round.addRoundedRect(QRectF(menu).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p->fillPath(round, Palette::page);
    p->drawPixmap(menu.adjusted(6, 6, -6, -6), Icons::pixmap(QStringLiteral("menu"), Palette::muted, 18, p->device()->devicePixelRatioF()));
}

void CampaignPainting::logRow(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option)
{
    const CampaignLogEntry* e = campaignAt<CampaignLogEntry>(index);
    if (!e)
        return;
    p->setRenderHint(QPainter::Antialiasing);
    p->setFont(Paint::font(option.font, 11, true));
    // The chip shows the state upper-cased, but its colour comes from outcomeOf applied to the raw
    // state.
    const QRect chip = paintPill(p, body.right(), body.top(), e->state.toUpper(),
                                 CampaignsScreen::outcomeColour(CampaignLogEntry::outcomeOf(e->state)), 0.12);
    const QFont bold = Paint::font(option.font, 14, true);
    p->setFont(bold);
    p->setPen(Palette::ink);
    const int width = chip.left() - 10 - body.left();
    p->drawText(QRect(body.left(), body.top(), width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(bold), e->recipient, Qt::ElideRight, width));
    int y = body.top() + kLogErrorTop;
    const QFont small = logErrorFont(option.font);
    p->setFont(small);
    if (!e->error.isEmpty()) {
        p->setPen(Palette::danger);
        const QString error = logErrorText(*e);
        // A wrapped error shorter than one line is centred in a kLogLine-high box. Example: height
        // 15 gives box 18, so the text is drawn 1 px down and y advances by 20.
        const int height = longFormHeight(error, small, body.width());
        const int box = qMax(kLogLine, height);
        paintLongForm(p, QRect(body.left(), y + (box - height) / 2, body.width(), height), error);
        y += box + kLogLineGap;
    }
    if (!e->time().isEmpty()) {
        p->setPen(Palette::muted);
        p->drawText(QRect(body.left(), y, body.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, e->time());
    }
}

// The header requires logRowHeightAt's `small` to be built from this font, so measuring and
// painting wrap with one font.
QFont CampaignPainting::logErrorFont(const QFont& listFont) { return Paint::font(listFont, 12); }

int CampaignPainting::logRowHeightAt(const CampaignLogEntry& entry, const WrappedTextMeasure& small, int width)
{
    // A row with no error keeps the fixed height, even when it also has no time.
    if (entry.error.isEmpty())
        return logRowHeight;
    // bodyRect's insets are found by probing rather than hard-coded. An item of kProbe plus the
    // gap yields a body, and whatever else it loses is the chrome. Example: if the body comes back
    // 980 high, the chrome is 20.
    constexpr int kProbe = 1000;
    const QRect body = CardDelegate::bodyRect(QRect(0, 0, width, kProbe + CardDelegate::kGap));
    const int chrome = kProbe - body.height();
    const int error = qMax(kLogLine, small.longFormHeight(logErrorText(entry), body.width()));
    const int time = entry.time().isEmpty() ? 0 : kLogLine;
    // The result is never below logRowHeight. This sum mirrors logRow: top offset, the error box,
    // the gap, then a time line only when there is one.
    return qMax(logRowHeight, chrome + kLogErrorTop + error + kLogLineGap + time);
}

QWidget* CampaignPainting::metricTile(const QString& label, qint64 value, const QColor& colour)
{
    // The widget is created without a parent, so the caller must give it one or delete it.
    return new MetricTile(label, value, colour);
}

QWidget* CampaignPainting::statusPill(const QString& text, const QColor& colour) { return new PillLabel(text, colour); }
