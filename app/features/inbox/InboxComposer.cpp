/*
 * Lays out a composer column: an optional reply strip, an optional attachment strip, then a bar
 * stack with three faces for recording, a recorded clip and typed text. setState is the only entry
 * point that changes the look. It shows or hides the strips, then picks the face from the recorder
 * state: recording first, any other non-idle state the clip face, idle the text face. Buttons do
 * not act themselves. Each one only emits a signal, and the owner handles it and then calls
 * setState again. The constructor passes a default State through the same path.
 */
#include "features/inbox/InboxComposer.h"

#include "features/inbox/InboxRules.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/Tooltips.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// This is the side of each round button. spinnerOver centres its 16 px spinner by it, at an offset
// of (40 - 16) / 2 = 12.
constexpr int kRoundSize = 40;

// The values must follow the order in which the constructor adds the faces, since setState passes
// them to setCurrentIndex.
enum ComposerFace { recordingFace, clipFace, textFace };

QToolButton* composerTool(const char* name, const QString& icon, const QColor& colour, const QString& tooltip)
{
    return InboxComposer::toolButton(QLatin1String(name), icon, colour, tooltip);
}

// A disc of `fill` under a white glyph; a spinner may stand in for the glyph.
QToolButton* roundButton(const char* name, const QString& tooltip)
{
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(kRoundSize, kRoundSize);
    b->setIconSize(QSize(18, 18));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    // The "disc" property lets the style sheet draw the filled circle. paintDisc later sets the
    // glyph and the muted state.
    b->setProperty("disc", true);
    return b;
}

// A property the style sheet reads, applied at once.
void setStyleState(QWidget* w, const char* name, bool on)
{
    // Skips a call that would not change the value. Otherwise the widget is re-polished, because
    // Qt style sheets do not re-evaluate property selectors on their own.
    if (w->property(name).toBool() == on)
        return;
    w->setProperty(name, on);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// The disc in the accent, or muted while it cannot act; a spinner may stand in for the glyph.
void paintDisc(QToolButton* b, bool muted, const QString& icon)
{
    // An empty icon name clears the glyph, which lets a visible spinner take its place.
    b->setIcon(icon.isEmpty() ? QIcon() : Icons::icon(icon, Qt::white, 18));
    setStyleState(b, "muted", muted);
}

Spinner* spinnerOver(QToolButton* button)
{
    // The spinner is a child of the button and ignores the mouse, so clicks still reach the
    // button. It starts hidden until setState shows it.
    auto* spinner = new Spinner(16, 2, Qt::white, button);
    spinner->move((kRoundSize - 16) / 2, (kRoundSize - 16) / 2);
    spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner->hide();
    return spinner;
}

// A strip over the bar: an accent mark or icon, one elided line and a close button.
QWidget* composerStrip(const char* name, QWidget* lead, QLabel* text, QToolButton* close)
{
    auto* w = new QWidget;
    w->setObjectName(QLatin1String(name));
    w->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(12, 6, 6, 6);
    row->addWidget(lead);
    // The ignored horizontal policy with a 40 px floor stops a long reply or file name from
    // widening the composer.
    text->setMinimumWidth(40);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text, 1);
    row->addWidget(close);
    return w;
}
}  // namespace

