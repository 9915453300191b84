// The WhatsApp chat's message actions and contact sheet against the devserver: reactions,
// stars and deletions on the page's own copy, selections held by uid across reloads, what
// the clipboard gets, the long press and right click, the sheet's snapshot and the takeover.
#include "support/TestEnv.h"
#include "devserver/Routes.h"
#include "features/whatsapp/screens/WhatsAppChatScreen.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/MessageBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/FaceStack.h"
#include "shared/platform/Clipboard.h"
#include "support/ScreenHarness.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Exercises the WhatsApp chat screen through a ScreenHarness whose fake server serves workspace
// JSON, which each test edits before mounting a fresh screen. Helpers open the message sheet by a
// long press and pick its entries by object name, then the tests check the page's model,
// selection, clipboard, message bar and the requests the server records. initTestCase stretches
// the screen's refresh interval to an hour, and the tests trigger reloads themselves through
// fetchMessages. cleanup re-registers every route after each test, so holds, faults and injected
// routes from one test do not reach the next.
const QString kRahulChat = QStringLiteral("ct_51a8e2d9c4");
// Takeover endpoint, shared by the request waits and by the fault injection in
// failedTakeoverChangesNothing.
const QByteArray kTakeover = "/api/vendor/chat/unified/takeover";

// Messages route for a contact uid; for kRahulChat it gives
// "/api/vendor/chat/ct_51a8e2d9c4/messages", the path holdReplies keeps pending.
QByteArray chatPath(const QString& uid)
{
    return "/api/vendor/chat/" + uid.toUtf8() + "/messages";
}

}  // namespace

