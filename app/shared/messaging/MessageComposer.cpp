/*
 * Builds the conversation's foot: a reply strip and an attachment strip stacked over a
 * QStackedWidget holding three faces (recording, recorded clip, text entry), all created once in
 * the constructor. Every later visible change goes through setState, which shows or hides the
 * strips and picks one face: recording comes before any other non-idle recorder state, which comes
 * before the text face. The buttons only emit the composer's signals; the owning screen decides
 * what happens and feeds a new State back. The field is either a QLineEdit or the local
 * ComposerTextEdit, so every text access branches on its type.
 */
#include "shared/messaging/MessageComposer.h"

#include "shared/controls/ElidedLabel.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/Tooltips.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Side of the round send buttons; spinnerOver centres its 16-pixel spinner with it, (40 - 16) / 2
// = 12 pixels from each edge.
constexpr int kComposerDiscSize = 40;

// The values must match the order in which the constructor adds the faces to _faces, because
// setState passes them straight to setCurrentIndex; reordering either side shows the wrong face.
enum ComposerFace { recordingFace, clipFace, textFace };

QToolButton* composerTool(const char* name, const QString& icon, const QColor& colour, const QString& tooltip)
{
    return MessageComposer::toolButton(QLatin1String(name), icon, colour, tooltip);
}

// A disc of the accent under a white glyph; a spinner may stand in for the glyph.
QToolButton* composerDisc(const char* name, const QString& tooltip)
{
    // No icon is set here: paintComposerDisc supplies or clears the glyph later, and the "disc"
    // property is what the style sheet keys on.
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(kComposerDiscSize, kComposerDiscSize);
    b->setIconSize(QSize(18, 18));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setProperty("disc", true);
    return b;
}

// A property the style sheet reads, applied at once.
void setComposerStyleState(QWidget* w, const char* name, bool on)
{
    // Returning when the value is unchanged avoids re-polishing on every setState. The
    // unpolish/polish pair makes property-based style sheet selectors re-evaluate, which setting a
    // dynamic property alone does not do.
    if (w->property(name).toBool() == on)
        return;
    w->setProperty(name, on);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// The disc in the accent, or muted while it cannot act.
void paintComposerDisc(QToolButton* b, bool muted, const QString& icon)
{
    // An empty icon name clears the glyph, so a spinner can sit on the bare disc.
    b->setIcon(icon.isEmpty() ? QIcon() : Icons::icon(icon, Palette::onAccent, 18));
    setComposerStyleState(b, "muted", muted);
}

Spinner* spinnerOver(QToolButton* button)
{
    // Parented to the button, so the move is in the button's coordinates. Transparent to the mouse
    // so clicks still reach the button. Hidden until setState shows it while sending or uploading.
    auto* spinner = new Spinner(16, 2, Palette::onAccent, button);
    spinner->move((kComposerDiscSize - 16) / 2, (kComposerDiscSize - 16) / 2);
    spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner->hide();
    return spinner;
}

// A strip's one line: drawn cut with "…", its whole text always in its tooltip.
ElidedLabel* composerStripLine(const char* name)
{
    auto* line = new ElidedLabel;
    line->setObjectName(QLatin1String(name));
    line->setMinimumWidth(40);
    line->setFullTextTooltip(true);
    return line;
}

// A strip over the bar: a mark or icon, the lines and a close button.
QWidget* composerStrip(const char* name, QWidget* lead, QLayout* lines, QToolButton* close)
{
    auto* w = new QWidget;
    w->setObjectName(QLatin1String(name));
    // Lets a plain QWidget paint its style-sheet background.
    w->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(12, 6, 6, 6);
    row->addWidget(lead);
    row->addLayout(lines, 1);
    row->addWidget(close);
    return w;
}

// One to four lines high; Return submits, Shift+Return breaks the line.
class ComposerTextEdit : public QPlainTextEdit {
public:
    explicit ComposerTextEdit(MessageComposer* composer) : _composer(composer)
    {
        // Tab moves focus instead of inserting a tab character, so the keyboard can reach the mic
        // and send buttons.
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Key_Enter is the keypad key; both keys count. A plain press emits the composer's
        // sendPressed and leaves the text alone for the screen to read. With Shift, "\n" is
        // inserted directly, which starts a new block, so toPlainText yields an ordinary newline.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
            emit _composer->sendPressed();
            return;
        }
        if (enter) {
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        // A width change rewraps the text, so the line count and the height must be recomputed.
        fit();
    }

private:
    // Counts visual lines: each block adds its layout's wrapped line count, at least 1 for an
    // empty or not-yet-laid-out block. The count is clamped to 1..4. Example with lineSpacing 17
    // and a documentMargin of 4: three lines give 3*17 + 8 + 12 = 71. Six lines still give 4*17 +
    // 8 + 12 = 88, and the edit scrolls beyond that.
    void fit()
    {
        const QFontMetrics fm(font());
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
        const int height = qBound(1, lines, 4) * fm.lineSpacing() + 2 * int(document()->documentMargin()) + 12;
        // Resizing calls resizeEvent, which calls fit again; skipping an unchanged height stops
        // that loop.
        if (height != this->height())
            setFixedHeight(height);
    }
    MessageComposer* _composer;
};
}  // namespace

