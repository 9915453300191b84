/*
 * Paints the vendor list's cards and turns clicks on their buttons into actions. A card shows an
 * avatar and badge in its status's tone, a title, a store and plan line, a created line, a
 * divider, and a right-aligned row of buttons that buttonsOf picks from the status's look. Cache
 * keeps the fonts, text measurers and per-look button widths, and rebuilds them when the option or
 * application font changes. drawPiece hands repeated shapes to Paint::drawOnce under keys
 * combining piece and look. editorEvent recomputes button rectangles with the same width and
 * layout functions, so hit areas match what paintCard drew.
 */
#include "features/super_admin/VendorCards.h"

#include "shared/controls/Avatar.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Painting.h"
#include "shared/list/TextMeasure.h"
#include "ui/theme/AppTheme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <unordered_map>

namespace {

// Built from the application font, not the item's font, exactly like Cache::buttonFont. This keeps
// editorEvent's hit rectangles the same width as the painted buttons.
QFont buttonFont() { return Paint::font(QApplication::font(), 13, true); }

constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 8;
constexpr int kVendorAvatarSize = 40;
constexpr int kVendorBadgeHeight = 22;
// Room around a piece's own rectangle for its antialiased edges and line caps.
constexpr int kVendorPieceMargin = 1;

// Each width is the label's advance plus 28 px of padding. For example, a 52 px label gives an 80
// px button.
std::vector<int> vendorButtonWidths(const std::vector<VendorButton>& buttons, const QFontMetrics& metrics)
{
    std::vector<int> widths;
    widths.reserve(buttons.size());
    for (const VendorButton& b : buttons)
        widths.push_back(metrics.horizontalAdvance(b.label) + 28);
    return widths;
}

// The buttons' rectangles of a card body, right to left from its bottom right corner.
std::vector<QRect> vendorButtonLayout(const QRect& body, const std::vector<int>& widths)
{
    // The loop runs from the last button to the first. With body.right() 399 and widths {80, 60},
    // button 1 spans 340–399; right then becomes 331 and button 0 spans 252–331, leaving an 8 px
    // gap. Every button's bottom edge equals body.bottom().
    std::vector<QRect> rects(widths.size());
    int right = body.right();
    for (size_t i = widths.size(); i-- > 0;) {
        rects[i] = QRect(right - widths[i] + 1, body.bottom() - kButtonHeight + 1, widths[i], kButtonHeight);
        right -= widths[i] + kButtonGap;
    }
    return rects;
}

QColor vendorButtonColour(const VendorButton& b)
{
    // Profile is always muted. Other buttons are danger-coloured when flagged danger, otherwise
    // confirm-coloured.
    return b.action == VendorAction::profile ? Palette::muted : b.danger ? Palette::danger : Palette::confirm;
}

// One key per look: the looks differ in tone and in the actions they offer.
int vendorLookKey(const VendorStatusLook& look)
{
    // The tone sits in the low bits, and each action flag has its own bit from bit 2 up. For
    // example, if int(tone) is 1 and only suspend is set, the key is 1|4 = 5.
    return int(look.tone) | look.suspend << 2 | look.reject << 3 | look.approve << 4 | look.reactivate << 5;
}

// The piece kind fills the low bits of a drawOnce key. paintCard shifts the look key left by 4, or
// the body width left by 12, above it.
enum class VendorPiece : quint64 { avatar, badge, buttons, divider };

}  // namespace

struct VendorDelegate::Cache {
    struct Look {
        std::vector<VendorButton> buttons;
        std::vector<int> buttonWidths;
        int badgeWidth = 0;
    };
    QFont base, application;  // what the fonts below were made from
    bool ready = false;
    QFont badgeFont, titleFont, smallFont, buttonFont;
    std::unique_ptr<WrappedTextMeasure> titleMeasure, smallMeasure;
    int separatorWidth = 0;  // " \u2022 " in the small font, which may come from a fallback font
    std::unordered_map<int, Look> looks;

