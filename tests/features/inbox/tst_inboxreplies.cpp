// Answering from the unified inbox against the devserver: the locked composer, text and quoted
// replies with their failures and late answers, WhatsApp files, voice notes and templates, what
// other channels are refused, and the message actions with the multi-select mode.
#include "support/TestEnv.h"
#include "core/audio/CorvaniAudioRecorder.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "devserver/HttpWire.h"
#include "devserver/Routes.h"
#include "features/inbox/InboxDelegates.h"
#include "features/inbox/InboxDriver.h"
#include "features/inbox/InboxRepository.h"
#include "features/inbox/InboxRules.h"
#include "core/messaging/WhatsAppService.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "runtime/ChannelRegistry.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/platform/Clipboard.h"
#include "shared/platform/FilePicker.h"
#include "support/ScreenHarness.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;


namespace {
// Drives the unified inbox screen through a ScreenHarness backed by the devserver and checks how
// replies go out: the composer locked by a closed messaging window, text and quoted replies with
// their failures and late answers, WhatsApp files, voice notes and templates, what Instagram
// conversations refuse, and the per-message actions with multi-select. Each test opens the screen
// with open(), picks a conversation with select(), acts through widget object names, sheets and
// dialogs, then checks the model rows and the requests the devserver recorded. Tests may hold,
// fail or reroute an endpoint, and cleanup() clears those faults, the file chooser and the
// recording handler and registers the inbox and WhatsApp routes again. The recorder plug-in is
// replaced through the channel registry under kRecording.
const QString kWhatsAppOpen = QStringLiteral("ct_51a8e2d9c4");    // Rahul Sharma, wrote minutes ago
const QString kWhatsAppClosed = QStringLiteral("ct_2f9b6e3d58");  // two days quiet
const QString kInstagramOpen = QStringLiteral("ig_7c1a2e9d01");   // Ananya Rao, 40 minutes ago
const QString kInstagramClosed = QStringLiteral("ig_7c1a2e9d04");  // 30 hours, no takeover
// Endpoint paths matched against the devserver's recorded requests: kSend takes text replies,
// kSendMedia files and voice notes, kSendTemplate template sends, and kReplyTemplates is the list
// the template picker sheet fetches.
const QByteArray kSend = "/api/vendor/chat/unified/send-message";
const QByteArray kSendMedia = "/api/vendor/chat/send-media";
const QByteArray kSendTemplate = "/api/vendor/chat/send-template";
const QByteArray kReplyTemplates = "/api/vendor/templates";
// Channel name the recorder plug-in answers on; the fixtures below install a handler here and
// cleanup() removes it, so a test without one runs the recorder with no plug-in at all.
const QString kRecording = QStringLiteral("corvani/audio_recording");

// Collects a JSON object's keys in the object's own iteration order, so comparing the result with
// a listed order checks both which keys a request body carried and their order.
QStringList replyKeysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// An m4a of `size` bytes: its file-type box, then a free box filling the rest.
QByteArray m4aOfSize(int size)
{
    // Each box is a big-endian 32-bit length counting its 8-byte header, the four-character type,
    // then the payload.
    QByteArray bytes;
    // The length is written most significant byte first by shifting 24, 16, 8, 0; a 20-byte
    // payload gives a length of 28, written as the bytes 00 00 00 1C.
    const auto box = [&](const char* type, const QByteArray& payload) {
        const quint32 length = quint32(8 + payload.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((length >> shift) & 0xFF));
        bytes.append(type, 4);
        bytes.append(payload);
    };
    // The 20-byte payload makes this box 28 bytes long.
    box("ftyp", QByteArray("M4A \0\0\0\0M4A mp42isom", 20));
    // The free box takes whatever is left: for size 2048 its payload is 2048 - 28 - 8 = 2012
    // bytes, so the whole array is exactly size bytes, which holds when size is at least 36.
    box("free", QByteArray(size - bytes.size() - 8, '\0'));
    return bytes;
}

// A recording plug-in that writes the fixture to the path it is started with.
// A recording plug-in that writes `fixture` where it is started, or refuses the start with
// `startRefusal` and writes nothing.
void useRecordingFixture(const QByteArray& fixture, const QString& startRefusal = {})
{
    // Answers the recorder's calls by method name; a method not matched by any branch, the stop
    // included, falls through to a plain success with no value.
    runtime::ChannelRegistry::setHandler(kRecording, [fixture, startRefusal](const QString& method, const QVariant& args,
                                                                             runtime::ChannelReply reply) {
        if (method == u"create")
            return reply(runtime::ChannelResult::success(7));
        if (method == u"hasPermission")
            return reply(runtime::ChannelResult::success(true));
        // The refusal is checked before the writing branch, so a refused start leaves no file even
        // when a fixture was given.
        if (method == u"start" && !startRefusal.isEmpty())
            return reply(runtime::ChannelResult::failure(startRefusal));
        if (method == u"start") {
            // The target path comes from the "path" entry of the call's arguments; an empty
            // fixture still creates an empty file, which the "nothing delivered" case relies on,
            // and a failed open writes nothing yet still reports success.
            QFile file(args.toMap().value(QStringLiteral("path")).toString());
            if (file.open(QIODevice::WriteOnly))
                file.write(fixture);
        }
        reply(runtime::ChannelResult::success());
    });
}

// Installs a recorder that can be created but answers every other call, the permission check
// included, with success(false), so the screen reads the permission as refused.
void refuseMicrophone()
{
    runtime::ChannelRegistry::setHandler(kRecording, [](const QString& method, const QVariant&, runtime::ChannelReply reply) {
        if (method == u"create")
            return reply(runtime::ChannelResult::success(7));
        reply(runtime::ChannelResult::success(false));
    });
}
}  // namespace

// Tests the reply paths of UnifiedInboxScreen; the harness h owns the screen and the devserver,
// and the helpers below find widgets, read model rows and inspect recorded uploads.
class InboxRepliesTest : public QObject {
    Q_OBJECT
    ScreenHarness h;
    // Holds the files the fake chooser hands back; it is created once for the whole run and
    // checked in initTestCase().
    QTemporaryDir files;

    // Returns a reference into the devserver's workspace 1, so edits made through it change what
    // the service answers later in the same test.
    Json& ws() { return h.server.workspace(1); }

    // Opens the inbox at the given width, 1280 pixels unless a test asks otherwise.
    UnifiedInboxScreen* open(int width = 1280) { return inboxdriver::open(h, width); }
    bool select(UnifiedInboxScreen* page, const QString& uid)
    {
        // The thread is waited on only when the click found the row, and the pair returns false on
        // either failure so callers can wrap it in QVERIFY.
        return inboxdriver::clickRow(page, uid) && inboxdriver::settled(page, uid);
    }

    // The last upload's parts as name → bytes, in the order sent (empty when it did not parse).
    QList<QPair<QString, QByteArray>> lastUpload() const
    {
        // Only the latest request to kSendMedia is read; with no such request, or a body that is
        // not multipart (a JSON upload, say), the list stays empty.
        QList<QPair<QString, QByteArray>> out;
        const auto upload = h.server.lastRequest(kSendMedia);
        // The Content-Type header carries the multipart boundary parseMultipart needs to split the
        // body.
        if (const auto parts = upload ? devhttp::parseMultipart(upload->header("Content-Type"), upload->body) : std::nullopt)
            for (const devhttp::Part& part : *parts)
                out.append({QString::fromUtf8(part.name), part.bytes});
        return out;
    }

