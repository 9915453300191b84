// The WhatsApp chat and the direct-number page against the devserver: the quiet refresh and
// what holds it off, the scroll it keeps, the window's locks, every send with its bubble, the
// bubbles' own rules, the templates and the first message to a number.
#include "support/TestEnv.h"
#include "core/audio/CorvaniAudioRecorder.h"
#include "devserver/HttpWire.h"
#include "devserver/Routes.h"
#include "core/messaging/WhatsAppService.h"
#include "features/whatsapp/screens/DirectNumberChatScreen.h"
#include "features/whatsapp/screens/WhatsAppChatScreen.h"
#include "core/messaging/MessageTemplates.h"
#include "runtime/ChannelRegistry.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/MessageBar.h"
#include "shared/platform/FilePicker.h"
#include "shared/controls/StatePanels.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/FaceStack.h"
#include "support/PaintedText.h"
#include "support/ScreenHarness.h"
#include "features/SaveScreenshot.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace std::chrono_literals;
using runtime::ChannelRegistry;
using runtime::ChannelReply;
using runtime::ChannelResult;

namespace {

// Contact the open() helper uses by default; the devserver's seed gives it an open window and
// eight messages, which most chat tests start from.
const QString kChatOpen = QStringLiteral("ct_51a8e2d9c4");    // Rahul Sharma, wrote minutes ago
// Contact the load reports with a closed window, so the closed-window and template tests start
// with the composer disabled.
const QString kChatClosed = QStringLiteral("ct_8d3f1a6c92");  // Arjun Nair, window closed
// Send endpoints the screens POST to; tests hold replies on these paths to freeze a send
// mid-flight, and count or wait for requests against them.
const QByteArray kSendText = "/api/vendor/chat/send-message";
const QByteArray kChatSendMedia = "/api/vendor/chat/send-media";
const QByteArray kChatSendTemplate = "/api/vendor/chat/send-template";
const QByteArray kDirect = "/api/vendor/chat/direct-send";
// Channel the recorder talks to; fakeRecorder installs a handler on it, and cleanup removes it so
// the next test starts with no recording handler.
const QString kChatRecording = QStringLiteral("corvani/audio_recording");

// Builds the GET path for one contact's messages, e.g. kChatOpen gives
// "/api/vendor/chat/ct_51a8e2d9c4/messages"; it is used to fault or hold that load and to count
// quiet refreshes.
QByteArray messagesPath(const QString& uid)
{
    return "/api/vendor/chat/" + uid.toUtf8() + "/messages";
}

// A recording plug-in that writes an m4a of `size` bytes to the path it is started with (none
// at 0), or refuses the start with `startRefusal`.
void fakeRecorder(int size, const QString& startRefusal = {})
{
    // A fixed 12-byte header followed by size - 12 filler bytes, so the written file is exactly
    // `size` long: 1536 gives 12 + 1524 bytes, which the preview later reports as 1.5 KB; a size
    // of 0 gives an empty array, so start writes an empty file.
    const QByteArray bytes = size > 0 ? QByteArray("\0\0\0\x20" "ftypM4A ", 12) + QByteArray(size - 12, 'a') : QByteArray();
    // The lambda captures the bytes and the refusal by value, so the handler stays valid after
    // this call and stays registered until cleanup replaces it.
    ChannelRegistry::setHandler(kChatRecording, [bytes, startRefusal](const QString& method, const QVariant& args,
                                                                  ChannelReply reply) {
        if (method == u"create")
            return reply(ChannelResult::success(7));
        if (method == u"hasPermission")
            return reply(ChannelResult::success(true));
        // The refusal is checked before the write, so a refused start leaves no file behind for
        // the recorder to find.
        if (method == u"start" && !startRefusal.isEmpty())
            return reply(ChannelResult::failure(startRefusal));
        if (method == u"start") {
            // The target path comes from the "path" entry of the start arguments; if the file
            // cannot be opened, nothing is written and start still reports success.
            QFile file(args.toMap().value(QStringLiteral("path")).toString());
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
        // Every method not handled above, and start once its file is written, answers success with
        // no value.
        reply(ChannelResult::success());
    });
}

// Collects the object's keys in its own iteration order, so a QCOMPARE against a list checks the
// order of the fields as well as which ones are present.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// Smallest message record a test needs: uid, direction and text, with every other field left at
// its default.
WhatsAppMessage message(const QString& uid, bool incoming, const QString& text = QStringLiteral("Hi"))
{
    WhatsAppMessage m;
    m.uid = uid;
    m.isIncoming = incoming;
    m.message = text;
    return m;
}

}  // namespace

// Each private slot is one test; the harness h owns the devserver, the window, the navigator and
// the lookups by object name that every test uses.
class WhatsAppChatTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // Returned by reference: edits change what the devserver answers on its next request, which is
    // how tests add, edit or remove messages and templates.
    Json& ws() { return h.server.workspace(1); }
    // Returns the contact's record by reference, so setting a field such as is_window_open changes
    // what the devserver decides on the next request.
    Json& contact(const QString& uid) { return *DevServer::findRecord(ws()["contacts"], "uid", uid); }

    // Mounts a fresh chat screen with a fixed phone number; windowArg is the window state the
    // opener passes in, which the notice shows until the load answers, and width sets the window
    // width the bubble-layout tests depend on.
    WhatsAppChatScreen* open(const QString& uid = kChatOpen, bool windowArg = true, int width = 1280,
                             const QString& name = QStringLiteral("Rahul Sharma"))
    {
        auto* page = h.mountAs(new WhatsAppChatScreen(uid, name, QStringLiteral("919876543210"), windowArg), width);
        return page;
    }
    // Waits until the chatFaces stack shows any face whose name does not end in "Loading"; the
    // error face counts as loaded too, so callers check face() afterwards.
    bool loaded(WhatsAppChatScreen* page)
    {
        return QTest::qWaitFor([&] { return !page->findChild<FaceStack*>("chatFaces")->currentWidget()->objectName().endsWith(u"Loading"); }, kEventWaitMs);
    }
    // Name of the face currently shown, e.g. "messageList" after a good load or "chatError" after
    // a failed one.
    QString face(WhatsAppChatScreen* page)
    {
        return page->findChild<FaceStack*>("chatFaces")->currentWidget()->objectName();
    }
    QString notice() { return h.find<QLabel>(QStringLiteral("windowNoticeText"))->text(); }
    // Types into the composer and clicks send; with empty text the click still happens, which the
    // caption-less attachment rows rely on.
    void typeAndSend(const QString& text)
    {
        h.type(QStringLiteral("messageField"), text);
        h.click(QStringLiteral("sendButton"));
    }
    // Counts rows in the model, not painted bubbles, so it changes as soon as the model does.
    int bubbles(WhatsAppChatScreen* page) { return page->messageModel()->size(); }
    // Last model row; callers only use it once at least one row exists.
    const WhatsAppMessage& last(WhatsAppChatScreen* page) { return page->messageModel()->at(bubbles(page) - 1); }

private slots:
    // Runs once before all tests; the 8 s refresh keeps the quiet refresh from firing during a
    // test unless a test shortens it, and the short playback and recorder ticks keep timed tests
    // fast.
    void initTestCase()
    {
        h.initTestCase();
        WhatsAppChatScreen::setRefreshIntervalForTesting(8s);
        WhatsAppChatScreen::setPlaybackTickForTesting(10ms);
        CorvaniAudioRecorder::setTickIntervalsForTesting(15ms, 1ms);
    }
    // Per-test reset; a zero delay on every /api/ path makes replies come back at once unless a
    // test holds them.
    void init()
    {
        h.init();
        h.server.setPathDelayMs("/api/", 0);
    }
    // Puts back every static a test may have changed: the recording handler, the refresh interval
    // and the file chooser, so no test sees the previous one's settings.
    void cleanup()
    {
        h.cleanup();
        ChannelRegistry::setHandler(kChatRecording, {});
        WhatsAppChatScreen::setRefreshIntervalForTesting(8s);
        WhatsAppChatScreen::setPathChooserForTesting({});
    }

    // ---- loading and the quiet refresh ----

