// The inbox's replies: text and quoted text on every channel, files and voice notes on
// WhatsApp, approved templates; and the composer bar that drives them.
#include "core/audio/CorvaniAudioRecorder.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "shared/controls/ServiceText.h"
#include "shared/messaging/MessageComposer.h"
#include "features/inbox/InboxRepository.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "core/messaging/MessageTemplates.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/MessageBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/messaging/TemplateParameters.h"
#include "shared/page/Action.h"
#include "shared/platform/FilePicker.h"
#include "ui/theme/AppTheme.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace {

// The sheet's three choices: what is staged and what the file dialog offers.
const struct AttachKind {
    // Shown on the sheet's button and handed back to pickAttachment, which finds the kind again by
    // comparing with this text.
    const char* label;
    // The media type that is staged and sent, the same value sendStaged falls back to for
    // "document".
    const char* type;
    const char* icon;
    // A reference bound to the palette's own colour object, not a copy of it.
    const QColor& colour;
    // The single filter entry passed to the file dialog.
    const char* filter;
} kAttachKinds[] = {
    {"Document", "document", "file", Palette::attachDocument, "Documents (*.pdf *.doc *.docx *.txt *.csv *.xlsx *.zip)"},
    {"Photo", "image", "image", Palette::attachPhoto, "Images (*.bmp *.gif *.jpeg *.jpg *.png *.webp)"},
    {"Video", "video", "camera", Palette::attachVideo, "Videos (*.avi *.flv *.mkv *.mov *.mp4 *.mpeg *.webm *.wmv)"},
};

// False when there is no row; otherwise the window is judged at the current moment, so the answer
// can change between two calls as time passes.
bool inboxWindowOpenNow(const inbox::Row& row)
{
    return row && inbox::isMetaWindowOpen(*row, CorvaniTimezoneFormatter::now());
}

// A reply's request: the composer is busy while it runs; no bar on success, and a refusal is
// told by the step's own error handler.
Action::Steps inboxReplySteps(bool* sending, const QString& fallback)
{
    Action::Steps steps;
    // The run marks this flag while the request is pending, so the composer's sending state and
    // sendMessage's re-entry guard both follow it.
    steps.busyFlag = sending;
    steps.showSuccess = false;
    // The text shown when a failure carries no message of its own.
    steps.errorFallback = fallback;
    return steps;
}

// A chosen file's bytes, read off this thread; the refusal's reason when it is refused.
QCoro::Task<Result<PickedFile>> inboxReadFile(QString path)
{
    // The screen's size cap is passed to the loader; a result without a file carries the error
    // text, which becomes the failure.
    FilePicker::Result picked = co_await FilePicker::load(path, UnifiedInboxScreen::kMaxAttachmentBytes);
    if (!picked.file)
        co_return Result<PickedFile>::failure(picked.error);
    co_return Result<PickedFile>::success(std::move(*picked.file));
}

// One row of the template sheet: the send badge, the template's title and its text.
QToolButton* inboxTemplateEntry(const QString& title, const QString& text, int index)
{
    auto* entry = new QToolButton;
    // Numbered by position in the sheet, so each row has a name of its own, e.g. "templateRow_0"
    // for the first.
    entry->setObjectName(QStringLiteral("templateRow_%1").arg(index));
    entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    entry->setAutoRaise(true);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFocusPolicy(Qt::StrongFocus);
    setCappedAccessibleName(entry, title);
    auto* inside = new QHBoxLayout(entry);
    inside->setContentsMargins(6, 8, 6, 8);
    inside->addWidget(Icons::badge(QStringLiteral("send"), Palette::accent, Palette::noticeOpenFill, 36, 18), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    QLabel* name = Labels::plain(title, QStringLiteral("subtitle"));
    name->setObjectName(QStringLiteral("templateTitle"));
    QLabel* body = Labels::longForm(text, QStringLiteral("muted"));
    body->setObjectName(QStringLiteral("templateText"));
    // With both labels ignoring the mouse, a click anywhere on the row reaches the button.
    for (QLabel* l : {name, body})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    texts->addWidget(body);
    inside->addLayout(texts, 1);
    // As tall as its text at the width a long-form label asks for, which the sheet exceeds.
    entry->setMinimumHeight(inside->sizeHint().height());
    return entry;
}

QToolButton* attachOption(const QString& label, const QString& icon, const QColor& colour)
{
    auto* b = new QToolButton;
    // The name is made from the label, e.g. "attachPhoto" for "Photo".
    b->setObjectName(QStringLiteral("attach") + label);
    Mnemonics::setText(b, label);
    b->setIcon(Icons::icon(icon, colour, 26));
    b->setIconSize(QSize(26, 26));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setMinimumSize(88, 84);
    // The label lower-cased, e.g. "video", kept as a property on the button.
    b->setProperty("attachOption", label.toLower());
    b->setProperty("round", true);
    return b;
}
}  // namespace

