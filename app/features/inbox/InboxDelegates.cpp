/*
 * Paints the inbox's two lists: conversation rows of one fixed height, and message bubbles sized
 * from the message's media type, quoted reply, text, reactions and time. The conversation delegate
 * keeps one set of derived fonts per view font. A caller runs queueFonts and then repeated
 * prepareNextFont calls, which measure the rows' non-Latin characters ahead of painting so font
 * lookups happen outside the painting frame. The message delegate lays out each bubble with
 * layoutBubble in both sizeHint and paint. sizeHint asks for a height-only layout and, once
 * cacheSizesOf has run, keeps per-row sizes that model signals and width or font changes clear.
 */
#include "features/inbox/InboxDelegates.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/inbox/InboxRules.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Badge.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Painting.h"
#include "shared/controls/ServiceText.h"
#include "shared/list/RecordModel.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractItemView>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

namespace {
constexpr int kRowAvatarRadius = 20;

// Casts the index's model to the row model without a check, so this delegate must only serve a
// view over RecordModel<inbox::Row>; the row holds its conversation behind a pointer-like handle,
// hence the dereference.
const inbox::Conversation& recordAt(const QModelIndex& index)
{
    const auto* model = static_cast<const RecordModel<inbox::Row>*>(index.model());
    return *model->at(index.row());
}

// Same precondition for the thread: the view's model must be a RecordModel<inbox::Message>.
const inbox::Message& messageAt(const QModelIndex& index)
{
    return static_cast<const RecordModel<inbox::Message>*>(index.model())->at(index.row());
}
}  // namespace

ConversationDelegate::ConversationDelegate(std::function<QString()> selectedUid, QObject* parent)
    : QStyledItemDelegate(parent), _selectedUid(std::move(selectedUid))
{
}

// Every row is kRowHeight (72 px) tall at the view's width, so the view never needs a row's
// contents to size it.
QSize ConversationDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kRowHeight};
}

// Rebuilds only when the view's font differs from the held one; a rebuild also empties _queued and
// _pending, because characters prepared in the old fonts say nothing about the new ones.
const ConversationDelegate::Fonts& ConversationDelegate::fontsFor(const QFont& base) const
{
    if (_fonts && _fonts->base == base)
        return *_fonts;
    Fonts f;
    f.base = base;
    f.badge = Paint::font(base, 10, true);
    f.mark = Paint::font(base, 10, true);
    // Index 0 is read and 1 unread, matching the fonts.name[unread > 0] lookup in paint: unread
    // names are bold and read ones demibold, and only unread previews take the bold flag.
    for (const bool unread : {false, true}) {
        f.name[unread] = Paint::font(base, 14);
        f.name[unread].setWeight(unread ? QFont::Bold : QFont::DemiBold);
        f.preview[unread] = Paint::font(base, 13, unread);
    }
    f.time = Paint::font(base, 11);
    f.letter = Avatar::letterFont(base, 2 * kRowAvatarRadius, inbox::avatarStyle(true));
    _fonts = std::move(f);
    _queued.clear();
    _pending.clear();
    return *_fonts;
}