    void loadsTheConversation()
    {
        // The seed holds eight messages for this contact, so any other count means the load or the
        // model went wrong.
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        QCOMPARE(face(page), QStringLiteral("messageList"));
        QCOMPARE(bubbles(page), 8);
        // The tester watches the model from here on and fails the test on any inconsistent signal
        // or row count.
        QAbstractItemModelTester tester(page->messageModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(h.find<QLabel>(QStringLiteral("chatTitle"))->text(), QStringLiteral("Rahul Sharma"));
        // The avatar shows the first letter of the contact name passed to open().
        QCOMPARE(page->findChild<AvatarView*>("chatAvatar")->initial(), QStringLiteral("R"));
        // The list ends at the newest message.
        QTRY_VERIFY(page->messageList()->atBottom());
    }

    // One row per composer state, with whether the quiet refresh still GETs the messages: only the
    // idle page and a template send in flight refresh; a waiting text or attachment send, every
    // recorder state other than idle, and a hidden page hold it off.
    void refreshGating_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("idle") << "idle" << true;
        QTest::newRow("text send waiting") << "text" << false;
        QTest::newRow("attachment send waiting") << "attachment" << false;
        QTest::newRow("recording") << "recording" << false;
        QTest::newRow("stopped clip") << "stopped" << false;
        QTest::newRow("previewing") << "previewing" << false;
        QTest::newRow("uploading") << "uploading" << false;
        QTest::newRow("template send") << "template" << true;
        QTest::newRow("page closed") << "closed" << false;
    }
    void refreshGating()
    {
        QFETCH(QString, state);
        QFETCH(bool, refreshes);
        // A recording handler that writes a 1536-byte file, so the recorder states below come from
        // a real clip.
        fakeRecorder(1536);
        // A preview that lasts while the refresh is watched.
        CorvaniAudioRecorder::setTickIntervalsForTesting(15ms, 100ms);
        const auto restore = qScopeGuard([] { CorvaniAudioRecorder::setTickIntervalsForTesting(15ms, 1ms); });
        // A 40 ms interval gives about ten refresh chances in the 400 ms watched below.
        WhatsAppChatScreen::setRefreshIntervalForTesting(40ms);
        // Guarded pointer, since the page is hidden in one row and used across many waits.
        QPointer<WhatsAppChatScreen> page = open();
        QVERIFY(loaded(page));
        CorvaniAudioRecorder* rec = page->recorder();
        // Each branch drives the page into its state and waits until the request or recorder state
        // shows it took hold; a held reply keeps a send waiting for the whole watch.
        if (state == u"text") {
            h.server.holdReplies(kSendText);
            typeAndSend(QStringLiteral("Hello"));
            QVERIFY(h.waitForRequest("POST", kSendText));
        } else if (state == u"attachment") {
            h.server.holdReplies(kChatSendMedia);
            // Stages an attachment straight from bytes, so no file chooser or sheet is involved.
            page->stageAttachment(QStringLiteral("document"), QStringLiteral("a.pdf"), "%PDF-1.4");
            h.click(QStringLiteral("sendButton"));
            QVERIFY(h.waitForRequest("POST", kChatSendMedia));
        } else if (state == u"template") {
            h.server.holdReplies(kChatSendTemplate);
            // Sends the template directly with an empty first argument; the held reply keeps it in
            // flight while the refresh is watched.
            page->sendTemplate({}, QStringLiteral("We are open"), templates::MessageTemplate::fromJson(Json{{"name", "store_hours"}}));
            QVERIFY(h.waitForRequest("POST", kChatSendTemplate));
        } else if (state != u"idle" && state != u"closed") {
            h.click(QStringLiteral("micButton"));
            QTRY_COMPARE(rec->state(), AudioRecordState::recording);
            if (state != u"recording") {
                QTest::qWait(40);
                h.click(QStringLiteral("stopRecording"));
                QTRY_COMPARE(rec->state(), AudioRecordState::stopped);
            }
            if (state == u"previewing") {
                h.click(QStringLiteral("playPreview"));
                QTRY_COMPARE(rec->state(), AudioRecordState::previewing);
            }
            if (state == u"uploading") {
                h.server.holdReplies(kChatSendMedia);
                h.click(QStringLiteral("sendPreview"));
                QTRY_COMPARE(rec->state(), AudioRecordState::uploading);
            }
        } else if (state == u"closed") {
            // Hiding alone, with no navigation, must be enough to stop the refresh.
            page->hide();  // as when the navigator takes it off screen
        }
        // A refresh sent just before the state began may still reach the log: let it land.
        QTest::qWait(150);
        h.server.clearRequests();
        QTest::qWait(400);
        // One GET is enough to prove a refresh ran; the holding rows require none at all.
        const int gets = h.countRequests("GET", messagesPath(kChatOpen));
        if (refreshes)
            QVERIFY2(gets > 0, "the refresh should have run");
        else
            QCOMPARE(gets, 0);
        // clearFaults also releases held replies, so a send still waiting ends here instead of in
        // cleanup.
        h.server.clearFaults();
    }

    // How many messages the refresh finds compared with those shown: the same count keeps the
    // reader's place, one more or one fewer jumps to the newest.
    void sameCountKeepsScrollOtherwiseScrollsToEnd_data()
    {
        QTest::addColumn<int>("change");  // messages added (+1) or removed (-1), 0 for none
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("same messages keep the place") << 0 << false;
        QTest::newRow("one more scrolls to the end") << 1 << true;
        QTest::newRow("one fewer scrolls to the end") << -1 << true;
    }
    void sameCountKeepsScrollOtherwiseScrollsToEnd()
    {
        QFETCH(int, change);
        QFETCH(bool, atEnd);
        // Three hundred messages make the list tall enough to scroll, with uids of the form
        // msg_bulk_N under ct_bulk_chat.
        h.server.fillBulk(300, QStringLiteral("whatsapp-messages"));
        WhatsAppChatScreen* page = open(QStringLiteral("ct_bulk_chat"));
        QVERIFY(loaded(page));
        QCOMPARE(bubbles(page), 300);
        QScrollBar* bar = page->messageList()->verticalScrollBar();
        // Waits for a real scroll range and for the initial jump to the bottom before moving, or
        // that jump could undo the move.
        QTRY_VERIFY(bar->maximum() > 0 && page->messageList()->atBottom());
        // A third of the way down is far from both ends, so a kept place and a jump to the end
        // cannot be confused.
        bar->setValue(bar->maximum() / 3);
        const int place = bar->value();
        Json& messages = ws()["messages"];
        // An edited message, to show contents may change while the place stays.
        DevServer::findRecord(messages, "uid", QStringLiteral("msg_bulk_1"))->operator[]("status") = "read";
        if (change > 0)
            messages.push_back(Json{{"uid", "m_new"}, {"contact_uid", "ct_bulk_chat"}, {"message", "New"},
                                    {"is_incoming", true}, {"messaged_at", DevServer::isoTime(QDateTime::currentDateTimeUtc())}});
        if (change < 0)
            messages.erase(std::find_if(messages.begin(), messages.end(),
                                        [](const Json& m) { return m.value("uid", "") == "msg_bulk_5"; }));
        // The quiet refresh, awaited to completion so the model and scroll position are final
        // before checking.
        QCoro::waitFor(page->fetchMessages(true));
        QCOMPARE(bubbles(page), 300 + change);
        // The edited status reaches the model whatever happened to the count.
        QCOMPARE(page->messageModel()->at(1).status, QStringLiteral("read"));
        if (atEnd) {
            QTRY_VERIFY(page->messageList()->atBottom());
        } else {
            // Waits long enough for any delayed scroll to have moved the bar, then requires the
            // exact value it had.
            QTest::qWait(300);
            QCOMPARE(bar->value(), place);
        }
    }

    void failedFirstLoadThenBackgroundShowsTheList()
    {
        // A fault applies to one request: this one fails the first load, so the error face shows.
        h.server.injectFault(Fault::JsonServerError, messagesPath(kChatOpen));
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        QCOMPARE(face(page), QStringLiteral("chatError"));
        QCOMPARE(page->findChild<StatePanel*>("chatError")->message(), QStringLiteral("Server Error"));
        // A failed background load changes nothing; a good one shows the list.
        h.server.injectFault(Fault::JsonServerError, messagesPath(kChatOpen));
        QCoro::waitFor(page->fetchMessages(true));
        // A failed quiet load leaves the error face as it was.
        QCOMPARE(face(page), QStringLiteral("chatError"));
        // No fault is left now, so this load succeeds and swaps the error face for the list with
        // all eight messages.
        QCoro::waitFor(page->fetchMessages(true));
        QCOMPARE(face(page), QStringLiteral("messageList"));
        QCOMPARE(bubbles(page), 8);
    }

    // Two loads in flight: the older request (8 messages) is answered after the newer one (9), and
    // the model ends with whichever reply arrives last, not whichever was sent last.
    void overlappingLoadsShowTheLastToArrive()
    {
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        h.server.holdReplies(messagesPath(kChatOpen));
        page->fetchMessages();  // answers with the 8 messages
        // Waiting for the held count makes sure the first request has reached the server before
        // the data changes, so it answers with 8.
        QTRY_COMPARE(h.server.heldCount(), 1);
        ws()["messages"].push_back(Json{{"uid", "m_9"}, {"contact_uid", kChatOpen.toStdString()}, {"message", "Later"},
                                        {"is_incoming", true}, {"messaged_at", "2099-01-01T00:00:00Z"}});
        page->fetchMessages(true);  // answers with 9
        QTRY_COMPARE(h.server.heldCount(), 2);
        // Releasing index 1 answers the newer request first, which shows 9; releasing index 0 then
        // answers the older one, which brings back 8.
        QVERIFY(h.server.releaseHeld(1));
        QTRY_COMPARE(bubbles(page), 9);
        QVERIFY(h.server.releaseHeld(0));
        QTRY_COMPARE(bubbles(page), 8);
        h.server.clearFaults();
    }

    // ---- the customer-care window ----