void UnifiedInboxScreen::showBar(const QString& text, int ms)
{
    // Always in the snackbar tone; ms is how long the bar stays.
    MessageBar::show(this, text, Palette::snackbar, ms);
}

void UnifiedInboxScreen::refreshComposer()
{
    // Before the composer is built there is nothing to update.
    if (!_composer)
        return;
    MessageComposer::State state;
    // With nothing selected, the window reads as open and attaching as allowed; otherwise both
    // follow the selected row.
    state.windowOpen = !_selected || inboxWindowOpenNow(_selected);
    state.canAttach = !_selected || inbox::isWhatsApp(*_selected);
    state.sending = _isSending;
    // The recorder's whole state is copied on each refresh, so the composer mirrors recording,
    // clip and preview as they stand now.
    state.recorder = _recorder->state();
    state.elapsed = _recorder->elapsed();
    state.clip = _recorder->clip();
    state.previewProgress = _recorder->previewProgress();
    // The quoted message's text, empty when that message has none.
    if (_replyToMessage)
        state.replyText = _replyToMessage->text();
    if (_stagedAttachment)
        state.attachmentName = _stagedAttachment->name;
    _composer->setState(state);
}

QString UnifiedInboxScreen::appendOutgoing(inbox::Message message)
{
    // A local id made from the current milliseconds and a running counter, e.g. "local_<ms>_3";
    // the counter keeps two appends in the same millisecond apart.
    const QString id = QStringLiteral("local_%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++_localIds);
    // Replaces any uid the row came with; setOutgoingStatus later finds the row by this id.
    message.uid = id;
    _messages->append(std::move(message));
    refreshThread();
    scrollToBottom();
    return id;
}

void UnifiedInboxScreen::setOutgoingStatus(const QString& localId, const QString& status)
{
    // A reload or another selection may have taken the row: then there is nothing to mark.
    const int at = _messages->find([&](const inbox::Message& m) { return m.uid == localId; });
    if (at < 0)
        return;
    // The row is edited in place and then touched at its index, so the change shows without
    // rebuilding the thread.
    _messages->at(at).status = status;
    _messages->touch(at);
}

void UnifiedInboxScreen::showRefusal(const inbox::Row& row, const QString& message, const QString& fallback)
{
    // A refusal whose text names the messaging window opens the window notice instead; otherwise
    // the service's text shows, or the fallback when that text is empty.
    if (inbox::refusalNamesWindow(message))
        showWindowNoticeDialog(row);
    else
        showBar(message.isEmpty() ? fallback : message);
}

// --- text and attachments ---

QCoro::Task<> UnifiedInboxScreen::sendMessage()
{
    // Trimmed, so text of spaces alone counts as empty.
    const QString text = _composer->text().trimmed();
    const inbox::Row row = _selected;
    // With nothing selected or a send already running the press is ignored, so a double press
    // sends once.
    if (!row || _isSending)
        co_return;
    // Only WhatsApp has an upload route, so only there does a staged file count.
    const bool withFile = _stagedAttachment && inbox::isWhatsApp(*row);
    // With no text and no usable file there is nothing to send; a file staged on a non-WhatsApp
    // row stays staged in that case.
    if (text.isEmpty() && !withFile)
        co_return;
    // A closed window stops the send before anything is cleared, so the typed text stays in the
    // composer.
    if (!inboxWindowOpenNow(row)) {
        showWindowNoticeDialog(row);
        co_return;
    }
    // From here the composer, the quote and the staged file are cleared before the request starts,
    // so a second press cannot send them again; the local copies below carry them into the
    // request.
    _isSending = true;
    _composer->setText({});
    std::optional<QString> quoted;
    // Only a quoted message that has text becomes the quote.
    if (_replyToMessage && _replyToMessage->message)
        quoted = _replyToMessage->message;
    const std::optional<StagedAttachment> staged = withFile ? _stagedAttachment : std::nullopt;
    const QByteArray bytes = withFile ? _stagedAttachmentBytes : QByteArray();
    _replyToMessage.reset();
    _stagedAttachment.reset();
    _stagedAttachmentBytes.clear();
    refreshComposer();

    // A file goes through sendStaged, which adds its own outgoing row and sends the text as its
    // caption.
    if (staged) {
        co_await sendStaged(row, text, quoted, staged->type, staged->name, staged->url, bytes);
        co_return;
    }

    // Echoed as read, so a numeric uid or channel goes back as a number and an absent one as null.
    Json channel = row->channel.json();
    Json recipient = row->uid.json();
    Action::Steps steps = inboxReplySteps(&_isSending, QStringLiteral("Failed to send message."));
    steps.onError = [this, row, text](const QString& message) {
        // The words go back to their own customer's composer, ahead of anything typed since.
        if (row == _selected) {
            const QString typed = _composer->text();
            _composer->setText(typed.isEmpty() ? text : text + QLatin1Char(' ') + typed);
        }
        refreshComposer();
        showRefusal(row, message, message);
    };
    QCoro::Task<Result<bool>> request = InboxRepository::sendMessage(std::move(channel), std::move(recipient), text, quoted);
    const std::optional<bool> sent = co_await Action::run(this, std::move(request), std::move(steps));
    // A failure has already been handled by onError.
    if (!sent)
        co_return;
    // The list row's preview is updated for any thread, whether or not it is still the one open.
    row->lastMessage = text;
    repaintRow(row);
    // The reply belongs to its own thread only.
    if (row == _selected) {
        // A text reply is added only after the service accepts it, already marked sent; files and
        // templates appear first as "uploading".
        inbox::Message message = inbox::outgoingRow(*row, text, QStringLiteral("text"), QStringLiteral("sent"),
                                                    CorvaniTimezoneFormatter::now());
        message.replySnippet = quoted.value_or(QString());
        appendOutgoing(std::move(message));
    }
    refreshComposer();
}

// A staged file on WhatsApp, with the text as its caption.
QCoro::Task<> UnifiedInboxScreen::sendStaged(inbox::Row row, QString text, std::optional<QString> quoted, QString type,
                                             QString name, QString url, QByteArray bytes)
{
    // The caption, else the file name, else "Attachment": empty text with "a.pdf" gives "a.pdf".
    const QString label = !text.isEmpty() ? text : !name.isEmpty() ? name : QStringLiteral("Attachment");
    const QString mediaType = type.isEmpty() ? QStringLiteral("document") : type;
    inbox::Message message =
        inbox::outgoingRow(*row, label, mediaType, QStringLiteral("uploading"), CorvaniTimezoneFormatter::now());
    message.fileName = name;
    message.replySnippet = quoted.value_or(QString());
    row->lastMessage = label;
    repaintRow(row);
    // Only the selected thread gets a local row; otherwise the id stays empty.
    const QString id = row == _selected ? appendOutgoing(std::move(message)) : QString();
    // An empty text sends no caption at all rather than an empty one.
    const std::optional<QString> caption = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    // A nameless file is sent as "attachment", while the row's label keeps "Attachment".
    const QString fileName = name.isEmpty() ? QStringLiteral("attachment") : name;
    Action::Steps steps = inboxReplySteps(&_isSending, QStringLiteral("Failed to send attachment."));
    steps.onError = [this, row, id](const QString& message) {
        refreshComposer();
        setOutgoingStatus(id, QStringLiteral("failed"));
        showRefusal(row, message, message);
    };
    QCoro::Task<Result<WhatsAppSent>> request =
        InboxRepository::sendAttachment(caption, row->uid.text, fileName, mediaType, url, bytes);
    const std::optional<WhatsAppSent> sent = co_await Action::run(this, std::move(request), std::move(steps));
    if (!sent)
        co_return;
    // The composer is refreshed after the run has cleared the sending flag.
    refreshComposer();
    setOutgoingStatus(id, QStringLiteral("sent"));
}

// --- attachments ---

void UnifiedInboxScreen::openAttachmentPicker()
{
    auto* sheet = new BottomSheet(this, QStringLiteral("Send Attachment"));
    sheet->setObjectName(QStringLiteral("attachmentSheet"));
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    row->addStretch(1);
    // One round button per entry of kAttachKinds, laid out between two stretches so the row is
    // centred.
    for (const AttachKind& kind : kAttachKinds) {
        const QString label = QLatin1String(kind.label);
        QToolButton* button = attachOption(label, QLatin1String(kind.icon), kind.colour);
        // The button hands back its label, not the kind; pickAttachment looks the kind up again.
        connect(button, &QToolButton::clicked, this, [this, sheet, label] {
            // The sheet is dismissed before the file dialog opens.
            sheet->dismiss();
            pickAttachment(label);
        });
        row->addWidget(button);
    }
    row->addStretch(1);
    sheet->body()->addLayout(row);
    sheet->open();
}

QCoro::Task<> UnifiedInboxScreen::pickAttachment(QString option)
{
    // The kind whose label equals the option; any label that is not in the table falls to the
    // first entry.
    const AttachKind* kind = std::find_if(std::begin(kAttachKinds), std::end(kAttachKinds),
                                          [&](const AttachKind& k) { return option == QLatin1String(k.label); });
    if (kind == std::end(kAttachKinds))
        kind = kAttachKinds;  // a document
    const QString type = QLatin1String(kind->type);
    // The prefix of every refusal below, e.g. "Photo selection error: ".
    const QString failure = option + QStringLiteral(" selection error: ");
    const QString path = FilePicker::choose(this, option, {QLatin1String(kind->filter)});
    // An empty path means the dialog was cancelled: nothing is staged and nothing is shown.
    if (path.isEmpty())
        co_return;
    const QFileInfo info(path);
    // A path that is not a regular file is refused before any read.
    if (!info.isFile()) {
        showBar(failure + FilePicker::unreadableText());
        co_return;
    }
    // An empty file goes out as a media message by address; a huge one is never read.
    if (info.size() == 0) {
        // Staged with no bytes, so sending later takes the address route.
        stageLocalAttachment(type, info.fileName(), {});
        co_return;
    }
    // Refused before reading, so the bytes are never loaded.
    if (info.size() > kMaxAttachmentBytes) {
        showBar(failure + QStringLiteral("The file is larger than 100 MB."));
        co_return;
    }
    Action::Steps steps;
    steps.showSuccess = false;
    // An empty fallback leaves onError's prefixed text as the only message.
    steps.errorFallback = QString();
    steps.onError = [this, failure](const QString& error) { showBar(failure + error); };
    const std::optional<PickedFile> picked = co_await Action::run(this, inboxReadFile(path), std::move(steps));
    if (picked)
        stageLocalAttachment(type, picked->name, picked->bytes);
}

void UnifiedInboxScreen::stageLocalAttachment(const QString& type, const QString& name, const QByteArray& bytes)
{
    // Replaces whatever was staged before; the address is always empty here.
    _stagedAttachment = StagedAttachment{type, name, QString()};
    _stagedAttachmentBytes = bytes;
    refreshComposer();
}

// --- voice notes ---

QCoro::Task<> UnifiedInboxScreen::startVoiceRecording()
{
    // The screen may be gone by the time the recorder answers, so it is checked before showing
    // anything.
    QPointer<UnifiedInboxScreen> self(this);
    const bool started = co_await _recorder->startRecording();
    if (!started && self)
        showBar(QStringLiteral("Microphone permission required for voice notes."), 4000);
}

QCoro::Task<> UnifiedInboxScreen::stopAndPreviewVoice()
{
    QPointer<UnifiedInboxScreen> self(this);
    // An empty text means the preview is ready; any other text is the reason it failed.
    const QString failed = co_await _recorder->stopForPreview();
    if (self && !failed.isEmpty())
        MessageBar::show(this, failed, MessageBar::Tone::danger);
}

void UnifiedInboxScreen::discardVoiceRecording()
{
    _recorder->discardRecording();
}

QCoro::Task<> UnifiedInboxScreen::uploadAndSendVoiceNote()
{
    // The row is taken at the start, so a change of selection while waiting does not redirect the
    // note.
    const inbox::Row row = _selected;
    if (!row)
        co_return;
    QPointer<UnifiedInboxScreen> self(this);
    // A recording still running is first stopped into a preview, so send works straight from
    // recording.
    if (!_recorder->clip()) {
        co_await stopAndPreviewVoice();
        if (!self)
            co_return;
    }
    // Stopping can fail and leave no clip; the failure has already been shown.
    if (!_recorder->clip())
        co_return;
    // Only WhatsApp takes the clip's bytes; the clip waits for a WhatsApp conversation.
    if (!inbox::isWhatsApp(*row)) {
        showBar(QStringLiteral("Voice notes can be sent to WhatsApp conversations only."));
        co_return;
    }
    // Copied, because the recorder discards its clip after the upload.
    const RecordedAudioClip clip = *_recorder->clip();
    // The label, e.g. "Voice Note (<duration>)", is both the outgoing row's text and the list
    // preview.
    const QString label = QStringLiteral("Voice Note (%1)").arg(clip.formattedDuration());
    inbox::Message message = inbox::outgoingRow(*row, label, QStringLiteral("audio"), QStringLiteral("uploading"),
                                                CorvaniTimezoneFormatter::now());
    message.fileName = clip.fileName;
    row->lastMessage = label;
    repaintRow(row);
    const QString id = row == _selected ? appendOutgoing(std::move(message)) : QString();
    const QString contact = row->uid.text;
    Action::Steps steps;
    // The size is in whole kilobytes by integer division: 5300 bytes shows as 5 KB.
    steps.successText = QStringLiteral("Voice note (%1, %2 KB) delivered to %3.")
                            .arg(clip.formattedDuration())
                            .arg(clip.sizeBytes / 1024)
                            .arg(row->channel.text);
    steps.successTone = MessageBar::Tone::snackbar;
    steps.barMs = 2000;
    steps.errorFallback = QStringLiteral("Failed to upload voice note.");
    // The recording is discarded on failure too, and the local row is marked failed.
    steps.onError = [this, id](const QString& message) {
        _recorder->discardRecording();
        setOutgoingStatus(id, QStringLiteral("failed"));
        showBar(message);
    };
    // The recorder uploads its own clip to the contact named by the row's uid text.
    QCoro::Task<Result<WhatsAppSent>> request = _recorder->uploadAndSend(label, contact);
    const std::optional<WhatsAppSent> sent = co_await Action::run(this, std::move(request), std::move(steps));
    if (!sent)
        co_return;
    _recorder->discardRecording();
    setOutgoingStatus(id, QStringLiteral("sent"));
}

// --- templates ---

QCoro::Task<> UnifiedInboxScreen::showTemplatePickerSheet()
{
    // Loading takes time; the sheet is built only if the screen still exists afterwards.
    QPointer<UnifiedInboxScreen> self(this);
    const templates::Listing listing =
        co_await templates::fetch(QStringLiteral("Unable to load Meta WhatsApp templates from server."));
    if (!self)
        co_return;
    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("templateSheet"));
    QLabel* title = Labels::plain(QStringLiteral("Send Approved Template"), QStringLiteral("title"));
    sheet->body()->addWidget(title);
    QLabel* hint = Labels::plain(QStringLiteral("Re-open customer session via Meta WhatsApp Business API."),
                                 QStringLiteral("muted"));
    sheet->body()->addWidget(hint);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setProperty("divider", true);
    sheet->body()->addWidget(line);

    // A loading error is shown in place of the list, even if some templates came back.
    if (!listing.error.isEmpty()) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(Icons::pixmap(QStringLiteral("alert"), Palette::danger, 20, devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel* error = Labels::wrapped(listing.error, QStringLiteral("error"));
        error->setObjectName(QStringLiteral("templateError"));
        row->addWidget(error, 1);
        sheet->body()->addLayout(row);
    } else if (listing.templates.isEmpty()) {
        QLabel* none = Labels::wrapped(
            QStringLiteral("No approved WhatsApp templates synced yet. Sync templates from the Templates module first."),
            QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("templatesEmpty"));
        sheet->body()->addWidget(none);
    } else {
        // A long list scrolls inside the sheet.
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        // The selection at opening is used only to fill the previews.
        const inbox::Row customer = _selected;
        int index = 0;
        for (const templates::MessageTemplate& t : listing.templates) {
            QToolButton* entry =
                inboxTemplateEntry(t.title, inbox::fillCustomerName(t.inboxBody(), customer.get()), index++);
            // The template is captured by value, so the click does not depend on the listing
            // outliving the sheet.
            connect(entry, &QToolButton::clicked, this, [this, sheet, t] {
                sheet->dismiss();
                // The template goes to whatever is selected when the row is clicked, which may
                // differ from the customer in the previews.
                if (const inbox::Row row = _selected)
                    sendPickedTemplate(row, t);
            });
            column->addWidget(entry);
        }
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("templateList"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(list);
        // At most 60% of the window's height, but never under 200: an 800-pixel window gives 480,
        // a 300-pixel one gives 200.
        scroll->setMaximumHeight(qMax(200, int(window()->height() * 0.6)));
        // As tall as the list when that fits under the cap, so a short list is not squeezed into a
        // scroll.
        scroll->setMinimumHeight(qMin(list->sizeHint().height(), scroll->maximumHeight()));
        sheet->body()->addWidget(scroll);
    }
    sheet->open();
}

void UnifiedInboxScreen::sendPickedTemplate(const inbox::Row& row, const templates::MessageTemplate& picked)
{
    if (!inbox::isWhatsApp(*row)) {
        // Elsewhere a template is a text reply under the window rule.
        _composer->setText(inbox::fillCustomerName(picked.inboxBody(), row.get()));
        sendMessage();
        return;
    }
    // A template without a body of its own goes out bare under the inbox's greeting.
    if (!picked.hasBody) {
        sendTemplate(row, picked, {}, inbox::fillCustomerName(picked.inboxBody(), row.get()));
        return;
    }
    QPointer<UnifiedInboxScreen> self(this);
    // The customer's name is handed to the dialog, empty when unknown; the callback sends only if
    // the screen still exists, and the shared row keeps the conversation alive until then.
    TemplateParameters::ask(this, picked.name, picked.body, row->customerName.value_or(QString()),
                            [self, row, picked](templates::Parameters parameters, QString filled) {
                                if (self)
                                    self->sendTemplate(row, picked, std::move(parameters), std::move(filled));
                            });
}

QCoro::Task<> UnifiedInboxScreen::sendTemplate(inbox::Row row, templates::MessageTemplate picked,
                                               templates::Parameters parameters, QString text)
{
    // The local row shows the filled text and stays "uploading" until the service answers.
    inbox::Message message = inbox::outgoingRow(*row, text, QStringLiteral("text"), QStringLiteral("uploading"),
                                                CorvaniTimezoneFormatter::now());
    row->lastMessage = text;
    repaintRow(row);
    const QString id = row == _selected ? appendOutgoing(std::move(message)) : QString();
    // The template goes out in its own language, named by its uid when it has one.
    std::optional<QString> templateUid;
    // An empty uid counts as no uid.
    if (picked.uid && !picked.uid->isEmpty())
        templateUid = picked.uid;
    Action::Steps steps;
    steps.successText = QStringLiteral("Template \"%1\" dispatched. 24-hr session window refreshed.").arg(picked.name);
    steps.errorFallback = QStringLiteral("Failed to send template.");
    steps.onError = [this, id](const QString& message) {
        setOutgoingStatus(id, QStringLiteral("failed"));
        showBar(message);
    };
    QCoro::Task<Result<WhatsAppSent>> request =
        InboxRepository::sendTemplate(row->uid.text, picked.language, picked.name, templateUid, std::move(parameters));
    const std::optional<WhatsAppSent> sent = co_await Action::run(this, std::move(request), std::move(steps));
    if (!sent)
        co_return;
    // After success the row itself records the reopened window, open for 24 hours, without waiting
    // for a reload; the list row and the thread are then redrawn.
    setOutgoingStatus(id, QStringLiteral("sent"));
    row->markedOpen = true;
    row->markedHours = 24;
    repaintRow(row);
    refreshThread();
}