void ConversationDelegate::queueFonts(const QFont& base, const std::vector<inbox::Row>& rows)
{
    // Runs first so the fonts exist and, if the base font changed, the queue is already reset
    // before characters are checked against it.
    const Fonts& fonts = fontsFor(base);
    // Latin comes with the base font; what is beyond it may need a font of another family.
    constexpr char16_t kBeyondLatin = 0x250;
    // Caps the characters ever queued for one base font at 4096; once that many are held, new
    // characters are no longer queued.
    constexpr qsizetype kMostCharacters = 4096;
    QMap<int, QString> byScript;
    const auto take = [&](const QString& text) {
        const char16_t* c = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* end = c + text.size();
        for (; c != end; ++c) {
            if (*c < kBeyondLatin)
                continue;
            char32_t code = *c;
            // A surrogate pair is joined into one code point and both units are consumed; an
            // unpaired surrogate is queued as its own unit.
            if (QChar::isHighSurrogate(*c) && c + 1 != end && QChar::isLowSurrogate(c[1])) {
                code = QChar::surrogateToUcs4(c[0], c[1]);
                ++c;
            }
            // Each code point is queued at most once per base font and appended to the string of
            // its Unicode script, so one later measurement covers every new character of that
            // script.
            if (_queued.size() < kMostCharacters && !_queued.contains(code)) {
                _queued.insert(code);
                byScript[QChar::script(code)] += QString::fromUcs4(&code, 1);
            }
        }
    };
    for (const inbox::Row& row : rows) {
        take(row->customerName.value_or(QString()));
        take(cappedServiceText(row->lastMessage));  // no more of it is ever painted
    }
    // One pending entry per script per row text font: names holding Cyrillic and Arabic characters
    // give 2 scripts × 5 fonts = 10 entries, each taken by one prepareNextFont call.
    for (const QString& characters : std::as_const(byScript))
        for (int font = 0; font < int(fonts.rowTextFonts().size()); ++font)
            _pending.append({font, characters});
}

bool ConversationDelegate::prepareNextFont()
{
    // Nothing to do before fontsFor has built the fonts, or once the queue is empty.
    if (_pending.isEmpty() || !_fonts)
        return false;
    const Pending next = _pending.takeFirst();
    // Measuring shapes the text as painting does: the script's font and a fallback for each
    // missing glyph are found and loaded now.
    (void)QFontMetrics(*_fonts->rowTextFonts()[size_t(next.font)]).horizontalAdvance(next.characters);
    // True while entries remain, so a caller can keep scheduling calls until it returns false.
    return !_pending.isEmpty();
}

void ConversationDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const inbox::Conversation& row = recordAt(index);
    const Fonts& fonts = fontsFor(option.font);
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QString selected = _selectedUid();
    // The null check keeps a missing selection from tinting a row whose uid text is empty, since
    // Qt compares a null and an empty string as equal.
    if (!selected.isNull() && row.uid.text == selected)
        p->fillRect(r, Paint::tint(Palette::selectedRowTint, 0.15));
    else if (option.state & QStyle::State_MouseOver)
        p->fillRect(r, Palette::page);
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(Palette::accent, 1.5));
        p->setBrush(Qt::NoBrush);
        // Drawn one pixel inside the row so the 1.5 px pen is not cut off at the row's edges.
        p->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    }
    p->setPen(Palette::border);
    p->drawLine(r.left() + 16, r.bottom(), r.right(), r.bottom());

    const bool whatsApp = inbox::isWhatsApp(row);
    // The 40 px avatar sits 14 px from the row's left edge, centred vertically: in a 72 px row its
    // top is 16 px down.
    const QRectF avatar(r.left() + 14, r.center().y() - kRowAvatarRadius, 2 * kRowAvatarRadius, 2 * kRowAvatarRadius);
    const QString& url = row.picture;
    const QPixmap picture = Avatar::isPictureAddress(url)
                                ? Avatar::picture(url, 2 * kRowAvatarRadius, p->device() ? p->device()->devicePixelRatioF() : 1.0)
                                : QPixmap();
    p->setFont(fonts.base);  // the letter's font is taken from it
    Avatar::paint(*p, avatar, inbox::initialOf(row), picture, inbox::avatarStyle(whatsApp));

    const int unread = row.unread;
    if (unread > 0) {
        const QString count = QString::number(unread);
        // At least 18 px wide, else the count's width plus 8, so a single digit gives a round 18
        // px pill; it overhangs the avatar's top-right corner by 6 px right and 3 px up.
        const int w = qMax(18, QFontMetrics(fonts.badge).horizontalAdvance(count) + 8);
        const QRectF badge(avatar.right() - w + 6, avatar.top() - 3, w, 18);
        p->setPen(QPen(Palette::surface, 1.5));
        p->setBrush(Palette::danger);
        p->drawRoundedRect(badge, 9, 9);
        p->setFont(fonts.badge);
        p->setPen(Palette::onAccent);
        p->drawText(badge, Qt::AlignCenter, count);
    }

    const int left = int(avatar.right()) + 12;
    const int right = r.right() - 12;
    // Both text lines share the row's height less 8 px above and below: a 72 px row gives two 28
    // px lines.
    const int lineH = (r.height() - 16) / 2;
    // Line 1: name, then the channel mark.
    const QString mark = whatsApp ? QStringLiteral("WA") : QStringLiteral("IG");
    const int markW = QFontMetrics(fonts.mark).horizontalAdvance(mark) + 10;
    const QFont& nameFont = fonts.name[unread > 0];
    const QFontMetrics nameMetrics(nameFont);
    // The name gets what the mark and a 6 px gap leave, clamped at 0 so a very narrow row never
    // gives a negative width.
    const int nameMax = qMax(0, right - left - markW - 6);
    const QString name = Paint::elided(nameMetrics, inbox::nameOf(row), Qt::ElideRight, nameMax);
    const QRect nameRect(left, r.top() + 8, nameMax, lineH);
    p->setFont(nameFont);
    p->setPen(Palette::ink);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    // Placed after the elided name's actual width, not after nameMax, so the mark sits right
    // behind a short name.
    const QRectF markRect(left + nameMetrics.horizontalAdvance(name) + 6, nameRect.center().y() - 8, markW, 16);
    p->setPen(Qt::NoPen);
    p->setBrush(whatsApp ? Palette::whatsAppMarkFill : Palette::noticeInstagramFill);
    p->drawRoundedRect(markRect, 4, 4);
    p->setFont(fonts.mark);
    p->setPen(whatsApp ? Palette::confirm : Palette::instagramInk);
    p->drawText(markRect, Qt::AlignCenter, mark);

    // Line 2: preview, then the time.
    const QString time = inbox::shownTimeOf(row);
    // With no time shown, the preview takes the whole line width.
    const int timeW = time.isEmpty() ? 0 : QFontMetrics(fonts.time).horizontalAdvance(time) + 8;
    const QFont& previewFont = fonts.preview[unread > 0];
    const QRect previewRect(left, r.top() + 8 + lineH, qMax(0, right - left - timeW), lineH);
    p->setFont(previewFont);
    p->setPen(unread > 0 ? Palette::ink : Palette::muted);
    p->drawText(previewRect, Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(previewFont), cappedServiceText(row.lastMessage).simplified(), Qt::ElideRight,
                                                     previewRect.width()));
    if (!time.isEmpty()) {
        p->setFont(fonts.time);
        p->setPen(Palette::mutedLight);
        p->drawText(QRect(right - timeW, previewRect.top(), timeW, lineH), Qt::AlignRight | Qt::AlignVCenter, time);
    }
    p->restore();
}

// --- messages ------------------------------------------------------------------------------------

