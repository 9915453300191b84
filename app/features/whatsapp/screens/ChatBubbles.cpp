/*
 * Lays out, measures and paints WhatsApp messages as chat bubbles in a list view. The chatbubbles
 * helpers sort a message into text, image, document or audio and derive its labels, status glyph
 * and voice bars. ChatBubbleDelegate::layout computes one set of rectangles, which sizeHint, paint
 * and editorEvent all use, so the click areas match what is drawn. sizeHint caches heights per
 * message uid, and the table is dropped whenever the font changes. ChatListView keeps the rows in
 * a centred column of fixed width by setting side viewport margins.
 */
#include "features/whatsapp/screens/ChatBubbles.h"

#include "core/audio/CorvaniAudioRecorder.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Painting.h"
#include "shared/controls/ServiceText.h"
#include "ui/theme/AppTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <cmath>

namespace {

constexpr int kPadX = 10;
constexpr int kPadY = 7;
// Space above and below each bubble inside its row, so neighbouring bubbles sit 6 px apart.
constexpr int kBubbleRowGap = 3;
constexpr int kImageHeight = 140;
constexpr int kDocHeight = 54;
// The voice label row starts this far below the top of the content, under the 36 px play circle.
constexpr int kVoiceTop = 40;
constexpr int kStatusSize = 16;

const WhatsAppMessage& bubbleMessageAt(const QModelIndex& index)
{
    // Reads the message straight from the ChatMessageModel behind the index, by row.
    return static_cast<const ChatMessageModel*>(index.model())->at(index.row());
}

QFont smallFont(const QFont& base)
{
    QFont f = base;
    // 82% of the base size, but never below 6 pt. For example, 10 pt gives 8.2 pt, and a font with
    // no point size (-1) gives 6.
    f.setPointSizeF(qMax(6.0, base.pointSizeF() * 0.82));
    return f;
}

QFont boldFont(QFont f)
{
    f.setBold(true);
    return f;
}

// FNV-1a over the UTF-8 text: the same value in every run, unlike the salted qHash.
qint64 stableHash(const QString& text)
{
    quint64 h = 1469598103934665603ULL;
    for (const char c : text.toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    // The top bit is cleared so the seed is never negative.
    return qint64(h & 0x7FFFFFFFFFFFFFFFULL);
}

// The body and the caption as measured and painted: capped, while the message keeps them
// whole for copying and quoting.
QString shownBody(const WhatsAppMessage& m)
{
    return cappedServiceText(m.message, kMaxMessageBodyChars);
}

QString shownCaption(const WhatsAppMessage& m)
{
    return cappedServiceText(chatbubbles::imageCaption(m), kMaxMessageBodyChars);
}

// The size of a body or caption wrapped at `width` as paintLongForm paints it: at words, and
// inside a word too long for the line (a link), so no character falls outside the bubble. A
// text that surely fits on one line (`lineWidth` from oneLineWidth) is not laid out.
QSize bubbleText(const WrappedTextMeasure& measure, const QString& text, int lineWidth, int width)
{
    if (measure.fitsOnOneLine(lineWidth, width))
        return {lineWidth, measure.lineHeight()};
    return longFormSize(text, measure.font(), width);
}

// The width of everything in the footer row. layout uses it as a floor for the inner width, so the
// footer always fits the bubble.
struct FooterParts {
    int width = 0;
    QString reactions;
};

// These widths match what paint draws from the right: star 14, reactions chip text + 12 padding +
// 4 gap, error mark 14, the time, and for outgoing messages a 4 gap plus the status. An outgoing
// message with a 40 px time and nothing else gives 60.
FooterParts footerOf(const WhatsAppMessage& m, const QFontMetrics& small)
{
    FooterParts f;
    if (m.isStarred)
        f.width += 14;
    if (!m.reactions.isEmpty()) {
        f.reactions = cappedServiceText(m.reactions.join(QLatin1Char(' ')));
        f.width += small.horizontalAdvance(f.reactions) + 12 + 4;
    }
    if (m.errorMessage)
        f.width += 14;
    f.width += small.horizontalAdvance(m.timeFormatted);
    if (!m.isIncoming)
        f.width += 4 + kStatusSize;
    return f;
}

// Draws the glyph named by statusGlyph: a blue double tick for read, a grey double tick for
// delivered, a single tick for sent, an open arc for busy, a red circle with a mark for failed,
// and a clock for anything else.
void paintStatus(QPainter& p, const QRect& r, const QString& glyph)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QPointF c = QRectF(r).center();
    auto tick = [&](qreal dx, const QColor& colour) {
        QPen pen(colour, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        QPainterPath path;
        path.moveTo(c.x() - 6 + dx, c.y());
        path.lineTo(c.x() - 3 + dx, c.y() + 3);
        path.lineTo(c.x() + 3 + dx, c.y() - 4);
        p.drawPath(path);
    };
    if (glyph == u"read" || glyph == u"delivered") {
        const QColor colour = glyph == u"read" ? Palette::readBlue : Palette::mutedLight;
        tick(-1, colour);
        tick(3, colour);
    } else if (glyph == u"sent") {
        tick(1, Palette::mutedLight);
    } else if (glyph == u"busy") {
        p.setPen(QPen(Palette::mutedLight, 1.6));
        // Qt angles count in sixteenths of a degree: the arc starts at 12 o'clock and sweeps 270°.
        p.drawArc(QRectF(c.x() - 5, c.y() - 5, 10, 10), 90 * 16, 270 * 16);
    } else if (glyph == u"failed") {
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::danger);
        p.drawEllipse(c, 6, 6);
        p.setPen(QPen(Palette::onAccent, 1.6));
        p.drawLine(QPointF(c.x(), c.y() - 3), QPointF(c.x(), c.y() + 0.5));
        p.drawPoint(QPointF(c.x(), c.y() + 3));
    } else {
        p.setPen(QPen(Palette::slateLight, 1.4));
        p.drawEllipse(c, 5.5, 5.5);
        p.drawLine(c, QPointF(c.x(), c.y() - 3.5));
        p.drawLine(c, QPointF(c.x() + 2.5, c.y()));
    }
    p.restore();
}

void paintImageGlyph(QPainter& p, const QPointF& c, qreal size, const QColor& colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2));
    p.setBrush(Qt::NoBrush);
    // A picture placeholder `size` wide and 0.8 × size tall, centred on c, with hills and a sun
    // inside.
    const QRectF frame(c.x() - size / 2, c.y() - size * 0.4, size, size * 0.8);
    p.drawRoundedRect(frame, 4, 4);
    QPainterPath hills;
    hills.moveTo(frame.left() + 3, frame.bottom() - 3);
    hills.lineTo(frame.left() + size * 0.38, frame.top() + size * 0.38);
    hills.lineTo(frame.left() + size * 0.6, frame.bottom() - size * 0.22);
    hills.lineTo(frame.left() + size * 0.75, frame.top() + size * 0.5);
    hills.lineTo(frame.right() - 3, frame.bottom() - 3);
    p.drawPath(hills);
    p.drawEllipse(QPointF(frame.right() - size * 0.25, frame.top() + size * 0.22), size * 0.07, size * 0.07);
    p.restore();
}

}  // namespace

