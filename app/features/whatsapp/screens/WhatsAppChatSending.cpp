// The chat's sends: text and attachments, voice notes and templates, each shown at once as a
// bubble of its own that the service's answer turns sent or failed.
#include "features/whatsapp/screens/WhatsAppChatScreen.h"

#include "core/audio/CorvaniAudioRecorder.h"
#include "core/messaging/WhatsAppService.h"
#include "shared/controls/MessageBar.h"
#include "shared/messaging/MessageComposer.h"
#include "shared/messaging/TemplateParameters.h"
#include "shared/platform/FilePicker.h"
#include "ui/theme/AppTheme.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

WhatsAppChatScreen::PathChooser& pathChooser()
{
    static WhatsAppChatScreen::PathChooser chooser;
    return chooser;
}

}  // namespace

void WhatsAppChatScreen::setPathChooserForTesting(PathChooser chooser)
{
    pathChooser() = std::move(chooser);
}

// Turns the bubble with local id `id` into "sent" (taking the service's wamid) or "failed" (taking
// the service's message), and returns whether it was sent. If a reload has already replaced the
// bubble, replaceBubble changes nothing, but the result still reports the reply.
bool WhatsAppChatScreen::settleBubble(const QString& id, const Result<WhatsAppSent>& reply, bool dropQuote)
{
    const bool sent = reply.ok();
    // The wamid is read here, outside the lambda, because `value()` is only touched when the reply
    // succeeded.
    const std::optional<QString> wamid = sent ? reply.value().wamid : std::nullopt;
    replaceBubble(id, [&](WhatsAppMessage& m) {
        m.status = sent ? QStringLiteral("sent") : QStringLiteral("failed");
        if (sent) {
            m.wamid = wamid;
            return;
        }
        m.errorMessage = reply.message();
        // Only the attachment path asks for this. A failed attachment bubble loses its quoted
        // snippet and author, and keeps its text and error.
        if (dropQuote) {
            m.replyToSnippet.reset();
            m.replyToAuthor.reset();
        }
    });
    return sent;
}

// Text-only sends add no bubble until the service answers: a success appends a "sent" bubble, and
// a failure shows the error and puts the text back. Attachment sends append an "uploading" bubble
// first and settle it when the reply comes.
QCoro::Task<> WhatsAppChatScreen::sendMessage()
{
    const QString text = _composer->text().trimmed();
    // Whitespace-only text trims to empty, so it sends nothing unless an attachment is staged. A
    // second press while a send is pending is also ignored.
    if ((text.isEmpty() && !_staged) || _isSending)
        co_return;
    // This check runs before the composer is cleared, so a closed window leaves the typed text in
    // place.
    if (!windowOpenNow()) {
        showWindowClosedWarning();
        co_return;
    }
    // The flag is set before the first await, so a press during the request returns at the guard
    // above.
    _isSending = true;
    _composer->setText({});
    std::optional<QString> replyId;
    std::optional<QString> quote;
    std::optional<QString> author;
    if (_replyTo) {
        // The reply points at the quoted message's wamid when it has a non-empty one, else at its
        // uid.
        replyId = _replyTo->wamid && !_replyTo->wamid->isEmpty() ? *_replyTo->wamid : _replyTo->uid;
        quote = _replyTo->message;
        author = _replyTo->isIncoming ? _contactName : QStringLiteral("You");
    }
    // The staged attachment is taken and cleared in one step, so the strips and composer updated
    // below no longer show it while the upload runs.
    const std::optional<Staged> staged = std::exchange(_staged, std::nullopt);
    _replyTo.reset();
    updateStrips();
    updateComposer();
    // The ticket is copied before any await. After the page closes it reads false, and every
    // branch below stops before touching widgets.
    const LatestGuard::Ticket alive = _alive;

    if (!staged) {
        const Result<WhatsAppSent> reply = co_await WhatsAppService::sendTextMessage(_contactUid, text, replyId);
        if (!alive)
            co_return;
        _isSending = false;
        updateComposer();
        if (reply) {
            // The bubble gets a fresh local id and is appended already "sent", with the quote
            // captured before `_replyTo` was reset.
            WhatsAppMessage bubble = localBubble(nextLocalId(), text, QStringLiteral("sent"));
            bubble.replyToSnippet = quote;
            bubble.replyToAuthor = author;
            appendBubble(std::move(bubble));
        } else {
            showError(reply.message().isEmpty() ? QStringLiteral("Failed to send message") : reply.message());
            restoreText(text);
        }
        co_return;
    }

    const QString id = nextLocalId();
    WhatsAppMessage bubble = localBubble(
        id, !text.isEmpty() ? text : (!staged->name.isEmpty() ? staged->name : QStringLiteral("Media file")),
        QStringLiteral("uploading"));
    bubble.mediaType = staged->type;
    bubble.mediaUrl = QString();
    bubble.fileName = staged->name;
    bubble.replyToSnippet = quote;
    bubble.replyToAuthor = author;
    appendBubble(bubble);
    // The caption is sent only when the user typed text; an empty string becomes no caption.
    const std::optional<QString> caption = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    const QString type = staged->type.isEmpty() ? QStringLiteral("document") : staged->type;
    // This failure is only a starting value; both branches below overwrite it.
    Result<WhatsAppSent> reply = Result<WhatsAppSent>::failure(QString());
    // Loaded bytes go out as a file upload. A staged attachment without bytes, which
    // pickAttachment makes for a zero-size file, goes through the media-message send with just its
    // name.
    if (!staged->bytes.isEmpty()) {
        const QString name = staged->name.isEmpty() ? QStringLiteral("attachment") : staged->name;
        // An unnamed attachment is uploaded as "attachment".
        reply = co_await WhatsAppService::sendMediaFile(caption, _contactUid, staged->bytes, name, type);
    } else {
        reply = co_await WhatsAppService::sendMediaMessage(caption, _contactUid, staged->name, type, QString());
    }
    if (!alive)
        co_return;
    _isSending = false;
    updateComposer();
    // On failure the bubble stays in the thread as "failed" without its quote, and the error bar
    // also shows.
    if (!settleBubble(id, reply, true))
        showError(reply.message().isEmpty() ? QStringLiteral("Failed to send attachment.") : reply.message());
}