// Makes a flat, auto-raised button with a 22 px icon; the tooltip also serves as its accessible
// name.
QToolButton* InboxComposer::toolButton(const QString& name, const QString& icon, const QColor& colour,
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

InboxComposer::InboxComposer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("composer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* mark = new QWidget;
    mark->setFixedSize(3, 18);
    mark->setAttribute(Qt::WA_StyledBackground);
    mark->setProperty("replyMark", true);
    _replyText = Labels::plain({});
    _replyText->setObjectName(QStringLiteral("replyText"));
    QToolButton* closeReply = composerTool("replyClose", QStringLiteral("close"), Palette::muted, QStringLiteral("Cancel reply"));
    // Closing only emits replyClosed; the strip stays until a later setState arrives without
    // replyText.
    connect(closeReply, &QToolButton::clicked, this, &InboxComposer::replyClosed);
    _replyStrip = composerStrip("replyStrip", mark, _replyText, closeReply);
    column->addWidget(_replyStrip);

    auto* clip = new QLabel;
    clip->setPixmap(Icons::pixmap(QStringLiteral("attach"), Palette::info, 16, devicePixelRatioF()));
    _attachmentName = Labels::plain({});
    _attachmentName->setObjectName(QStringLiteral("attachmentName"));
    QToolButton* closeAttachment =
        composerTool("attachmentClose", QStringLiteral("close"), Palette::muted, QStringLiteral("Remove attachment"));
    connect(closeAttachment, &QToolButton::clicked, this, &InboxComposer::attachmentClosed);
    _attachmentStrip = composerStrip("attachmentStrip", clip, _attachmentName, closeAttachment);
    column->addWidget(_attachmentStrip);

    _faces = new QStackedWidget;
    _faces->setObjectName(QStringLiteral("composerFaces"));
    _faces->addWidget(buildRecordingFace());
    _faces->addWidget(buildClipFace());
    _faces->addWidget(buildTextFace());
    column->addWidget(_faces);
    // Runs setState with a default State so strip visibility and the face are set from the start.
    setState({});
}

QWidget* InboxComposer::buildRecordingFace()
{
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("recordingBar"));
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(10, 8, 10, 8);
    QToolButton* discard =
        composerTool("discardRecording", QStringLiteral("trash"), Palette::danger, QStringLiteral("Discard Voice Recording"));
    connect(discard, &QToolButton::clicked, this, &InboxComposer::discardPressed);
    auto* dot = new QLabel(QStringLiteral("●"));
    dot->setObjectName(QStringLiteral("recordingDot"));
    _recordingTime = Labels::plain({});
    _recordingTime->setObjectName(QStringLiteral("recordingTime"));
    _recordingTime->setProperty("recording", true);
    QToolButton* stop = composerTool("stopRecording", QStringLiteral("stop"), Palette::ink, QStringLiteral("Stop & Preview"));
    connect(stop, &QToolButton::clicked, this, &InboxComposer::stopPressed);
    QToolButton* send = roundButton("sendVoice", QStringLiteral("Send Voice Note"));
    // The send button on the recording face is always drawn active; it has no spinner and is never
    // muted.
    paintDisc(send, false, QStringLiteral("send"));
    connect(send, &QToolButton::clicked, this, &InboxComposer::voiceSendPressed);
    row->addWidget(discard);
    row->addWidget(dot);
    row->addWidget(_recordingTime, 1);
    row->addWidget(stop);
    row->addWidget(send);
    return face;
}

QWidget* InboxComposer::buildClipFace()
{
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("clipBar"));
    face->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(10, 8, 10, 8);
    QToolButton* discard = composerTool("discardAudio", QStringLiteral("trash"), Palette::danger, QStringLiteral("Discard Audio"));
    connect(discard, &QToolButton::clicked, this, &InboxComposer::discardPressed);
    _playButton = composerTool("playPreview", QStringLiteral("play"), Palette::accent, QStringLiteral("Play Preview"));
    connect(_playButton, &QToolButton::clicked, this, &InboxComposer::previewPressed);
    auto* middle = new QVBoxLayout;
    // Thousandths of the clip played, a thin accent line over its caption.
    _previewProgress = new QProgressBar;
    _previewProgress->setObjectName(QStringLiteral("previewProgress"));
    // A range of 0 to 1000 lets setState show the played fraction in thousandths.
    _previewProgress->setMaximum(1000);
    _previewProgress->setTextVisible(false);
    _previewText = Labels::plain({});
    _previewText->setObjectName(QStringLiteral("previewText"));
    middle->addWidget(_previewProgress);
    middle->addWidget(_previewText);
    _clipSend = roundButton("sendPreview", QStringLiteral("Send Voice Note"));
    connect(_clipSend, &QToolButton::clicked, this, &InboxComposer::voiceSendPressed);
    _clipSpinner = spinnerOver(_clipSend);
    row->addWidget(discard);
    row->addWidget(_playButton);
    row->addLayout(middle, 1);
    row->addWidget(_clipSend);
    // These three are kept together so setState can disable them all while the clip uploads.
    _clipButtons = {discard, _playButton, _clipSend};
    return face;
}

QWidget* InboxComposer::buildTextFace()
{
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("textBar"));
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    _attachButton = composerTool("attachButton", QStringLiteral("attach"), Palette::muted, QStringLiteral("Attach Media"));
    connect(_attachButton, &QToolButton::clicked, this, &InboxComposer::attachPressed);
    _field = new QLineEdit;
    _field->setObjectName(QStringLiteral("messageField"));
    _field->setProperty("composer", true);
    _field->setMinimumHeight(38);
    // Pressing Return in the field emits the same sendPressed signal as the round button.
    connect(_field, &QLineEdit::returnPressed, this, &InboxComposer::sendPressed);
    _micButton = composerTool("micButton", QStringLiteral("mic"), Palette::muted, QStringLiteral("Record Voice Note"));
    connect(_micButton, &QToolButton::clicked, this, &InboxComposer::micPressed);
    _sendButton = roundButton("sendButton", QStringLiteral("Send"));
    connect(_sendButton, &QToolButton::clicked, this, &InboxComposer::sendPressed);
    _sendSpinner = spinnerOver(_sendButton);
    row->addWidget(_attachButton);
    row->addWidget(_field, 1);
    row->addWidget(_micButton);
    row->addWidget(_sendButton);
    return face;
}