namespace chatbubbles {

Kind kindOf(const WhatsAppMessage& message)
{
    // An exact lower-case match only, so a missing media type, "video" or "Audio" all paint as
    // text.
    const QString type = message.mediaType.value_or(QString());
    if (type == u"audio")
        return Kind::audio;
    if (type == u"image")
        return Kind::image;
    if (type == u"document")
        return Kind::document;
    return Kind::text;
}

QString documentName(const WhatsAppMessage& message)
{
    // A missing name shows as Document.pdf, which documentKind then reads as a PDF.
    return message.fileName.value_or(QStringLiteral("Document.pdf"));
}

DocumentKind documentKind(const QString& fileName)
{
    // The extension is matched without regard to case, so REPORT.XLSX counts as a spreadsheet.
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".pdf")))
        return {QStringLiteral("PDF Document"), QStringLiteral("file"), Palette::red};
    if (lower.endsWith(QLatin1String(".xlsx")) || lower.endsWith(QLatin1String(".csv")))
        return {QStringLiteral("Spreadsheet"), QStringLiteral("table"), Palette::accent};
    if (lower.endsWith(QLatin1String(".docx")) || lower.endsWith(QLatin1String(".doc")))
        return {QStringLiteral("Document"), QStringLiteral("form"), Palette::wordDocument};
    return {QStringLiteral("Document"), QStringLiteral("file"), Palette::otherDocument};
}