namespace {
constexpr int kPad = 10;        // inside a bubble
constexpr int kGap = 4;         // between a bubble's parts
constexpr int kRowGap = 8;      // between bubbles
constexpr int kSnippetH = 28;
constexpr int kMetaH = 16;
const QSize kImage{180, 120};

enum class Body { text, audio, image, document };

// The layout shared by sizeHint and paint; size includes the padding but not the gap between rows.
struct Bubble {
    Body body = Body::text;
    QString text;       // the text, label or caption
    QString snippet;    // the quoted reply, or empty
    QString reactions;  // joined, or empty
    QString time;
    QSize size;         // the bubble's outer size
    int textHeight = 0;
};

// With `heightOnly` the time, the reactions and the quote's own width are left out: they
// widen the bubble but never change its height, and the time is the costly part to read.
// Texts are measured and painted capped; the record keeps them whole for copying and quoting.
Bubble layoutBubble(const inbox::Message& m, const WrappedTextMeasure& measure, int maxWidth, bool heightOnly = false)
{
    const QFont& font = measure.font();
    Bubble b;
    const QString& type = m.mediaType;
    const QString message = cappedServiceText(m.text(), kMaxMessageBodyChars);
    // Audio shows its message text, or "Voice Note" without one; an image shows a caption only
    // when the text differs from the file name; a document shows its file name or "Document"; any
    // other type is plain text.
    if (type == QLatin1String("audio")) {
        b.body = Body::audio;
        b.text = m.message ? message : QStringLiteral("Voice Note");
    } else if (type == QLatin1String("image")) {
        b.body = Body::image;
        if (m.message && m.text() != m.fileName.value_or(QString()))
            b.text = message;
    } else if (type == QLatin1String("document")) {
        b.body = Body::document;
        b.text = cappedServiceText(m.fileName.value_or(QStringLiteral("Document")));
    } else {
        b.text = message;
    }
    b.snippet = cappedServiceText(m.replySnippet);
    if (!heightOnly) {
        b.reactions = cappedServiceText(m.reactions.join(QLatin1Char(' ')));
        b.time = inbox::shownTimeOf(m);
    }

    const QFontMetrics& fm = measure.metrics();
    // The text area is the widest bubble less its padding, never under 60 px, so a very narrow
    // thread still wraps into a usable column.
    const int inner = qMax(60, maxWidth - 2 * kPad);
    // Audio and document bodies take 22 px for their 18 px icon out of the wrap width.
    const int icon = (b.body == Body::audio || b.body == Body::document) ? 22 : 0;
    QSize textRect;
    // Empty text leaves textRect an empty QSize, so its height and width count as 0.
    if (!b.text.isEmpty())
        textRect = heightOnly ? measure.wrappedHeight(b.text, inner - icon, Qt::TextWrapAnywhere | Qt::TextWordWrap)
                              : measure.wrapped(b.text, inner - icon, Qt::TextWrapAnywhere | Qt::TextWordWrap);
    b.textHeight = textRect.height();
    int width = textRect.width() + icon;
    int height = 0;
    if (b.body == Body::image) {
        width = qMax(width, kImage.width());
        // An image whose caption wraps to 32 px is 120 + 4 + 32 = 156 tall; with the 4 px gap and
        // 16 px meta line that is 176, and 196 with padding.
        height += kImage.height() + (b.text.isEmpty() ? 0 : kGap + b.textHeight);
    } else {
        // Non-image bodies are at least one line of the font tall, or 20 px beside an icon, so an
        // empty text still leaves a row.
        height += qMax(b.textHeight, icon ? 20 : fm.height());
    }
    if (!b.snippet.isEmpty()) {
        if (!heightOnly)
            width = qMax(width, qMin(inner, fm.horizontalAdvance(b.snippet) + 16));
        height += kSnippetH + kGap;
    }
    if (!heightOnly) {
        const QFontMetrics small(Paint::font(font, 11));
        // The width must hold the time, plus the reactions and 24 px for their chip and gap when
        // there are any.
        width = qMax(width, small.horizontalAdvance(b.time) + (b.reactions.isEmpty() ? 0 : small.horizontalAdvance(b.reactions) + 24));
    }
    height += kGap + kMetaH;
    // The width is capped at the text area before padding, so no bubble exceeds maxWidth unless
    // maxWidth is under 80 px.
    b.size = QSize(qMin(inner, width) + 2 * kPad, height + 2 * kPad);
    return b;
}
}  // namespace

MessageDelegate::MessageDelegate(std::function<int()> maxBubbleWidth, QObject* parent)
    : QStyledItemDelegate(parent), _maxBubbleWidth(std::move(maxBubbleWidth))
{
}