    void prepare(const QFont& optionFont)
    {
        QFont app = QApplication::font();
        if (ready && optionFont == base && app == application)
            return;
        base = optionFont;
        application = std::move(app);
        badgeFont = Paint::font(base, 11, true);
        titleFont = Paint::font(base, 15, true);
        smallFont = Paint::font(base, 13);
        buttonFont = Paint::font(application, 13, true);
        titleMeasure = std::make_unique<WrappedTextMeasure>(titleFont);
        smallMeasure = std::make_unique<WrappedTextMeasure>(smallFont);
        // The measured advance is padded by 10% plus 2 px, so a bound summed from parts does not
        // come out below the joined text's real width. For example, an advance of 9.2 gives
        // ceil(10.12) + 2 = 13.
        separatorWidth = qCeil(QFontMetricsF(smallFont).horizontalAdvance(QStringLiteral(" \u2022 ")) * 1.1) + 2;
        looks.clear();
        ready = true;
    }

    // Looks are built once per key. The returned reference stays valid until prepare clears the
    // map, because unordered_map references survive rehashing.
    const Look& look(const VendorStatusLook& status)
    {
        const int key = vendorLookKey(status);
        auto found = looks.find(key);
        if (found == looks.end()) {
            Look made;
            made.buttons = buttonsOf(status);
            made.buttonWidths = vendorButtonWidths(made.buttons, QFontMetrics(buttonFont));
            // The badge is its text's advance plus 16 px of padding, measured in the badge font.
            made.badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(status.badge) + 16;
            found = looks.emplace(key, std::move(made)).first;
        }
        return found->second;
    }

    // Draws a piece whose own rectangle is `size` at `at`, with room around it for its
    // antialiased edges, once per key, size and pixel ratio.
    template <typename Draw>
    static void drawPiece(QPainter* p, quint64 key, QPoint at, QSize size, Draw draw)
    {
        // The room grows the piece by the margin on every side. A 40×40 avatar at (10,10) gets a
        // 42×42 room at (9,9), and the translate lets `draw` work in coordinates starting from
        // (0,0).
        const QPoint margin(kVendorPieceMargin, kVendorPieceMargin);
        const QRect room(at - margin, size + QSize(2 * kVendorPieceMargin, 2 * kVendorPieceMargin));
        Paint::drawOnce(p, room, QStringLiteral("vendor-card:%1").arg(key), [&](QPainter* piece, const QRect&) {
            piece->translate(margin);
            draw(piece);
        });
    }

    // The text elided to `width`; a text that surely fits is not shaped to find out.
    static QString fitted(const WrappedTextMeasure& measure, const QString& text, int bound, int width)
    {
        // A negative bound means unknown and always goes to elision. For example, a bound of 120
        // in a width of 200 returns the text unchanged.
        if (bound >= 0 && bound <= width)
            return text;
        return Paint::elided(measure.metrics(), text, Qt::ElideRight, width);
    }
};

std::vector<VendorButton> buttonsOf(const VendorStatusLook& look)
{
    // Profile always comes first, so it is the leftmost button and the list is never empty. The
    // other buttons follow in a fixed order: reject, approve, suspend, reactivate.
    std::vector<VendorButton> out{{VendorAction::profile, QStringLiteral("Profile"), false, false}};
    if (look.reject)
        out.push_back({VendorAction::reject, QStringLiteral("Reject"), false, true});
    if (look.approve)
        out.push_back({VendorAction::approve, QStringLiteral("Approve"), true, false});
    if (look.suspend)
        out.push_back({VendorAction::suspend, QStringLiteral("Suspend"), false, true});
    if (look.reactivate)
        out.push_back({VendorAction::reactivate, QStringLiteral("Reactivate"), true, false});
    return out;
}

QColor colourOf(VendorStatusLook::Tone tone)
{
    switch (tone) {
    case VendorStatusLook::Tone::active: return Palette::confirm;
    case VendorStatusLook::Tone::suspended: return Palette::danger;
    case VendorStatusLook::Tone::pending: break;
    }
    // Pending, and any tone not listed above, is amber.
    return Palette::amber;
}