// "Photo" and "Video" pick their type and file filter; any other option, "Document" included, is
// sent as a document.
QCoro::Task<> WhatsAppChatScreen::pickAttachment(QString option)
{
    QString type = QStringLiteral("document");
    QStringList filters{QStringLiteral("Documents (*.pdf *.doc *.docx *.txt *.csv *.xlsx)")};
    if (option == u"Photo") {
        type = QStringLiteral("image");
        filters = {QStringLiteral("Images (*.bmp *.gif *.jpeg *.jpg *.png *.webp)")};
    } else if (option == u"Video") {
        type = QStringLiteral("video");
        filters = {QStringLiteral("Videos (*.avi *.flv *.mkv *.mov *.mp4 *.mpeg *.webm *.wmv)")};
    }
    const QString failure = option + QStringLiteral(" selection failed: ");
    // A chooser set by tests replaces the file dialog. QFileDialog expects its filters as one
    // string separated by ";;".
    const QString path = pathChooser()
        ? pathChooser()(this, option, filters)
        : QFileDialog::getOpenFileName(this, option, QString(), filters.join(QStringLiteral(";;")));
    if (path.isEmpty())
        co_return;
    const QFileInfo info(path);
    const LatestGuard::Ticket alive = _alive;
    // An empty file is staged without bytes and goes out through the JSON media send.
    if (info.isFile() && info.size() == 0) {
        stageAttachment(type, info.fileName(), {});
        co_return;
    }
    // The loader refuses files over kMaxAttachmentBytes (104857600 bytes). Its error text follows
    // the option prefix, e.g. "Video selection failed: " plus the loader's reason.
    const FilePicker::Result picked = co_await FilePicker::load(path, kMaxAttachmentBytes);
    if (!alive)
        co_return;
    if (!picked.file) {
        showError(failure + picked.error);
        co_return;
    }
    stageAttachment(type, picked.file->name, picked.file->bytes);
}

QCoro::Task<> WhatsAppChatScreen::startVoiceRecording()
{
    const LatestGuard::Ticket alive = _alive;
    const bool started = co_await _recorder->startRecording();
    // A refusal is reported only while the page is still open; after the page closes it is dropped
    // silently.
    if (!started && alive)
        showError(QStringLiteral("Microphone permission required for voice notes."));
}