    // Looked up by object name on each call, so it reflects the composer as currently built and
    // can be null when none is shown.
    QLineEdit* field() const { return h.find<QLineEdit>(QStringLiteral("messageField")); }
    int rows(UnifiedInboxScreen* page) const { return page->messageModel()->size(); }
    // Reads the newest row; callers must have at least one row in the model.
    const inbox::Message& lastRow(UnifiedInboxScreen* page) const { return page->messageModel()->at(rows(page) - 1); }
    QString lastStatus(UnifiedInboxScreen* page) const { return lastRow(page).status; }
    // The timestamp is a variant; only its string form is returned, and any other form gives an
    // empty string, which then fails the trailing-'Z' check.
    static QString timestampText(const inbox::Message& m)
    {
        const QString* text = std::get_if<QString>(&m.timestamp);
        return text ? *text : QString();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        // The file lands in the shared temporary directory and is overwritten if a test reuses the
        // name; the open result is not checked here.
        const QString path = files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    void pickWith(const QString& path)
    {
        // Every later pick returns this path whatever parent, title or filters the screen passes,
        // until cleanup() resets the chooser.
        FilePicker::setChooserForTests([path](QWidget*, const QString&, const QStringList&) { return path; });
    }

    // The long press of the message at `position`, as a right-click.
    void rightClick(UnifiedInboxScreen* page, int position)
    {
        // Right-click stands in for the long press that opens a message's action sheet.
        QListView* list = page->messageList();
        const QModelIndex mi = page->messageModel()->index(position, 0);
        // Scrolling first keeps the row's visual rectangle inside the viewport, so the event lands
        // on that row and not on empty space.
        list->scrollTo(mi);
        const QPoint at = list->visualRect(mi).center();
        // The event carries both the viewport-local point and its global position mapped from it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
    }

    void tap(UnifiedInboxScreen* page, int position)
    {
        // A plain left click at the row's centre, the same way the row was found for rightClick.
        QListView* list = page->messageList();
        const QModelIndex mi = page->messageModel()->index(position, 0);
        list->scrollTo(mi);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(mi).center());
    }

    bool chooseInSheet(const QString& objectName)
    {
        // Fails when no sheet is open, so a QVERIFY around it fails there rather than clicking a
        // widget of the same name elsewhere.
        if (!h.sheet())
            return false;
        return h.click(objectName);
    }

    // The numbers of the rows' "message" texts, for compact comparisons.
    QStringList texts(UnifiedInboxScreen* page) const
    {
        // Each row's text() in model order, for comparing whole threads before and after an
        // action.
        QStringList out;
        for (const inbox::Message& m : page->messageModel()->records())
            out << m.text();
        return out;
    }

private slots:
    void initTestCase()
    {
        // The harness is set up once for the run before any test slot runs.
        h.initTestCase();
        QVERIFY(files.isValid());
        // Short tick intervals let the recorder's elapsed clock reach the 2, 5 and 75 seconds the
        // voice tests wait for within their timeouts.
        CorvaniAudioRecorder::setTickIntervalsForTesting(4ms, 1ms);
    }
    void init() { h.init(); }
    // Undoes what a test may have changed: faults, the file chooser and the recorder handler, then
    // the inbox and WhatsApp routes are registered again, since tests replace them with their own
    // replies.
    void cleanup()
    {
        h.cleanup();
        h.server.clearFaults();
        FilePicker::setChooserForTests({});
        runtime::ChannelRegistry::setHandler(kRecording, {});
        registerInboxRoutes(h.server);
        registerWhatsAppRoutes(h.server);
    }

    // ---- the locked composer ----