// The card has the fixed height kHeight, and its painter forwards to paintCard.
VendorDelegate::VendorDelegate(const VendorModel* model, QObject* parent)
    : CardDelegate(
          kHeight,
          [this](QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option) {
              paintCard(p, body, index, option);
          },
          parent),
      _model(model), _cache(std::make_unique<Cache>())
{
}

// The destructor is defined here, where Cache is a complete type, as unique_ptr<Cache> requires.
VendorDelegate::~VendorDelegate() = default;

// Measures the widths afresh on each call with the given metrics, without using the cache.
std::vector<QRect> VendorDelegate::buttonRects(const QRect& row, const std::vector<VendorButton>& buttons,
                                               const QFontMetrics& metrics)
{
    return vendorButtonLayout(bodyRect(row), vendorButtonWidths(buttons, metrics));
}

void VendorDelegate::paintCard(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option) const
{
    // The row into _model comes from RowRole; a row out of range paints nothing.
    const int row = index.data(VendorModel::RowRole).toInt();
    if (row < 0 || row >= _model->size())
        return;
    const VendorAccount& v = _model->at(row);
    Cache& cache = *_cache;
    // prepare must run before look(), because a look's widths are measured with the prepared
    // fonts.
    cache.prepare(option.font);
    const VendorStatusLook status = lookOfStatus(v.status);
    const Cache::Look& look = cache.look(status);
    const quint64 lookKey = quint64(vendorLookKey(status));
    const QColor tone = colourOf(status.tone);
    p->setRenderHint(QPainter::Antialiasing);

    // Avatar: the status icon on a tint of the status colour.
    cache.drawPiece(p, quint64(VendorPiece::avatar) | lookKey << 4, body.topLeft(), QSize(kVendorAvatarSize, kVendorAvatarSize),
                    [&](QPainter* piece) {
                        piece->setPen(Qt::NoPen);
                        piece->setBrush(Paint::tint(tone, 0.12));
                        piece->drawEllipse(QRectF(0, 0, kVendorAvatarSize, kVendorAvatarSize));
                        // The pixel ratio comes from the piece's device, or 1.0 when there is
                        // none. The 20 px icon sits at 40/2 − 10 = 10, which centres it in the 40
                        // px circle.
                        const qreal dpr = piece->device() ? piece->device()->devicePixelRatioF() : 1.0;
                        const QPointF icon(kVendorAvatarSize / 2 - 10, kVendorAvatarSize / 2 - 10);
                        piece->drawPixmap(icon, Icons::pixmap(status.icon, tone, 20, dpr));
                    });

    // The badge at the right of the first line.
    const QRect badge(body.right() - look.badgeWidth + 1, body.top() + 2, look.badgeWidth, kVendorBadgeHeight);
    cache.drawPiece(p, quint64(VendorPiece::badge) | lookKey << 4, badge.topLeft(), badge.size(), [&](QPainter* piece) {
        piece->setPen(QPen(Paint::tint(tone, 0.35), 1));
        piece->setBrush(Paint::tint(tone, 0.10));
        // The half-pixel inset puts the 1 px outline on pixel centres. A radius of 11, half the 22
        // px height, gives the badge rounded pill ends.
        piece->drawRoundedRect(QRectF(QPointF(0, 0), badge.size()).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
    });
    p->setFont(cache.badgeFont);
    p->setPen(tone);
    p->drawText(badge, Qt::AlignCenter, status.badge);

    const int left = body.left() + kVendorAvatarSize + 12;
    p->setFont(cache.titleFont);
    p->setPen(Palette::ink);
    // The title's width stops 10 px short of the badge.
    const QRect titleRect(left, body.top(), badge.left() - 10 - left, 24);
    p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                Cache::fitted(*cache.titleMeasure, v.title, cache.titleMeasure->oneLineBound(v.title), titleRect.width()));

    p->setFont(cache.smallFont);
    p->setPen(Palette::muted);
    const QString store = QStringLiteral("Store: ") + v.storeName;
    const QString plan = QStringLiteral("Plan: ") + v.planName;
    const int storeBound = cache.smallMeasure->oneLineBound(store);
    const int planBound = cache.smallMeasure->oneLineBound(plan);
    const QRect lineRect(left, body.top() + 26, body.right() - left, 20);
    // The combined bound is the two parts' bounds plus the separator width. If either part's bound
    // is unknown (negative), the whole is treated as unknown and the line is elided by measuring.
    p->drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter,
                Cache::fitted(*cache.smallMeasure, store + QStringLiteral(" \u2022 ") + plan,
                              storeBound < 0 || planBound < 0 ? -1 : storeBound + cache.separatorWidth + planBound,
                              lineRect.width()));
    // The created line is drawn without elision.
    p->drawText(QRect(left, body.top() + 46, body.right() - left, 20), Qt::AlignLeft | Qt::AlignVCenter, v.createdText());

    // Divider, then the buttons.
    const int dividerY = body.bottom() - kButtonHeight - 8;
    // The divider is keyed by body width instead of look, because it is the same for every status
    // but changes with the card's width.
    cache.drawPiece(p, quint64(VendorPiece::divider) | quint64(body.width()) << 12, QPoint(body.left(), dividerY),
                    QSize(body.width(), 1), [&](QPainter* piece) {
                        piece->setPen(QPen(Palette::border, 1));
                        piece->drawLine(0, 0, body.width() - 1, 0);
                    });

    const std::vector<QRect> rects = vendorButtonLayout(body, look.buttonWidths);
    if (rects.empty())
        return;
    // The front button is the leftmost and the back the rightmost, so the union spans the whole
    // row, gaps included. The group's size depends only on the look, so one cached image serves
    // every card with that look.
    const QRect group = rects.front().united(rects.back());
    cache.drawPiece(p, quint64(VendorPiece::buttons) | lookKey << 4, group.topLeft(), group.size(), [&](QPainter* piece) {
        for (size_t i = 0; i < rects.size(); ++i) {
            const VendorButton& b = look.buttons[i];
            const QColor colour = vendorButtonColour(b);
            const QRectF box = QRectF(rects[i].translated(-group.topLeft())).adjusted(0.5, 0.5, -0.5, -0.5);
            // Filled buttons have no outline and a solid colour. Outlined ones use the border
            // colour for Profile and their action colour otherwise.
            piece->setPen(b.filled ? QPen(Qt::NoPen) : QPen(b.action == VendorAction::profile ? Palette::border : colour, 1));
            piece->setBrush(b.filled ? QBrush(colour) : QBrush(Qt::NoBrush));
            piece->drawRoundedRect(box, 8, 8);
        }
    });
    // Labels are drawn directly instead of cached; text on filled buttons takes the surface
    // colour.
    p->setFont(cache.buttonFont);
    for (size_t i = 0; i < rects.size(); ++i) {
        const VendorButton& b = look.buttons[i];
        p->setPen(b.filled ? Palette::surface : vendorButtonColour(b));
        p->drawText(rects[i], Qt::AlignCenter, b.label);
    }
}

bool VendorDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    // Only a left-button release over a valid row is handled. The buttons are rebuilt from the
    // row's status, so the hit rectangles match the painted ones.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = index.data(VendorModel::RowRole).toInt();
        if (mouse->button() == Qt::LeftButton && row >= 0 && row < _model->size()) {
            const std::vector<VendorButton> buttons = buttonsOf(lookOfStatus(_model->at(row).status));
            const std::vector<QRect> rects = buttonRects(option.rect, buttons, QFontMetrics(buttonFont()));
            for (size_t i = 0; i < rects.size(); ++i)
                if (rects[i].contains(mouse->position().toPoint())) {
                    emit actionClicked(row, buttons[i].action);
                    return true;
                }
        }
    }
    return CardDelegate::editorEvent(event, model, option, index);
}