void InboxComposer::setState(const State& state)
{
    // Each strip is shown only when its optional holds a value. Text is written only then, so a
    // hidden strip keeps its old text.
    _replyStrip->setVisible(state.replyText.has_value());
    if (state.replyText)
        _replyText->setText(QStringLiteral("Replying: ") + state.replyText->simplified());
    _attachmentStrip->setVisible(state.attachmentName.has_value());
    if (state.attachmentName)
        _attachmentName->setText(QStringLiteral("Attachment: ") + *state.attachmentName);
    // The tooltip carries the whole line, since the label may be cut off by its ignored width.
    for (QLabel* line : {_replyText, _attachmentName})
        Tooltips::setPlain(line, line->text());

    // Recording wins and returns early, leaving the clip and text widgets as they were.
    if (state.recorder == AudioRecordState::recording) {
        _recordingTime->setText(inbox::recordingText(state.elapsed));
        _faces->setCurrentIndex(recordingFace);
        return;
    }
    if (state.recorder != AudioRecordState::idle) {
        const bool previewing = state.recorder == AudioRecordState::previewing;
        const bool uploading = state.recorder == AudioRecordState::uploading;
        // While previewing, the button offers Pause; in any other clip state it offers Play
        // Preview.
        _playButton->setIcon(Icons::icon(previewing ? QStringLiteral("pause") : QStringLiteral("play"), Palette::accent, 22));
        _playButton->setToolTip(previewing ? QStringLiteral("Pause") : QStringLiteral("Play Preview"));
        // The fraction is clamped before scaling: 0.4567 becomes 457, 1.3 becomes 1000 and a
        // negative value becomes 0.
        _previewProgress->setValue(int(std::lround(qBound(0.0, state.previewProgress, 1.0) * 1000)));
        // With no clip the caption reads "00:00" and "0.0 KB". A clip of 52224 bytes shows 51.0
        // KB, one decimal of bytes divided by 1024.
        _previewText->setText(QStringLiteral("Voice Preview (%1) - %2 KB WAV")
                                  .arg(state.clip ? state.clip->formattedDuration() : QStringLiteral("00:00"))
                                  .arg(state.clip ? double(state.clip->sizeBytes) / 1024.0 : 0.0, 0, 'f', 1));
        // During upload, all three clip buttons are disabled, the disc is muted and loses its
        // glyph, and the spinner shows in its place.
        for (QToolButton* b : _clipButtons)
            b->setEnabled(!uploading);
        paintDisc(_clipSend, uploading, uploading ? QString() : QStringLiteral("send"));
        _clipSpinner->setVisible(uploading);
        _faces->setCurrentIndex(clipFace);
        return;
    }

    // Reaching this point means the recorder is idle. The text face then depends on whether the
    // session window is open.
    const bool open = state.windowOpen;
    _faces->setCurrentIndex(textFace);
    // The attach button is shown only for WhatsApp chats, and the mic only when the chat is
    // WhatsApp and the window is open.
    _attachButton->setVisible(state.whatsApp);
    _micButton->setVisible(open && state.whatsApp);
    _field->setEnabled(open);
    _field->setPlaceholderText(open ? QStringLiteral("Type reply to customer...")
                                    : QStringLiteral("Session closed - send template to resume"));
    QPalette palette = _field->palette();
    // The placeholder turns to the danger colour while the session is closed, to go with the "send
    // template" hint.
    palette.setColor(QPalette::PlaceholderText, open ? Palette::mutedLight : Palette::danger);
    _field->setPalette(palette);
    setStyleState(_field, "locked", !open);
    // The button is disabled only while sending. A closed window mutes it and shows a lock, but
    // leaves it enabled.
    _sendButton->setEnabled(!state.sending);
    _sendButton->setToolTip(open ? QStringLiteral("Send") : QStringLiteral("Session closed"));
    // The glyph is empty while sending so the spinner shows, "send" when the window is open and
    // "lock" when it is closed.
    paintDisc(_sendButton, state.sending || !open,
              state.sending ? QString() : open ? QStringLiteral("send") : QStringLiteral("lock"));
    _sendSpinner->setVisible(state.sending);
}