QString documentLine(const WhatsAppMessage& message)
{
    const QString label = documentKind(documentName(message)).label;
    // For example, "PDF Document • 2 MB" when a size is set, otherwise just the label.
    return message.fileSize ? label + QStringLiteral(" • ") + *message.fileSize : label;
}

QString statusGlyph(const QString& status)
{
    // Maps the server's status to a paintStatus glyph name, ignoring case; an unknown or empty
    // status shows the clock.
    const QString s = status.toLower();
    if (s == u"read" || s == u"delivered" || s == u"failed")
        return s;
    if (s == u"sent" || s == u"accepted")
        return QStringLiteral("sent");
    if (s == u"uploading" || s == u"pending")
        return QStringLiteral("busy");
    return QStringLiteral("clock");
}

int voiceLength(const WhatsAppMessage& message)
{
    // A missing, zero or negative duration shows as 4 seconds.
    return message.durationSeconds && *message.durationSeconds >= 1 ? int(*message.durationSeconds) : 4;
}

QString voiceLabel(int seconds)
{
    // Minutes, then seconds padded to two digits: 75 gives "1:15" and 4 gives "0:04".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString voiceLabelFor(const WhatsAppMessage& message, const VoicePlayback& playback)
{
    const int length = voiceLength(message);
    if (playback.playing && playback.uid == message.uid)
        return voiceLabel(int(std::ceil((1.0 - playback.progress) * length - 1e-9)));
    return voiceLabel(length);
}

QList<double> voiceBars(const WhatsAppMessage& message)
{
    if (!message.waveformSamples.isEmpty())
        return message.waveformSamples;
    // Without server samples, the bars are generated from a seed taken from the uid, so the same
    // message gets the same waveform in every run and on every repaint.
    return CorvaniAudioRecorder::generateWaveformSamples(stableHash(message.uid));
}

QString imageCaption(const WhatsAppMessage& message)
{
    // No caption when the text is empty or only repeats the file name.
    if (message.message.isEmpty() || (message.fileName && message.message == *message.fileName))
        return {};
    return message.message;
}

}  // namespace chatbubbles

using namespace chatbubbles;

// The playback state is only pointed to, and may be null. It is read at paint time, so the owner
// must keep it alive while the delegate paints.
ChatBubbleDelegate::ChatBubbleDelegate(const VoicePlayback* playback, QObject* parent)
    : QStyledItemDelegate(parent), _playback(playback)
{
}

ChatBubbleDelegate::Fonts::Fonts(const QFont& font)
    : text(font), small(smallFont(font)), smallMetrics(small), smallBoldMetrics(boldFont(small))
{
}

const ChatBubbleDelegate::Fonts& ChatBubbleDelegate::fontsFor(const QFont& font) const
{
    // The cached fonts and metrics are rebuilt only for a different font. The height table goes
    // with them because every height was measured with the old font.
    if (!_fonts || _fonts->text.font() != font) {
        _fonts = std::make_unique<Fonts>(font);
        _heights.clear();
    }
    return *_fonts;
}

static int chatBubbleMaxInner(int rowWidth)
{
    // A bubble may take 78% of the row but never less than 160 px, minus both side paddings. A 600
    // px row gives 468 − 20 = 448; a 150 px row gives 160 − 20 = 140.
    return qMax(160, int(rowWidth * 0.78)) - 2 * kPadX;
}