int MessageDelegate::maxBubbleWidth(const QAbstractItemView* thread)
{
    // The thread keeps 16 px from each edge; the list's width less its bar's, so the bar coming
    // and going measures nothing again.
    const int inside = thread->width() - 32 - thread->verticalScrollBar()->sizeHint().width();
    // The smaller of 55% of the window and the thread's usable width: a 1000 px window gives 550,
    // but a 400 px thread with a 12 px bar gives 356.
    return qMin(int(thread->window()->width() * 0.55), inside);
}

void MessageDelegate::cacheSizesOf(QAbstractItemModel* model)
{
    // Before this runs sizeHint lays out each row on every call; afterwards sizes are kept, and
    // these connections keep the list in step with the rows.
    _caching = true;
    const auto forget = [this] { _sizes.clear(); };
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // Inserted rows get empty sizes at their positions, shifting later sizes along; an
        // insertion past the list's end adds nothing, and sizeHint grows the list when it reaches
        // those rows.
        if (first <= _sizes.size())
            _sizes.insert(first, last - first + 1, QSize());
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (first < _sizes.size())
            _sizes.remove(first, qMin(last, int(_sizes.size()) - 1) - first + 1);
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // Changed rows are marked unknown rather than removed, so the rows after them keep their
        // positions.
        for (int row = from.row(); row <= to.row() && row < _sizes.size(); ++row)
            _sizes[row] = QSize();
    });
}

const WrappedTextMeasure& MessageDelegate::measureFor(const QFont& font) const
{
    // One measure is held for one font; a new view font replaces it.
    if (!_measure || _measure->font() != font)
        _measure = std::make_unique<WrappedTextMeasure>(font);
    return *_measure;
}

QSize MessageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = _maxBubbleWidth();
    const int row = index.row();
    // A new bubble width or font clears every kept size, since either one changes the wrapping.
    if (_caching && (width != _sizesWidth || option.font != _sizesFont)) {
        _sizes.clear();
        _sizesWidth = width;
        _sizesFont = option.font;
    }
    if (_caching && row < _sizes.size() && _sizes[row].isValid())
        return _sizes[row];
    const Bubble b = layoutBubble(messageAt(index), measureFor(option.font), width, true);
    // The row gap is added outside the bubble, so paint centres the bubble with kRowGap / 2 above
    // it.
    const QSize size(b.size.width(), b.size.height() + kRowGap);
    if (_caching && row >= 0) {
        // Growing the list fills the new rows with empty sizes, which count as not yet known.
        if (row >= _sizes.size())
            _sizes.resize(row + 1);
        _sizes[row] = size;
    }
    return size;
}

void MessageDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const inbox::Message& m = messageAt(index);
    const bool incoming = m.incoming;
    // Paint lays out in full, so the time and reactions widen the bubble here even though sizeHint
    // left them out.
    const Bubble b = layoutBubble(m, measureFor(option.font), _maxBubbleWidth());
    const QRect row = option.rect.adjusted(16, 0, -16, 0);  // the thread keeps 16 px from its edges
    // Incoming bubbles align to the row's inset left edge, outgoing ones to its right; the +1 is
    // there because QRect::right() is one less than left plus width.
    const QRectF bubble(incoming ? row.left() : row.right() - b.size.width() + 1, row.top() + kRowGap / 2,
                        b.size.width(), b.size.height());
    p->save();
    // _selected may never have been set; a selected row is tinted across its whole width, not just
    // the bubble.
    if (_selected && _selected(index.row())) {
        QColor tint = Palette::accent;
        tint.setAlphaF(0.15);
        p->fillRect(option.rect, tint);
    }
    p->setRenderHint(QPainter::Antialiasing);
    // Rounded corners but the lower one on the sender's side.
    QPainterPath path;
    path.addRoundedRect(bubble, 14, 14);
    const QRectF corner = incoming ? QRectF(bubble.left(), bubble.bottom() - 14, 14, 14)
                                   : QRectF(bubble.right() - 14, bubble.bottom() - 14, 14, 14);
    QPainterPath square;
    square.addRect(corner);
    // The union of the rounded bubble and a 14 px square fills in the one corner on the sender's
    // side.
    path = path.united(square);
    const QColor fill = incoming ? Palette::composerField : Palette::accent;
    const QColor ink = incoming ? Palette::ink : Palette::onAccent;
    p->fillPath(path, fill);

    QRectF inner = bubble.adjusted(kPad, kPad, -kPad, -kPad);
    const QFont font = option.font;
    if (!b.snippet.isEmpty()) {
        const QRectF quote(inner.left(), inner.top(), inner.width(), kSnippetH);
        p->fillRect(quote, incoming ? Palette::surface : Paint::tint(Palette::onAccent, 0.2));
        p->fillRect(QRectF(quote.left(), quote.top(), 3, quote.height()), incoming ? Palette::accent : Palette::onAccent);
        p->setFont(Paint::font(font, 12));
        p->setPen(ink);
        p->drawText(quote.adjusted(9, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    Paint::elided(QFontMetrics(p->font()), b.snippet, Qt::ElideRight, int(quote.width()) - 13));
        // The body starts below the quote and its gap, as layoutBubble counted it.
        inner.setTop(inner.top() + kSnippetH + kGap);
    }
    p->setFont(font);
    p->setPen(ink);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere | Qt::TextWordWrap;
    switch (b.body) {
    case Body::image: {
        const QRectF image(inner.left(), inner.top(), kImage.width(), kImage.height());
        p->fillRect(image, Palette::border);
        const QPixmap icon = Icons::pixmap(QStringLiteral("image"), Palette::muted, 32, p->device()->devicePixelRatioF());
        // The 32 px icon is offset by half its size so it sits centred in the grey image box.
        p->drawPixmap(QPointF(image.center().x() - 16, image.center().y() - 16), icon);
        if (!b.text.isEmpty())
            p->drawText(QRectF(inner.left(), image.bottom() + kGap, inner.width(), b.textHeight), flags, b.text);
        break;
    }
    case Body::audio:
    case Body::document: {
        const QString name = b.body == Body::audio ? QStringLiteral("mic") : QStringLiteral("file");
        p->drawPixmap(QPointF(inner.left(), inner.top()), Icons::pixmap(name, ink, 18, p->device()->devicePixelRatioF()));
        // At least 20 px tall, matching the height layoutBubble gives an icon body.
        p->drawText(QRectF(inner.left() + 22, inner.top(), inner.width() - 22, qMax(20, b.textHeight)), flags, b.text);
        break;
    }
    case Body::text:
        p->drawText(QRectF(inner.left(), inner.top(), inner.width(), b.textHeight), flags, b.text);
        break;
    }
    const QFont small = Paint::font(font, 11);
    p->setFont(small);
    // The meta line is pinned to the bubble's bottom inside the padding, whatever the body's
    // height.
    const QRectF meta(inner.left(), bubble.bottom() - kPad - kMetaH, inner.width(), kMetaH);
    qreal x = meta.left();
    if (!b.reactions.isEmpty()) {
        const qreal w = QFontMetrics(small).horizontalAdvance(b.reactions) + 12;
        const QRectF chip(x, meta.top(), w, kMetaH);
        p->setPen(Qt::NoPen);
        p->setBrush(Palette::surface);
        p->drawRoundedRect(chip, 8, 8);
        p->setPen(Palette::ink);
        p->drawText(chip, Qt::AlignCenter, b.reactions);
        // The time starts after the chip and an 8 px gap.
        x += w + 8;
    }
    p->setPen(incoming ? Palette::muted : Paint::tint(Palette::onAccent, 0.8));
    p->drawText(QRectF(x, meta.top(), meta.right() - x, kMetaH), (incoming ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                b.time);
    p->restore();
}