    void lockedComposerOpensThePolicyDialog_data()
    {
        // uid is a conversation whose window is closed, how is the object name clicked or "call"
        // for a direct sendMessage(), and title is the dialog expected. Only WhatsApp has a
        // paper-clip row, since Instagram conversations show no attach button.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("title");
        const QString wa = QStringLiteral("WhatsApp 24h Policy Notice");
        const QString ig = QStringLiteral("Instagram Session Expired");
        QTest::newRow("whatsapp send button") << kWhatsAppClosed << "sendButton" << wa;
        QTest::newRow("whatsapp send call") << kWhatsAppClosed << "call" << wa;
        QTest::newRow("whatsapp paper clip") << kWhatsAppClosed << "attachButton" << wa;
        QTest::newRow("instagram send button") << kInstagramClosed << "sendButton" << ig;
        QTest::newRow("instagram send call") << kInstagramClosed << "call" << ig;
    }
    // A send attempt on a closed window must open the channel's policy dialog, keep the composer's
    // text and send nothing.
    void lockedComposerOpensThePolicyDialog()
    {
        QFETCH(QString, uid);
        QFETCH(QString, how);
        QFETCH(QString, title);
        auto* page = open();
        QVERIFY(select(page, uid));
        QVERIFY(!field()->isEnabled());
        QCOMPARE(field()->placeholderText(), QStringLiteral("Session closed - send template to resume"));
        // A closed conversation offers no microphone.
        QVERIFY(!h.find(QStringLiteral("micButton")));
        // setText works on a disabled line edit; the text shows whether the attempt cleared the
        // composer.
        field()->setText(QStringLiteral("kept words"));
        h.server.clearRequests();
        if (how == u"call")
            page->sendMessage();
        else
            QVERIFY(h.click(how));
        QPointer<QDialog> dialog = h.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), title);
        // Only the WhatsApp dialog offers a way to send a template, so the button's presence must
        // match whether uid is the closed WhatsApp conversation.
        QCOMPARE(bool(dialog->findChild<QPushButton*>(QStringLiteral("sendTemplateButton"))), uid == kWhatsAppClosed);
        QCOMPARE(field()->text(), QStringLiteral("kept words"));
        // The policy dialog opens in place of any sheet.
        QVERIFY(!h.sheet(0));
        // The wait gives an asynchronous send time to reach the devserver before none is counted.
        QTest::qWait(50);
        QCOMPARE(h.countRequests("POST", kSend), 0);
        // Rejecting closes the dialog so it does not carry into the next test.
        dialog->reject();
    }

    // ---- text ----

    // The quoted message and a staged file's name show in their tooltips as written.
    void stripTooltipsShowMarkupAsText()
    {
        // Markup placed in a quoted message and in a staged file's name must come back in the
        // tooltips as literal characters.
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        const QString quoted = QStringLiteral("<b>Bold</b> & <a href='https://x.test'>link</a>");
        // The row is edited in place through the model's reference before the reply target is
        // picked, so the reply strip reads the markup text.
        page->messageModel()->at(0).message = quoted;
        rightClick(page, 0);
        QVERIFY(chooseInSheet(QStringLiteral("replyAction")));
        // The document is staged directly with a few PDF-header bytes, without the file chooser.
        page->stageLocalAttachment(QStringLiteral("document"), QStringLiteral("<i>price</i>.pdf"), "%PDF-1.4");
        QCOMPARE(inboxdriver::shownTooltip(h.find<QLabel>(QStringLiteral("replyText"))->toolTip()),
                 QStringLiteral("Replying: ") + quoted);
        QCOMPARE(inboxdriver::shownTooltip(h.find<QLabel>(QStringLiteral("attachmentName"))->toolTip()),
                 QStringLiteral("Attachment: <i>price</i>.pdf"));
    }

    void textReplyBody_data()
    {
        // quoted decides whether the reply quotes the thread's first message before it is sent.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("whatsapp") << kWhatsAppOpen << false;
        QTest::newRow("whatsapp quoting") << kWhatsAppOpen << true;
        QTest::newRow("instagram quoting") << kInstagramOpen << true;
    }
    void textReplyBody()
    {
        // A reply is trimmed, sent with an exact key set, appended as a sent row carrying its
        // quote, and found again after a reload.
        QFETCH(QString, uid);
        QFETCH(bool, quoted);
        auto* page = open();
        QVERIFY(select(page, uid));
        const int before = rows(page);
        // Stays empty when not quoting, so the row's reply snippet is then expected to be empty
        // too.
        QString quotedText;
        if (quoted) {
            quotedText = page->messageModel()->at(0).text();
            rightClick(page, 0);
            QVERIFY(chooseInSheet(QStringLiteral("replyAction")));
            QCOMPARE(h.find<QLabel>(QStringLiteral("replyText"))->text(), QStringLiteral("Replying: ") + quotedText);
        }
        h.server.clearRequests();
        // The leading and trailing spaces typed here are trimmed before sending, as the "message"
        // compare below shows.
        QVERIFY(h.type(QStringLiteral("messageField"), QStringLiteral("  Packed and ready for pickup  ")));
        QVERIFY(h.key(QStringLiteral("messageField"), Qt::Key_Return));
        const auto sent = h.waitForRequest("POST", kSend);
        QVERIFY(sent);
        const Json body = ScreenHarness::bodyOf(*sent);
        // reply_to_snippet is sent only when quoting; replyKeysOf makes the compare check the
        // order too.
        QStringList keys{"channel", "recipient_uid", "message"};
        if (quoted)
            keys << "reply_to_snippet";
        QCOMPARE(replyKeysOf(body), keys);
        QCOMPARE(body["recipient_uid"], Json(uid.toStdString()));
        QCOMPARE(body["message"], Json("Packed and ready for pickup"));
        if (quoted)
            QCOMPARE(body["reply_to_snippet"], Json(quotedText.toStdString()));
        // The row arrives once the service answers, so the count is retried.
        QTRY_COMPARE(rows(page), before + 1);
        QCOMPARE(lastRow(page).text(), QStringLiteral("Packed and ready for pickup"));
        QCOMPARE(lastRow(page).status, QStringLiteral("sent"));
        QCOMPARE(lastRow(page).replySnippet, quotedText);
        // A string timestamp ending in 'Z' marks the new row's time as UTC.
        QVERIFY(timestampText(lastRow(page)).endsWith(u'Z'));
        // The conversation list's preview follows the new message.
        QCOMPARE(page->selectedConversation()->lastMessage, QStringLiteral("Packed and ready for pickup"));
        QCOMPARE(field()->text(), QString());
        // After the send the composer is empty, the reply target is cleared and the reply strip is
        // gone.
        QVERIFY(!page->replyToMessage());
        QVERIFY(!h.find(QStringLiteral("replyStrip")));
        // The service keeps it: the thread loaded again ends with it.
        page->reload();
        // The thread is fetched again; the last row must still be the reply.
        QTRY_VERIFY(!page->isLoadingMessages());
        QCOMPARE(lastRow(page).text(), QStringLiteral("Packed and ready for pickup"));
    }

    void blanksSendNothing()
    {
        // Spaces alone count as blank: neither Return nor the send button sends, and the screen
        // does not enter its sending state.
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        h.server.clearRequests();
        QVERIFY(h.type(QStringLiteral("messageField"), QStringLiteral("   ")));
        QVERIFY(h.key(QStringLiteral("messageField"), Qt::Key_Return));
        QVERIFY(h.click(QStringLiteral("sendButton")));
        // A short wait lets any asynchronous send reach the devserver before none is counted.
        QTest::qWait(100);
        QCOMPARE(h.countRequests("POST", kSend), 0);
        QVERIFY(!page->isSending());
    }

    void rowAppearsOnlyAfterTheServiceAccepted()
    {
        // Text replies get no row until the service answers, and a second press while one waits is
        // ignored.
        auto* page = open();
        QVERIFY(select(page, kInstagramOpen));
        const int before = rows(page);
        // The devserver keeps the reply to the next send until releaseHeld().
        h.server.holdReplies(kSend);
        h.type(QStringLiteral("messageField"), QStringLiteral("Holding two cans"));
        h.click(QStringLiteral("sendButton"));
        QTRY_COMPARE(h.server.heldCount(), 1);
        QVERIFY(page->isSending());
        // While the send waits no row has been added for it.
        QCOMPARE(rows(page), before);
        // A second press while the first waits sends nothing more.
        h.type(QStringLiteral("messageField"), QStringLiteral("again"));
        h.click(QStringLiteral("sendButton"));
        QTest::qWait(50);
        // Only the first send reached the service.
        QCOMPARE(h.countRequests("POST", kSend), 1);
        QVERIFY(h.server.releaseHeld());
        // Released, the held reply adds the one row and ends the sending state.
        QTRY_COMPARE(rows(page), before + 1);
        QVERIFY(!page->isSending());
    }

    void failedTextGoesBackToTheComposer_data()
    {
        // kind picks how the send fails, bar is the message bar text expected, and dialog says
        // whether the policy dialog shows instead. An empty refusal message falls back to "Failed
        // to send message.", while a 131047 refusal, or a message containing "Window" with a
        // capital W, opens the dialog.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("server error") << "500" << "Server Error" << false;
        QTest::newRow("empty refusal") << "empty" << "Failed to send message." << false;
        QTest::newRow("131047") << "131047" << QString() << true;
        QTest::newRow("Window, capital W") << "Window" << QString() << true;
    }
    void failedTextGoesBackToTheComposer()
    {
        // Whatever the failure, the typed text goes back into the composer and no row is added.
        QFETCH(QString, kind);
        QFETCH(QString, bar);
        QFETCH(bool, dialog);
        if (kind == u"500")
            h.server.injectFault(DevServer::Fault::JsonServerError, kSend);
        else if (kind == u"131047")
            // The service's record says closed while the client still counts the window open.
            (*DevServer::findRecord(ws()["contacts"], "uid", kWhatsAppOpen))["is_window_open"] = false;
        else
            h.server.route("POST", QString::fromLatin1(kSend), true, [kind](const DevServer::Request&) {
                // A 422 whose message is empty for "empty" and mentions the messaging window for
                // "Window".
                return DevServer::Reply::fail(kind == u"empty" ? QString() : QStringLiteral("Messaging Window expired"), 422);
            });
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        const int before = rows(page);
        h.type(QStringLiteral("messageField"), QStringLiteral("Your parcel left today"));
        h.click(QStringLiteral("sendButton"));
        QVERIFY(h.waitForRequest("POST", kSend));
        QTRY_VERIFY(!page->isSending());
        // The text is restored only after the failed answer, so the compare is retried.
        QTRY_COMPARE(field()->text(), QStringLiteral("Your parcel left today"));
        QCOMPARE(rows(page), before);
        if (dialog) {
            QPointer<QDialog> d = h.dialog();
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("WhatsApp 24h Policy Notice"));
            // With the dialog shown, no message bar appears as well.
            QVERIFY(!h.bar(200));
            d->reject();
        } else {
            QCOMPARE(h.barText(), bar);
        }
    }

    void lateAnswerStaysInItsOwnThread_data()
    {
        // fails decides whether the held reply is a 500 failure or an acceptance.
        QTest::addColumn<bool>("fails");
        QTest::newRow("accepted") << false;
        QTest::newRow("failed") << true;
    }
    // A reply answered after the user moved to another conversation must not touch that
    // conversation's rows or draft, yet still update the conversation it was sent from.
    void lateAnswerStaysInItsOwnThread()
    {
        QFETCH(bool, fails);
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        // The row handle is kept to check the first conversation's preview after switching away.
        const inbox::Row first = page->selectedConversation();
        if (fails)
            h.server.route("POST", QString::fromLatin1(kSend), true,
                           [](const DevServer::Request&) { return DevServer::Reply::fail(QStringLiteral("Server Error"), 500); });
        // Holding applies to whichever reply the route gives, so in the failing case the held
        // reply is the 500.
        h.server.holdReplies(kSend);
        h.type(QStringLiteral("messageField"), QStringLiteral("For Rahul only"));
        h.click(QStringLiteral("sendButton"));
        QVERIFY(h.waitForRequest("POST", kSend));
        QVERIFY(select(page, kInstagramOpen));
        // Snapshot of the second thread before the late answer arrives.
        const QStringList other = texts(page);
        h.type(QStringLiteral("messageField"), QStringLiteral("draft for Ananya"));
        QVERIFY(h.server.releaseHeld());
        QTRY_VERIFY(!page->isSending());
        // Extra time for any late row or composer change to appear before the compare.
        QTest::qWait(50);
        QCOMPARE(texts(page), other);
        QCOMPARE(field()->text(), QStringLiteral("draft for Ananya"));
        // The first conversation's preview changes only when the send was accepted.
        QCOMPARE(first->lastMessage == u"For Rahul only", !fails);
        if (fails)
            QCOMPARE(h.barText(), QStringLiteral("Server Error"));
    }

    // ---- what the service refuses ----

    void serviceRefusals_data()
    {
        // Each row is a send the service refuses, with the exact message it answers.
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank text") << "whatsapp" << kWhatsAppOpen << "  " << "The message field is required.";
        QTest::newRow("unknown conversation") << "instagram" << "ig_nobody" << "Hi" << "Conversation not found.";
        // Arjun's record says closed, whatever his last message's time.
        QTest::newRow("whatsapp window") << "whatsapp" << "ct_8d3f1a6c92" << "Hi"
                                         << "(#131047) Re-engagement message: more than 24 hours have passed since the "
                                            "customer last replied to this number.";
        QTest::newRow("instagram window") << "instagram" << kInstagramClosed << "Hi"
                                          << "The Instagram messaging window for this conversation has closed.";
    }
    // Calls the repository directly, without the screen, and blocks on the coroutine until the
    // service answers.
    void serviceRefusals()
    {
        QFETCH(QString, channel);
        QFETCH(QString, uid);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const Result<bool> reply = QCoro::waitFor(
            InboxRepository::sendMessage(Json(channel.toStdString()), Json(uid.toStdString()), text, std::nullopt));
        QVERIFY(!reply.ok());
        QCOMPARE(reply.message(), message);
    }

    void templateValuesMustMatchThePlaceholders_data()
    {
        // values is how many numbered parameters are given, and accepted whether the service must
        // take the send.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("values");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("two placeholders, none given") << "order_confirmation" << 0 << false;
        QTest::newRow("two placeholders, one given") << "order_confirmation" << 1 << false;
        QTest::newRow("two placeholders, two given") << "order_confirmation" << 2 << true;
        // A placeholder used twice in a template counts once, so two values match it.
        QTest::newRow("{{1}} twice counts once") << "order_dispatched_v2" << 2 << true;
        QTest::newRow("none, none given") << "store_hours" << 0 << true;
    }
    // The service accepts a template send only when the number of values matches its distinct
    // placeholders.
    void templateValuesMustMatchThePlaceholders()
    {
        QFETCH(QString, name);
        QFETCH(int, values);
        QFETCH(bool, accepted);
        templates::Parameters given;
        // Values are keyed "1", "2", ... with texts "v1", "v2", ...; zero values leaves the list
        // empty but still present.
        for (int i = 1; i <= values; ++i)
            given.append({QString::number(i), QStringLiteral("v%1").arg(i)});
        const std::optional<templates::Parameters> parameters = given;
        const Result<WhatsAppSent> reply = QCoro::waitFor(WhatsAppService::sendTemplateMessage(
            kWhatsAppOpen, QStringLiteral("en"), name, std::nullopt, parameters));
        QCOMPARE(reply.ok(), accepted);
        if (!accepted)
            QVERIFY(reply.message().startsWith(u"(#132000) Number of parameters does not match"));
    }

    // ---- WhatsApp files ----

    void attachmentUploads_data()
    {
        // fails makes the upload's held reply a 500, status is the row's final status.
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("status");
        QTest::newRow("sent") << false << "sent";
        QTest::newRow("failed") << true << "failed";
    }
    // A picked document goes out as one multipart upload with its caption, appearing as an
    // uploading row before the service answers.
    void attachmentUploads()
    {
        QFETCH(bool, fails);
        QFETCH(QString, status);
        const QByteArray pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
        // The fake chooser hands back the PDF written to the temporary directory.
        pickWith(writeFile(QStringLiteral("invoice-2207.pdf"), pdf));
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        QVERIFY(h.click(QStringLiteral("attachButton")));
        QVERIFY(chooseInSheet(QStringLiteral("attachDocument")));
        // The label may not exist yet, so the lookup guards against a null widget while retrying.
        QTRY_COMPARE(h.find<QLabel>(QStringLiteral("attachmentName"))
                         ? h.find<QLabel>(QStringLiteral("attachmentName"))->text() : QString(),
                     QStringLiteral("Attachment: invoice-2207.pdf"));
        const int before = rows(page);
        if (fails)
            h.server.route("POST", QString::fromLatin1(kSendMedia), true,
                           [](const DevServer::Request&) { return DevServer::Reply::fail(QStringLiteral("Server Error"), 500); });
        h.server.holdReplies(kSendMedia);
        h.type(QStringLiteral("messageField"), QStringLiteral("Your invoice"));
        h.click(QStringLiteral("sendButton"));
        // Unlike a text reply, the file row is added before the held upload is answered.
        QTRY_COMPARE(rows(page), before + 1);
        QCOMPARE(lastStatus(page), QStringLiteral("uploading"));
        QCOMPARE(lastRow(page).text(), QStringLiteral("Your invoice"));
        QCOMPARE(lastRow(page).mediaType, QStringLiteral("document"));
        // The file name is optional on a row; absent would compare as an empty string.
        QCOMPARE(lastRow(page).fileName.value_or(QString()), QStringLiteral("invoice-2207.pdf"));
        // Sending clears the staged attachment's strip.
        QVERIFY(!h.find(QStringLiteral("attachmentStrip")));
        QTRY_COMPARE(h.server.heldCount(), 1);
        QVERIFY(h.server.releaseHeld());
        // Released, the answer moves the row from "uploading" to sent or failed.
        QTRY_COMPARE(lastStatus(page), status);
        // The caption travels inside the upload, not as a separate text send.
        QCOMPARE(h.countRequests("POST", kSend), 0);
        QCOMPARE(h.countRequests("POST", kSendMedia), 1);
        // The upload's parts in the order they must be sent, ending with the file's bytes
        // unchanged.
        const QList<QPair<QString, QByteArray>> expected{{"contact_uid", kWhatsAppOpen.toUtf8()},
                                                         {"media_type", "document"},
                                                         {"file_name", "invoice-2207.pdf"},
                                                         {"caption", "Your invoice"},
                                                         {"file", pdf}};
        QCOMPARE(lastUpload(), expected);
        if (fails)
            QCOMPARE(h.barText(), QStringLiteral("Server Error"));
    }

    // A zero-byte file is staged and sent as a JSON request with an empty media_url instead of a
    // multipart upload, and the service's refusal fails the row.
    void emptyFileGoesAsAMediaMessage()
    {
        pickWith(writeFile(QStringLiteral("blank.txt"), {}));
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        // The pick is awaited directly, without the attach sheet.
        QCoro::waitFor(page->pickAttachment(QStringLiteral("Document")));
        QVERIFY(page->hasStagedAttachment());
        h.click(QStringLiteral("sendButton"));
        const auto sent = h.waitForRequest("POST", kSendMedia);
        QVERIFY(sent);
        // The empty file goes as JSON, so lastUpload() would find no parts here.
        QVERIFY(sent->header("Content-Type").startsWith("application/json"));
        const Json body = ScreenHarness::bodyOf(*sent);
        QCOMPARE(body["file_name"], Json("blank.txt"));
        QCOMPARE(body["media_url"], Json(""));
        // With no caption typed, the row shows the file name.
        QCOMPARE(lastRow(page).text(), QStringLiteral("blank.txt"));
        // The service wants an address: the row fails and says why.
        QTRY_COMPARE(lastStatus(page), QStringLiteral("failed"));
        QCOMPARE(h.barText(), QStringLiteral("The media url must be a web address."));
    }

    void oversizedFileIsRefusedUnread_data()
    {
        // Both picker options refuse a file above the limit in the same way.
        QTest::addColumn<QString>("option");
        QTest::newRow("document") << "Document";
        QTest::newRow("video") << "Video";
    }
    // A file one byte over kMaxAttachmentBytes is refused at pick time with the option's name in
    // the bar, and nothing is staged.
    void oversizedFileIsRefusedUnread()
    {
        QFETCH(QString, option);
        const QString path = files.filePath(QStringLiteral("huge.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize() makes the file that large without writing its contents.
        QVERIFY(file.resize(UnifiedInboxScreen::kMaxAttachmentBytes + 1));  // sparse: nothing is written
        file.close();
        pickWith(path);
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        QCoro::waitFor(page->pickAttachment(option));
        // The message starts with the picker option's name, e.g. "Video selection error: ...".
        QCOMPARE(h.barText(), option + QStringLiteral(" selection error: The file is larger than 100 MB."));
        QVERIFY(!page->hasStagedAttachment());
        QVERIFY(!h.find(QStringLiteral("attachmentStrip")));
    }

    // ---- other channels ----

    void instagramTakesNoFilesOrVoice()
    {
        // A 4096-byte recording fixture is written at the start path.
        useRecordingFixture(m4aOfSize(4096));
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        QVERIFY(h.find(QStringLiteral("attachButton")));
        QVERIFY(h.click(QStringLiteral("micButton")));
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::recording);
        QTRY_VERIFY(page->recorder()->elapsed() >= 2s);
        QVERIFY(h.click(QStringLiteral("stopRecording")));
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::stopped);

        // The stopped clip survives the switch to the Instagram conversation.
        QVERIFY(select(page, kInstagramOpen));
        const int before = rows(page);
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("sendPreview")));
        QCOMPARE(h.barText(), QStringLiteral("Voice notes can be sent to WhatsApp conversations only."));
        // The refusal leaves the clip in place for a WhatsApp conversation.
        QVERIFY(page->recorder()->clip());  // kept for a WhatsApp conversation
        QCOMPARE(rows(page), before);
        page->discardVoiceRecording();
        // Discarding returns the recorder to idle before the buttons are checked.
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::idle);
        QVERIFY(!h.find(QStringLiteral("attachButton")));
        QVERIFY(!h.find(QStringLiteral("micButton")));
        h.type(QStringLiteral("messageField"), QStringLiteral("See you Sunday"));
        h.click(QStringLiteral("sendButton"));
        QVERIFY(h.waitForRequest("POST", kSend));
        QTRY_VERIFY(!page->isSending());
        QCOMPARE(h.countRequests("POST", kSendMedia), 0);
        // No recorded request of any path carries a media_url; a failure names the offending path.
        for (const auto& r : h.server.requests())
            QVERIFY2(!r.body.contains("media_url"), r.path.constData());
    }

    // ---- templates ----

    void templateSheetFaces_data()
    {
        // reply picks the template list the devserver returns, widget the label that must show,
        // text what it says. A template with no title shows its name "order_update" as "ORDER
        // UPDATE", a "data" that is an object instead of a list counts as no templates, and a
        // failure with an empty message falls back to a fixed text.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("text");
        QTest::newRow("no title") << "untitled" << "templateTitle" << "ORDER UPDATE";
        QTest::newRow("no data list") << "no list" << "templatesEmpty"
                                      << "No approved WhatsApp templates synced yet. Sync templates from the Templates module first.";
        QTest::newRow("failed") << "500" << "templateError" << "Server Error";
        QTest::newRow("failed without message") << "silent" << "templateError"
                                                << "Unable to load Meta WhatsApp templates from server.";
    }
    // Each answer to the template request gives one face of the picker sheet, always as plain
    // text.
    void templateSheetFaces()
    {
        QFETCH(QString, reply);
        QFETCH(QString, widget);
        QFETCH(QString, text);
        if (reply == u"500")
            h.server.injectFault(DevServer::Fault::JsonServerError, kReplyTemplates);
        else
            h.server.route("GET", QString::fromLatin1(kReplyTemplates), true, [reply](const DevServer::Request&) {
                if (reply == u"silent")
                    return DevServer::Reply::fail(QString(), 422);
                if (reply == u"no list")
                    return DevServer::Reply::ok(Json{{"data", Json::object()}});
                return DevServer::Reply::ok(Json{{"data", Json::array({Json{{"name", "order_update"}}})}});
            });
        auto* page = open();
        QVERIFY(select(page, kWhatsAppClosed));
        QVERIFY(h.click(QStringLiteral("templateButton")));
        QVERIFY(h.sheet());
        // The sheet fills after the request is answered, so the lookup is retried.
        QTRY_VERIFY(h.find<QLabel>(widget));
        QCOMPARE(h.find<QLabel>(widget)->text(), text);
        // Plain text keeps any markup in names or messages from being rendered.
        QCOMPARE(h.find<QLabel>(widget)->textFormat(), Qt::PlainText);
    }

    // The picker shows each template's text with every {{1}} replaced by the customer's name, here
    // twice, while {{2}} stays as written.
    void templateTextFillsTheFirstPlaceholder()
    {
        auto* page = open();
        QVERIFY(select(page, kWhatsAppClosed));
        // The name the sheet must substitute, empty when the conversation has none.
        const QString name = page->selectedConversation()->customerName.value_or(QString());
        page->showTemplatePickerSheet();
        BottomSheet* sheet = h.sheet();
        QVERIFY(sheet);
        QTRY_VERIFY(!sheet->findChildren<QLabel*>(QStringLiteral("templateText")).isEmpty());
        QStringList shown;
        for (QLabel* l : sheet->findChildren<QLabel*>(QStringLiteral("templateText")))
            shown << l->text();
        QVERIFY(shown.contains(QStringLiteral("Hello %1! Good news %1, order {{2}} has been dispatched.").arg(name)));
        // Every template the service lists, whatever its status.
        QCOMPARE(shown.size(), int(ws()["templates"].size()));
    }

    void whatsappTemplateGoesInItsOwnLanguage_data()
    {
        // name and uid identify the template sent, language the language it goes in.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("typed");       // "n=value" for the fields of the parameters dialog
        QTest::addColumn<QString>("parameters");      // the body's "parameters", empty: none; %name: the customer
        QTest::addColumn<QString>("text");            // the row's text
        QTest::newRow("no placeholders, no dialog") << "store_hours" << "tpl_4d5e6f7a8b" << "en" << QStringList{} << ""
                                                    << "We are open Monday to Saturday, 9 AM to 7 PM.";
        QTest::newRow("spanish, {{1}} is the customer") << "bienvenida" << "tpl_5e6f7a8b9c" << "es" << QStringList{}
                                                        << R"({"1":"%name"})" << "Hola %name, gracias por escribirnos.";
        QTest::newRow("uid under _uid") << "follow_up_request" << "tpl_6f7a8b9c0d" << "en" << QStringList{"1=Ravi"}
                                        << R"({"1":"Ravi"})" << "Hello Ravi, we are following up on your request.";
        // Typed keys come out ordered by number, "2" before "10", and the typed " REF-9 " is
        // trimmed.
        QTest::newRow("keys by value: 2 before 10") << "payment_reminder" << "tpl_3c4d5e6f7a" << "en"
                                                    << QStringList{"10= REF-9 ", "2=INV-7"} << R"({"2":"INV-7","10":"REF-9"})"
                                                    << "Dear customer, invoice INV-7 is due. Reference REF-9.";
    }
    // A template chosen from the policy dialog on a closed WhatsApp conversation goes out in its
    // own language with its parameters, refreshes the 24-hour window for as long as that row stays
    // selected, and a freshly loaded row brings the service's times back.
    void whatsappTemplateGoesInItsOwnLanguage()
    {
        QFETCH(QString, name);
        QFETCH(QString, uid);
        QFETCH(QString, language);
        QFETCH(QStringList, typed);
        QFETCH(QString, parameters);
        QFETCH(QString, text);
        const QString status = QStringLiteral("sent");
        auto* page = open();
        QVERIFY(select(page, kWhatsAppClosed));
        const inbox::Row row = page->selectedConversation();
        const QString customer = row->customerName.value_or(QString());
        QVERIFY(!customer.isEmpty());
        // %name in the expected values stands for the customer's name, read from the selected row.
        parameters.replace(QStringLiteral("%name"), customer);
        text.replace(QStringLiteral("%name"), customer);
        // Sending on the closed conversation opens the policy dialog, whose template button opens
        // the picker sheet.
        QVERIFY(h.click(QStringLiteral("sendButton")));
        QPointer<QDialog> dialog = h.dialog();
        QVERIFY(dialog);
        QVERIFY(h.click(QStringLiteral("sendTemplateButton")));
        QVERIFY(h.sheet());
        int index = -1;
        // The sheet's row object names follow the workspace's template order; the last match wins,
        // and no match leaves -1, whose row is never found.
        for (int i = 0; i < int(ws()["templates"].size()); ++i)
            if (ws()["templates"][size_t(i)].value("name", "") == name.toStdString())
                index = i;
        QTRY_VERIFY(h.find(QStringLiteral("templateRow_%1").arg(index)));
        const int before = rows(page);
        QVERIFY(h.click(QStringLiteral("templateRow_%1").arg(index)));
        if (!parameters.isEmpty()) {
            // The chat's parameters dialog; {{1}} comes filled with the customer's name.
            QTRY_VERIFY(h.find(QStringLiteral("templateParameters")));
            for (const QString& entry : typed) {
                // Each entry splits at its first '=', e.g. "10= REF-9 " fills placeholder_10 with
                // " REF-9 ".
                const qsizetype eq = entry.indexOf(u'=');
                h.type(QStringLiteral("placeholder_") + entry.left(eq), entry.mid(eq + 1));
            }
            // Nothing is sent before the dialog is submitted.
            QCOMPARE(h.countRequests("POST", kSendTemplate), 0);
            QVERIFY(h.click(QStringLiteral("submitButton")));
        }
        const auto sent = h.waitForRequest("POST", kSendTemplate);
        QVERIFY(sent);
        const Json body = ScreenHarness::bodyOf(*sent);
        // parameters is sent only when the template has placeholders.
        QStringList keys{"contact_uid", "template_name", "template_uid", "template_language"};
        if (!parameters.isEmpty())
            keys << QStringLiteral("parameters");
        QCOMPARE(replyKeysOf(body), keys);
        QCOMPARE(body["template_name"], Json(name.toStdString()));
        QCOMPARE(body["template_uid"], Json(uid.toStdString()));
        QCOMPARE(body["template_language"], Json(language.toStdString()));
        if (!parameters.isEmpty())
            QCOMPARE(QString::fromStdString(body["parameters"].dump()), parameters);
        // The row is already there when the request is seen, so its count is not retried; its
        // status is.
        QCOMPARE(rows(page), before + 1);
        QTRY_COMPARE(lastStatus(page), status);
        QCOMPARE(lastRow(page).text(), text);
        QCOMPARE(h.barText(), QStringLiteral("Template \"%1\" dispatched. 24-hr session window refreshed.").arg(name));
        // The confirmation uses the bar's confirm tone.
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::confirm));
        QCOMPARE(row->lastMessage, text);
        QVERIFY(field()->isEnabled());
        // The refreshed row counts a full 24 hours from now.
        QCOMPARE(inbox::windowHoursRemaining(*row, CorvaniTimezoneFormatter::now()), 24);
        // The mark lives on while that row stays selected, the refresh included ...
        page->reload();
        // Both the thread and the conversation list reload while the row stays selected.
        QTRY_VERIFY(!page->isLoadingMessages() && !page->isLoadingConversations());
        QVERIFY(field()->isEnabled());
        // ... and the service's times come back with the row of a new list.
        QVERIFY(select(page, kWhatsAppClosed));
        // Selecting again picks up a new row object from the reloaded list, and with it the closed
        // window.
        QVERIFY(page->selectedConversation() != row);
        QVERIFY(!field()->isEnabled());
    }

    // On a closed Instagram conversation a chosen template only lands in the still-locked
    // composer, with the session dialog shown, and nothing is sent.
    void instagramTemplateLandsInTheComposer()
    {
        auto* page = open();
        QVERIFY(select(page, kInstagramClosed));
        h.server.clearRequests();
        page->showTemplatePickerSheet();
        QVERIFY(h.sheet());
        // Row 3 is the store_hours template.
        QTRY_VERIFY(h.find(QStringLiteral("templateRow_3")));  // store_hours
        QVERIFY(h.click(QStringLiteral("templateRow_3")));
        QPointer<QDialog> dialog = h.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Instagram Session Expired"));
        QCOMPARE(field()->text(), QStringLiteral("We are open Monday to Saturday, 9 AM to 7 PM."));
        QVERIFY(!field()->isEnabled());
        // Neither a text nor a template send was made.
        QCOMPARE(h.countRequests("POST", kSend) + h.countRequests("POST", kSendTemplate), 0);
        dialog->reject();
    }

    // ---- voice notes ----

    void recordingShowsItsClock()
    {
        // While recording, the time label reads elapsed time as minutes and seconds, so 75 seconds
        // shows as 01:15.
        useRecordingFixture(m4aOfSize(2048));
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        QString shownAt75;
        // The listener runs on recorder changes and captures the label once, on the first call
        // that sees exactly 75 seconds.
        const quint64 listener = page->recorder()->addListener([&] {
            if (page->recorder()->elapsed() == 75s && shownAt75.isEmpty())
                shownAt75 = h.find<QLabel>(QStringLiteral("recordingTime"))->text();
        });
        // The guard removes the listener even when a QVERIFY below returns early.
        const auto forget = qScopeGuard([&] { page->recorder()->removeListener(listener); });
        QVERIFY(h.click(QStringLiteral("micButton")));
        // kEventWaitMs bounds the wait for the clock to reach 75 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!shownAt75.isEmpty(), kEventWaitMs);
        QCOMPARE(shownAt75, QStringLiteral("Recording: 01:15"));
        QVERIFY(h.click(QStringLiteral("discardRecording")));
        // Discarding returns the recorder to idle and the composer comes back.
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::idle);
        QVERIFY(h.find(QStringLiteral("messageField")));
    }

    // A recording the plug-in did not deliver is never previewed: its reason shows and the
    // stand-in goes, whether the stop or a send ended the recording.
    void failedRecordingIsNotPreviewed_data()
    {
        // written is the fixture file's content, startRefusal a refusal for the start, ending the
        // button that ends the recording, and bar the message expected. With a refused start the
        // fixture is never written, since the handler returns before writing.
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("startRefusal");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("bar");
        QTest::newRow("nothing delivered, stopped") << QByteArray() << "" << "stopRecording"
                                                    << "Recording failed: No audio was recorded.";
        QTest::newRow("refused start, stopped") << m4aOfSize(2048) << "No AAC encoder" << "stopRecording"
                                                << "Recording failed: No AAC encoder";
        QTest::newRow("refused start, sent while recording") << QByteArray() << "No AAC encoder" << "sendVoice"
                                                             << "Recording failed: No AAC encoder";
    }
    // Whichever way a failed recording ends, its reason shows, the recorder is idle with no clip,
    // no preview appears and nothing is uploaded or added.
    void failedRecordingIsNotPreviewed()
    {
        QFETCH(QByteArray, written);
        QFETCH(QString, startRefusal);
        QFETCH(QString, ending);
        QFETCH(QString, bar);
        useRecordingFixture(written, startRefusal);
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        const int before = rows(page);
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("micButton")));
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::recording);
        QVERIFY(h.click(ending));
        // The reason arrives after the ending is processed, so the compare is retried.
        QTRY_COMPARE(h.barText(), bar);
        QCOMPARE(page->recorder()->state(), AudioRecordState::idle);
        QVERIFY(!page->recorder()->clip());
        QVERIFY(!h.find(QStringLiteral("playPreview")));
        QVERIFY(h.find(QStringLiteral("messageField")));
        QCOMPARE(rows(page), before);
        QCOMPARE(h.countRequests("POST", kSendMedia), 0);
    }

    // whileRecording sends straight from the recording, otherwise the recording is stopped and
    // sent from its preview.
    void voiceNoteSends_data()
    {
        QTest::addColumn<bool>("whileRecording");
        QTest::newRow("from the preview") << false;
        QTest::newRow("while recording") << true;
    }
    // A 10240-byte voice note recorded for exactly five seconds is uploaded as audio with a
    // caption giving its length, and the bar reports size and channel.
    void voiceNoteSends()
    {
        QFETCH(bool, whileRecording);
        const QByteArray fixture = m4aOfSize(10240);
        useRecordingFixture(fixture);
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        const int before = rows(page);
        // Stops at exactly five ticks: the ticker halts before the stop awaits anything.
        bool stopped = false;
        const quint64 listener = page->recorder()->addListener([&] {
            // stopped makes the stop or send happen once, since the listener keeps firing after
            // it.
            if (!stopped && page->recorder()->state() == AudioRecordState::recording && page->recorder()->elapsed() == 5s) {
                stopped = true;
                if (whileRecording)
                    page->uploadAndSendVoiceNote();
                else
                    page->stopAndPreviewVoice();
            }
        });
        const auto forget = qScopeGuard([&] { page->recorder()->removeListener(listener); });
        QVERIFY(h.click(QStringLiteral("micButton")));
        if (!whileRecording) {
            QTRY_COMPARE(page->recorder()->state(), AudioRecordState::stopped);
            // 10240 bytes over 1024 gives the "10.0 KB" shown with the five-second length.
            QCOMPARE(h.find<QLabel>(QStringLiteral("previewText"))->text(), QStringLiteral("Voice Preview (00:05) - 10.0 KB WAV"));
            QVERIFY(h.click(QStringLiteral("sendPreview")));
        }
        QVERIFY(h.waitForRequest("POST", kSendMedia));
        const QList<QPair<QString, QByteArray>> parts = lastUpload();
        // Five parts in the same layout as a document upload, checked at the positions of media
        // type, caption and file.
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts.at(1), (QPair<QString, QByteArray>("media_type", "audio")));
        QCOMPARE(parts.at(3), (QPair<QString, QByteArray>("caption", "Voice Note (00:05)")));
        // The uploaded bytes are exactly what the fixture wrote.
        QCOMPARE(parts.at(4), (QPair<QString, QByteArray>("file", fixture)));
        QTRY_COMPARE(lastStatus(page), QStringLiteral("sent"));
        QCOMPARE(rows(page), before + 1);
        QCOMPARE(lastRow(page).mediaType, QStringLiteral("audio"));
        QCOMPARE(h.barText(), QStringLiteral("Voice note (00:05, 10 KB) delivered to whatsapp."));
        // The bar stays for 2000 ms.
        QCOMPARE(h.bar()->durationMs(), 2000);
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::idle);
    }

    // With no handler registered under kRecording, the clip the recorder makes by itself is never
    // uploaded: the last row fails, the bar shows kNoRecordingMessage and the recorder returns to
    // idle.
    void syntheticClipIsNeverUploaded()
    {
        // No recording plug-in: the recorder's stand-in clip.
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        QVERIFY(h.click(QStringLiteral("micButton")));
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::recording);
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("sendVoice")));
        QTRY_COMPARE(lastStatus(page), QStringLiteral("failed"));
        QCOMPARE(h.barText(), CorvaniAudioRecorder::kNoRecordingMessage);
        QCOMPARE(h.countRequests("POST", kSendMedia), 0);
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::idle);
    }

    // A refused permission keeps the recorder idle and shows a 4000 ms message.
    void refusedMicrophoneSaysSo()
    {
        refuseMicrophone();
        auto* page = open();
        QVERIFY(select(page, kWhatsAppOpen));
        QVERIFY(h.click(QStringLiteral("micButton")));
        QCOMPARE(h.barText(), QStringLiteral("Microphone permission required for voice notes."));
        QCOMPARE(h.bar()->durationMs(), 4000);
        QCOMPARE(page->recorder()->state(), AudioRecordState::idle);
    }

    // ---- message actions ----

    void reactionsToggle_data()
    {
        // start is the row's reactions before, choices the reaction indexes picked in turn, result
        // the reactions after; a null start means none.
        QTest::addColumn<Json>("start");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<Json>("result");
        const auto marks = inbox::reactionMarks();
        // Converts a mark by index into the JSON string form used in the rows.
        const auto m = [&](int i) { return marks[i].toStdString(); };
        QTest::newRow("first mark") << Json() << QList<int>{0} << Json::array({m(0)});
        QTest::newRow("taken back") << Json() << QList<int>{0, 0} << Json::array();
        QTest::newRow("in order chosen") << Json() << QList<int>{1, 2} << Json::array({m(1), m(2)});
        // Picking a mark held twice removes only its first occurrence: [3, 5, 3] becomes [5, 3].
        QTest::newRow("first of a twice-held mark") << Json::array({m(3), m(5), m(3)}) << QList<int>{3}
                                                    << Json::array({m(5), m(3)});
    }
    // Reactions toggle on the row only, in the order chosen, with no request to the service.
    void reactionsToggle()
    {
        QFETCH(Json, start);
        QFETCH(QList<int>, choices);
        QFETCH(Json, result);
        auto* page = open();
        QVERIFY(select(page, kInstagramOpen));
        const auto marksOf = [](const Json& list) {
            QStringList marks;
            for (const Json& m : list)
                marks << QString::fromStdString(m.get<std::string>());
            return marks;
        };
        inbox::Message& message = page->messageModel()->at(0);
        // The row's reactions are set in place before any pick.
        message.reactions = start.is_null() ? QStringList() : marksOf(start);
        h.server.clearRequests();
        for (int choice : choices) {
            rightClick(page, 0);
            QVERIFY(chooseInSheet(QStringLiteral("reaction_%1").arg(choice)));
            // Each pick closes the sheet; waiting for that lets the next long press open a new
            // one.
            QTRY_VERIFY(!h.sheet(0));
        }
        QCOMPARE(page->messageModel()->at(0).reactions, marksOf(result));
        // No POST to any /api/ path was made.
        QCOMPARE(h.countRequests("POST", "/api/"), 0);
    }

    // Copying a row with no message puts an empty string on the clipboard, and deleting removes
    // the row locally while the service still returns it.
    void copyTextAndDelete()
    {
        auto* page = open();
        QVERIFY(select(page, kInstagramOpen));
        // Clearing the optional message leaves row 1 with nothing to copy.
        page->messageModel()->at(1).message.reset();
        Clipboard::setText(QStringLiteral("old"));
        rightClick(page, 1);
        QVERIFY(chooseInSheet(QStringLiteral("copyAction")));
        QCOMPARE(h.barText(), QStringLiteral("Copied to clipboard"));
        QCOMPARE(h.bar()->durationMs(), 4000);
        // The clipboard's "old" is replaced with an empty string.
        QCOMPARE(Clipboard::text(), QString());

        const QStringList before = texts(page);
        h.server.clearRequests();
        rightClick(page, 0);
        QVERIFY(chooseInSheet(QStringLiteral("deleteAction")));
        // Only the first row goes, the others keep their order.
        QTRY_COMPARE(rows(page), before.size() - 1);
        QCOMPARE(texts(page), before.mid(1));
        QCOMPARE(h.countRequests("POST", "/api/"), 0);
        page->reload();  // the service still has it
        QTRY_VERIFY(!page->isLoadingMessages());
        // After a reload the deleted message is back as the first row.
        QCOMPARE(page->messageModel()->at(0).text(), before.first());
    }

    // The thread's delegate keeps row sizes between paints; they must still equal a fresh
    // delegate's measurement after a delete, a reaction change, a new long row and a resize.
    void rowSizesFollowTheRows()
    {
        auto* page = open();
        QVERIFY(select(page, kInstagramOpen));
        QListView* list = page->messageList();
        // The thread's delegate keeps sizes; a fresh one measures every time.
        MessageDelegate fresh([list] { return MessageDelegate::maxBubbleWidth(list); });
        // The option the view itself hands its delegate.
        struct ViewOption : QListView {
            using QListView::initViewItemOption;
        };
        // The derived struct exposes the protected initViewItemOption, and calling it through a
        // member pointer on the real view fills the option the view would use.
        QStyleOptionViewItem option;
        (list->*&ViewOption::initViewItemOption)(&option);
        const auto sameSizes = [&] {
            for (int row = 0; row < rows(page); ++row) {
                const QModelIndex mi = page->messageModel()->index(row, 0);
                // Any row whose kept size differs from the fresh one makes the check fail.
                if (list->itemDelegate()->sizeHint(option, mi) != fresh.sizeHint(option, mi))
                    return false;
            }
            return true;
        };
        QVERIFY(sameSizes());
        rightClick(page, 0);  // a short message goes; a longer one takes its place
        QVERIFY(chooseInSheet(QStringLiteral("deleteAction")));
        QTRY_VERIFY(!h.sheet(0));
        QVERIFY(sameSizes());
        inbox::Message& first = page->messageModel()->at(0);
        first.reactions = inbox::reactionMarks();
        // Reactions are changed in place and then announced with touch(0) before sizes are
        // compared.
        page->messageModel()->touch(0);
        QVERIFY(sameSizes());
        h.type(QStringLiteral("messageField"), QStringLiteral("A reply long enough to need a second line in the bubble of this thread"));
        const int before = rows(page);
        h.click(QStringLiteral("sendButton"));
        QTRY_COMPARE(rows(page), before + 1);
        QVERIFY(sameSizes());
        // A narrower width changes the largest bubble width both delegates compute.
        h.resize(1100);
        QVERIFY(sameSizes());
    }

    // In multi-select mode, copying joins the selected texts with newlines in the order they were
    // selected, not row order, then leaves the mode and brings the title bar back.
    void multiSelectCopiesInSelectionOrder()
    {
        auto* page = open();
        QVERIFY(select(page, kInstagramOpen));
        // The tester checks the model's consistency for every change made during the test.
        QAbstractItemModelTester tester(page->messageModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList all = texts(page);
        QVERIFY(all.size() >= 3);
        // A tap outside the mode selects nothing.
        tap(page, 2);  // mode off: nothing
        QVERIFY(!page->isMultiSelectMode());
        rightClick(page, 2);
        // Entering the mode from a row's sheet selects that row.
        QVERIFY(chooseInSheet(QStringLiteral("selectAction")));
        QTRY_VERIFY(h.find(QStringLiteral("multiSelectBar")));
        QVERIFY(!page->titleBar()->isVisible());
        tap(page, 0);
        QCOMPARE(h.find<QLabel>(QStringLiteral("multiSelectTitle"))->text(), QStringLiteral("2 Selected"));
        QVERIFY(h.click(QStringLiteral("copySelected")));
        // Row 2 was selected first, so its text comes before row 0's.
        QCOMPARE(Clipboard::text(), all[2] + QLatin1Char('\n') + all[0]);
        QCOMPARE(h.barText(), QStringLiteral("Messages copied to clipboard"));
        QVERIFY(!page->isMultiSelectMode());
        QVERIFY(!h.find(QStringLiteral("multiSelectBar")));
        QVERIFY(page->titleBar()->isVisible());
    }

    // Selections are kept as row positions, returned sorted, and deleting removes those positions,
    // including rows sent while the mode was on.
    void multiSelectDeletesByPosition()
    {
        auto* page = open();
        QVERIFY(select(page, kInstagramOpen));
        // Five rows: the three loaded and two sent while the mode is on.
        rightClick(page, 1);
        QVERIFY(chooseInSheet(QStringLiteral("selectAction")));
        QTRY_VERIFY(page->isMultiSelectMode());
        for (const QString& text : {QStringLiteral("Fourth"), QStringLiteral("Fifth")}) {
            const int before = rows(page);
            h.type(QStringLiteral("messageField"), text);
            h.click(QStringLiteral("sendButton"));
            QTRY_COMPARE(rows(page), before + 1);
        }
        const QStringList all = texts(page);
        QCOMPARE(all.size(), 5);
        tap(page, 3);
        // Row 1 from the long press and row 3 from the tap.
        QCOMPARE(page->selectedMessageIndexes(), (QList<int>{1, 3}));
        QVERIFY(h.click(QStringLiteral("deleteSelected")));
        // Positions 1 and 3 go, leaving rows 0, 2 and 4.
        QCOMPARE(texts(page), (QStringList{all[0], all[2], all[4]}));
        QVERIFY(!page->isMultiSelectMode());
    }

    void multiSelectEnds_data()
    {
        // how ends the mode: tapping or long-pressing the only selected row, the close button, or
        // choosing another conversation.
        QTest::addColumn<QString>("how");
        QTest::newRow("last deselect by tap") << "tap";
        QTest::newRow("last deselect by long press") << "press";
        QTest::newRow("close") << "close";
        QTest::newRow("another conversation") << "select";
    }
    // Each way leaves the mode with no selection and no selection bar.
    void multiSelectEnds()
    {
        QFETCH(QString, how);
        auto* page = open();
        QVERIFY(select(page, kInstagramOpen));
        rightClick(page, 0);
        QVERIFY(chooseInSheet(QStringLiteral("selectAction")));
        QTRY_VERIFY(page->isMultiSelectMode());
        if (how == u"tap")
            tap(page, 0);
        else if (how == u"press")
            rightClick(page, 0);
        else if (how == u"close")
            QVERIFY(h.click(QStringLiteral("multiSelectClose")));
        else
            QVERIFY(select(page, kWhatsAppOpen));
        QVERIFY(!page->isMultiSelectMode());
        QVERIFY(page->selectedMessageIndexes().isEmpty());
        QVERIFY(!h.find(QStringLiteral("multiSelectBar")));
        // A long press while the mode is on toggles the row and opens no sheet.
        QVERIFY(!h.sheet(0));  // a long press in the mode toggles; it opens no sheet
    }
};

// Builds the application and runs every private slot in order, with init() and cleanup() around
// each test.
QTEST_MAIN(InboxRepliesTest)
#include "tst_inboxreplies.moc"