// Test fixture; the single harness h lives for the whole run, and its init and cleanup bracket
// every test slot.
class WhatsAppChatActionsTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // Returned by reference, so edits here change what the server serves on the screen's next
    // load.
    Json& ws() { return h.server.workspace(1); }

    // Rahul's conversation becomes these messages, oldest first: (uid, text).
    void seedMessages(const QList<QPair<QString, QString>>& messages)
    {
        // Rebuilds the list keeping every other contact's messages and dropping Rahul's, so
        // repeated seeding replaces rather than appends.
        Json kept = Json::array();
        for (const Json& m : ws()["messages"])
            if (m.value("contact_uid", "") != kRahulChat.toStdString())
                kept.push_back(m);
        // Each seeded message gets a timestamp one minute after the previous, zero-padded: the
        // third one is stamped 10:02, which keeps the given order oldest first.
        int minute = 0;
        for (const auto& [uid, text] : messages)
            kept.push_back(Json{{"uid", uid.toStdString()}, {"contact_uid", kRahulChat.toStdString()},
                                {"message", text.toStdString()}, {"is_incoming", true}, {"status", "read"},
                                {"messaged_at", QStringLiteral("2026-06-01T10:%1:00.000000Z").arg(minute++, 2, 10, QLatin1Char('0')).toStdString()}});
        // Replaces the whole array; the running screen sees it only when it fetches again.
        ws()["messages"] = kept;
    }
    WhatsAppChatScreen* openChat(const QString& name = QStringLiteral("Rahul Sharma"))
    {
        // The number passed here is what copyNumber expects on the clipboard; the wait below
        // returns once the chat face shows the message list or kEventWaitMs runs out.
        auto* page = h.mountAs(new WhatsAppChatScreen(kRahulChat, name, QStringLiteral("+91 98765 43210"), true));
        (void)QTest::qWaitFor([&] { return page->findChild<FaceStack*>("chatFaces")->currentWidget()->objectName() == u"messageList"; }, kEventWaitMs);
        return page;
    }
    // Uids in model order, including empty ones, so a test can compare exactly what a deletion
    // left behind.
    QStringList uids(WhatsAppChatScreen* page)
    {
        QStringList out;
        for (const WhatsAppMessage& m : page->messageModel()->records())
            out << m.uid;
        return out;
    }
    BottomSheet* messageSheet(WhatsAppChatScreen* page, int row)
    {
        // Gives null if no sheet opened or a different sheet did, so the caller's QVERIFY(sheet)
        // catches both cases.
        page->longPressRow(row);
        BottomSheet* sheet = h.sheet();
        return sheet && sheet->objectName() == u"messageSheet" ? sheet : nullptr;
    }
    void choose(BottomSheet* sheet, const QString& entry)
    {
        // The click may destroy the sheet, so a QPointer is held; a null guard counts as closed
        // just like a hidden sheet.
        QPointer<BottomSheet> guard(sheet);
        QAbstractButton* button = sheet->findChild<QAbstractButton*>(entry);
        QVERIFY2(button, qPrintable(entry));
        button->click();
        QTRY_VERIFY(!guard || !guard->isVisible());
    }
    QString sheetText(const QString& name)
    {
        auto* label = h.find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // The title (avatar, name and number) opens the contact sheet.
    void openContactSheet()
    {
        QWidget* title = h.find(QStringLiteral("chatTitleArea"));
        QVERIFY(title);
        QTest::mouseClick(title, Qt::LeftButton);
    }
    void rightClick(WhatsAppChatScreen* page, int row)
    {
        QWidget* viewport = page->messageList()->viewport();
        // Row centre in viewport coordinates; the event also carries that point mapped to global,
        // as a real mouse right click would.
        const QPoint at = page->messageList()->visualRect(page->messageModel()->index(row, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    }
    void leftClick(WhatsAppChatScreen* page, int row)
    {
        QWidget* viewport = page->messageList()->viewport();
        // Same point as rightClick, sent as a full press and release.
        const QPoint at = page->messageList()->visualRect(page->messageModel()->index(row, 0)).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase()
    {
        h.initTestCase();
        // An hour is longer than any test runs, so the tests trigger every reload themselves.
        WhatsAppChatScreen::setRefreshIntervalForTesting(1h);
    }
    void init() { h.init(); }
    void cleanup()
    {
        h.cleanup();
        // Runs after the harness cleanup so the next test starts with a freshly registered set of
        // routes.
        registerAllRoutes(h.server);
    }

    // ---- message actions ----

    void sheetOffersTheSixReactionsAndFiveEntries()
    {
        // Uses whatever row 0 the default workspace holds; only the sheet's fixed contents are
        // checked.
        WhatsAppChatScreen* page = openChat();
        BottomSheet* sheet = messageSheet(page, 0);
        QVERIFY(sheet);
        QStringList reactions;
        for (int i = 0; i < 6; ++i)
            reactions << sheet->findChild<QToolButton*>(QStringLiteral("reaction_%1").arg(i))->text();
        QCOMPARE(reactions, (QStringList{"👍", "❤️", "😂", "😮", "😢", "🙏"}));
        // Guards that the heart carries U+FE0F, the emoji presentation selector, and is not the
        // bare symbol.
        QCOMPARE(reactions[1], QString::fromUtf8("\u2764\uFE0F"));
        QStringList entries;
        for (const char* name : {"action_reply", "action_copy", "action_star", "action_select", "action_delete"})
            entries << sheet->findChild<QPushButton*>(name)->text();
        QCOMPARE(entries, (QStringList{"Reply to message", "Copy message text", "Star message", "Select multiple messages",
                                       "Delete message"}));
    }

    void reactionToggles()
    {
        seedMessages({{"m1", "Hello"}});
        // Reactions as the service reports them, with the thumbs-up twice.
        ws()["messages"].back()["reactions"] = Json::array({"👍", "😂", "👍"});
        WhatsAppChatScreen* page = openChat();
        choose(messageSheet(page, 0), QStringLiteral("reaction_0"));
        // The first of the two goes; the one the service sent twice still shows once.
        QCOMPARE(page->messageModel()->at(0).reactions, (QStringList{"😂", "👍"}));
        choose(messageSheet(page, 0), QStringLiteral("reaction_0"));
        QCOMPARE(page->messageModel()->at(0).reactions, (QStringList{"😂"}));
        // Once absent, tapping it adds it at the end: the list goes from [😂] to [😂, 👍].
        choose(messageSheet(page, 0), QStringLiteral("reaction_0"));
        QCOMPARE(page->messageModel()->at(0).reactions, (QStringList{"😂", "👍"}));
        // Local only: the next load brings the service's copy back.
        page->fetchMessages();
        // The compare is retried because the reload completes asynchronously.
        QTRY_COMPARE(page->messageModel()->at(0).reactions, (QStringList{"👍", "😂", "👍"}));
    }

    void starAndUnstar()
    {
        seedMessages({{"m1", "Hello"}, {"m2", "Again"}});
        WhatsAppChatScreen* page = openChat();
        // Starring the second row must leave its text untouched and touch only that record.
        choose(messageSheet(page, 1), QStringLiteral("action_star"));
        QVERIFY(page->messageModel()->at(1).isStarred);
        QCOMPARE(page->messageModel()->at(1).message, QStringLiteral("Again"));
        BottomSheet* sheet = messageSheet(page, 1);
        // The same entry's label flips once the message is starred.
        QCOMPARE(sheet->findChild<QPushButton*>("action_star")->text(), QStringLiteral("Unstar message"));
        choose(sheet, QStringLiteral("action_star"));
        QVERIFY(!page->messageModel()->at(1).isStarred);
    }

    void deleteRemovesEveryMessageSharingTheUid_data()
    {
        // Each row gives the sheet row to delete and the uids the model keeps afterwards.
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("left");
        // Row 0 has uid "a", so rows 0 and 3 both go, leaving b and the two empty uids.
        QTest::newRow("shared uid") << 0 << QStringList{"b", "", ""};
        // Row 2 has an empty uid, so both empty-uid rows go, leaving a, b, a.
        QTest::newRow("empty uids together") << 2 << QStringList{"a", "b", "a"};
    }
    void deleteRemovesEveryMessageSharingTheUid()
    {
        QFETCH(int, row);
        QFETCH(QStringList, left);
        // Five messages, two sharing "a" and two with no uid.
        seedMessages({{"a", "one"}, {"b", "two"}, {"", "three"}, {"a", "four"}, {"", "five"}});
        WhatsAppChatScreen* page = openChat();
        QCOMPARE(page->messageModel()->size(), 5);
        choose(messageSheet(page, row), QStringLiteral("action_delete"));
        QCOMPARE(uids(page), left);
        QCOMPARE(h.barText(), QStringLiteral("Message deleted"));
    }

    void replyAndCopyFromTheSheet()
    {
        seedMessages({{"m1", "Price list please"}});
        WhatsAppChatScreen* page = openChat();
        choose(messageSheet(page, 0), QStringLiteral("action_copy"));
        // The clipboard receives the message text alone.
        QCOMPARE(Clipboard::text(), QStringLiteral("Price list please"));
        QCOMPARE(h.barText(), QStringLiteral("Message copied to clipboard"));
        choose(messageSheet(page, 0), QStringLiteral("action_reply"));
        QVERIFY(page->replyTo());
        // The reply target is held by uid.
        QCOMPARE(page->replyTo()->uid, QStringLiteral("m1"));
        QVERIFY(h.find(QStringLiteral("replyStrip")));
        // Deleting the message being answered leaves the reply in place.
        choose(messageSheet(page, 0), QStringLiteral("action_delete"));
        // The reply strip stays even after its message is gone from the model.
        QVERIFY(h.find(QStringLiteral("replyStrip")));
    }

    void copySelectedIsInListOrder()
    {
        seedMessages({{"m1", "first"}, {"m2", "second"}, {"m3", "third"}, {"m4", "fourth"}});
        WhatsAppChatScreen* page = openChat();
        // Selecting from the sheet starts multi-select with that row already chosen; the selection
        // bar takes the header's place.
        choose(messageSheet(page, 2), QStringLiteral("action_select"));
        QVERIFY(page->isMultiSelectMode());
        QVERIFY(h.find(QStringLiteral("selectionBar")));
        QVERIFY(!h.find(QStringLiteral("chatHeader")));
        page->tapRow(0);
        page->tapRow(1);
        // Rows 2, 0 and 1 are chosen in that order.
        QCOMPARE(h.find<QLabel>(QStringLiteral("selectionCount"))->text(), QStringLiteral("3 Selected"));
        h.click(QStringLiteral("copySelected"));
        // Texts are joined with newlines in list order, not tap order, and with no trailing
        // newline.
        QCOMPARE(Clipboard::text(), QStringLiteral("first\nsecond\nthird"));
        QCOMPARE(h.barText(), QStringLiteral("Selected messages copied to clipboard"));
        // Copying ends the mode, clears the selection and brings the header back.
        QVERIFY(!page->isMultiSelectMode());
        QVERIFY(page->selectedUids().isEmpty());
        QVERIFY(h.find(QStringLiteral("chatHeader")));
    }

    void selectionSurvivesReloadsByUid()
    {
        seedMessages({{"m1", "first"}, {"m2", "second"}});
        WhatsAppChatScreen* page = openChat();
        // Starts multi-select with m1, the only selected uid.
        page->startSelection(0);
        // The service no longer lists it: still selected, still counted, copies "".
        seedMessages({{"m2", "second"}});
        // The true argument is passed on this reload; the wait ends when m1 has dropped out of the
        // model.
        page->fetchMessages(true);
        QTRY_COMPARE(page->messageModel()->size(), 1);
        QVERIFY(page->isMultiSelectMode());
        QCOMPARE(h.find<QLabel>(QStringLiteral("selectionCount"))->text(), QStringLiteral("1 Selected"));
        // Seeded so the compare below proves the copy wrote an empty string rather than leaving
        // the clipboard as it was.
        Clipboard::setText(QStringLiteral("before"));
        page->copySelected();
        QCOMPARE(Clipboard::text(), QString());
        QCOMPARE(h.barText(), QStringLiteral("Selected messages copied to clipboard"));
    }

    void deleteSelectedRemovesWithoutABar()
    {
        seedMessages({{"m1", "first"}, {"m2", "second"}, {"m3", "third"}});
        WhatsAppChatScreen* page = openChat();
        // m1 and m3 end up selected.
        page->startSelection(0);
        page->tapRow(2);
        h.click(QStringLiteral("deleteSelected"));
        // Both go, leaving m2; unlike the single delete, no message bar is shown.
        QCOMPARE(uids(page), QStringList{"m2"});
        QVERIFY(!page->isMultiSelectMode());
        QVERIFY(!MessageBar::current(page));
    }

    void pressesInAndOutOfMultiSelect()
    {
        seedMessages({{"m1", "first"}, {"m2", "second"}});
        WhatsAppChatScreen* page = openChat();
        // Outside multi-select a tap does nothing; a right click is the long press.
        leftClick(page, 0);
        // Gives a wrongly opened sheet time to appear before it is checked for.
        QTest::qWait(50);
        QVERIFY(!BottomSheet::current(page));
        QVERIFY(!page->isMultiSelectMode());
        rightClick(page, 0);
        QVERIFY(h.sheet());
        // Enters multi-select with m1 selected.
        choose(h.sheet(), QStringLiteral("action_select"));
        // In it, a long press toggles and opens no sheet; a tap does the same.
        rightClick(page, 1);
        // The right click on row 1 adds m2 instead of opening a sheet.
        QCOMPARE(page->selectedUids(), (QStringList{"m1", "m2"}));
        QVERIFY(!BottomSheet::current(page));
        leftClick(page, 1);
        QCOMPARE(page->selectedUids(), QStringList{"m1"});
        // Deselecting the last one ends the mode.
        leftClick(page, 0);
        // m1 was the last selected uid, so clearing it leaves the mode.
        QVERIFY(!page->isMultiSelectMode());
        QVERIFY(h.find(QStringLiteral("chatHeader")));
    }

    void holdingTheButtonIsALongPress()
    {
        seedMessages({{"m1", "first"}});
        WhatsAppChatScreen* page = openChat();
        QWidget* viewport = page->messageList()->viewport();
        const QPoint at = page->messageList()->visualRect(page->messageModel()->index(0, 0)).center();
        // Press without release: holding the button must open the sheet by itself, within
        // kEventWaitMs.
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QVERIFY(h.sheet(kEventWaitMs));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        // The later release must not close the sheet again.
        QVERIFY(BottomSheet::current(page));
    }

    // ---- contact sheet and takeover ----

    void contactSheetBeforeTheFirstLoad()
    {
        // Keeps the first messages request pending so the sheet is opened with no chat data yet.
        h.server.holdReplies(chatPath(kRahulChat));
        auto* page = h.mountAs(new WhatsAppChatScreen(kRahulChat, QStringLiteral("élan"), QStringLiteral("+91 98765 43210"), true));
        // Proves the first load was sent and is being held.
        QTRY_COMPARE(h.server.heldCount(), 1);
        openContactSheet();
        QVERIFY(h.sheet());
        QCOMPARE(sheetText("windowTitle"), QStringLiteral("24-Hour Policy Window Active"));
        // With no data yet the window shows zero hours, the email and agent show their fallbacks
        // and the tags show the single default.
        QCOMPARE(sheetText("windowText"), QStringLiteral("0 hours remaining for free-form responses"));
        QCOMPARE(sheetText("sheetEmail"), QStringLiteral("No email linked"));
        // The region is derived from the "+91" number.
        QCOMPARE(sheetText("sheetRegion"), QStringLiteral("India (+91)"));
        QCOMPARE(sheetText("sheetAgent"), QStringLiteral("Default Bot Agent"));
        // The initial of "élan" is upper-cased with its accent kept.
        QCOMPARE(h.find<AvatarView>(QStringLiteral("contactAvatar"))->initial(), QStringLiteral("É"));
        const auto tags = [&] {
            QStringList out;
            for (QLabel* chip : h.sheet()->findChildren<QLabel*>("tagChip"))
                out << chip->text();
            return out;
        };
        QCOMPARE(tags(), QStringList{"Customer"});
        // A snapshot: the load that lands meanwhile changes nothing on the open sheet.
        h.server.clearFaults();
        QTRY_VERIFY(page->chatData().has_value());
        QCOMPARE(sheetText("sheetEmail"), QStringLiteral("No email linked"));
        QCOMPARE(tags(), QStringList{"Customer"});
        h.sheet()->dismiss();
        QTRY_VERIFY(!BottomSheet::current(page));
        openContactSheet();
        QVERIFY(h.sheet());
        // Reopening builds a new sheet from the loaded data.
        QCOMPARE(sheetText("sheetEmail"), QStringLiteral("rahul.sharma@example.in"));
        QCOMPARE(sheetText("sheetAgent"), QStringLiteral("Priya Nair"));
        QCOMPARE(tags(), (QStringList{"VIP", "Repeat Buyer"}));
    }

    void takeoverSendsTheContactUidAndShowsTheStrip()
    {
        WhatsAppChatScreen* page = openChat();
        QVERIFY(!page->isHumanTakeover());
        QVERIFY(!h.find(QStringLiteral("takeoverStrip")));
        openContactSheet();
        QVERIFY(h.sheet());
        auto* toggle = h.find<QCheckBox>(QStringLiteral("takeoverSwitch"));
        QVERIFY(!toggle->isChecked());
        h.server.clearRequests();
        // Flipping the switch posts the takeover; the request is awaited before the page state is
        // checked.
        toggle->click();
        auto post = h.waitForRequest("POST", kTakeover);
        QVERIFY(post);
        // The contact uid is sent as conversation_uid, with the channel fixed to whatsapp.
        QCOMPARE(post->body, QByteArray(R"({"channel":"whatsapp","conversation_uid":"ct_51a8e2d9c4","takeover":true})"));
        QCOMPARE(h.barText(), QStringLiteral("Human agent takeover activated. AI bot paused."));
        QVERIFY(page->isHumanTakeover());
        // Retried because the switch's checked state may settle after the reply.
        QTRY_VERIFY(toggle->isChecked());
        QCOMPARE(sheetText(QStringLiteral("takeoverSwitchText")), QStringLiteral("Bot is paused. Only human agents can reply."));
        h.sheet()->dismiss();
        QTRY_VERIFY(h.find(QStringLiteral("takeoverStrip")));
        QCOMPARE(h.find<QToolButton>(QStringLiteral("botButton"))->toolTip(),
                 QStringLiteral("Bot paused (Human Takeover). Tap to resume."));
        h.server.clearRequests();
        // Resuming from the strip posts takeover false and removes the strip.
        h.click(QStringLiteral("resumeBotButton"));
        post = h.waitForRequest("POST", kTakeover);
        QVERIFY(post);
        QCOMPARE(ScreenHarness::bodyOf(*post)["takeover"], Json(false));
        QTRY_COMPARE(h.barText(), QStringLiteral("AI Bot replies resumed."));
        QTRY_VERIFY(!h.find(QStringLiteral("takeoverStrip")));
    }

    void failedTakeoverChangesNothing()
    {
        WhatsAppChatScreen* page = openChat();
        // Every takeover post now gets a JSON server error.
        h.server.injectFault(Fault::JsonServerError, kTakeover);
        openContactSheet();
        QVERIFY(h.sheet());
        auto* toggle = h.find<QCheckBox>(QStringLiteral("takeoverSwitch"));
        toggle->click();
        QVERIFY(h.waitForRequest("POST", kTakeover));
        // On failure the switch returns to unchecked, the page stays out of takeover and no bar is
        // shown.
        QTRY_VERIFY(!toggle->isChecked());
        QVERIFY(!page->isHumanTakeover());
        QVERIFY(!MessageBar::current(page));
        // The bot button asks for the same value again.
        h.server.clearRequests();
        // Since the page state stayed false, the bot button asks again for true.
        h.click(QStringLiteral("botButton"));
        const auto post = h.waitForRequest("POST", kTakeover);
        QVERIFY(post);
        QCOMPARE(ScreenHarness::bodyOf(*post)["takeover"], Json(true));
    }

    void copyNumber()
    {
        openChat();
        openContactSheet();
        QVERIFY(h.sheet());
        // Copies the number given to the screen's constructor in openChat, unchanged.
        h.click(QStringLiteral("copyNumberButton"));
        QCOMPARE(Clipboard::text(), QStringLiteral("+91 98765 43210"));
        QCOMPARE(h.barText(), QStringLiteral("Phone number copied to clipboard."));
    }
};

// Creates the application object and runs every private slot in declaration order, each data row
// separately.
QTEST_MAIN(WhatsAppChatActionsTest)
#include "tst_whatsappchatactions.moc"