    void windowNotice_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("windowArg");
        QTest::addColumn<bool>("waitForLoad");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fieldEnabled");
        const QString open5 = QStringLiteral("Customer Care Window Open (~5 hrs remaining). Free-form messages allowed.");
        const QString open0 = QStringLiteral("Customer Care Window Open (~0 hrs remaining). Free-form messages allowed.");
        const QString closed = QStringLiteral(
            "24-Hour Session Closed. Free-form text rejected by Meta Cloud API (131047). Send template to reopen.");
        // The load overrides the opener's false and reports about five hours left.
        QTest::newRow("open after the load") << "ct_2f9b6e3d58" << false << true << open5 << true;
        // The opener's true carries no hours, so before the load the banner reads ~0 hrs with the
        // composer enabled.
        QTest::newRow("opener's true before the load") << kChatClosed << true << false << open0 << true;
        QTest::newRow("opener's false before the load") << kChatOpen << false << false << closed << false;
        QTest::newRow("closed after the load") << kChatClosed << true << true << closed << false;
    }
    void windowNotice()
    {
        QFETCH(QString, uid);
        QFETCH(bool, windowArg);
        QFETCH(bool, waitForLoad);
        QFETCH(QString, text);
        QFETCH(bool, fieldEnabled);
        // Holding this contact's messages keeps the page on the opener's argument for the whole
        // check.
        if (!waitForLoad)
            h.server.holdReplies(messagesPath(uid));
        WhatsAppChatScreen* page = open(uid, windowArg);
        if (waitForLoad)
            QVERIFY(loaded(page));
        QCOMPARE(notice(), text);
        QCOMPARE(h.find<QPlainTextEdit>(QStringLiteral("messageField"))->isEnabled(), fieldEnabled);
        // The mic button exists only while the window is open, and the banner's template button
        // only while it is closed.
        QCOMPARE(h.find(QStringLiteral("micButton")) != nullptr, fieldEnabled);
        QCOMPARE(h.find(QStringLiteral("noticeTemplateButton")) != nullptr, !fieldEnabled);
        h.server.clearFaults();
    }

    // With the window closed, every route to a send ends in the policy warning and no POST reaches
    // the server.
    void closedWindowSendsNothing()
    {
        fakeRecorder(2048);
        WhatsAppChatScreen* page = open(kChatClosed, true);
        QVERIFY(loaded(page));
        // Clearing after the load, so only what follows is checked.
        h.server.clearRequests();
        // Enter in the (disabled) field, the send button, the paper clip: only the warning.
        h.key(QStringLiteral("messageField"), Qt::Key_Return);
        QVERIFY(!h.dialog(200));
        // The send button still takes clicks, and each click brings up the window-closed warning.
        h.click(QStringLiteral("sendButton"));
        QPointer<QDialog> warning = h.dialog();
        QVERIFY(warning);
        QCOMPARE(warning->objectName(), QStringLiteral("windowClosedDialog"));
        QCOMPARE(warning->findChild<QLabel*>("dialogTitle")->text(), QStringLiteral("Meta 24-Hour Policy Notice"));
        warning->reject();
        QTRY_VERIFY(!warning);
        // The paper clip gives the same warning instead of the attachment sheet.
        h.click(QStringLiteral("attachButton"));
        warning = h.dialog();
        QVERIFY(warning && warning->objectName() == u"windowClosedDialog");
        warning->reject();
        QTRY_VERIFY(!warning);
        QVERIFY(!h.sheet(100));
        // A voice note recorded while open and sent after the window closed is discarded.
        page->recorder()->startRecording();
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::recording);
        // Sending the voice note ends the recording, drops it back to idle and shows the warning.
        h.click(QStringLiteral("sendVoice"));
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::idle);
        QVERIFY(h.dialog());
        // Removing the GETs under /api/vendor/chat/ from the log leaves nothing, so no send of any
        // kind went out.
        QCOMPARE(h.server.requests().size() - h.countRequests("GET", "/api/vendor/chat/"), 0);
    }

    // ---- text ----

    void textSend_data()
    {
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<QString>("wamid");
        QTest::addColumn<QString>("replyId");
        QTest::addColumn<QString>("author");
        QTest::newRow("no reply") << false << QString() << QString() << QString();
        QTest::newRow("to the contact, by wamid") << true << "wamid.A" << "wamid.A" << "Rahul Sharma";
        QTest::newRow("to ourselves, by uid") << false << QString() << "msg_0002" << "You";
    }
    void textSend()
    {
        QFETCH(bool, incoming);
        QFETCH(QString, wamid);
        QFETCH(QString, replyId);
        QFETCH(QString, author);
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        if (!replyId.isEmpty()) {
            // The target is built here, so its direction comes from the data row rather than from
            // the seeded message with that uid.
            WhatsAppMessage target = message(QStringLiteral("msg_0002"), incoming, QStringLiteral("Quoted words"));
            if (!wamid.isEmpty())
                target.wamid = wamid;
            page->setReplyTo(target);
            QCOMPARE(h.find<QLabel>(QStringLiteral("replyAuthor"))->text(), QStringLiteral("Replying to ") + author);
        }
        h.server.holdReplies(kSendText);
        // Surrounding spaces are trimmed before sending: "  Two cans, booked.  " goes out as "Two
        // cans, booked.".
        typeAndSend(QStringLiteral("  Two cans, booked.  "));
        const auto sent = h.waitForRequest("POST", kSendText);
        QVERIFY(sent);
        const Json body = ScreenHarness::bodyOf(*sent);
        // The reply key appears only when replying; keysOf also checks the fields come in this
        // order.
        QStringList expected{QStringLiteral("contact_uid"), QStringLiteral("message_body")};
        if (!replyId.isEmpty())
            expected << QStringLiteral("reply_to_message_wamid");
        QCOMPARE(keysOf(body), expected);
        QCOMPARE(QString::fromStdString(body.value("message_body", "")), QStringLiteral("Two cans, booked."));
        // A missing key reads as empty, which matches the empty replyId of the no-reply row.
        QCOMPARE(QString::fromStdString(body.value("reply_to_message_wamid", "")), replyId);
        // No bubble until the service accepts it.
        QCOMPARE(bubbles(page), 8);
        QVERIFY(page->isSending());
        h.server.clearFaults();
        // Releasing the reply adds one bubble with the sent status, the reply's author and a msg_
        // uid, and removes the reply strip.
        QTRY_COMPARE(bubbles(page), 9);
        QCOMPARE(last(page).message, QStringLiteral("Two cans, booked."));
        QCOMPARE(last(page).status, QStringLiteral("sent"));
        QCOMPARE(last(page).replyToAuthor.value_or(QString()), author);
        QVERIFY(last(page).uid.startsWith(u"msg_"));
        QVERIFY(h.find(QStringLiteral("replyStrip")) == nullptr);
    }

    // The contact's window closes on the devserver after the load, so the send is refused while
    // the page's own state still shows it open.
    void refusedTextComesBackWithoutTheReply()
    {
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        contact(kChatOpen)["is_window_open"] = false;  // the window closed since the load
        page->setReplyTo(message(QStringLiteral("msg_0001"), true));
        typeAndSend(QStringLiteral("Are you there?"));
        // The refusal shows the service's window-closed text and keeps the typed text in the
        // field.
        QCOMPARE(h.barText(), WhatsAppService::kWindowClosedMessage);
        QCOMPARE(h.find<QPlainTextEdit>(QStringLiteral("messageField"))->toPlainText(), QStringLiteral("Are you there?"));
        // The reply strip is cleared even though the send failed, and no bubble is added.
        QVERIFY(h.find(QStringLiteral("replyStrip")) == nullptr);
        QCOMPARE(bubbles(page), 8);
        // The refusal does not change the window state the page holds.
        QVERIFY(page->windowOpenNow());
    }

    // ---- attachments ----

    void attachmentSend_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("bubbleText");
        QTest::addColumn<QString>("status");
        QTest::newRow("caption, sent") << "June prices" << false << "June prices" << "sent";
        QTest::newRow("no caption, sent") << "" << false << "price-list.pdf" << "sent";
        QTest::newRow("refused") << "" << true << "price-list.pdf" << "failed";
    }
    void attachmentSend()
    {
        QFETCH(QString, caption);
        QFETCH(bool, fails);
        QFETCH(QString, bubbleText);
        QFETCH(QString, status);
        // A real file with known bytes, so the uploaded file part can be compared exactly.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("price-list.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 price list");
        file.close();
        // The chooser returns the path without a dialog, so the sheet's document entry picks this
        // file.
        WhatsAppChatScreen::setPathChooserForTesting([path](QWidget*, const QString&, const QStringList&) { return path; });
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        h.click(QStringLiteral("attachButton"));
        QVERIFY(h.sheet());
        h.click(QStringLiteral("attachDocument"));
        QTRY_VERIFY(h.find(QStringLiteral("attachmentStrip")));
        QCOMPARE(h.find<QLabel>(QStringLiteral("attachmentName"))->text(), QStringLiteral("Attached: price-list.pdf"));
        // The fault goes in before the hold, so the reply that is held and later released is the
        // failing one.
        if (fails)
            h.server.injectFault(Fault::JsonServerError, kChatSendMedia);
        h.server.holdReplies(kChatSendMedia);
        typeAndSend(caption);
        const auto sent = h.waitForRequest("POST", kChatSendMedia);
        QVERIFY(sent);
        // Renders each multipart part as name=value, or name=filename|bytes for the file, so the
        // order and content of all five parts are checked together, the caption part included even
        // when empty.
        const auto parts = devhttp::parseMultipart(sent->header("Content-Type"), sent->body);
        QVERIFY(parts);
        QStringList seen;
        for (const auto& p : *parts)
            seen << QString::fromUtf8(p.name + '=' + (p.isFile ? p.fileName + '|' + p.bytes : p.bytes));
        QCOMPARE(seen, QStringList({"contact_uid=ct_51a8e2d9c4", "media_type=document", "file_name=price-list.pdf",
                                    "caption=" + caption, "file=price-list.pdf|%PDF-1.4 price list"}));
        // Unlike text, an attachment adds its bubble at once with status uploading, showing the
        // caption or, without one, the file name.
        QCOMPARE(last(page).status, QStringLiteral("uploading"));
        QCOMPARE(last(page).message, bubbleText);
        h.server.clearFaults();
        QTRY_COMPARE(last(page).status, status);
        QCOMPARE(last(page).message, bubbleText);
        // A success gets a wamid and no error; a refusal gets an error and no wamid, with the
        // server's text in the bar.
        QCOMPARE(last(page).wamid.has_value(), !fails);
        QCOMPARE(last(page).errorMessage.has_value(), fails);
        if (fails)
            QCOMPARE(h.barText(), QStringLiteral("Server Error"));
        // The composer is emptied in both cases.
        QCOMPARE(h.find<QPlainTextEdit>(QStringLiteral("messageField"))->toPlainText(), QString());
    }

    // An upload bubble dropped by a full reload is not brought back when its send answers later.
    void answerAfterAReloadReplacesNothing()
    {
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        page->stageAttachment(QStringLiteral("image"), QStringLiteral("oil.jpg"), "JPEGDATA");
        h.server.holdReplies(kChatSendMedia);
        h.click(QStringLiteral("sendButton"));
        QVERIFY(h.waitForRequest("POST", kChatSendMedia));
        // The uid of the local uploading bubble, to look for after the reload.
        const QString local = last(page).uid;
        // A full load replaces the model with the server's records, which do not include the local
        // bubble.
        QCoro::waitFor(page->fetchMessages());
        QCOMPARE(page->messageModel()->find([&](const WhatsAppMessage& m) { return m.uid == local; }), -1);
        const int count = bubbles(page);
        h.server.clearFaults();
        QTRY_VERIFY(!page->isSending());
        // The send's reply neither adds a row nor restores the local one.
        QCOMPARE(bubbles(page), count);
        QCOMPARE(page->messageModel()->find([&](const WhatsAppMessage& m) { return m.uid == local; }), -1);
    }

    // A zero-byte file is sent as a JSON body rather than multipart, with an empty media_url and
    // the file name.
    void emptyFileGoesThroughTheJsonSend()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        WhatsAppChatScreen::setPathChooserForTesting([path](QWidget*, const QString&, const QStringList&) { return path; });
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        QCoro::waitFor(page->pickAttachment(QStringLiteral("Document")));
        QVERIFY(h.find(QStringLiteral("attachmentStrip")));
        h.click(QStringLiteral("sendButton"));
        const auto sent = h.waitForRequest("POST", kChatSendMedia);
        QVERIFY(sent);
        const Json body = ScreenHarness::bodyOf(*sent);
        QVERIFY(body.is_object());
        // The "?" default tells a missing key apart from an empty value, so media_url is required
        // to be present and empty.
        QCOMPARE(QString::fromStdString(body.value("media_url", "?")), QString());
        QCOMPARE(QString::fromStdString(body.value("file_name", "")), QStringLiteral("empty.txt"));
    }

    void oversizedFileIsRefusedUnread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit; resize makes the size without writing data, and the refusal
        // comes from the size alone.
        QVERIFY(file.resize(WhatsAppChatScreen::kMaxAttachmentBytes + 1));  // sparse: nothing to read
        file.close();
        WhatsAppChatScreen::setPathChooserForTesting([path](QWidget*, const QString&, const QStringList&) { return path; });
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        QCoro::waitFor(page->pickAttachment(QStringLiteral("Video")));
        // The bar prefixes the picker's too-large text with the media kind, and no attachment is
        // staged.
        QCOMPARE(h.barText(), QStringLiteral("Video selection failed: ") + FilePicker::tooLargeText(WhatsAppChatScreen::kMaxAttachmentBytes));
        QVERIFY(!h.find(QStringLiteral("attachmentStrip")));
    }

    // ---- keyboard ----

    void tabWalksTheScreen_data()
    {
        QTest::addColumn<bool>("clip");
        QTest::addColumn<QStringList>("order");  // from the back button, Tab by Tab, back to it
        QTest::newRow("text composer") << false
            << QStringList{"chatTitleArea", "botButton", "refreshChat", "templateButton", "messageList",
                           "attachButton", "messageField", "micButton", "sendButton", "backButton"};
        QTest::newRow("voice preview") << true
            << QStringList{"chatTitleArea", "botButton", "refreshChat", "templateButton", "messageList",
                           "discardAudio", "playPreview", "sendPreview", "backButton"};
    }
    void tabWalksTheScreen()
    {
        QFETCH(bool, clip);
        QFETCH(QStringList, order);
        // A real clip is needed for the preview row to appear.
        fakeRecorder(1536);
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        if (clip) {
            h.click(QStringLiteral("micButton"));
            QTRY_COMPARE(page->recorder()->state(), AudioRecordState::recording);
            h.click(QStringLiteral("stopRecording"));
            QTRY_COMPARE(page->recorder()->state(), AudioRecordState::stopped);
        }
        QWidget* back = h.find(QStringLiteral("backButton"));
        // The window must be active for focus to move with Tab.
        back->activateWindow();
        back->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(back->hasFocus());
        // Presses the key on whatever has focus, then records the name of the widget that has it
        // next.
        const auto walk = [](Qt::Key key, int steps) {
            QStringList visited;
            for (int i = 0; i < steps; ++i) {
                QTest::keyClick(QApplication::focusWidget(), key);
                visited << QApplication::focusWidget()->objectName();
            }
            return visited;
        };
        QCOMPARE(walk(Qt::Key_Tab, int(order.size())), order);
        // The reverse walk starts from the back button, so the expected names are the forward list
        // reversed without its last entry, ending back at backButton: for the text composer,
        // sendButton, micButton and so on down to chatTitleArea, then backButton.
        QStringList backwards{order.rbegin() + 1, order.rend()};
        backwards << QStringLiteral("backButton");
        QCOMPARE(walk(Qt::Key_Backtab, int(order.size())), backwards);
    }

    // ---- voice notes ----

    // The preview row's bar: play, pause (the bar holds), play again (on from there), the end
    // (full, the play button back), and a new play from the start.
    void voicePreviewPausesAndResumes()
    {
        fakeRecorder(1536);
        // A 30 ms second interval makes the preview last long enough to pause partway; the guard
        // restores 1 ms even if a check fails.
        CorvaniAudioRecorder::setTickIntervalsForTesting(15ms, 30ms);
        const auto restore = qScopeGuard([] { CorvaniAudioRecorder::setTickIntervalsForTesting(15ms, 1ms); });
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        CorvaniAudioRecorder* rec = page->recorder();
        h.click(QStringLiteral("micButton"));
        // At least three seconds recorded gives a clip long enough to pause partway.
        QTRY_VERIFY(rec->elapsed() >= 3s);
        h.click(QStringLiteral("stopRecording"));
        QTRY_COMPARE(rec->state(), AudioRecordState::stopped);
        auto* bar = h.find<QProgressBar>(QStringLiteral("previewProgress"));
        auto* play = h.find<QToolButton>(QStringLiteral("playPreview"));
        QVERIFY(bar && play);
        // The bar runs from 0 to 1000 and starts empty.
        QCOMPARE(bar->value(), 0);

        h.click(QStringLiteral("playPreview"));
        QCOMPARE(play->toolTip(), QStringLiteral("Pause"));
        // Waits until at least a quarter has played before pausing.
        QTRY_VERIFY(bar->value() >= 250);
        h.click(QStringLiteral("playPreview"));  // pause
        // The pause leaves the bar below full and the recorder back in stopped.
        const int paused = bar->value();
        QVERIFY(paused < 1000);
        QCOMPARE(rec->state(), AudioRecordState::stopped);
        QCOMPARE(play->toolTip(), QStringLiteral("Play Preview"));
        // Long enough for several ticks, which must not move a paused bar.
        QTest::qWait(200);  // several ticks' time
        QCOMPARE(bar->value(), paused);

        h.click(QStringLiteral("playPreview"));  // resume
        QCOMPARE(rec->state(), AudioRecordState::previewing);
        // Resuming continues from the paused point rather than restarting from zero.
        QVERIFY2(bar->value() >= paused, "the preview started over");
        QTRY_VERIFY(bar->value() > paused);
        // Playing to the end returns the recorder to stopped with the bar full at 1000 and the
        // play tooltip back.
        QTRY_COMPARE(rec->state(), AudioRecordState::stopped);
        QCOMPARE(bar->value(), 1000);
        QCOMPARE(play->toolTip(), QStringLiteral("Play Preview"));

        // A play after the end starts over, so the bar drops below the paused point, and the clip
        // is still kept.
        h.click(QStringLiteral("playPreview"));  // after the end: from the start
        QVERIFY(bar->value() < paused);
        QVERIFY(rec->clip().has_value());
    }


    // A voice note sends only its own caption and leaves text typed earlier in the composer.
    void voiceNoteSend()
    {
        fakeRecorder(1536);
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        h.type(QStringLiteral("messageField"), QStringLiteral("typed before"));
        h.click(QStringLiteral("micButton"));
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::recording);
        // At least five seconds recorded, so the duration shown has a real value.
        QTRY_VERIFY(page->recorder()->elapsed() >= 5s);
        h.click(QStringLiteral("stopRecording"));
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::stopped);
        const QString duration = page->recorder()->clip()->formattedDuration();
        // The 1536-byte file shows as 1.5 KB in the preview line.
        QVERIFY(h.find<QLabel>(QStringLiteral("previewText"))->text().endsWith(u" - 1.5 KB WAV"));
        h.click(QStringLiteral("sendPreview"));
        const auto sent = h.waitForRequest("POST", kChatSendMedia);
        QVERIFY(sent);
        // The upload's caption is "Voice message (duration)" with the clip's formatted duration,
        // and the typed text is not sent.
        QVERIFY(sent->body.contains("Voice message (" + duration.toUtf8() + ")"));
        QVERIFY(!sent->body.contains("typed before"));
        QTRY_COMPARE(last(page).status, QStringLiteral("sent"));
        QCOMPARE(last(page).mediaType.value_or(QString()), QStringLiteral("audio"));
        // The delivery message writes the same 1536 bytes as 1 KB.
        QCOMPARE(h.barText(), QStringLiteral("Voice note (%1, 1 KB) delivered to WhatsApp Cloud API.").arg(duration));
        QCOMPARE(h.find<QPlainTextEdit>(QStringLiteral("messageField"))->toPlainText(), QStringLiteral("typed before"));
    }

    // A recording the plug-in did not deliver is never previewed: its reason shows and the
    // stand-in goes, whether the stop or a send ended the recording.
    void failedRecordingIsNotPreviewed_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("startRefusal");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("bar");
        QTest::newRow("nothing delivered, stopped") << 0 << "" << "stopRecording" << "Recording failed: No audio was recorded.";
        QTest::newRow("refused start, stopped") << 0 << "Encoder missing" << "stopRecording"
                                                << "Recording failed: Encoder missing";
        QTest::newRow("refused start, sent while recording") << 0 << "Encoder missing" << "sendVoice"
                                                             << "Recording failed: Encoder missing";
    }
    void failedRecordingIsNotPreviewed()
    {
        QFETCH(int, written);
        QFETCH(QString, startRefusal);
        QFETCH(QString, ending);
        QFETCH(QString, bar);
        fakeRecorder(written, startRefusal);
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        const int before = bubbles(page);
        h.server.clearRequests();
        h.click(QStringLiteral("micButton"));
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::recording);
        // The data row names the button that ends the recording.
        h.click(ending);
        QTRY_COMPARE(h.barText(), bar);
        // After a failure the recorder is idle with no clip and no preview row, and nothing is
        // added or uploaded.
        QCOMPARE(page->recorder()->state(), AudioRecordState::idle);
        QVERIFY(!page->recorder()->clip());
        QVERIFY(!h.find(QStringLiteral("playPreview")));
        QCOMPARE(bubbles(page), before);
        QCOMPARE(h.countRequests("POST", kChatSendMedia), 0);
    }

    // With no recording handler, the recorder still records; sending it gives a failed bubble with
    // the no-recording text and no upload.
    void syntheticClipIsNeverUploaded()
    {
        // No recording plug-in: the recorder makes a stand-in clip.
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        h.click(QStringLiteral("micButton"));
        QTRY_COMPARE(page->recorder()->state(), AudioRecordState::recording);
        h.server.clearRequests();
        h.click(QStringLiteral("sendVoice"));
        QTRY_COMPARE(last(page).status, QStringLiteral("failed"));
        QCOMPARE(last(page).errorMessage.value_or(QString()), CorvaniAudioRecorder::kNoRecordingMessage);
        QCOMPARE(h.countRequests("POST", kChatSendMedia), 0);
    }

    void recordingLabel()
    {
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        // Starts the recorder directly and waits until it reports the start succeeded.
        QVERIFY(QCoro::waitFor(page->recorder()->startRecording()));
        QTRY_VERIFY(page->recorder()->elapsed() >= 1s);
        QVERIFY(h.find<QLabel>(QStringLiteral("recordingTime"))->text().startsWith(u"Recording: 00:0"));
        QCOMPARE(WhatsAppChatScreen::recordingLabel(75min), QStringLiteral("Recording: 75:00"));
        QCOMPARE(WhatsAppChatScreen::recordingLabel(65s), QStringLiteral("Recording: 01:05"));
    }

    // ---- bubbles ----

    void statusGlyphs_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("glyph");
        QTest::newRow("READ") << "READ" << "read";
        QTest::newRow("delivered") << "delivered" << "delivered";
        QTest::newRow("sent") << "sent" << "sent";
        QTest::newRow("accepted") << "accepted" << "sent";
        QTest::newRow("uploading") << "uploading" << "busy";
        QTest::newRow("pending") << "Pending" << "busy";
        QTest::newRow("failed") << "failed" << "failed";
        QTest::newRow("sending") << "sending" << "clock";
        QTest::newRow("empty") << "" << "clock";
    }
    void statusGlyphs()
    {
        QFETCH(QString, status);
        QFETCH(QString, glyph);
        QCOMPARE(chatbubbles::statusGlyph(status), glyph);
    }

    // Only the exact lowercase media types audio, image and document choose their own kind; any
    // other spelling, video, or no type at all falls back to text.
    void contentKinds_data()
    {
        QTest::addColumn<QString>("mediaType");
        QTest::addColumn<int>("kind");
        QTest::newRow("audio") << "audio" << int(chatbubbles::Kind::audio);
        QTest::newRow("Audio is text") << "Audio" << int(chatbubbles::Kind::text);
        QTest::newRow("image") << "image" << int(chatbubbles::Kind::image);
        QTest::newRow("IMAGE is text") << "IMAGE" << int(chatbubbles::Kind::text);
        QTest::newRow("document") << "document" << int(chatbubbles::Kind::document);
        QTest::newRow("video is text") << "video" << int(chatbubbles::Kind::text);
        QTest::newRow("none") << QString() << int(chatbubbles::Kind::text);
    }
    void contentKinds()
    {
        QFETCH(QString, mediaType);
        QFETCH(int, kind);
        WhatsAppMessage m;
        // A null string leaves mediaType unset, which is the "none" row.
        if (!mediaType.isNull())
            m.mediaType = mediaType;
        QCOMPARE(int(chatbubbles::kindOf(m)), kind);
    }

    // The card line is a label from the file extension, matched regardless of case, followed by "
    // • size" when a size is set; with no file name it reads as a PDF named Document.pdf.
    void documentCards_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("fileSize");
        QTest::addColumn<QString>("line");
        QTest::newRow("no name, no size") << QString() << QString() << "PDF Document";
        QTest::newRow("pdf with size") << "a.PDF" << "248 KB" << "PDF Document • 248 KB";
        QTest::newRow("xlsx") << "stock.xlsx" << QString() << "Spreadsheet";
        QTest::newRow("csv") << "stock.csv" << QString() << "Spreadsheet";
        QTest::newRow("docx") << "terms.docx" << QString() << "Document";
        QTest::newRow("other") << "notes.txt" << "2 KB" << "Document • 2 KB";
    }
    void documentCards()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, fileSize);
        QFETCH(QString, line);
        WhatsAppMessage m;
        if (!fileName.isNull())
            m.fileName = fileName;
        if (!fileSize.isNull())
            m.fileSize = fileSize;
        QCOMPARE(chatbubbles::documentLine(m), line);
        if (fileName.isNull())
            QCOMPARE(chatbubbles::documentName(m), QStringLiteral("Document.pdf"));
    }

    // Which timestamps the details dialog shows for three seeded messages; "x" stands for any
    // value other than "—", and wamidRow says whether a WAMID row exists.
    void detailsDialog_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("delivered");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("wamidRow");
        QTest::newRow("all three times") << "msg_0002" << "x" << "x" << true;
        QTest::newRow("delivered only") << "msg_0005" << "x" << "—" << true;
        QTest::newRow("sent only") << "msg_0007" << "—" << "—" << true;
    }
    void detailsDialog()
    {
        QFETCH(QString, uid);
        QFETCH(QString, delivered);
        QFETCH(QString, read);
        QFETCH(bool, wamidRow);
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        // The row holding this uid in the loaded model.
        const int row = page->messageModel()->find([&](const WhatsAppMessage& m) { return m.uid == uid; });
        QVERIFY(row >= 0);
        // The status icon is hit-tested in the delegate: click where it is painted.
        ChatListView* list = page->messageList();
        // Scrolls the row into view and waits so its rect is final before hit-testing.
        list->scrollTo(page->messageModel()->index(row, 0));
        QTest::qWait(300);
        const QRect rect = list->visualRect(page->messageModel()->index(row, 0));
        QStyleOptionViewItem option;
        option.rect = rect;
        option.font = list->font();
        // The delegate's layout for this row gives where the status icon is painted; clicking its
        // centre is what opens the dialog.
        const auto layout = page->bubbleDelegate()->layout(page->messageModel()->at(row), rect, list->font());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout.status.center());
        QPointer<QDialog> dialog = h.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("messageDetails"));
        const auto value = [&](const char* label) {
            auto* l = dialog->findChild<QLabel*>(QStringLiteral("detail_") + QLatin1String(label));
            return l ? l->text() : QStringLiteral("<none>");
        };
        QVERIFY(value("Sent") != u"—");
        // Each time is reduced to "—" or "x", so the comparison does not depend on the exact
        // format.
        QCOMPARE(value("Delivered") == u"—" ? QStringLiteral("—") : QStringLiteral("x"), delivered);
        QCOMPARE(value("Read") == u"—" ? QStringLiteral("—") : QStringLiteral("x"), read);
        QCOMPARE(value("Meta WAMID") != u"<none>", wamidRow);
        dialog->reject();
    }

    // The first row is an incoming message, and asking for its details opens nothing within 200
    // ms.
    void incomingHasNoDetails()
    {
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        page->showMessageDetails(0);  // msg_0001 is the customer's
        QVERIFY(!h.dialog(200));
    }

    // Voice label from the stored duration: none falls back to 0:04, 5 s gives 0:05, 75 s gives
    // 1:15.
    void voiceLabels_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("label");
        QTest::newRow("no duration") << 0 << "0:04";
        QTest::newRow("five seconds") << 5 << "0:05";
        QTest::newRow("seventy-five seconds") << 75 << "1:15";
    }
    void voiceLabels()
    {
        QFETCH(int, duration);
        QFETCH(QString, label);
        WhatsAppMessage m = message(QStringLiteral("v"), true);
        if (duration)
            m.durationSeconds = duration;
        // With an empty playback state the label shows the message's whole length.
        QCOMPARE(chatbubbles::voiceLabelFor(m, VoicePlayback{}), label);
        // Bars are computed from the message, so the same message always gives the same 14 bars.
        QCOMPARE(chatbubbles::voiceBars(m), chatbubbles::voiceBars(m));
        QCOMPARE(chatbubbles::voiceBars(m).size(), 14);
    }

    // Heights kept per message and width match a fresh measure as the width changes back and
    // forth, and the height a paint lays out is the height the view was told.
    void bubbleHeightsFollowTheWidth()
    {
        const QString longText = QStringLiteral("Your order has been packed and will leave the warehouse this afternoon; "
                                                "the courier brings it tomorrow before noon, please keep your phone near.");
        std::vector<WhatsAppMessage> rows;
        rows.push_back(message(QStringLiteral("short"), true, QStringLiteral("Thanks!")));
        rows.push_back(message(QStringLiteral("long"), false, longText));
        rows.push_back(message(QStringLiteral("lines"), true, QStringLiteral("One\nTwo\nThree")));
        WhatsAppMessage image = message(QStringLiteral("image"), false, longText);
        image.mediaType = QStringLiteral("image");
        image.fileName = QStringLiteral("photo.jpg");
        image.reactions = {QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"), QStringLiteral("🙏")};
        image.errorMessage = QStringLiteral("Failed");
        image.isStarred = true;
        image.timeFormatted = QStringLiteral("11:45 PM");
        rows.push_back(image);
        WhatsAppMessage document = message(QStringLiteral("document"), true, QString());
        document.mediaType = QStringLiteral("document");
        document.fileName = QStringLiteral("invoice.pdf");
        rows.push_back(document);
        WhatsAppMessage voice = message(QStringLiteral("voice"), false, QString());
        voice.mediaType = QStringLiteral("audio");
        rows.push_back(voice);
        WhatsAppMessage reply = message(QStringLiteral("reply"), false, QStringLiteral("Sure, see below"));
        reply.replyToSnippet = longText;
        reply.replyToAuthor = QStringLiteral("You");
        rows.push_back(reply);
        ChatMessageModel model;
        model.setRecords(rows);

        VoicePlayback playback;
        // One delegate kept over all widths, so any height it keeps for a message is tested
        // against one measured fresh.
        ChatBubbleDelegate kept(&playback);
        QStyleOptionViewItem option;
        option.font = QApplication::font();
        // The widths go back to 1000 and 260 after other widths, so a height kept from a different
        // width would show as a mismatch.
        for (const int width : {1000, 420, 1000, 260, 700, 260}) {
            option.rect = QRect(0, 0, width, 40);
            ChatBubbleDelegate fresh(&playback);
            for (int row = 0; row < model.size(); ++row) {
                const QModelIndex index = model.index(row, 0);
                const int height = kept.sizeHint(option, index).height();
                // The uid and width in the failure message point to the bubble and width that went
                // wrong.
                QVERIFY2(height == fresh.sizeHint(option, index).height(),
                         qPrintable(model.at(row).uid + QStringLiteral(" at ") + QString::number(width)));
                // The height a paint lays out must equal the size the view was given.
                QCOMPARE(kept.layout(model.at(row), option.rect, option.font).height, height);
            }
        }
        // The long text wraps at the narrow width and not at the wide one.
        option.rect = QRect(0, 0, 1000, 40);
        // The long outgoing text is taller at 260 than at 1000, proving it wraps.
        const int wide = kept.sizeHint(option, model.index(1, 0)).height();
        option.rect = QRect(0, 0, 260, 40);
        QVERIFY(kept.sizeHint(option, model.index(1, 0)).height() > wide);
    }

    // A word longer than the bubble is wide (a link) wraps inside itself: every character is
    // painted, and inside the bubble, at both widths, for a text and for an image's caption.
    void longWordWrapsInsideTheBubble_data()
    {
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<bool>("image");
        QTest::addColumn<int>("width");
        QTest::newRow("incoming text 1280") << true << false << 1280;
        QTest::newRow("outgoing text 700") << false << false << 700;
        QTest::newRow("outgoing text 1280") << false << false << 1280;
        QTest::newRow("incoming caption 700") << true << true << 700;
    }
    void longWordWrapsInsideTheBubble()
    {
        QFETCH(bool, incoming);
        QFETCH(bool, image);
        QFETCH(int, width);
        // A 300-character link with no spaces: the prefix is repeated with a fixed chunk and cut,
        // so nothing in it offers a break point.
        QString link = QStringLiteral("https://shop.sunrise.test/track/");
        while (link.size() < 300)
            link += QStringLiteral("a7f3c9e1b5d2");
        link.truncate(300);
        Json record{{"uid", "m_link"}, {"contact_uid", kChatOpen.toStdString()},
                 {"message", (QStringLiteral("Track your parcel here: ") + link + QStringLiteral(" and tell us.")).toStdString()},
                 {"is_incoming", incoming}, {"messaged_at", "2099-01-01T00:00:00Z"}};
        if (image) {
            record["media_type"] = "image";
            record["file_name"] = "parcel.jpg";
        }
        // Added to the devserver before the screen opens, so it is the last message loaded.
        ws()["messages"].push_back(record);
        WhatsAppChatScreen* page = open(kChatOpen, true, width);
        QVERIFY(loaded(page));
        ChatListView* list = page->messageList();
        QTRY_VERIFY(list->atBottom());
        const int at = bubbles(page) - 1;
        QCOMPARE(last(page).uid, QStringLiteral("m_link"));
        QStyleOptionViewItem option;
        option.rect = list->visualRect(page->messageModel()->index(at, 0));
        option.font = list->font();
        // The bubble's rect from the delegate layout for this row's rect must lie fully inside the
        // viewport.
        const QRect bubble = page->bubbleDelegate()->layout(last(page), page->bubbleDelegate()->rowRect(option), option.font).bubble;
        QVERIFY(list->viewport()->rect().contains(bubble));
        // Screenshot named after the width and the data tag with spaces turned to underscores,
        // e.g. whatsapp_chat_long_link_700x720_outgoing_text_700.
        saveScreenshot(h.window.get(), QStringLiteral("whatsapp_chat_long_link_%1x720_%2").arg(width).arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));

        // Renders the viewport into a device that records each painted text with its box.
        TextDevice device(list->viewport()->size());
        list->viewport()->render(&device);
        QString painted;
        for (int i = 0; i < device.texts().size(); ++i) {
            const QRectF box = device.boxes().at(i);
            // Texts centred outside this row belong to other messages and are skipped.
            if (!option.rect.contains(box.center().toPoint()))
                continue;  // another message
            // Every piece of this message must lie within the bubble, allowing one pixel at the
            // right edge.
            QVERIFY2(box.left() >= bubble.left() && box.right() <= bubble.right() + 1,
                     qPrintable(QStringLiteral("\"%1\" painted at x %2..%3, the bubble spans %4..%5")
                                    .arg(device.texts().at(i).left(40)).arg(box.left()).arg(box.right()).arg(bubble.left()).arg(bubble.right())));
            painted += device.texts().at(i);
        }
        // Line separators inserted at wraps are removed first, after which the whole link must be
        // present, proving no character was lost.
        QVERIFY2(painted.remove(QChar::LineSeparator).contains(link), qPrintable(painted.left(400)));
    }

    void playbackPausesResumesAndStops()
    {
        // A 20 ms tick, which is also how the ticker is found below.
        WhatsAppChatScreen::setPlaybackTickForTesting(20ms);
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        WhatsAppMessage five = message(QStringLiteral("v5"), true, QString());
        five.mediaType = QStringLiteral("audio");
        five.durationSeconds = 5;
        // Two five-second audio rows at the end of the model; row is the first of them.
        page->messageModel()->append(five);
        WhatsAppMessage other = five;
        other.uid = QStringLiteral("v_other");
        page->messageModel()->append(other);
        const int row = page->messageModel()->size() - 2;
        // Toggling a row plays, pauses and resumes it.
        page->togglePlayback(row);
        QTRY_VERIFY(page->playback().progress >= 0.5);
        page->togglePlayback(row);  // pause
        const double paused = page->playback().progress;
        QVERIFY(!page->playback().playing);
        // While paused, the label shows the whole length rather than the time left.
        QCOMPARE(chatbubbles::voiceLabelFor(five, page->playback()), QStringLiteral("0:05"));
        // Half of five seconds played leaves 0:03.
        VoicePlayback half{QStringLiteral("v5"), true, 0.5};
        // While playing, the label counts down: 5 s × (1 − 0.5) = 2.5 s left, which is shown as
        // 0:03.
        QCOMPARE(chatbubbles::voiceLabelFor(five, half), QStringLiteral("0:03"));
        page->togglePlayback(row);  // resume from where it paused
        QVERIFY(page->playback().playing);
        QVERIFY(page->playback().progress >= paused);
        // Another bubble starts from its beginning.
        page->togglePlayback(row + 1);
        QCOMPARE(page->playback().uid, QStringLiteral("v_other"));
        QVERIFY(page->playback().progress < 0.2);
        // The end brings the bubble back to rest.
        QTRY_VERIFY_WITH_TIMEOUT(!page->playback().playing, kEventWaitMs);
        QCOMPARE(page->playback().progress, 0.0);
        // Closing the page while playing stops the ticker.
        page->togglePlayback(row);
        QVERIFY(page->playback().playing);
        QTimer* ticker = nullptr;
        // The active 20 ms timer is the playback ticker.
        for (QTimer* t : page->findChildren<QTimer*>())
            if (t->isActive() && t->interval() == 20)
                ticker = t;
        QVERIFY(ticker);
        // Hiding the page alone must stop the ticker.
        page->hide();
        QTRY_VERIFY(!ticker->isActive());
    }

    // The viewer's window title is the image's file name as the customer sent it: whole while
    // ordinary, a "[*]" in it shown as written, a huge one capped.
    void imageOpensTheViewer_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        QTest::newRow("ordinary") << QStringLiteral("groundnut-oil-5l.jpg") << QStringLiteral("groundnut-oil-5l.jpg");
        QTest::newRow("a long ordinary name") << QString(200, QLatin1Char('n')) + QStringLiteral(".jpg")
                                              << QString(200, QLatin1Char('n')) + QStringLiteral(".jpg");
        QTest::newRow("a modified marker") << QStringLiteral("[*] price list.jpg") << QStringLiteral("[*] price list.jpg");
        QTest::newRow("a doubled marker") << QStringLiteral("a[*][*]b.jpg") << QStringLiteral("a[*][*]b.jpg");
        QTest::newRow("a megabyte") << QString(1 << 20, QLatin1Char('m'))
                                        << QString(1000, QLatin1Char('m')) + QChar(0x2026);
    }
    void imageOpensTheViewer()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        // Renames the seeded image message before opening, so the viewer gets the data row's name.
        for (Json& m : h.server.collection(1, "messages"))
            if (m.value("uid", "") == "msg_0003")
                m["file_name"] = fileName.toStdString();
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        const int row = page->messageModel()->find([](const WhatsAppMessage& m) { return m.uid == u"msg_0003"; });
        ChatListView* list = page->messageList();
        list->scrollTo(page->messageModel()->index(row, 0));
        QTest::qWait(300);
        const QRect rect = list->visualRect(page->messageModel()->index(row, 0));
        const auto layout = page->bubbleDelegate()->layout(page->messageModel()->at(row), rect, list->font());
        // Clicking the centre of the painted content opens the viewer.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout.content.center());
        QPointer<QDialog> viewer = h.dialog();
        QVERIFY(viewer);
        QCOMPARE(viewer->objectName(), QStringLiteral("mediaViewer"));
        QCOMPARE(viewer->windowHandle()->title(), title);
        QCOMPARE(viewer->findChild<QLabel*>("viewerTitle")->text(), title);
        // The message has no text, so there is no caption label, and the viewer has no push
        // buttons.
        QVERIFY(!viewer->findChild<QLabel*>("viewerCaption"));  // no text, so no caption
        QVERIFY(viewer->findChildren<QPushButton*>().isEmpty());
        viewer->reject();
    }

    // ---- templates ----

    void placeholders_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("placeholders");
        QTest::newRow("one twice and two") << "Hi {{1}} and {{1}}, order {{2}}" << QStringList{"1", "2"};
        QTest::newRow("ten after two") << "Invoice {{10}} due {{2}}" << QStringList{"2", "10"};
        QTest::newRow("written forms kept apart") << "{{01}} {{1}} {{001}} {{0}}" << QStringList{"0", "1", "01", "001"};
        QTest::newRow("beyond 64 bits") << "{{99999999999999999999}} {{18446744073709551616}} {{3}}"
                                        << QStringList{"3", "18446744073709551616", "99999999999999999999"};
        // Only digits directly between the braces count, so a spaced, lettered or empty
        // placeholder is no placeholder.
        QTest::newRow("spaces and letters ignored") << "{{ 1 }} {{x}} {{}}" << QStringList{};
        QTest::newRow("none") << "We are open." << QStringList{};
    }
    void placeholders()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, placeholders);
        QCOMPARE(templates::placeholdersOf(body), placeholders);
    }

    void templatePreviewReplacesInOrder()
    {
        // Placeholder after placeholder: a value that itself holds "{{2}}" is replaced in turn.
        const QString body = QStringLiteral("Hello {{1}}! Good news {{1}}, order {{2}}.");
        // The value for key 1 holds "{{2}}" and is trimmed to "Asha {{2}}"; keys are replaced one
        // at a time in the given order, so key 2's turn also fills the {{2}} that key 1 brought
        // in.
        QMap<QString, QString> values{{QStringLiteral("1"), QStringLiteral(" Asha {{2}} ")}, {QStringLiteral("2"), QStringLiteral("#42")}};
        QCOMPARE(templates::preview(body, {QStringLiteral("1"), QStringLiteral("2")}, values),
                 QStringLiteral("Hello Asha #42! Good news Asha #42, order #42."));
        // A blank value leaves its placeholder as written, including the one brought in by key 1.
        values[QStringLiteral("2")] = QStringLiteral("  ");
        QCOMPARE(templates::preview(body, {QStringLiteral("1"), QStringLiteral("2")}, values),
                 QStringLiteral("Hello Asha {{2}}! Good news Asha {{2}}, order {{2}}."));
    }

    // Reading a template record: template_name and _uid are accepted where name and uid are
    // missing, the language defaults to en, and a missing title comes from the name upper-cased
    // with underscores as spaces, e.g. follow_up gives FOLLOW UP.
    void templateReader_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("full") << R"({"name":"order_confirmation","uid":"tpl_1","language":"hi","title":"Order"})"
                              << "order_confirmation" << "tpl_1" << "hi" << "Order";
        QTest::newRow("alternatives") << R"({"template_name":"follow_up","_uid":"tpl_6"})" << "follow_up" << "tpl_6" << "en"
                                      << "FOLLOW UP";
        // An empty record still gives a usable template named Template with no uid.
        QTest::newRow("nothing") << "{}" << "Template" << "<none>" << "en" << "TEMPLATE";
    }
    void templateReader()
    {
        QFETCH(QString, json);
        QFETCH(QString, name);
        QFETCH(QString, uid);
        QFETCH(QString, language);
        QFETCH(QString, title);
        const templates::MessageTemplate t = templates::MessageTemplate::fromJson(*cjson::parse(json.toUtf8()));
        QCOMPARE(t.name, name);
        QCOMPARE(t.uid.value_or(QStringLiteral("<none>")), uid);
        QCOMPARE(t.language, language);
        QCOMPARE(t.title, title);
    }

    // Keys are the digits as written: "{{01}}" is not "{{1}}", and a number beyond 32 bits stays itself.
    void templateParametersKeepTheirWrittenKeys()
    {
        // Replaces the devserver's templates with one whose placeholders differ only in how they
        // are written.
        ws()["templates"] = Json::array({Json{{"name", "codes"}, {"uid", "tpl_codes"}, {"language", "en"},
                                              {"body", "Code {{01}} for {{1}}, ref {{4294967297}}."}}});
        WhatsAppChatScreen* page = open(kChatClosed, true, 1280, QStringLiteral("Arjun Nair"));
        QVERIFY(loaded(page));
        h.click(QStringLiteral("templateButton"));
        QVERIFY(h.sheet());
        QTRY_VERIFY(h.find(QStringLiteral("templateRow_0")));
        h.click(QStringLiteral("templateRow_0"));
        QVERIFY(h.dialog());
        // Placeholder 1 is filled with the contact name; the others start empty.
        QCOMPARE(h.find<QLineEdit>(QStringLiteral("placeholder_1"))->text(), QStringLiteral("Arjun Nair"));
        QVERIFY(h.find<QLineEdit>(QStringLiteral("placeholder_01"))->text().isEmpty());
        h.type(QStringLiteral("placeholder_01"), QStringLiteral("7731"));
        h.type(QStringLiteral("placeholder_4294967297"), QStringLiteral("R-2"));
        h.click(QStringLiteral("submitButton"));
        const auto sent = h.waitForRequest("POST", kChatSendTemplate);
        QVERIFY(sent);
        // The parameters go out under their written keys, in the same order placeholdersOf gives.
        QCOMPARE(QString::fromStdString(ScreenHarness::bodyOf(*sent)["parameters"].dump()),
                 QStringLiteral(R"({"1":"Arjun Nair","01":"7731","4294967297":"R-2"})"));
        // The sent bubble shows the body with every placeholder replaced.
        QTRY_COMPARE(last(page).message, QStringLiteral("Code 7731 for Arjun Nair, ref R-2."));
    }

    // A sent template opens the page's window for 24 hours, and the next load puts back whatever
    // the service reports.
    void templateWithParametersOpensTheWindowUntilTheNextLoad()
    {
        WhatsAppChatScreen* page = open(kChatClosed, true, 1280, QStringLiteral("Arjun Nair"));
        QVERIFY(loaded(page));
        QVERIFY(!page->windowOpenNow());
        h.click(QStringLiteral("templateButton"));
        BottomSheet* sheet = h.sheet();
        QVERIFY(sheet);
        // The first seeded template has placeholders 1 and 2.
        h.click(QStringLiteral("templateRow_0"));  // order_confirmation: {{1}} and {{2}}
        QPointer<QDialog> dialog = h.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Template Parameters: order_confirmation"));
        QCOMPARE(h.find<QLineEdit>(QStringLiteral("placeholder_1"))->text(), QStringLiteral("Arjun Nair"));
        // The spaces around the value are trimmed before it is sent.
        h.type(QStringLiteral("placeholder_2"), QStringLiteral(" #SO-1042 "));
        h.server.holdReplies(kChatSendTemplate);
        h.click(QStringLiteral("submitButton"));
        const auto sent = h.waitForRequest("POST", kChatSendTemplate);
        QVERIFY(sent);
        const Json body = ScreenHarness::bodyOf(*sent);
        QCOMPARE(QString::fromStdString(body["template_uid"].get<std::string>()), QStringLiteral("tpl_1a2b3c4d5e"));
        QCOMPARE(QString::fromStdString(body["parameters"].dump()), QStringLiteral(R"({"1":"Arjun Nair","2":"#SO-1042"})"));
        // A template bubble is added while the send is held, with status sending and the filled-in
        // text.
        QTRY_COMPARE(last(page).status, QStringLiteral("sending"));
        QCOMPARE(last(page).message, QStringLiteral("Hi Arjun Nair, your order #SO-1042 is confirmed and will be shipped soon."));
        h.server.clearFaults();
        QTRY_COMPARE(last(page).status, QStringLiteral("sent"));
        QVERIFY(last(page).wamid);
        // Success gives a wamid, opens the window with 24 hours left and enables the composer.
        QVERIFY(page->windowOpenNow());
        QCOMPARE(page->hoursRemaining(), 24);
        QCOMPARE(h.barText(), QStringLiteral("Template \"order_confirmation\" dispatched. 24-hr session window refreshed."));
        QVERIFY(h.find<QPlainTextEdit>(QStringLiteral("messageField"))->isEnabled());
        // The next load brings the service's window back.
        QCoro::waitFor(page->fetchMessages(true));
        QVERIFY(!page->windowOpenNow());
    }

    void templateWithoutUidOrName()
    {
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        ws()["templates"].push_back(Json{{"body", "Thanks for visiting."}});
        h.server.clearRequests();
        // A template with a name and no uid is sent by name and language, with no template_uid
        // key.
        page->handleTemplateSelection(templates::MessageTemplate::fromJson(Json{{"name", "store_hours"}, {"body", "We are open."}}));
        auto sent = h.waitForRequest("POST", kChatSendTemplate);
        QVERIFY(sent);
        QCOMPARE(keysOf(ScreenHarness::bodyOf(*sent)),
                 (QStringList{"contact_uid", "template_name", "template_language"}));
        QTRY_COMPARE(last(page).status, QStringLiteral("sent"));
        // No name: sent as "Template", which the service does not know.
        h.server.clearRequests();
        // A template with no name at all is sent under the default name Template; the devserver
        // does not know it, so the bubble fails and its reply text shows.
        page->handleTemplateSelection(templates::MessageTemplate::fromJson(Json{{"body", "Thanks for visiting."}}));
        sent = h.waitForRequest("POST", kChatSendTemplate);
        QVERIFY(sent);
        QCOMPARE(QString::fromStdString(ScreenHarness::bodyOf(*sent).value("template_name", "")), QStringLiteral("Template"));
        QTRY_COMPARE(last(page).status, QStringLiteral("failed"));
        QCOMPARE(h.barText(), QStringLiteral("Template not found."));
    }

    void templateFailureShowsItsText()
    {
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        // Replaces the template route with one that fails with empty text, so the bar falls back
        // to a generic message.
        h.server.route("POST", QStringLiteral("/api/vendor/chat/send-template"), true,
                       [](const DevServer::Request&) { return DevServer::Reply::fail(QString()); });
        page->handleTemplateSelection(templates::MessageTemplate::fromJson(Json{{"name", "store_hours"}, {"body", "We are open."}}));
        QTRY_COMPARE(last(page).status, QStringLiteral("failed"));
        QCOMPARE(h.barText(), QStringLiteral("Failed to dispatch template."));
        // A failed template send leaves the page's window state as it was.
        QVERIFY(page->windowOpenNow());
        // Puts the standard routes back for later tests.
        registerWhatsAppRoutes(h.server);
    }

    void templateSheetFaces()
    {
        WhatsAppChatScreen* page = open();
        QVERIFY(loaded(page));
        // The template list fails once, so the sheet first shows its error face with the server's
        // text.
        h.server.injectFault(Fault::JsonServerError, "/api/vendor/templates");
        h.click(QStringLiteral("templateButton"));
        QVERIFY(h.sheet());
        QCOMPARE(h.waitFor<QLabel>(QStringLiteral("templateError"))->text(), QStringLiteral("Server Error"));
        h.click(QStringLiteral("templateRetry"));
        // Retrying loads the list; a row 7 means at least eight templates arrived.
        QVERIFY(h.waitFor(QStringLiteral("templateRow_7")));
        h.sheet()->dismiss();
        // With no templates the sheet shows its empty face.
        ws()["templates"] = Json::array();
        h.click(QStringLiteral("templateButton"));
        QVERIFY(h.waitFor(QStringLiteral("templatesEmpty")));
    }

    // ---- direct-number chat ----

    void directValidation_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phoneError");
        QTest::addColumn<QString>("messageError");
        QTest::newRow("6 digits") << "98765 4" << "Hi" << "Valid digits (7-15)" << "";
        QTest::newRow("7 digits") << "987-6543" << "Hi" << "" << "";
        QTest::newRow("15 digits") << "+(98) 7654 3210 12345" << "Hi" << "" << "";
        QTest::newRow("16 digits") << "9876543210123456" << "Hi" << "Valid digits (7-15)" << "";
        QTest::newRow("blank message") << "9876543210" << "   " << "" << "Please enter message content";
        QTest::newRow("both") << "  " << "" << "Please enter phone number" << "Please enter message content";
    }
    void directValidation()
    {
        QFETCH(QString, phone);
        QFETCH(QString, text);
        QFETCH(QString, phoneError);
        QFETCH(QString, messageError);
        QCOMPARE(DirectNumberChatScreen::phoneError(phone), phoneError);
        QCOMPARE(DirectNumberChatScreen::messageError(text), messageError);
        // Valid rows stop after the static checks, so they never touch the screen.
        if (phoneError.isEmpty() && messageError.isEmpty())
            return;
        // On the screen, a send with invalid input shows the same texts under the fields and sends
        // nothing.
        h.mountAs(new DirectNumberChatScreen);
        h.type(QStringLiteral("phoneField"), phone);
        h.find<QPlainTextEdit>(QStringLiteral("messageField"))->setPlainText(text);
        h.click(QStringLiteral("sendButton"));
        // A missing error label counts as empty text.
        QCOMPARE(h.find<QLabel>(QStringLiteral("phoneError")) ? h.find<QLabel>(QStringLiteral("phoneError"))->text() : QString(), phoneError);
        QCOMPARE(h.find<QLabel>(QStringLiteral("messageError")) ? h.find<QLabel>(QStringLiteral("messageError"))->text() : QString(), messageError);
        QCOMPARE(h.countRequests("POST", kDirect), 0);
    }

    // How the number is built: the selected dial code plus the national digits, unless the typed
    // number starts with its own code as + or 00, which then replaces the selection.
    void directSendOpensTheChat_data()
    {
        QTest::addColumn<int>("dialIndex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");
        QTest::newRow("+91 and a national number") << 0 << "98765 43210" << "919876543210";
        QTest::newRow("typed +44 keeps its own code") << 0 << "+44 7911 123456" << "447911123456";
        QTest::newRow("typed 0044 keeps its own code") << 0 << "0044 7911 123456" << "447911123456";
        QTest::newRow("+44 selected") << 2 << "7911 123456" << "447911123456";
    }
    void directSendOpensTheChat()
    {
        QFETCH(int, dialIndex);
        QFETCH(QString, typed);
        QFETCH(QString, number);
        h.mountAs(new DirectNumberChatScreen);
        auto* codes = h.find<QComboBox>(QStringLiteral("dialCode"));
        // Seven dial codes, with +91 selected first.
        QCOMPARE(codes->count(), 7);
        QCOMPARE(codes->currentText(), QStringLiteral("🇮🇳 +91"));
        codes->setCurrentIndex(dialIndex);
        h.type(QStringLiteral("phoneField"), typed);
        h.find<QPlainTextEdit>(QStringLiteral("messageField"))->setPlainText(QStringLiteral("typed over"));
        // The starter chip replaces whatever was typed in the message field.
        h.click(QStringLiteral("starter_0"));
        h.server.holdReplies(kDirect);
        h.click(QStringLiteral("sendButton"));
        const auto sent = h.waitForRequest("POST", kDirect);
        QVERIFY(sent);
        // The exact body: the combined digits with no plus, and the starter's text.
        QCOMPARE(QString::fromUtf8(sent->body),
                 QStringLiteral(R"({"phone_number":"%1","message":"Hello! Thank you for reaching out to us."})").arg(number));
        // The button reads Delivering... while the reply is held.
        QCOMPARE(h.find<QPushButton>(QStringLiteral("sendButton"))->text(), QStringLiteral("Delivering..."));
        h.server.clearFaults();
        // The chat replaces the direct page rather than going on top, so the navigator depth stays
        // 1, and the chat is titled "Direct: +" with the number and opens with its window open.
        QTRY_VERIFY(qobject_cast<WhatsAppChatScreen*>(h.navigator->current()));
        auto* chat = static_cast<WhatsAppChatScreen*>(h.navigator->current());
        QCOMPARE(chat->contactName(), QStringLiteral("Direct: +") + number);
        QCOMPARE(chat->phoneNumber(), number);
        QVERIFY(chat->isWindowOpen());
        QCOMPARE(h.navigator->depth(), 1);
        QCOMPARE(h.barText(), QStringLiteral("WhatsApp message delivered successfully!"));
    }

    // How the page handles the reply's contact_uid: missing or empty closes the page with a
    // success message, while a non-text value is an error and the page stays.
    void directSendReplies_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<bool>("closes");
        QTest::newRow("no contact") << "{}" << "WhatsApp message delivered successfully!" << true;
        QTest::newRow("empty contact") << R"({"contact_uid":""})" << "WhatsApp message delivered successfully!" << true;
        QTest::newRow("number as contact") << R"({"contact_uid":42})"
                                           << "Error sending message: the contact_uid in the reply is not a text (number)."
                                           << false;
    }
    void directSendReplies()
    {
        QFETCH(QString, data);
        QFETCH(QString, bar);
        QFETCH(bool, closes);
        const Json payload = *cjson::parse(data.toUtf8());
        h.server.route("POST", QStringLiteral("/api/vendor/chat/direct-send"), true,
                       [payload](const DevServer::Request&) { return DevServer::Reply::ok(payload); });
        // A base widget under the page, so closing it leaves depth 1 and staying leaves 2.
        h.mount(new QWidget);
        auto* page = new DirectNumberChatScreen;
        h.navigator->push(page);
        h.type(QStringLiteral("phoneField"), QStringLiteral("9876543210"));
        h.click(QStringLiteral("starter_1"));
        h.click(QStringLiteral("sendButton"));
        QTRY_COMPARE(h.barText(), bar);
        QTRY_COMPARE(h.navigator->depth(), closes ? 1 : 2);
        // Puts the standard direct-send route back.
        registerWhatsAppRoutes(h.server);
    }

    void directSendRefusedKeepsTheInputs()
    {
        h.mountAs(new DirectNumberChatScreen);
        h.type(QStringLiteral("phoneField"), QStringLiteral("93669 32890"));  // not on WhatsApp
        h.click(QStringLiteral("starter_2"));
        h.click(QStringLiteral("sendButton"));
        QVERIFY(h.barText().startsWith(u"(#131026) Message undeliverable."));
        QCOMPARE(h.find<QLineEdit>(QStringLiteral("phoneField"))->text(), QStringLiteral("93669 32890"));
        QCOMPARE(h.find<QPushButton>(QStringLiteral("sendButton"))->text(), QStringLiteral("Send WhatsApp Message"));
    }

    // A page covered by another when the reply comes still ends its send: the chat takes its
    // place under the cover, or it closes, or it stays idle with its inputs.
    void coveredPageEndsItsSend_data()
    {
        QTest::addColumn<QString>("reply");   // the reply's data, or "refused"
        QTest::addColumn<QString>("under");   // what is left under the cover: "chat", "nothing", "page"
        QTest::newRow("a contact: the chat") << R"({"contact_uid":"ct_51a8e2d9c4"})" << "chat";
        QTest::newRow("no contact: the page closes") << "{}" << "nothing";
        QTest::newRow("refused: the page stays idle") << "refused" << "page";
    }
    void coveredPageEndsItsSend()
    {
        QFETCH(QString, reply);
        QFETCH(QString, under);
        // "refused" does not parse as JSON, so the route fails with its own text in that row.
        const std::optional<Json> payload = cjson::parse(reply.toUtf8());
        h.server.route("POST", QStringLiteral("/api/vendor/chat/direct-send"), true, [payload](const DevServer::Request&) {
            return payload ? DevServer::Reply::ok(*payload) : DevServer::Reply::fail(QStringLiteral("Number blocked."));
        });
        h.mount(new QWidget);
        QPointer<DirectNumberChatScreen> page = new DirectNumberChatScreen;
        h.navigator->push(page);
        h.type(QStringLiteral("phoneField"), QStringLiteral("9876543210"));
        h.click(QStringLiteral("starter_1"));
        h.server.holdReplies(kDirect);
        h.click(QStringLiteral("sendButton"));
        QVERIFY(h.waitForRequest("POST", kDirect));
        auto* cover = new QWidget;
        // The cover goes on top while the send is still held; releasing the reply afterwards ends
        // the send under it.
        h.navigator->push(cover);
        h.server.clearFaults();
        if (under == u"page") {
            // A refused send leaves the page in place with its button idle and enabled again.
            QTRY_COMPARE(page->findChild<QPushButton*>(QStringLiteral("sendButton"))->text(),
                         QStringLiteral("Send WhatsApp Message"));
            QVERIFY(page->findChild<QPushButton*>(QStringLiteral("sendButton"))->isEnabled());
        } else {
            // Otherwise the page is deleted, replaced by the chat or closed.
            QTRY_VERIFY(!page);
        }
        QCOMPARE(h.navigator->current(), cover);
        // The cover stays on top in every row: the chat takes the page's place (depth 3), a closed
        // page leaves base and cover (depth 2), a refused page keeps depth 3.
        QCOMPARE(h.navigator->depth(), under == u"nothing" ? 2 : 3);
        QCOMPARE(bool(qobject_cast<WhatsAppChatScreen*>(h.navigator->widget(1))), under == u"chat");
        registerWhatsAppRoutes(h.server);
    }

    // Popping the page while its send is in flight means the reply opens nothing.
    void leavingDuringTheSendOpensNothing()
    {
        h.mount(new QWidget);
        auto* page = new DirectNumberChatScreen;
        h.navigator->push(page);
        h.type(QStringLiteral("phoneField"), QStringLiteral("9876543210"));
        h.click(QStringLiteral("starter_3"));
        h.server.holdReplies(kDirect);
        h.click(QStringLiteral("sendButton"));
        QVERIFY(h.waitForRequest("POST", kDirect));
        h.navigator->pop();
        h.server.clearFaults();
        // Enough time for the released reply to be handled before checking the stack.
        QTest::qWait(300);
        QCOMPARE(h.navigator->depth(), 1);
        QVERIFY(!qobject_cast<WhatsAppChatScreen*>(h.navigator->current()));
    }
};

// Creates the application and runs each private slot once per data row, with init and cleanup
// around every run.
QTEST_MAIN(WhatsAppChatTest)
#include "tst_whatsappchat.moc"