// Flat auto-raise button with its icon tinted once at 22 pixels; the tooltip doubles as the
// accessible name.
QToolButton* MessageComposer::toolButton(const QString& name, const QString& icon, const QColor& colour,
                                         const QString& tooltip)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, colour, 22));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// The width of 2 is a minimum, not a cut: 65 seconds gives "01:05", and 3725 seconds gives
// "62:05".
QString MessageComposer::recordingText(std::chrono::seconds elapsed)
{
    const qint64 secs = elapsed.count();
    return QStringLiteral("Recording: %1:%2")
        .arg(secs / 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

MessageComposer::MessageComposer(Words words, bool multiLine, QWidget* parent)
    : QWidget(parent), _words(std::move(words))
{
    setObjectName(QStringLiteral("composer"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The order of the addWidget calls is the vertical order: reply strip, attachment strip, then
    // the bar's faces.
    column->addWidget(buildReplyStrip());

    auto* clip = new QLabel;
    // Rendered at the widget's device pixel ratio at construction time.
    clip->setPixmap(Icons::pixmap(QStringLiteral("attach"), Palette::info, 16, devicePixelRatioF()));
    ElidedLabel* name = composerStripLine("attachmentName");
    _attachmentName = name;
    auto* nameLine = new QVBoxLayout;
    nameLine->addWidget(name);
    QToolButton* closeAttachment =
        composerTool("attachmentClose", QStringLiteral("close"), Palette::muted, QStringLiteral("Remove attachment"));
    connect(closeAttachment, &QToolButton::clicked, this, &MessageComposer::attachmentClosed);
    _attachmentStrip = composerStrip("attachmentStrip", clip, nameLine, closeAttachment);
    column->addWidget(_attachmentStrip);

    _faces = new QStackedWidget;
    _faces->setObjectName(QStringLiteral("composerFaces"));
    _faces->addWidget(buildRecordingFace());
    _faces->addWidget(buildClipFace());
    _faces->addWidget(buildTextFace(multiLine));
    column->addWidget(_faces);
    // The default State has no reply text and no attachment name, so both strips start hidden and
    // the text face shows open and idle.
    setState({});
}

QWidget* MessageComposer::buildReplyStrip()
{
    auto* mark = new QWidget;
    mark->setFixedWidth(3);
    mark->setMinimumHeight(18);
    mark->setAttribute(Qt::WA_StyledBackground);
    mark->setProperty("replyMark", true);
    _replyAuthor = Labels::plain({});
    _replyAuthor->setObjectName(QStringLiteral("replyAuthor"));
    _replyAuthor->setProperty("replyAuthor", true);
    ElidedLabel* text = composerStripLine("replyText");
    _replyText = text;
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addWidget(_replyAuthor);
    lines->addWidget(text);
    QToolButton* close = composerTool("replyClose", QStringLiteral("close"), Palette::muted, QStringLiteral("Cancel reply"));
    connect(close, &QToolButton::clicked, this, &MessageComposer::replyClosed);
    _replyStrip = composerStrip("replyStrip", mark, lines, close);
    return _replyStrip;
}

QWidget* MessageComposer::buildRecordingFace()
{
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("recordingBar"));
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(10, 8, 10, 8);
    QToolButton* discard =
        composerTool("discardRecording", QStringLiteral("trash"), Palette::danger, QStringLiteral("Discard Voice Recording"));
    connect(discard, &QToolButton::clicked, this, &MessageComposer::discardPressed);
    auto* dot = new QLabel(QStringLiteral("●"));
    dot->setObjectName(QStringLiteral("recordingDot"));
    _recordingTime = Labels::plain({});
    _recordingTime->setObjectName(QStringLiteral("recordingTime"));
    _recordingTime->setProperty("recording", true);
    QToolButton* stop = composerTool("stopRecording", QStringLiteral("stop"), Palette::ink, QStringLiteral("Stop & Preview"));
    connect(stop, &QToolButton::clicked, this, &MessageComposer::stopPressed);
    QToolButton* send = composerDisc("sendVoice", QStringLiteral("Send Voice Note"));
    // This disc is painted once; only the clip face's disc reflects an upload.
    paintComposerDisc(send, false, QStringLiteral("send"));
    connect(send, &QToolButton::clicked, this, &MessageComposer::voiceSendPressed);
    row->addWidget(discard);
    row->addWidget(dot);
    row->addWidget(_recordingTime, 1);
    row->addWidget(stop);
    row->addWidget(send);
    return face;
}

QWidget* MessageComposer::buildClipFace()
{
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("clipBar"));
    face->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(10, 8, 10, 8);
    QToolButton* discard = composerTool("discardAudio", QStringLiteral("trash"), Palette::danger, QStringLiteral("Discard Audio"));
    connect(discard, &QToolButton::clicked, this, &MessageComposer::discardPressed);
    // Kept as a member because setState swaps its icon and tooltip between play and pause.
    _playButton = composerTool("playPreview", QStringLiteral("play"), Palette::accent, QStringLiteral("Play Preview"));
    connect(_playButton, &QToolButton::clicked, this, &MessageComposer::previewPressed);
    auto* middle = new QVBoxLayout;
    // Thousandths of the clip played, a thin accent line over its caption.
    _previewProgress = new QProgressBar;
    _previewProgress->setObjectName(QStringLiteral("previewProgress"));
    // A range of 0..1000 gives per-mille steps; setState maps previewProgress from 0..1 into it.
    _previewProgress->setMaximum(1000);
    _previewProgress->setTextVisible(false);
    _previewText = Labels::plain({});
    _previewText->setObjectName(QStringLiteral("previewText"));
    middle->addWidget(_previewProgress);
    middle->addWidget(_previewText);
    _clipSend = composerDisc("sendPreview", QStringLiteral("Send Voice Note"));
    connect(_clipSend, &QToolButton::clicked, this, &MessageComposer::voiceSendPressed);
    _clipSpinner = spinnerOver(_clipSend);
    row->addWidget(discard);
    row->addWidget(_playButton);
    row->addLayout(middle, 1);
    row->addWidget(_clipSend);
    // These three are enabled and disabled together around an upload.
    _clipButtons = {discard, _playButton, _clipSend};
    return face;
}

QWidget* MessageComposer::buildTextFace(bool multiLine)
{
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("textBar"));
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    _attachButton = composerTool("attachButton", QStringLiteral("attach"), Palette::muted, _words.attachTooltip);
    connect(_attachButton, &QToolButton::clicked, this, &MessageComposer::attachPressed);
    // Only these two types may be stored in _field: later code tries qobject_cast to QLineEdit and
    // otherwise static_casts to QPlainTextEdit.
    if (multiLine) {
        _field = new ComposerTextEdit(this);
    } else {
        auto* line = new QLineEdit;
        line->setMinimumHeight(38);
        connect(line, &QLineEdit::returnPressed, this, &MessageComposer::sendPressed);
        _field = line;
    }
    _field->setObjectName(QStringLiteral("messageField"));
    _field->setProperty("composer", true);
    _micButton = composerTool("micButton", QStringLiteral("mic"), Palette::muted, QStringLiteral("Record Voice Note"));
    connect(_micButton, &QToolButton::clicked, this, &MessageComposer::micPressed);
    _sendButton = composerDisc("sendButton", QStringLiteral("Send"));
    connect(_sendButton, &QToolButton::clicked, this, &MessageComposer::sendPressed);
    _sendSpinner = spinnerOver(_sendButton);
    // Bottom alignment keeps the buttons level with the last line as the multi-line field grows to
    // four lines.
    row->addWidget(_attachButton, 0, Qt::AlignBottom);
    row->addWidget(_field, 1, Qt::AlignBottom);
    row->addWidget(_micButton, 0, Qt::AlignBottom);
    row->addWidget(_sendButton, 0, Qt::AlignBottom);
    return face;
}

QString MessageComposer::text() const
{
    if (auto* line = qobject_cast<QLineEdit*>(_field))
        return line->text();
    return static_cast<QPlainTextEdit*>(_field)->toPlainText();
}

void MessageComposer::setText(const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(_field))
        line->setText(text);
    else {
        auto* edit = static_cast<QPlainTextEdit*>(_field);
        edit->setPlainText(text);
        // The cursor is moved to the end so typing continues after the set text.
        edit->moveCursor(QTextCursor::End);
    }
}

