/*
 * Lays out and paints pill-shaped chips for the CRM. ChipCloud wraps its chips over as many lines
 * as its width needs, and paintChips draws one row of small tinted chips straight into a painter.
 * ChipCloud's arrange is the only place chip positions are worked out. heightForWidth calls it
 * without rectangles to get the height, and paintEvent calls it again at the current width, so the
 * painted chips match the height the layout was given. Measuring and drawing both use the font
 * from chipFont, so widths fit the drawn text.
 */
#include "features/crm/CrmWidgets.h"

#include "shared/controls/ServiceText.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace crm {

// --- ChipCloud -----------------------------------------------------------------------------

namespace {
// Sizes in pixels: chip height, text padding on each side, and the gap used both between chips and
// between wrapped lines.
constexpr int kChipHeight = 26;
constexpr int kChipPadding = 10;
constexpr int kChipGap = 6;

// Uses a fixed 12 px size whatever the base size is, and bold only for coloured chips. arrange and
// paintEvent must pass the same flag, or the measured widths would not fit the drawn text.
QFont chipFont(const QFont& base, bool bold)
{
    QFont f = base;
    f.setPixelSize(12);
    f.setBold(bold);
    return f;
}
}  // namespace

ChipCloud::ChipCloud(std::vector<Chip> chips, bool coloured, QWidget* parent)
    : QWidget(parent), _chips(std::move(chips)), _coloured(coloured)
{
    // Height-for-width makes layouts ask heightForWidth, so the cloud grows taller as it wraps on
    // a narrower width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QStringList texts;
    for (const Chip& c : _chips)
        texts << c.text;
    // The chips are painted rather than being child widgets, so assistive tools get all chip texts
    // joined into one name.
    setCappedAccessibleName(this, texts.join(QStringLiteral(", ")));
}

int ChipCloud::arrange(int width, std::vector<QRect>* rects) const
{
    const QFontMetrics fm(chipFont(font(), _coloured));
    int x = 0, y = 0;
    for (const Chip& chip : _chips) {
        // The width is the text advance plus padding on both sides plus 2, capped at the line
        // width. A chip whose text is 50 px wide is 50 + 20 + 2 = 72 px. An overlong chip takes a
        // whole line and is elided when painted.
        const int w = qMin(width, fm.horizontalAdvance(chip.text) + 2 * kChipPadding + 2);
        // Wraps only when a chip is not first on its line. At width 200 with 72 px chips, x goes
        // 0, 78, 156; 156 + 72 > 200, so the third chip moves to x 0, y 32.
        if (x > 0 && x + w > width) {
            x = 0;
            y += kChipHeight + kChipGap;
        }
        if (rects)
            rects->push_back(QRect(x, y, w, kChipHeight));
        x += w + kChipGap;
    }
    // The height is the top of the last line plus one chip height, so the example above gives 32 +
    // 26 = 58. No chips gives 0.
    return _chips.empty() ? 0 : y + kChipHeight;
}

// qMax keeps a zero or negative width from reaching arrange. At width 1, every chip gets its own
// line, 1 px wide.
int ChipCloud::heightForWidth(int width) const { return arrange(qMax(1, width), nullptr); }
// Before the first layout the width is 0, so the hint assumes 320.
QSize ChipCloud::sizeHint() const { return {320, heightForWidth(width() > 0 ? width() : 320)}; }
QSize ChipCloud::minimumSizeHint() const { return {60, kChipHeight}; }

void ChipCloud::paintEvent(QPaintEvent*)
{
    std::vector<QRect> rects;
    // arrange pushes exactly one rectangle per chip in order, so rects[i] belongs to _chips[i].
    arrange(width(), &rects);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = chipFont(font(), _coloured);
    p.setFont(f);
    const QFontMetrics fm(f);
    for (size_t i = 0; i < _chips.size(); ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(_coloured ? _chips[i].colour : Palette::border);
        // A radius of half the height gives round ends.
        p.drawRoundedRect(rects[i], kChipHeight / 2.0, kChipHeight / 2.0);
        p.setPen(_coloured ? Palette::surface : Palette::ink);
        // Insets the text one pixel less than the padding on each side, then elides it to that
        // width.
        const QRect text = rects[i].adjusted(kChipPadding - 1, 0, -kChipPadding + 1, 0);
        p.drawText(text, Qt::AlignCenter, Paint::elided(fm, _chips[i].text, Qt::ElideRight, text.width()));
    }
}

// Runs between save and restore, so the font, pen and brush changes here do not carry over to the
// caller's painter.
int paintChips(QPainter* painter, const QRect& area, const QStringList& texts, const QColor& colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont f = painter->font();
    f.setPixelSize(11);
    f.setBold(true);
    painter->setFont(f);
    const QFontMetrics fm = painter->fontMetrics();
    int x = area.left();
    for (const QString& t : texts) {
        const int room = area.right() - x;
        // Stops once fewer than 40 px remain. The chips that did not fit are dropped, not
        // squeezed.
        if (room < 40)
            break;
        // 7 px of padding each side plus a 4 px margin. The text is elided to w - 14 so it stays
        // inside that padding.
        const int w = qMin(room, fm.horizontalAdvance(t) + 18);
        const QRect chip(x, area.top(), w, area.height());
        QColor tint = colour;
        // Fills with the colour at alpha 28 of 255 and draws the text in the full colour.
        tint.setAlpha(28);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(chip, 6, 6);
        painter->setPen(colour);
        painter->drawText(chip.adjusted(7, 0, -7, 0), Qt::AlignCenter,
                          Paint::elided(fm, t, Qt::ElideRight, w - 14));
        x += w + 6;
    }
    painter->restore();
    // This is the left edge of the next chip, 6 px past the last drawn chip. With no chip drawn it
    // is area.left().
    return x;
}

}  // namespace crm