// Places the bubble, reply, content, caption, play button, bars, footer and status within a row.
// With heightOnly, work that cannot change the height is skipped. heightHoldsFrom, when set, is
// the narrowest maximum inner width at which the height still holds; sizeHint uses it to reuse a
// cached height at other row widths.
ChatBubbleDelegate::Layout ChatBubbleDelegate::layout(const WhatsAppMessage& m, const QRect& row,
                                                      const QFont& font, bool heightOnly) const
{
    const Fonts& fonts = fontsFor(font);
    const QFontMetrics& fm = fonts.text.metrics();
    const QFontMetrics& small = fonts.smallMetrics;
    const QFontMetrics& smallBold = fonts.smallBoldMetrics;
    const int maxInner = chatBubbleMaxInner(row.width());
    const Kind kind = kindOf(m);
    // Only an image's caption wraps at a width the footer may widen.
    const bool needsFooter = !heightOnly || (kind == Kind::image && !imageCaption(m).isEmpty());
    // A footer skipped in height-only layouts leaves innerWidth narrower; only the returned height
    // must be right there.
    const FooterParts footer = needsFooter ? footerOf(m, small) : FooterParts{};

    Layout out;
    int innerWidth = footer.width;
    int contentHeight = 0;
    int captionHeight = 0;
    QString caption;
    switch (kind) {
    case Kind::text: {
        const QString body = shownBody(m);
        // The height alone of a text that surely fits on one line needs no shaping: opening a
        // long chat measures every message.
        if (heightOnly) {
            const int bound = fonts.text.oneLineBound(body);
            if (fonts.text.fitsOnOneLine(bound, maxInner)) {
                innerWidth = qMax(innerWidth, bound);
                contentHeight = qMax(fm.height(), fonts.text.lineHeight());
                out.heightHoldsFrom = fonts.text.widthForOneLine(bound);
                break;
            }
        }
        // Text wraps at maxInner and not at the bubble width, so its height depends only on
        // maxInner. A one-line text keeps its height at every maxInner from widthForOneLine(line)
        // upward.
        const int line = fonts.text.oneLineWidth(body);
        const QSize r = bubbleText(fonts.text, body, line, maxInner);
        out.wrapWidth = maxInner;
        innerWidth = qMax(innerWidth, r.width());
        contentHeight = qMax(fm.height(), r.height());
        if (fonts.text.fitsOnOneLine(line, maxInner))
            out.heightHoldsFrom = fonts.text.widthForOneLine(line);
        break;
    }
    case Kind::image:
        // An image is 240 wide, or maxInner when that is narrower, unless the footer needs more.
        innerWidth = qMax(innerWidth, qMin(maxInner, 240));
        contentHeight = kImageHeight;
        caption = shownCaption(m);
        if (!caption.isEmpty()) {
            // The caption wraps at the inner width, which the footer may widen, so no
            // heightHoldsFrom is set. sizeHint then reuses a captioned image's height only at the
            // same row width.
            out.wrapWidth = qMin(innerWidth, maxInner);
            captionHeight = 6 + bubbleText(fonts.text, caption, fonts.text.oneLineWidth(caption), out.wrapWidth).height();
        } else {
            // Without a caption the height is a fixed 140 plus the footer at any width, so 0 lets
            // every width reuse it.
            out.heightHoldsFrom = 0;
        }
        break;
    case Kind::document:
        innerWidth = qMax(innerWidth, qMin(maxInner, 260));
        contentHeight = kDocHeight;
        out.heightHoldsFrom = 0;
        break;
    case Kind::audio:
        // 240 clamped between min(200, maxInner) and min(260, maxInner). maxInner 448 gives 240,
        // 220 gives 220, and 150 gives 150.
        innerWidth = qMax(innerWidth, qBound(qMin(200, maxInner), 240, qMin(260, maxInner)));
        contentHeight = kVoiceTop + small.height() + 2;
        out.heightHoldsFrom = 0;
        break;
    }
    const bool hasReply = m.replyToSnippet && !m.replyToSnippet->isEmpty();
    // A bold author line and a snippet line, plus 10 px of padding.
    const int replyHeight = hasReply ? smallBold.height() + small.height() + 10 : 0;
    if (hasReply)
        innerWidth = qMax(innerWidth, qMin(maxInner, 160));
    // The final clamp keeps the footer and reply floors from pushing the bubble past maxInner.
    innerWidth = qMin(innerWidth, maxInner);

    const int footerHeight = small.height() + 2;
    const int bubbleHeight =
        kPadY + (hasReply ? replyHeight + 6 : 0) + contentHeight + captionHeight + 4 + footerHeight + kPadY;
    const int bubbleWidth = innerWidth + 2 * kPadX;
    // Incoming bubbles start 10 px in from the left; outgoing bubbles end 10 px in from the right.
    // The +1 is there because QRect::right() is left + width − 1.
    const int left = m.isIncoming ? row.left() + 10 : row.right() - 10 - bubbleWidth + 1;
    out.bubble = QRect(left, row.top() + kBubbleRowGap, bubbleWidth, bubbleHeight);
    int y = out.bubble.top() + kPadY;
    const int x = out.bubble.left() + kPadX;
    if (hasReply) {
        out.reply = QRect(x, y, innerWidth, replyHeight);
        y += replyHeight + 6;
    }
    out.content = QRect(x, y, innerWidth, contentHeight);
    y += contentHeight;
    if (captionHeight) {
        // The caption rectangle starts after the 6 px gap that captionHeight already counts.
        out.caption = QRect(x, y + 6, innerWidth, captionHeight - 6);
        y += captionHeight;
    }
    if (kind == Kind::audio) {
        // A 36 px play circle; the bars start 44 px in, which leaves an 8 px gap after it.
        out.play = QRect(x, out.content.top() + 2, 36, 36);
        out.bars = QRect(x + 44, out.content.top() + 4, innerWidth - 44, 32);
    }
    out.footer = QRect(x, y + 4, innerWidth, footerHeight);
    if (!m.isIncoming)
        out.status = QRect(out.footer.right() - kStatusSize + 1, out.footer.center().y() - kStatusSize / 2,
                           kStatusSize, kStatusSize);
    // The row adds the gap above and below the bubble.
    out.height = bubbleHeight + 2 * kBubbleRowGap;
    return out;
}