void MessageComposer::focusField()
{
    if (auto* line = qobject_cast<QLineEdit*>(_field))
        line->end(false);
    else
        static_cast<QPlainTextEdit*>(_field)->moveCursor(QTextCursor::End);
    _field->setFocus();
}

void MessageComposer::setFieldState(bool open)
{
    _field->setEnabled(open);
    // A closed session disables the field, shows a fixed hint in the danger colour and sets the
    // "locked" style property.
    const QString hint = open ? _words.hint : QStringLiteral("Session closed - send template to resume");
    if (auto* line = qobject_cast<QLineEdit*>(_field))
        line->setPlaceholderText(hint);
    else
        static_cast<QPlainTextEdit*>(_field)->setPlaceholderText(hint);
    QPalette palette = _field->palette();
    // The placeholder colour goes through the palette rather than the style sheet.
    palette.setColor(QPalette::PlaceholderText, open ? Palette::mutedLight : Palette::danger);
    _field->setPalette(palette);
    setComposerStyleState(_field, "locked", !open);
}

void MessageComposer::setState(const State& state)
{
    // The strip follows replyText alone; the author label is shown or hidden separately. Without
    // an author, the quote gets replyPrefix. simplified() collapses runs of spaces and newlines,
    // so "see  you\n soon" becomes "see you soon" on the single elided line.
    _replyStrip->setVisible(state.replyText.has_value());
    _replyAuthor->setVisible(state.replyAuthor.has_value());
    if (state.replyAuthor)
        Labels::setText(_replyAuthor, *state.replyAuthor);
    if (state.replyText)
        _replyText->setText(state.replyAuthor ? state.replyText->simplified() : _words.replyPrefix + state.replyText->simplified());
    _attachmentStrip->setVisible(state.attachmentName.has_value());
    if (state.attachmentName)
        _attachmentName->setText(_words.attachmentPrefix + *state.attachmentName);

    // The early returns mean only the chosen face is updated; the text face keeps whatever the
    // last idle state set.
    if (state.recorder == AudioRecordState::recording) {
        _recordingTime->setText(recordingText(state.elapsed));
        _faces->setCurrentIndex(recordingFace);
        return;
    }
    // Any state other than idle and recording shows the clip face: previewing turns the button
    // into pause, and uploading locks the buttons.
    if (state.recorder != AudioRecordState::idle) {
        const bool previewing = state.recorder == AudioRecordState::previewing;
        const bool uploading = state.recorder == AudioRecordState::uploading;
        _playButton->setIcon(Icons::icon(previewing ? QStringLiteral("pause") : QStringLiteral("play"), Palette::accent, 22));
        _playButton->setToolTip(previewing ? QStringLiteral("Pause") : QStringLiteral("Play Preview"));
        // Clamped, then scaled and rounded: 0.4567 gives lround(456.7) = 457, 1.3 gives 1000, and
        // a negative value gives 0.
        _previewProgress->setValue(int(std::lround(qBound(0.0, state.previewProgress, 1.0) * 1000)));
        // Example: a clip of 52224 bytes reads "51.0 KB". Without a clip, it reads "00:00" and
        // "0.0".
        _previewText->setText(QStringLiteral("Voice Preview (%1) - %2 KB WAV")
                                  .arg(state.clip ? state.clip->formattedDuration() : QStringLiteral("00:00"))
                                  .arg(state.clip ? double(state.clip->sizeBytes) / 1024.0 : 0.0, 0, 'f', 1));
        for (QToolButton* b : _clipButtons)
            b->setEnabled(!uploading);
        // While uploading, the disc is muted with no glyph and the spinner is drawn over it.
        paintComposerDisc(_clipSend, uploading, uploading ? QString() : QStringLiteral("send"));
        _clipSpinner->setVisible(uploading);
        _faces->setCurrentIndex(clipFace);
        return;
    }

    const bool open = state.windowOpen;
    _faces->setCurrentIndex(textFace);
    // The attach button needs only canAttach, so it stays visible in a closed session. The mic
    // also needs the window open.
    _attachButton->setVisible(state.canAttach);
    _micButton->setVisible(open && state.canAttach);
    setFieldState(open);
    // Only sending disables the button. A closed session is muted with a lock glyph but stays
    // enabled, so a press still emits sendPressed.
    _sendButton->setEnabled(!state.sending);
    _sendButton->setToolTip(state.sending ? QStringLiteral("Sending...")
                            : open        ? QStringLiteral("Send")
                                          : QStringLiteral("Session closed"));
    paintComposerDisc(_sendButton, state.sending || !open,
                      state.sending ? QString() : open ? QStringLiteral("send") : QStringLiteral("lock"));
    _sendSpinner->setVisible(state.sending);
}