QCoro::Task<> WhatsAppChatScreen::stopVoiceRecording()
{
    const LatestGuard::Ticket alive = _alive;
    // An empty string from the recorder means the preview is ready; anything else is the message
    // to show.
    const QString failed = co_await _recorder->stopForPreview();
    if (alive && !failed.isEmpty())
        showError(failed);
}

QCoro::Task<> WhatsAppChatScreen::uploadVoiceNote()
{
    const LatestGuard::Ticket alive = _alive;
    // With the window closed, the recording is thrown away rather than kept for later.
    if (!windowOpenNow()) {
        _recorder->discardRecording();
        showWindowClosedWarning();
        co_return;
    }
    // When recording is still running there is no clip yet, so it is stopped for preview first;
    // the second check gives up if that produced none.
    if (!_recorder->clip()) {
        const QString failed = co_await _recorder->stopForPreview();
        if (!alive)
            co_return;
        if (!failed.isEmpty())
            showError(failed);
    }
    if (!_recorder->clip())
        co_return;
    // The clip is copied before the upload, so its duration and size stay available for the
    // confirmation afterwards.
    const RecordedAudioClip clip = *_recorder->clip();
    const QString duration = clip.formattedDuration();
    const QString id = nextLocalId();
    WhatsAppMessage bubble = localBubble(id, QStringLiteral("Voice message (%1)").arg(duration), QStringLiteral("uploading"));
    bubble.mediaType = QStringLiteral("audio");
    bubble.fileName = clip.fileName;
    appendBubble(bubble);
    const Result<WhatsAppSent> reply =
        co_await _recorder->uploadAndSend(QStringLiteral("Voice message (%1)").arg(duration), _contactUid);
    if (!alive)
        co_return;
    if (settleBubble(id, reply)) {
        MessageBar::show(this,
                         QStringLiteral("Voice note (%1, %2 KB) delivered to WhatsApp Cloud API.")
                             .arg(duration)
                             .arg(clip.sizeBytes / 1024),
                         MessageBar::Tone::night, 2000);
    } else {
        showError(reply.message().isEmpty() ? QStringLiteral("Failed to upload voice note.") : reply.message());
    }
}

void WhatsAppChatScreen::handleTemplateSelection(const templates::MessageTemplate& picked)
{
    // The parameters dialog answers through a callback. The guarded pointer stops it from sending
    // after the page is gone, and the template is captured by value.
    QPointer<WhatsAppChatScreen> self(this);
    TemplateParameters::ask(this, picked.name, picked.body, _contactName,
                            [self, picked](templates::Parameters parameters, QString filled) {
                                if (self)
                                    self->sendTemplate(std::move(parameters), std::move(filled), picked);
                            });
}

QCoro::Task<> WhatsAppChatScreen::sendTemplate(templates::Parameters parameters, QString preview,
                                               templates::MessageTemplate picked)
{
    // The template bubble shows the filled preview text at once, marked "sending".
    const QString id = nextLocalId();
    appendBubble(localBubble(id, preview, QStringLiteral("sending")));
    const std::optional<QString> uid =
        picked.uid && !picked.uid->isEmpty() ? picked.uid : std::optional<QString>(std::nullopt);
    const LatestGuard::Ticket alive = _alive;
    const Result<WhatsAppSent> reply =
        co_await WhatsAppService::sendTemplateMessage(_contactUid, picked.language, picked.name, uid, std::move(parameters));
    if (!alive)
        co_return;
    if (settleBubble(id, reply)) {
        // A delivered template reopens the window locally with 24 hours, until the next load
        // replaces these values.
        if (_chatData) {
            // Open until the next load says otherwise.
            _chatData->isWindowOpen = true;
            _chatData->windowHoursRemaining = 24;
        }
        // This runs even without loaded chat data, so the composer and notice follow whatever
        // windowOpenNow reports.
        updateWindowState();
        updateComposer();
        MessageBar::show(this, QStringLiteral("Template \"%1\" dispatched. 24-hr session window refreshed.").arg(picked.name),
                         MessageBar::Tone::confirm);
    } else {
        showError(reply.message().isEmpty() ? QStringLiteral("Failed to dispatch template.") : reply.message());
    }
}