QRect ChatBubbleDelegate::rowRect(const QStyleOptionViewItem& option) const
{
    // Rows take the viewport's width when a view is set, so every bubble lines up with the view's
    // own edges. 400 is used until the width is known.
    int width = _view ? _view->viewport()->width() : option.rect.width();
    if (width <= 0)
        width = 400;
    return QRect(option.rect.left(), option.rect.top(), width, option.rect.height());
}

QSize ChatBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const WhatsAppMessage& m = bubbleMessageAt(index);
    const int width = rowRect(option).width();
    fontsFor(option.font);  // a new font drops the heights measured with the old one
    // Ten thousand rows measured after a reset fill the table once instead of growing it, with
    // one look-up each: the entry is found, or made for this row.
    if (_heights.isEmpty() && index.model())
        _heights.reserve(index.model()->rowCount());
    Measured& cached = _heights[m.uid];
    // A cached height is reused at the same width, or at any width whose maxInner reaches
    // holdsFrom. With holdsFrom 200, width 600 (maxInner 448) reuses it, but width 200 (maxInner
    // 140) measures again. An entry without a positive width has not been measured yet. Rows with
    // the same uid share one entry.
    if (cached.width > 0
        && (cached.width == width || (cached.holdsFrom >= 0 && cached.holdsFrom <= chatBubbleMaxInner(width))))
        return {width, cached.height};
    // Measured with the fonts settled above, so the table, and the entry, stay in place.
    const Layout l = layout(m, QRect(0, 0, width, 0), option.font, true);
    cached = {width, l.height, l.heightHoldsFrom};
    return {width, l.height};
}

void ChatBubbleDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const WhatsAppMessage& m = bubbleMessageAt(index);
    // The full layout is worked out again here, by the same function sizeHint measured with, so
    // the paint fills exactly the height it was given.
    const Layout l = layout(m, rowRect(option), option.font);
    const QFont font = option.font;
    const QFont small = smallFont(font);
    const QFontMetrics fm(font);
    const QFontMetrics smallMetrics(small);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // isSelected is an optional callback, and rows it picks get an accent tint across the whole
    // row.
    if (isSelected && isSelected(m))
        p->fillRect(rowRect(option), Paint::tint(Palette::accent, 56 / 255.0));

    // The bubble: rounded by 12 except the lower corner on the sender's side.
    const QRectF b = QRectF(l.bubble).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    const qreal big = 12, tight = 2;
    // Only the lower corner on the sender's side gets the tight 2 px radius.
    const qreal bl = m.isIncoming ? tight : big, br = m.isIncoming ? big : tight;
    shape.moveTo(b.left() + big, b.top());
    shape.lineTo(b.right() - big, b.top());
    shape.quadTo(b.topRight(), QPointF(b.right(), b.top() + big));
    shape.lineTo(b.right(), b.bottom() - br);
    shape.quadTo(b.bottomRight(), QPointF(b.right() - br, b.bottom()));
    shape.lineTo(b.left() + bl, b.bottom());
    shape.quadTo(b.bottomLeft(), QPointF(b.left(), b.bottom() - bl));
    shape.lineTo(b.left(), b.top() + big);
    shape.quadTo(b.topLeft(), QPointF(b.left() + big, b.top()));
    p->setPen(Qt::NoPen);
    p->setBrush(Palette::bubbleShadow);
    // The shadow is the same shape, drawn 1 px lower and underneath the bubble.
    p->drawPath(shape.translated(0, 1));
    p->setBrush(m.isIncoming ? Palette::surface : Palette::outgoingBubble);
    p->drawPath(shape);

    // The quoted message: a rounded panel with a 3 px accent bar, the author at the top and the
    // snippet at the bottom, each elided to one line.
    if (!l.reply.isNull()) {
        p->setBrush(m.isIncoming ? Palette::composerField : Palette::outgoingQuote);
        p->drawRoundedRect(l.reply, 6, 6);
        p->setBrush(Palette::accent);
        p->drawRect(QRect(l.reply.left(), l.reply.top(), 3, l.reply.height()));
        const QRect text = l.reply.adjusted(9, 4, -6, -4);
        p->setFont(boldFont(small));
        p->setPen(Palette::accent);
        p->drawText(text, Qt::AlignLeft | Qt::AlignTop,
                    Paint::elided(QFontMetrics(p->font()), m.replyToAuthor.value_or(QStringLiteral("Original Message")),
                                  Qt::ElideRight, text.width()));
        p->setFont(small);
        p->setPen(Palette::muted);
        p->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                    Paint::elided(smallMetrics, m.replyToSnippet.value_or(QString()), Qt::ElideRight, text.width()));
    }

    switch (kindOf(m)) {
    case Kind::text:
        p->setFont(font);
        p->setPen(Palette::ink);
        // Painted at the same wrap width layout measured with, so the lines break where sizeHint
        // counted them.
        paintLongForm(p, QRect(l.content.topLeft(), QSize(l.wrapWidth, l.content.height())), shownBody(m));
        break;
    case Kind::image: {
        p->setBrush(Palette::border);
        p->drawRoundedRect(l.content, 8, 8);
        paintImageGlyph(*p, QRectF(l.content).center(), 44, Palette::mutedLight);
        const QString view = QStringLiteral("View");
        // A "View" badge in the bottom-right corner, 6 px in from both edges; the extra 26 px hold
        // the magnifier glyph and its padding.
        const QRect badge(l.content.right() - 6 - (smallMetrics.horizontalAdvance(view) + 26),
                          l.content.bottom() - 6 - (smallMetrics.height() + 6), smallMetrics.horizontalAdvance(view) + 26,
                          smallMetrics.height() + 6);
        p->setBrush(Palette::imageBadge);
        p->drawRoundedRect(badge, 6, 6);
        p->setPen(QPen(Palette::onAccent, 1.4));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(QPointF(badge.left() + 10, badge.center().y() - 1), 3.5, 3.5);
        p->drawLine(QPointF(badge.left() + 12.5, badge.center().y() + 1.5), QPointF(badge.left() + 15, badge.center().y() + 4));
        p->setFont(small);
        p->drawText(badge.adjusted(19, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, view);
        if (!l.caption.isNull()) {
            p->setFont(font);
            p->setPen(Palette::ink);
            paintLongForm(p, QRect(l.caption.topLeft(), QSize(l.wrapWidth, l.caption.height())), shownCaption(m));
        }
        break;
    }
    case Kind::document: {
        const QString name = documentName(m);
        const DocumentKind kind = documentKind(name);
        p->setPen(Palette::border);
        p->setBrush(Palette::page);
        p->drawRoundedRect(QRectF(l.content).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QRect tile(l.content.left() + 8, l.content.top() + 9, 36, 36);
        QColor tint = kind.colour;
        tint.setAlphaF(0.12);
        p->setPen(Qt::NoPen);
        p->setBrush(tint);
        p->drawRoundedRect(tile, 8, 8);
        // The 20 px icon fills the 36 px tile inset by 8 on each side. The device pixel ratio
        // keeps it sharp on high-density screens.
        p->drawPixmap(tile.adjusted(8, 8, -8, -8), Icons::pixmap(kind.icon, kind.colour, 20, p->device()->devicePixelRatioF()));
        p->drawPixmap(QRect(l.content.right() - 28, l.content.center().y() - 9, 18, 18),
                      Icons::pixmap(QStringLiteral("download"), Palette::muted, 18, p->device()->devicePixelRatioF()));
        // The name and the size line fill the space between the tile and the download icon, which
        // keeps 34 px on the right.
        const QRect text(tile.right() + 10, l.content.top() + 8, l.content.right() - 34 - tile.right() - 10,
                         l.content.height() - 16);
        p->setFont(boldFont(font));
        p->setPen(Palette::ink);
        p->drawText(text, Qt::AlignLeft | Qt::AlignTop, Paint::elided(QFontMetrics(boldFont(font)), name, Qt::ElideRight, text.width()));
        p->setFont(small);
        p->setPen(Palette::muted);
        p->drawText(text, Qt::AlignLeft | Qt::AlignBottom, Paint::elided(smallMetrics, documentLine(m), Qt::ElideRight, text.width()));
        break;
    }
    case Kind::audio: {
        // Only the message that playback currently holds shows the pause bars and its progress;
        // every other voice note shows play and unfilled bars.
        const bool current = _playback && _playback->uid == m.uid;
        const bool playing = current && _playback->playing;
        const double progress = current ? _playback->progress : 0.0;
        p->setPen(Qt::NoPen);
        p->setBrush(Palette::accent);
        p->drawEllipse(l.play);
        p->setBrush(Palette::onAccent);
        const QPointF c = QRectF(l.play).center();
        if (playing) {
            p->drawRect(QRectF(c.x() - 5, c.y() - 6, 3.5, 12));
            p->drawRect(QRectF(c.x() + 1.5, c.y() - 6, 3.5, 12));
        } else {
            QPolygonF tri;
            tri << QPointF(c.x() - 4, c.y() - 7) << QPointF(c.x() + 7, c.y()) << QPointF(c.x() - 4, c.y() + 7);
            p->drawPolygon(tri);
        }
        const QList<double> bars = voiceBars(m);
        const int n = int(bars.size());
        if (n > 0) {
            // The bars share the width evenly, each 3 px wide and centred in its slot. A bar's
            // height is its sample × 24, clamped to 4–24 px. A bar is filled once its end fraction
            // is at or below the progress: with 40 bars at 0.5, bars 0 to 19 are filled.
            const qreal step = qreal(l.bars.width()) / n;
            for (int i = 0; i < n; ++i) {
                const qreal h = qBound(4.0, bars[i] * 24.0, 24.0);
                const bool filled = double(i + 1) / n <= progress;
                p->setBrush(filled ? Palette::accent : Palette::slateLight);
                const QRectF bar(l.bars.left() + i * step + (step - 3) / 2, l.bars.center().y() - h / 2, 3, h);
                p->drawRoundedRect(bar, 1.5, 1.5);
            }
        }
        const QRect second(l.bars.left(), l.content.top() + kVoiceTop, l.bars.width(), smallMetrics.height() + 2);
        p->setFont(small);
        p->setPen(Palette::muted);
        const QString label = voiceLabelFor(m, _playback ? *_playback : VoicePlayback{});
        // The time label's width is reserved first, and the file name is elided into whatever is
        // left.
        const int labelWidth = smallMetrics.horizontalAdvance(label) + 6;
        p->drawText(second.adjusted(0, 0, -labelWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    Paint::elided(smallMetrics, m.fileName.value_or(QStringLiteral("Voice Note")), Qt::ElideRight,
                                            second.width() - labelWidth));
        p->drawText(second, Qt::AlignRight | Qt::AlignVCenter, label);
        break;
    }
    }

    // Footer, from the right: status, time, error mark, reactions, star.
    p->setFont(small);
    // The footer is painted right to left using the same widths footerOf adds up, so it fits the
    // inner width layout gave it.
    int right = l.footer.right();
    if (!m.isIncoming) {
        paintStatus(*p, l.status, statusGlyph(m.status));
        right = l.status.left() - 4;
    }
    const int timeWidth = smallMetrics.horizontalAdvance(m.timeFormatted);
    p->setPen(Palette::muted);
    p->drawText(QRect(right - timeWidth + 1, l.footer.top(), timeWidth, l.footer.height()), Qt::AlignVCenter | Qt::AlignRight,
                m.timeFormatted);
    right -= timeWidth + 4;
    if (m.errorMessage) {
        p->setPen(Qt::NoPen);
        p->setBrush(Palette::danger);
        p->drawEllipse(QPointF(right - 5, l.footer.center().y() + 0.5), 5, 5);
        p->setPen(QPen(Palette::onAccent, 1.4));
        p->drawLine(QPointF(right - 5, l.footer.center().y() - 2), QPointF(right - 5, l.footer.center().y() + 1));
        right -= 14;
    }
    // footerOf is called again to get the capped reactions text, the same text that was measured.
    const FooterParts parts = footerOf(m, smallMetrics);
    if (!parts.reactions.isEmpty()) {
        const int w = smallMetrics.horizontalAdvance(parts.reactions) + 12;
        const QRect chip(right - w + 1, l.footer.top(), w, l.footer.height());
        p->setPen(Palette::border);
        p->setBrush(Palette::surface);
        p->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p->setPen(Palette::ink);
        p->drawText(chip, Qt::AlignCenter, parts.reactions);
        right -= w + 4;
    }
    if (m.isStarred) {
        p->setPen(Palette::warning);
        p->drawText(QRect(right - 12, l.footer.top(), 12, l.footer.height()), Qt::AlignCenter, QStringLiteral("★"));
    }
    p->restore();
}

// On a left-button release, the row is laid out again and the point is hit-tested. The status
// square is padded by 4 px, the play circle counts only for audio, and the content or caption
// counts only for images. A hit emits the row's signal and consumes the event; other event types
// go to the base class.
bool ChatBubbleDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A release of any other button is left unhandled, and the base class does not see it.
    if (mouse->button() != Qt::LeftButton)
        return false;
    const WhatsAppMessage& m = bubbleMessageAt(index);
    const Layout l = layout(m, rowRect(option), option.font);
    const QPoint at = mouse->position().toPoint();
    if (!l.status.isNull() && l.status.adjusted(-4, -4, 4, 4).contains(at)) {
        emit statusClicked(index.row());
        return true;
    }
    const Kind kind = kindOf(m);
    if (kind == Kind::audio && l.play.contains(at)) {
        emit playClicked(index.row());
        return true;
    }
    if (kind == Kind::image && (l.content.contains(at) || (!l.caption.isNull() && l.caption.contains(at)))) {
        emit imageClicked(index.row());
        return true;
    }
    return false;
}

ChatListView::ChatListView(QWidget* parent) : QListView(parent)
{
    // Rows have different heights: per-pixel scrolling and non-uniform sizes make the view ask
    // sizeHint for every row. Selection is left to the delegate's isSelected callback.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setProperty("chatThread", true);
}

void ChatListView::setColumnWidth(int width)
{
    _columnWidth = width;
    fitColumn();
}

void ChatListView::fitColumn()
{
    // Equal side margins centre the column. A 1000 px view with a 700 px column gets 150 px each
    // side; a view narrower than the column gets none. Margins are set only when they change,
    // which avoids needless relayouts.
    const int side = _columnWidth > 0 ? qMax(0, (width() - _columnWidth) / 2) : 0;
    if (viewportMargins().left() != side)
        setViewportMargins(side, 0, side, 0);
}

void ChatListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The margins depend on the view's width, so they are refitted on every resize.
    fitColumn();
}

bool ChatListView::atBottom() const
{
    // Also true when there is nothing to scroll, since the value and the maximum are then both 0.
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}
