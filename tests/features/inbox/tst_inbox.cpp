// The unified inbox against the devserver: the list query on the wire and the reply shapes it
// copes with, the selection with its stale replies and unread badge, the messaging-window
// table, takeover, the customer pane's sources, assignment, the narrow layout and hostile data.
#include "support/TestEnv.h"
#include "core/api/ApiClient.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "devserver/Routes.h"
#include "features/inbox/InboxDriver.h"
#include "features/inbox/InboxRecords.h"
#include "features/inbox/InboxRules.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "features/shell/MainShell.h"
#include "../SaveScreenshot.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Chips.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/FaceStack.h"
#include "shared/media/ImageLoader.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"

#include <algorithm>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QTest>
#include <ctime>
#include <limits>
#include <private/qfont_p.h>


namespace {
// Paths the devserver routes, counts and faults by. kMessages is the shared prefix of every thread
// request, so a GET count on it covers each conversation's messages. The takeover and assign paths
// under it are POSTs, so they stay out of GET counts.
const QByteArray kInboxList = "/api/vendor/chat/unified-conversations";
const QByteArray kMessages = "/api/vendor/chat/unified/";
const QByteArray kInboxTakeover = "/api/vendor/chat/unified/takeover";
const QByteArray kAssign = "/api/vendor/chat/unified/assign";
// Prefix of each CRM contact request; the conversation's uid follows it in the path.
const QByteArray kContact = "/api/vendor/crm/contact/";
// The member list the assignment dialog reads; faulting it leaves the dialog offering the pool
// alone.
const QByteArray kInboxMembers = "/api/vendor/team/members";

// Keys in the order the object iterates them. A comparison against a QStringList therefore checks
// both the names and their order, as the takeover and assignment bodies are checked.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (const auto& [key, _] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

// Builds a reply row from key/value pairs, assigned one by one, so a later duplicate key
// overwrites an earlier one.
Json row(std::initializer_list<std::pair<const std::string, Json>> fields)
{
    Json r = Json::object();
    for (const auto& [k, v] : fields)
        r[k] = v;
    return r;
}
}  // namespace

// One harness for all tests: a devserver with a seeded workspace, a window the screen is mounted
// in, and lookups of widgets by object name. cleanup puts back what a test may have changed.
class InboxTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // Seeded data of workspace 1. A test edits it before open(), so the devserver's replies
    // already carry the change when the screen first loads.
    Json& ws() { return h.server.workspace(1); }

    // The default 1280 is above the 1000-pixel width from which the inbox selects its first row by
    // itself. Tests opening at the default can therefore wait for that selection.
    UnifiedInboxScreen* open(int width = 1280) { return inboxdriver::open(h, width); }
    static int rowOf(UnifiedInboxScreen* page, const QString& uid) { return inboxdriver::rowOf(page, uid); }
    // Fails the test naming the uid when the row is not in the list, instead of silently clicking
    // nothing.
    void clickRow(UnifiedInboxScreen* page, const QString& uid) { QVERIFY2(inboxdriver::clickRow(page, uid), qPrintable(uid)); }
    bool settled(UnifiedInboxScreen* page, const QString& uid) { return inboxdriver::settled(page, uid); }

    // A label's whole value: its tooltip as a tooltip shows it (markup read as Qt reads it), or its text.
    QString label(const QString& name) const
    {
        auto* l = h.find<QLabel>(name);
        return l ? (l->toolTip().isEmpty() ? l->text() : inboxdriver::shownTooltip(l->toolTip())) : QStringLiteral("<none>");
    }

private slots:
    // Sets up the harness once for the whole run.
    void initTestCase() { h.initTestCase(); }
    // Resets the harness before each test function and each data row.
    void init() { h.init(); }
    void cleanup()
    {
        h.cleanup();
        // A clock pinned by a test goes back to the real one.
        CorvaniTimezoneFormatter::setNowForTesting(std::nullopt);
        // Back to the client's usual timeouts after tests that shorten them for requests that are
        // never answered.
        ApiClient::setTimeoutsForTesting(20000, 60000);
        registerInboxRoutes(h.server);  // undo a test's replaced routes
        registerCrmRoutes(h.server);
    }

    // Each row starts the screen fresh, applies an optional chip, folder tab and search, then
    // expects the exact raw query of the last list request. From the rows: tab 0 is the primary
    // folder, 1 general, 2 requests, and no chip sends channel=all.
    void listQueryIsWrittenByteForByte_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("start") << QString() << 0 << QString() << QByteArray("channel=all&folder=primary");
        QTest::newRow("whatsapp chip") << "whatsapp" << 0 << QString() << QByteArray("channel=whatsapp&folder=primary");
        QTest::newRow("requests tab") << QString() << 2 << QString() << QByteArray("channel=all&folder=requests");
        // The search is trimmed and its inner space goes out as '+'. The two leading spaces and
        // the trailing one vanish entirely.
        QTest::newRow("search with a space") << QString() << 0 << "  Rahul Sharma "
                                             << QByteArray("channel=all&folder=primary&search=Rahul+Sharma");
        // '&' is escaped as %26 so it cannot start a new parameter. 'é' goes as its UTF-8 bytes
        // %C3%A9, and '~' is left as it is.
        QTest::newRow("ampersand and non-ASCII") << "instagram" << 1 << QStringLiteral("a&b é~")
                                                 << QByteArray("channel=instagram&folder=general&search=a%26b+%C3%A9~");
    }
    void listQueryIsWrittenByteForByte()
    {
        QFETCH(QString, chip);
        QFETCH(int, tab);
        QFETCH(QString, search);
        QFETCH(QByteArray, query);
        // 900 pixels is below the width that selects the first row by itself, so no thread request
        // mixes in with the list requests.
        auto* page = open(900);
        if (!search.isEmpty())
            h.find<QLineEdit>(QStringLiteral("inboxSearch"))->setText(search);  // keyClicks types ASCII only
        if (tab)
            page->findChild<TabStrip*>(QStringLiteral("folderTabs"))->setCurrentIndex(tab);
        if (!chip.isEmpty())
            QVERIFY(h.click(QStringLiteral("chip_") + chip));
        // Return commits the search after the tab and chip are set, so the last list request
        // carries all three parts.
        if (!search.isEmpty())
            QVERIFY(h.key(QStringLiteral("inboxSearch"), Qt::Key_Return));
        // The request goes out asynchronously, so the comparison is retried until the last list
        // request matches.
        QTRY_COMPARE(h.server.lastRequest(kInboxList)->rawQuery, query);
        QTRY_VERIFY(!page->isLoadingConversations());
        // A clicked chip also becomes the screen's selected channel.
        if (!chip.isEmpty())
            QCOMPARE(page->selectedChannel(), chip);
    }

    void markedTabSendsNothingMarkedChipReloads()
    {
        auto* page = open(900);
        h.server.clearRequests();
        auto* tabs = page->findChild<TabStrip*>(QStringLiteral("folderTabs"));
        // Tab 0 is the folder already shown; clicking it again must not query the list.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        // A fixed pause, since the absence of a request cannot be waited for.
        QTest::qWait(200);
        QCOMPARE(h.countRequests("GET", kInboxList), 0);
        // The "all" chip, also already current, still reloads with the same query the screen
        // started with.
        QVERIFY(h.click(QStringLiteral("chip_all")));
        QVERIFY(h.waitForRequest("GET", kInboxList));
        QCOMPARE(h.server.lastRequest(kInboxList)->rawQuery, QByteArray("channel=all&folder=primary"));
    }

    // Each body replaces the list route. The other columns are the error the screen shows (empty
    // when none), the rows kept, and the two channel unread totals.
    void listReplyShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("whatsapp");
        QTest::addColumn<int>("instagram");
        // Success without data is still an error. The screen uses its own text because the reply's
        // message is empty.
        QTest::newRow("no data") << QByteArray(R"({"reaction":1,"message":""})") << "Failed to retrieve unified inbox." << 0 << 0 << 0;
        // A failed reaction shows the server's message exactly as given.
        QTest::newRow("failure with a message") << QByteArray(R"({"reaction":2,"message":"Inbox offline."})") << "Inbox offline." << 0 << 0 << 0;
        // Data of the wrong type is no error: the list is just empty, with zero totals.
        QTest::newRow("data not an object") << QByteArray(R"({"reaction":1,"data":[1,2]})") << QString() << 0 << 0 << 0;
        // The rows are unreadable, yet the totals beside them are still read: 5 unread on WhatsApp
        // with no rows at all.
        QTest::newRow("data.data not a list") << QByteArray(R"({"reaction":1,"data":{"data":{"uid":"x"},"unread_totals":{"whatsapp":5}}})")
                                              << QString() << 0 << 5 << 0;
        // Only the two objects become rows; 7 and "x" are dropped. The Instagram total 2.9 is cut
        // to 2, not rounded to 3.
        QTest::newRow("totals truncated, odd rows dropped")
            << QByteArray(R"({"reaction":1,"data":{"data":[{"uid":"a","channel":"whatsapp","unread_count":"4"},7,"x",{"uid":"b","channel":"instagram","unread_count":2.5}],"unread_totals":{"whatsapp":3,"instagram":2.9}}})")
            << QString() << 2 << 3 << 2;
        // Totals given as text or null count as 0; "3" is not read as 3.
        QTest::newRow("totals not numbers") << QByteArray(R"({"reaction":1,"data":{"data":[],"unread_totals":{"whatsapp":"3","instagram":null}}})")
                                            << QString() << 0 << 0 << 0;
        // Values past the 64-bit range read as 0, not as a clamped extreme.
        QTest::newRow("totals beyond 64 bits") << QByteArray(R"({"reaction":1,"data":{"data":[],"unread_totals":{"whatsapp":4.2e85,"instagram":-1e300}}})")
                                               << QString() << 0 << 0 << 0;
        // Within 64 bits but past int, 5e12 clamps to 2147483647. -7.9 is cut toward zero, giving
        // -7.
        QTest::newRow("totals beyond int") << QByteArray(R"({"reaction":1,"data":{"data":[],"unread_totals":{"whatsapp":5e12,"instagram":-7.9}}})")
                                           << QString() << 0 << 2147483647 << -7;
    }
    void listReplyShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(int, rows);
        QFETCH(int, whatsapp);
        QFETCH(int, instagram);
        // The lambda ignores the request, so every list query gets this same body whatever its
        // channel, folder or search.
        h.server.route("GET", QString::fromLatin1(kInboxList), true,
                       [body](const DevServer::Request&) { return DevServer::Reply::json(200, *cjson::parse(body)); });
        auto* page = open(900);
        // open() has already waited for loading to end, so the reply has been read by the time
        // these are compared.
        QCOMPARE(page->conversationsError(), error);
        QCOMPARE(page->conversationModel()->size(), rows);
        QCOMPARE(page->whatsappUnreadTotal(), whatsapp);
        QCOMPARE(page->instagramUnreadTotal(), instagram);
        // The face stack switches the pane among the list, the empty state and the error panel.
        auto* faces = page->findChild<FaceStack*>(QStringLiteral("conversationFaces"));
        if (!error.isEmpty())
            QCOMPARE(h.find<StatePanel>(QStringLiteral("conversationError"))->message(), error);
        else if (rows == 0)
            QCOMPARE(faces->currentWidget()->objectName(), QStringLiteral("conversationEmpty"));
        // A list never read has no count to tell.
        QCOMPARE(page->findChild<QPushButton*>(QStringLiteral("chip_whatsapp"))->text(),
                 error.isEmpty() ? QStringLiteral("WhatsApp (%1)").arg(whatsapp) : QStringLiteral("WhatsApp"));
        for (int i = 0; i < rows; ++i)
            QCOMPARE(page->conversationModel()->at(i)->unread, 0);  // "4" and 2.5 are not counts
        // The tester checks the model's row and index rules when it is built, and reports any
        // breach as a test failure.
        QAbstractItemModelTester tester(page->conversationModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // A row's fields as received: numbers written as text and sent back as numbers, null as
    // missing, the first present picture and window reference.
    void rowsReadAsReceived()
    {
        // Parses with the same reader the client uses. The document is dereferenced unchecked, so
        // each literal here must be valid JSON.
        const auto conversation = [](const char* row) {
            const std::optional<cjson::Document> doc = cjson::Document::parse(QByteArray(row));
            return inbox::Conversation::fromJson(doc->root());
        };
        const inbox::Conversation a = conversation(
            R"({"uid":4711,"channel":"whatsapp","customer_name":null,"name":"Meera Nair","profile_pic":null,)"
            R"("avatar":"https://cdn.example/m.png","profile_image":"https://cdn.example/x.png","unread_count":3,)"
            R"("last_message":"Is the blue one in stock? \u00e9\ud83d\udc4d","updated_at":"2026-12-01T09:30:00Z",)"
            R"("last_message_at":"2026-12-01T09:31:00Z","phone_number":919820011223,"assigned_agent":""})");
        // A numeric uid reads as the text "4711" for display and lookups, while json() keeps the
        // number to send back as the service sent it.
        QCOMPARE(a.uid.text, QStringLiteral("4711"));
        QCOMPARE(a.uid.json(), Json(4711));
        // A channel keeps its JSON form too; row b below shows a number kept as a number.
        QCOMPARE(a.channel.json(), Json("whatsapp"));
        // customer_name null reads as absent, not as an empty name.
        QVERIFY(!a.customerName);
        QCOMPARE(a.name, QStringLiteral("Meera Nair"));
        // profile_pic is null and so skipped; avatar is the next picture key present and wins over
        // profile_image.
        QCOMPARE(a.picture, QStringLiteral("https://cdn.example/m.png"));
        QCOMPARE(a.avatarUrl, QString());
        QCOMPARE(a.unread, 3);
        QCOMPARE(a.lastMessage, QStringLiteral("Is the blue one in stock? \u00e9\U0001F44D"));
        // The window reference comes from updated_at here, so the 09:30 value wins over
        // last_message_at's 09:31.
        QCOMPARE(a.windowFrom, std::optional<QString>(QStringLiteral("2026-12-01T09:30:00Z")));
        QCOMPARE(std::get<QString>(a.updated), QStringLiteral("2026-12-01T09:30:00Z"));
        // A phone number sent as a JSON number reads as its digits in text.
        QCOMPARE(a.phoneNumber, std::optional<QString>(QStringLiteral("919820011223")));
        // An empty assigned_agent is present but empty, unlike customer_name's null, which is
        // absent.
        QCOMPARE(a.assignedAgent, std::optional<QString>(QString()));
        QVERIFY(!a.contactUid);

        const inbox::Conversation b = conversation(R"({"uid":"c-9","channel":7,"avatar_url":"","profile_pic":"p.png","last_message_at":1733045400})");
        QCOMPARE(b.channel.json(), Json(7));
        QCOMPARE(b.picture, QString());  // avatar_url is there, empty
        // A numeric last_message_at gives the window reference as the text of its digits, and the
        // updated time as the same integer.
        QCOMPARE(b.windowFrom, std::optional<QString>(QStringLiteral("1733045400")));
        QCOMPARE(std::get<qint64>(b.updated), qint64(1733045400));

        const std::optional<cjson::Document> thread = cjson::Document::parse(
            QByteArray(R"({"data":[{"uid":12,"channel":"instagram","is_incoming":true,"message":null,"timestamp":"2026-12-01T09:30:00Z","status":"read"},3]})"));
        // Only object entries become messages; the trailing 3 is dropped, leaving one.
        const std::vector<inbox::Message> messages = inbox::messagesOf(thread->root());
        QCOMPARE(messages.size(), size_t(1));
        QCOMPARE(messages[0].uid, QStringLiteral("12"));
        QCOMPARE(messages[0].channel, QStringLiteral("instagram"));
        QVERIFY(messages[0].incoming);
        // message null is absent here as well, not an empty text.
        QVERIFY(!messages[0].message);
        QCOMPARE(std::get<QString>(messages[0].timestamp), QStringLiteral("2026-12-01T09:30:00Z"));
        QCOMPARE(messages[0].status, QStringLiteral("read"));

        // Flags written as text or numbers read as the tree readers read them.
        const std::optional<cjson::Document> flags = cjson::Document::parse(
            QByteArray(R"({"data":[{"is_incoming":"yes"},{"is_incoming":" 0 "},{"is_incoming":2},{"is_incoming":"maybe"}]})"));
        QList<bool> incoming;
        for (const inbox::Message& m : inbox::messagesOf(flags->root()))
            incoming << m.incoming;
        // "yes" and 2 read true; " 0 " with its spaces and "maybe" read false.
        QCOMPARE(incoming, (QList<bool>{true, false, true, false}));
    }

    // Rows of a long list, non-objects among them, each read in order; a row kept alone (the
    // selection) after its list is gone still reads as it did.
    void longListRowsOutliveTheirList()
    {
        // 150 rows, with a stray 7 after each row whose index is a multiple of 40 (0, 40, 80,
        // 120), and a null at the end. The reader must skip all five non-objects and keep the 150
        // rows in order.
        QByteArray body = R"({"data":[)";
        for (int i = 0; i < 150; ++i)
            body += QStringLiteral(R"({"uid":"r%1","last_message":"line %1 \u00e9"},%2)").arg(i).arg(i % 40 == 0 ? "7," : "").toUtf8();
        body += R"(null]})";
        // Declared outside the block, so it survives the document and the list going out of scope
        // at the closing brace.
        inbox::Row kept;
        {
            const std::optional<cjson::Document> doc = cjson::Document::parse(body);
            QVERIFY(doc);
            inbox::ConversationList list = inbox::conversationListOf(doc->root());
            QCOMPARE(list.rows.size(), size_t(150));
            for (int i = 0; i < 150; ++i)
                QCOMPARE(list.rows[size_t(i)]->uid.text, QStringLiteral("r%1").arg(i));
            // The row is read through ->, a handle to the row, which must stay readable after its
            // document is destroyed.
            kept = list.rows[100];
        }
        // Checked after the block has ended, when the parsed document and the list are gone.
        QCOMPARE(kept->uid.text, QStringLiteral("r100"));
        QCOMPARE(kept->lastMessage, QStringLiteral("line 100 \u00e9"));
    }

    // Three ways the list request can fail: a JSON server error, an HTML page with status 200, and
    // a request that is never answered.
    void failedListKeepsRowsTotalsAndSelection_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("500") << int(DevServer::Fault::JsonServerError);
        QTest::newRow("html") << int(DevServer::Fault::HtmlOk);
        QTest::newRow("stall") << int(DevServer::Fault::Stall);
    }
    void failedListKeepsRowsTotalsAndSelection()
    {
        QFETCH(int, fault);
        auto* page = open(1280);
        // At 1280 the first row is selected by itself. Its thread and customer must be in before
        // the fault, so there is a selection to keep.
        QVERIFY(settled(page, QStringLiteral("ct_51a8e2d9c4")));
        const inbox::Row selected = page->selectedConversation();
        const int rows = page->conversationModel()->size();
        const int wa = page->whatsappUnreadTotal();
        // Short only once the page has loaded, for the request that is never answered.
        if (DevServer::Fault(fault) == DevServer::Fault::Stall)
            ApiClient::setTimeoutsForTesting(1500, 1500);
        // Only list requests are faulted; the chip click below is the first request to hit the
        // fault.
        h.server.injectFault(DevServer::Fault(fault), kInboxList);
        QVERIFY(h.click(QStringLiteral("chip_instagram")));
        // In the stall case the error can only come after the client's shortened timeout, hence
        // the longer wait.
        QTRY_VERIFY_WITH_TIMEOUT(!page->conversationsError().isEmpty(), kEventWaitMs);
        QVERIFY(page->findChild<StatePanel*>(QStringLiteral("conversationError"))->isVisible());
        // Nothing from the failed reply replaces the rows, the totals or the selection shown
        // before it.
        QCOMPARE(page->conversationModel()->size(), rows);
        QCOMPARE(page->whatsappUnreadTotal(), wa);
        // The same row handle is compared, not merely the same uid.
        QCOMPARE(page->selectedConversation(), selected);
    }

    // 1000 is the narrowest width that selects by itself; 999 must not select.
    void autoSelectsFromOneThousandPixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("selects");
        QTest::newRow("1000") << 1000 << true;
        QTest::newRow("999") << 999 << false;
    }
    void autoSelectsFromOneThousandPixels()
    {
        QFETCH(int, width);
        QFETCH(bool, selects);
        auto* page = open(width);
        if (selects) {
            QVERIFY(settled(page, QStringLiteral("ct_51a8e2d9c4")));
            // The selection is the very row object at the list's first entry, compared as a
            // handle.
            QCOMPARE(page->selectedConversation(), page->conversationModel()->at(0));  // the very row
            // Exactly one request each for the thread and the contact, so the selection fires no
            // duplicates.
            QVERIFY(h.countRequests("GET", "/api/vendor/chat/unified/whatsapp/ct_51a8e2d9c4/messages") == 1);
            QVERIFY(h.countRequests("GET", "/api/vendor/crm/contact/ct_51a8e2d9c4") == 1);
            QTRY_VERIFY(page->messageList()->isVisible());
            // The thread opens scrolled to its end, where the newest message is.
            QTRY_COMPARE(page->messageList()->verticalScrollBar()->value(), page->messageList()->verticalScrollBar()->maximum());
        } else {
            // With no selection expected there is nothing to wait for, so the test pauses and then
            // checks that no thread was requested.
            QTest::qWait(300);
            QVERIFY(!page->selectedConversation());
            QCOMPARE(h.countRequests("GET", kMessages), 0);
        }
    }

    // The thread shows its newest message once its rows are in: the first one, loaded while the
    // inbox is not yet on screen and shown when the user enters it from the shell's rail; one
    // picked later; and the shown one refreshed after the user scrolled up.
    void threadOpensAtItsNewestMessage_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("entered") << QStringLiteral("entered");
        QTest::newRow("picked later") << QStringLiteral("picked");
        QTest::newRow("refreshed") << QStringLiteral("refreshed");
    }
    void threadOpensAtItsNewestMessage()
    {
        QFETCH(QString, how);
        const QString first = QStringLiteral("ct_51a8e2d9c4");
        const QString other = QStringLiteral("ct_e5c8a1b047");
        // Older messages before the seeded ones: each thread is several views long.
        Json& messages = ws()["messages"];
        for (const QString& uid : {first, other})
            for (int i = 0; i < 40; ++i)
                messages.push_back(Json{{"uid", QStringLiteral("msg_%1_%2").arg(uid).arg(i).toStdString()},
                                        {"contact_uid", uid.toStdString()},
                                        {"message", "Earlier question number " + std::to_string(i)},
                                        {"is_incoming", i % 2 == 0},
                                        {"status", "read"},
                                        {"messaged_at", QStringLiteral("2025-01-01T10:%1:00Z").arg(i, 2, 10, QLatin1Char('0')).toStdString()}});
        // The inbox is mounted inside the whole shell at 1280 by 720, so it starts hidden behind
        // the home page.
        auto* shell = h.mountAs(new MainShell, 1280, 720);
        UnifiedInboxScreen* page = nullptr;
        // The shell creates the screen, possibly later, so the lookup is retried. The double
        // parentheses keep the assignment as the condition.
        QTRY_VERIFY((page = shell->findChild<UnifiedInboxScreen*>()));
        // The inbox loads its list and its first thread behind the home page.
        QVERIFY(settled(page, first));
        QVERIFY(!page->isVisible());
        QWidget* nav = h.find(QStringLiteral("navInbox"));
        QVERIFY(nav);
        // A real window click on the rail entry, as the user makes it.
        WindowInput::click(nav, nav->rect().center());
        QTRY_VERIFY(page->messageList()->isVisible());

        QListView* list = page->messageList();
        QScrollBar* bar = list->verticalScrollBar();
        // True only when the list can scroll at all, sits at its end, shows the last message whole
        // and shows none of the first. A thread that fits in one view would not test the
        // scrolling.
        const auto newestShown = [&] {
            const int rows = page->messageModel()->size();
            const QRect viewport = list->viewport()->rect();
            return rows > 0 && bar->maximum() > 0 && bar->value() == bar->maximum()
                && viewport.contains(list->visualRect(page->messageModel()->index(rows - 1, 0)))
                && !viewport.intersects(list->visualRect(page->messageModel()->index(0, 0)));
        };
        // The position for a failure message, as "at value of maximum".
        const auto where = [&] { return QStringLiteral("at %1 of %2").arg(bar->value()).arg(bar->maximum()).toUtf8(); };
        if (how == QLatin1String("picked")) {
            QTRY_VERIFY2(newestShown(), where().constData());
            clickRow(page, other);
            QVERIFY(settled(page, other));
        } else if (how == QLatin1String("refreshed")) {
            QTRY_VERIFY2(newestShown(), where().constData());
            // Three notches up: the user reads older messages.
            WindowInput::wheel(list->viewport(), list->viewport()->rect().center(), 3);
            // Waits until the wheel has moved the bar off the end, so the refresh starts from a
            // scrolled-up view.
            QTRY_VERIFY(bar->value() < bar->maximum());
            WindowInput::click(page->refreshButton(), page->refreshButton()->rect().center());
            // The second request for the first thread is the refresh's; the first was the load at
            // start.
            QTRY_VERIFY(h.countRequests("GET", "/api/vendor/chat/unified/whatsapp/ct_51a8e2d9c4/messages") == 2);
            QVERIFY(settled(page, first));
        }
        // Whichever way the thread was shown, it must end at its newest message.
        QTRY_VERIFY2(newestShown(), where().constData());
    }

    // A row in a script the interface font lacks, at the end of the list: the fonts Qt finds for
    // it are found once the list is in, not in the frame that scrolls the row into view.
    void rowScrolledIntoViewLoadsNoFont()
    {
        const QString name = QStringLiteral("தமிழ் செல்வி");
        const QString preview = QStringLiteral("நாளை டெலிவரி கிடைக்குமா?");
        const QString uid = QStringLiteral("ig_script_row");
        // The fonts earlier tests found are forgotten: this process looks for them again.
        QFontCache::instance()->clear();
        // The row starts with one unread message and no messages in its thread. Its name and
        // preview use only that script.
        ws()["inbox_threads"].push_back(Json{{"uid", uid.toStdString()}, {"channel", "instagram"},
                                             {"customer_name", name.toStdString()}, {"folder", "primary"},
                                             {"unread_count", 1}, {"last_message", preview.toStdString()},
                                             {"updated_at", "2020-01-01T00:00:00Z"}, {"messages", Json::array()}});
        auto* page = open(1280);
        QVERIFY(settled(page, QStringLiteral("ct_51a8e2d9c4")));
        // Fonts for the rows are prepared after the list arrives; the test waits for that before
        // taking its snapshot of the cache.
        QTRY_VERIFY(!page->isPreparingFonts());
        QListView* list = page->conversationList();
        const QModelIndex row = page->conversationModel()->index(rowOf(page, uid), 0);
        QVERIFY(row.isValid());
        const auto shown = [&] { return list->viewport()->rect().intersects(list->visualRect(row)); };
        // The row starts below the visible part of the list.
        QVERIFY(!shown());
        // Paints the rows already visible, so fonts they need are in the cache before the
        // snapshot.
        list->viewport()->repaint();
        // The cache's own timer may drop unused engines meanwhile (sooner on a busy machine), so
        // the check is that no font was added, not that the count stayed.
        const QList<QFontCache::Key> before = QFontCache::instance()->engineCache.uniqueKeys();
        // The user wheels down to the row.
        for (int turn = 0; turn < 100 && !shown(); ++turn)
            WindowInput::wheel(list->viewport(), list->viewport()->rect().center(), -1);
        QVERIFY(shown());
        // Paints the frame with the row in view; any engine it needed would now be in the cache.
        list->viewport()->repaint();
        QStringList loaded;
        for (const QFontCache::Key& key : QFontCache::instance()->engineCache.uniqueKeys())
            if (!std::binary_search(before.begin(), before.end(), key))
                loaded << key.def.families.join(u'/') + QStringLiteral(" script ") + QString::number(key.script);
        QVERIFY2(loaded.isEmpty(), qPrintable(loaded.join(u", ")));
    }

    // Whether the thread loads or fails, the row's badge and the channel total are checked once
    // the selection settles.
    void badgeClearsOnlyAfterALoad_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("bar");  // empty: any message
        QTest::newRow("loaded") << int(DevServer::Fault::None) << QString();
        // A server error shows its own text in the bar; the other faults only need some message
        // shown.
        QTest::newRow("500") << int(DevServer::Fault::JsonServerError) << QStringLiteral("Server Error");
        QTest::newRow("html") << int(DevServer::Fault::HtmlOk) << QString();
        QTest::newRow("stall") << int(DevServer::Fault::Stall) << QString();
    }
    void badgeClearsOnlyAfterALoad()
    {
        QFETCH(int, fault);
        QFETCH(QString, bar);
        const bool fails = fault != int(DevServer::Fault::None);
        auto* page = open(900);
        const QString uid = QStringLiteral("ct_e5c8a1b047");  // four unread
        const int index = rowOf(page, uid);
        // The seeded row starts with four unread messages.
        QCOMPARE(page->conversationModel()->at(index)->unread, 4);
        const int total = page->whatsappUnreadTotal();
        // Short only once the page has loaded, for the thread whose request is never answered.
        if (DevServer::Fault(fault) == DevServer::Fault::Stall)
            ApiClient::setTimeoutsForTesting(1500, 1500);
        if (fails)
            h.server.injectFault(DevServer::Fault(fault), kMessages);
        clickRow(page, uid);
        // Waits out the thread request first; in the stall case it ends only at the shortened
        // timeout.
        QVERIFY(QTest::qWaitFor([&] { return !page->isLoadingMessages(); }, kEventWaitMs));
        QVERIFY(settled(page, uid));
        // The badge goes to 0 only when the thread loaded. A failed load leaves all four unread.
        QCOMPARE(page->conversationModel()->at(index)->unread, fails ? 4 : 0);
        // The channel total stays as it was in both cases.
        QCOMPARE(page->whatsappUnreadTotal(), total);
        if (fails) {
            const QString shown = h.barText();
            QVERIFY(!shown.isEmpty());
            if (!bar.isEmpty())
                QCOMPARE(shown, bar);
            // The bar uses the danger tone.
            QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
            QVERIFY(h.find(QStringLiteral("threadEmpty")));
            // The contact is still requested once, even though the thread failed.
            QVERIFY(h.countRequests("GET", kContact) == 1);  // the customer still loads
        } else {
            QVERIFY(page->messageModel()->size() > 0);
        }
    }

    void pathSegmentsAreEncoded()
    {
        // Two rows: one whose uid holds a slash, and one whose uid is empty.
        const QByteArray body = R"({"reaction":1,"data":{"data":[{"uid":"a/b","channel":"whatsapp","customer_name":"Slash"},{"uid":"","channel":"instagram","customer_name":"Blank"}]}})";
        h.server.route("GET", QString::fromLatin1(kInboxList), true,
                       [body](const DevServer::Request&) { return DevServer::Reply::json(200, *cjson::parse(body)); });
        auto* page = open(900);
        clickRow(page, QStringLiteral("a/b"));
        const auto sent = h.waitForRequest("GET", kMessages);
        QVERIFY(sent);
        // The slash is sent as %2F, so the uid stays one path segment.
        QCOMPARE(sent->path, QByteArray("/api/vendor/chat/unified/whatsapp/a%2Fb/messages"));
        QVERIFY(settled(page, QStringLiteral("a/b")));
        // Returns to the list before the next row is clicked.
        page->goBack();
        h.server.clearRequests();
        // The empty uid still selects its row but sends no messages request; the bar shows the
        // client's own error instead.
        clickRow(page, QString());
        QVERIFY(settled(page, QString()));
        QVERIFY(!h.barText().isEmpty());  // the client's own message
        QCOMPARE(h.countRequests("GET", kMessages), 0);
    }

    void staleSelectionRepliesAreDropped()
    {
        // A's messages and CRM record answer after B's; B's stay on screen.
        auto* page = open(900);
        const QString a = QStringLiteral("ct_51a8e2d9c4");
        const QString b = QStringLiteral("ct_c28a9e5d71");
        // A's thread answers 600 ms late. The 900 ms pause below lets that late answer arrive
        // while B is selected.
        h.server.setPathDelayMs("/api/vendor/chat/unified/whatsapp/" + a.toLatin1(), 600);
        clickRow(page, a);
        // B is clicked only once A's request has gone out, so A's answer is really in flight.
        QVERIFY(h.waitForRequest("GET", "/api/vendor/chat/unified/whatsapp/" + a.toLatin1()));
        clickRow(page, b);
        QVERIFY(settled(page, b));
        const int bMessages = page->messageModel()->size();
        QCOMPARE(inboxdriver::customerFullName(page), QStringLiteral("Meenakshi Pillai"));
        QTest::qWait(900);
        // B's message count is unchanged after A's late reply has landed.
        QCOMPARE(page->messageModel()->size(), bMessages);
        QCOMPARE(page->selectedConversation()->uid.text, b);
        // A's contact was never requested in this phase.
        QCOMPARE(h.countRequests("GET", "/api/vendor/crm/contact/" + a.toLatin1()), 0);

        // Now the CRM record of A is the late one.
        h.server.setPathDelayMs("/api/vendor/chat/unified/whatsapp/" + a.toLatin1(), 0);
        // Now only A's contact is delayed; its thread answers at once.
        h.server.setPathDelayMs("/api/vendor/crm/contact/" + a.toLatin1(), 600);
        clickRow(page, a);
        QVERIFY(h.waitForRequest("GET", "/api/vendor/crm/contact/" + a.toLatin1()));
        clickRow(page, b);
        QVERIFY(settled(page, b));
        QTest::qWait(900);
        QVERIFY(page->customerContext());
        // B's phone is still shown after A's contact has arrived late.
        QCOMPARE(page->customerContext()->phoneNumber.value_or(QString()), QStringLiteral("+91 9145951337"));
        QCOMPARE(inboxdriver::customerFullName(page), QStringLiteral("Meenakshi Pillai"));
    }

    // A refresh keeps the list, the thread and the customer on screen until the answers replace them.
    void refreshKeepsWhatIsShown()
    {
        auto* page = open(1280);
        QVERIFY(settled(page, QStringLiteral("ct_51a8e2d9c4")));
        const int rows = page->conversationModel()->size();
        // The thread's texts as shown, taken from the model's records before the refresh.
        const QStringList messages = [&] {
            QStringList texts;
            for (const inbox::Message& m : page->messageModel()->records())
                texts << m.text();
            return texts;
        }();
        QVERIFY(!messages.isEmpty());
        const QString customer = inboxdriver::customerFullName(page);
        QVERIFY(!customer.isEmpty());
        // Holds replies whose path starts with this prefix. The list and the thread match it and
        // the contact does not, hence the two held below.
        h.server.holdReplies("/api/vendor/chat/unified");
        page->reload();
        QTRY_COMPARE(h.server.heldCount(), 2);
        // Both loads are in flight while the old content stays on screen.
        QVERIFY(page->isLoadingConversations());
        QVERIFY(page->isLoadingMessages());
        auto* faces = page->findChild<FaceStack*>(QStringLiteral("conversationFaces"));
        // The list stays the current face rather than an empty or loading state.
        QCOMPARE(faces->currentWidget(), page->conversationList());
        QCOMPARE(page->conversationModel()->size(), rows);
        QCOMPARE(page->messageModel()->size(), int(messages.size()));
        QVERIFY(page->messageList()->isVisible());
        QVERIFY(h.find(QStringLiteral("customerNotes"))->isVisible());
        QCOMPARE(inboxdriver::customerFullName(page), customer);
        // The held replies are let through here.
        h.server.clearFaults();
        QTRY_VERIFY(!page->isLoadingConversations() && !page->isLoadingMessages() && !page->isLoadingCustomer());
        // The answers equal the old content, so the counts and the selection come out unchanged.
        QCOMPARE(page->conversationModel()->size(), rows);
        QCOMPARE(page->messageModel()->size(), int(messages.size()));
        QCOMPARE(page->selectedConversation()->uid.text, QStringLiteral("ct_51a8e2d9c4"));
    }

    void olderListQueryAnsweringLastIsDropped()
    {
        auto* page = open(900);
        // Every list reply is held until released by index, in the order the requests came.
        h.server.holdReplies(kInboxList);
        QVERIFY(h.click(QStringLiteral("chip_whatsapp")));
        QTRY_COMPARE(h.server.heldCount(), 1);
        QVERIFY(h.click(QStringLiteral("chip_instagram")));
        QTRY_COMPARE(h.server.heldCount(), 2);
        // The newer, Instagram, reply is released first, and loading ends with it.
        QVERIFY(h.server.releaseHeld(1));
        QTRY_VERIFY(!page->isLoadingConversations());
        // The older WhatsApp reply arrives last; the pause gives it time to land and be dropped.
        QVERIFY(h.server.releaseHeld(0));
        QTest::qWait(300);
        QVERIFY(page->conversationModel()->size() > 0);
        // Every row is from Instagram, so nothing of the WhatsApp reply was applied.
        for (const inbox::Row& r : page->conversationModel()->records())
            QCOMPARE(r->channel.text, QStringLiteral("instagram"));
        // Ends the hold so later list requests are answered.
        h.server.clearFaults();
    }

    // Each row is a conversation read through the client's reader. It is checked for open, hours
    // left and notice text against a fixed reference time.
    void windowTable_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<qint64>("minutesAgo");  // of the reference time; INT64_MIN leaves the row's own
        QTest::addColumn<bool>("open");
        QTest::addColumn<qint64>("hours");
        QTest::addColumn<QString>("text");
        // Notice texts as the screen writes them; %1 is the hours left.
        const QString waOpen = QStringLiteral("WhatsApp Care Window Active (~%1 hrs remaining). Free-form messaging permitted.");
        const QString waClosed = QStringLiteral("24-Hour Session Closed. Free-form text blocked by Meta (131047). Send template to reopen.");
        const QString igAgent = QStringLiteral("Human Agent Extended: 7-Day Meta Policy Window active (~%1 hrs remaining).");
        const QString igClosed = QStringLiteral("Instagram 24-hr session closed. Turn on Agent Takeover for 7-day extended window.");
        const QString igOpen = QStringLiteral("Instagram Standard 24h Window Active (~%1 hrs remaining).");
        const Json wa = row({{"channel", "whatsapp"}});
        const Json ig = row({{"channel", "instagram"}});
        Json igTaken = ig;
        igTaken["is_human_takeover"] = true;
        Json waTaken = wa;
        waTaken["is_human_takeover"] = true;
        // A channel other than the two known ones, under takeover.
        Json thirdTaken = row({{"channel", "telegram"}, {"is_human_takeover", true}});
        Json noChannelTaken = row({{"is_human_takeover", true}});
        // No customer message time at all reads as a fresh, fully open 24-hour window.
        QTest::newRow("no times") << wa << std::numeric_limits<qint64>::min() << true << qint64(24) << waOpen.arg(24);
        // One minute left still reads as 1 hour.
        QTest::newRow("wa 23h59") << wa << qint64(23 * 60 + 59) << true << qint64(1) << waOpen.arg(1);
        // At exactly 24 hours the window is closed.
        QTest::newRow("wa 24h00") << wa << qint64(24 * 60) << false << qint64(0) << waClosed;
        QTest::newRow("wa 2 days") << wa << qint64(48 * 60) << false << qint64(0) << waClosed;
        // Takeover does not extend WhatsApp: 30 hours after the customer's message it is closed.
        QTest::newRow("wa under takeover keeps 24h") << waTaken << qint64(30 * 60) << false << qint64(0) << waClosed;
        // 30 minutes left of 7 days reads as 1 hour.
        QTest::newRow("ig agent 6d23h30") << igTaken << qint64((6 * 24 + 23) * 60 + 30) << true << qint64(1) << igAgent.arg(1);
        // Closed at exactly 7 days, yet the notice stays the takeover one, with 0 hours.
        QTest::newRow("ig agent 7d") << igTaken << qint64(7 * 24 * 60) << false << qint64(0) << igAgent.arg(0);
        QTest::newRow("ig 30h") << ig << qint64(30 * 60) << false << qint64(0) << igClosed;
        // Under takeover the window is 7 days: 168 - 30 = 138 hours left.
        QTest::newRow("ig agent 30h") << igTaken << qint64(30 * 60) << true << qint64(138) << igAgent.arg(138);
        // Without takeover Instagram has 24 hours: 24 - 5 = 19.
        QTest::newRow("ig 5h") << ig << qint64(5 * 60) << true << qint64(19) << igOpen.arg(19);
        QTest::newRow("third channel under takeover") << thirdTaken << qint64(30 * 60) << true << qint64(138) << igAgent.arg(138);
        // No channel: the 24-hour window, yet the Instagram look, so the takeover notice.
        QTest::newRow("no channel counts as whatsapp") << noChannelTaken << qint64(30 * 60) << false << qint64(0) << igAgent.arg(0);
        // A time 2.5 hours in the future leaves 26.5 hours, read as 26.
        QTest::newRow("2h30 ahead") << wa << qint64(-150) << true << qint64(26) << waOpen.arg(26);
        Json marked = wa;
        // The service's own flag and hours win over the time: three days old, yet open with 24.
        marked["is_window_open"] = true;
        marked["window_hours_remaining"] = 24;
        QTest::newRow("marked open, 3 days") << marked << qint64(3 * 24 * 60) << true << qint64(24) << waOpen.arg(24);
        // Hours as the service may write them: a fraction is cut, a number no integer can hold is none.
        const std::pair<const char*, Json> oddHours[] = {
            {"hours 2.9", 2.9}, {"hours -3.5", -3.5}, {"hours 4.2e85", 4.2e85}, {"hours -1e300", -1e300},
            {"hours 2^63 as a real", 9223372036854775808.0}, {"hours beyond int64 as an integer", 18446744073709551615ull},
            {"hours as text", "5"}};
        // 2.9 and -3.5 are cut toward zero. The other values read as none, and text "5" is not a
        // number. With the message at the reference time, none falls back to the full 24.
        const qint64 oddRead[] = {2, -3, 24, 24, 24, 24, 24};
        for (size_t i = 0; i < std::size(oddHours); ++i) {
            Json odd = marked;
            odd["window_hours_remaining"] = oddHours[i].second;
            // minutesAgo 0 puts the customer's message at the reference time itself.
            QTest::newRow(oddHours[i].first) << odd << qint64(0) << true << oddRead[i] << waOpen.arg(oddRead[i]);
        }
        Json unreadable = wa;
        unreadable["last_customer_message_at"] = "yesterday";
        // An unparsable time reads as no time at all: open, with 24 hours.
        QTest::newRow("unreadable time") << unreadable << std::numeric_limits<qint64>::min() << true << qint64(24) << waOpen.arg(24);
        // "updated_at" counts when the customer's time is absent, though "last_message_at" is newer.
        Json second = wa;
        // updated_at is 36 hours before the reference time, so the window is closed.
        // last_message_at, only 1 hour before, would have kept it open.
        second["updated_at"] = "2026-03-01T00:00:00Z";
        second["last_message_at"] = "2026-03-02T11:00:00Z";
        QTest::newRow("updated_at before last_message_at") << second << std::numeric_limits<qint64>::min() << false << qint64(0) << waClosed;
    }
    void windowTable()
    {
        QFETCH(Json, row);
        QFETCH(qint64, minutesAgo);
        QFETCH(bool, open);
        QFETCH(qint64, hours);
        QFETCH(QString, text);
        const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
        // The sentinel leaves the row's own times. Otherwise the customer's message time is set
        // that many minutes before the reference, in ISO form.
        if (minutesAgo != std::numeric_limits<qint64>::min())
            row["last_customer_message_at"] = now.addSecs(-60 * minutesAgo).toString(Qt::ISODate).toStdString();
        const inbox::Conversation read = inboxdriver::conversationOf(row);
        QCOMPARE(inbox::isMetaWindowOpen(read, now), open);
        QCOMPARE(inbox::windowHoursRemaining(read, now), hours);
        QCOMPARE(inbox::noticeFor(read, now).text, text);
    }

    void zonelessTimeCountsInTheLocalZone()
    {
        // TZ is saved and restored so later tests keep the process's zone. tzset makes the C
        // library read it again.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        // 09:00 in Kolkata is 03:30 UTC; at 03:30 + 23 h 59 m UTC the window has 1 hour left.
        const inbox::Conversation r =
            inboxdriver::conversationOf(row({{"channel", "whatsapp"}, {"last_customer_message_at", "2026-01-05 09:00:00"}}));
        const QDateTime base(QDate(2026, 1, 5), QTime(3, 30), Qt::UTC);
        QCOMPARE(inbox::windowHoursRemaining(r, base.addSecs(23 * 3600 + 59 * 60)), qint64(1));
        // A full day after the local 09:00 the window is closed.
        QVERIFY(!inbox::isMetaWindowOpen(r, base.addSecs(24 * 3600)));
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        tzset();
    }

    void threadShowsTheNoticeOfTheRow_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("kind");
        QTest::newRow("whatsapp open") << "ct_51a8e2d9c4" << int(inbox::Notice::Kind::whatsAppOpen);
        QTest::newRow("whatsapp two days") << "ct_2f9b6e3d58" << int(inbox::Notice::Kind::whatsAppClosed);
        QTest::newRow("instagram takeover") << "ig_7c1a2e9d03" << int(inbox::Notice::Kind::instagramTakeover);
        QTest::newRow("instagram 30 h") << "ig_7c1a2e9d04" << int(inbox::Notice::Kind::instagramClosed);
    }
    void threadShowsTheNoticeOfTheRow()
    {
        QFETCH(QString, uid);
        QFETCH(int, kind);
        auto* page = open(900);
        clickRow(page, uid);
        QVERIFY(settled(page, uid));
        // The notice widget exposes its kind as a property, compared as the enum's integer.
        QCOMPARE(h.find(QStringLiteral("windowNotice"))->property("kind").toInt(), kind);
        // The text must equal what noticeFor gives for the selected row at the screen's current
        // time.
        QCOMPARE(label(QStringLiteral("windowNoticeText")),
                 inbox::noticeFor(*page->selectedConversation(), CorvaniTimezoneFormatter::now()).text);
        // Only a closed WhatsApp window offers its templates from the notice.
        QCOMPARE(h.find(QStringLiteral("templateButton")) != nullptr, kind == int(inbox::Notice::Kind::whatsAppClosed));
    }

    void takeoverSendsAndWritesTheRowItWasFor()
    {
        auto* page = open(900);
        const QString a = QStringLiteral("ig_7c1a2e9d04");
        clickRow(page, a);
        QVERIFY(settled(page, a));
        const inbox::Row rowA = page->selectedConversation();
        // Starts from a closed Instagram window without takeover.
        QCOMPARE(h.find(QStringLiteral("windowNotice"))->property("kind").toInt(), int(inbox::Notice::Kind::instagramClosed));

        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("takeoverSwitch")));
        const auto sent = h.waitForRequest("POST", kInboxTakeover);
        QVERIFY(sent);
        const Json body = ScreenHarness::bodyOf(*sent);
        // The body has exactly these keys, in this order.
        QCOMPARE(keysOf(body), (QStringList{"channel", "conversation_uid", "takeover"}));
        QCOMPARE(body["takeover"], Json(true));
        QCOMPARE(body["conversation_uid"], Json(a.toStdString()));
        QCOMPARE(h.barText(), QStringLiteral("Human agent takeover activated. AI bot paused."));
        // The switch writes the flag onto the row object itself, the same handle the list holds.
        QCOMPARE(rowA->takeover, true);
        QCOMPARE(h.find(QStringLiteral("windowNotice"))->property("kind").toInt(), int(inbox::Notice::Kind::instagramTakeover));
        // 138 hours is the 7-day window less the 30 hours since the customer's message.
        QVERIFY(label(QStringLiteral("windowNoticeText")).contains(QStringLiteral("~138 hrs")));

        QVERIFY(h.click(QStringLiteral("takeoverSwitch")));
        // A second click turns takeover off again.
        QTRY_COMPARE(h.barText(), QStringLiteral("AI Bot replies resumed."));
        QCOMPARE(rowA->takeover, false);

        // Refused: the row and the switch stay; nothing is shown.
        h.server.injectFault(DevServer::Fault::JsonServerError, kInboxTakeover);
        // Any bar still shown is hidden first, so a new one can be told apart.
        if (MessageBar* bar = h.bar(10))
            bar->hide();
        QVERIFY(h.click(QStringLiteral("takeoverSwitch")));
        QVERIFY(h.waitForRequest("POST", kInboxTakeover));
        QTest::qWait(300);
        // No bar appears for the refused request.
        QVERIFY(!h.bar(10));
        QCOMPARE(rowA->takeover, false);
        // The switch is back to unchecked.
        QVERIFY(!h.find<QCheckBox>(QStringLiteral("takeoverSwitch"))->isChecked());

        // The reply lands on the row taken at the change, even after another selection.
        h.server.holdReplies(kInboxTakeover);
        QVERIFY(h.click(QStringLiteral("takeoverSwitch")));
        QTRY_COMPARE(h.server.heldCount(), 1);
        // The selection moves to another row before the held reply is released.
        page->goBack();
        clickRow(page, QStringLiteral("ig_7c1a2e9d01"));
        QVERIFY(settled(page, QStringLiteral("ig_7c1a2e9d01")));
        QVERIFY(h.server.releaseHeld(0));
        // The late reply flips the row it was sent for, not the current one.
        QTRY_COMPARE(rowA->takeover, true);
        QVERIFY(!page->selectedConversation()->takeover);
        h.server.clearFaults();
    }

    // Each row opens the customer pane for one conversation, with either a replaced contact reply
    // or the devserver's own.
    void customerPaneSources_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QByteArray>("contactReply");  // empty: the devserver's own
        QTest::addColumn<bool>("requests");
        QTest::addColumn<QStringList>("shown");  // name, phone, email, stage, notes
        QTest::addColumn<QStringList>("tags");
        // The devserver's own contact: its mixed tags all come out as text chips.
        QTest::newRow("data.data with mixed tags") << "ct_c28a9e5d71" << QByteArray() << true
            << QStringList{"Meenakshi Pillai", "+91 9145951337", "meenakshi.pillai@example.in", "CONTACTED",
                           "Interested in the monthly organic vegetable box."}
            << QStringList{"Wholesale", "Newsletter", "Organic Enthusiast"};
        // The record may be the data object itself rather than nested. The phone comes from the
        // contact edited below, a missing email reads "Not specified", the stage is uppercased and
        // empty notes read as none. A tag object without text gives an empty chip.
        QTest::newRow("data itself") << "ct_9e3c41b7a0"
            << QByteArray(R"({"reaction":1,"data":{"full_name":"Ananya I.","lead_stage":"qualified","tags":[{"id":1},"VIP"],"notes":""}})")
            << true << QStringList{"Ananya I.", "919811122233", "Not specified", "QUALIFIED", "No notes entered for this contact."}
            << QStringList{"", "VIP"};
        // Data without a usable field is ignored, and the pane shows its defaults.
        QTest::newRow("unusable data falls back to the row") << "ct_9e3c41b7a0"
            << QByteArray(R"({"reaction":1,"data":{"id":9}})") << true
            << QStringList{"Customer", "919811122233", "Not specified", "ACTIVE CUSTOMER", "No notes entered for this contact."}
            << QStringList{};
        QTest::newRow("not found falls back") << "ct_9e3c41b7a0" << QByteArray(R"({"reaction":2,"message":"Contact not found."})")
            << true << QStringList{"Customer", "919811122233", "Not specified", "ACTIVE CUSTOMER", "No notes entered for this contact."}
            << QStringList{};
        // Markup is shown literally. Only the stage changes, and it is uppercased tags included.
        QTest::newRow("markup stays text") << "ct_9e3c41b7a0"
            << QByteArray(R"({"reaction":1,"data":{"full_name":"<b>Ravi</b>","phone_number":"<a href='https://x.test'>+91 98</a>",)"
                          R"("email":"a&amp;b@x.in <br>","lead_stage":"<i>won</i>"}})")
            << true << QStringList{"<b>Ravi</b>", "<a href='https://x.test'>+91 98</a>", "a&amp;b@x.in <br>", "<I>WON</I>",
                                   "No notes entered for this contact."}
            << QStringList{};
        // A row with no contact sends no CRM request and shows N/A for the phone.
        QTest::newRow("row without contact") << "ig_7c1a2e9d05" << QByteArray() << false
            << QStringList{"Divya Menon", "N/A", "Not specified", "ACTIVE CUSTOMER", "No notes entered for this contact."}
            << QStringList{};
    }
    void customerPaneSources()
    {
        QFETCH(QString, uid);
        QFETCH(QByteArray, contactReply);
        QFETCH(bool, requests);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, tags);
        if (!contactReply.isEmpty())
            h.server.route("GET", QStringLiteral("/api/vendor/crm/contact/<uid>"), true, [contactReply](const DevServer::Request&) {
                return DevServer::Reply::json(200, *cjson::parse(contactReply));
            });
        // The seeded contact gets a phone number, so the fallback rows have one to show.
        for (Json& c : ws()["contacts"])
            if (c["uid"] == "ct_9e3c41b7a0")
                c["phone_number"] = "919811122233";
        auto* page = open(900);
        clickRow(page, uid);
        QVERIFY(settled(page, uid));
        QCOMPARE(h.countRequests("GET", kContact) > 0, requests);
        // The info button opens the customer pane in a sheet at this width.
        QVERIFY(h.click(QStringLiteral("threadInfo")));
        QVERIFY(h.sheet());
        QCOMPARE((QStringList{label("customerName"), label("customerPhone"), label("customerEmail"), label("customerStage"),
                              label("customerNotes")}),
                 shown);
        QStringList chips;
        for (QLabel* chip : h.sheet()->findChildren<QLabel*>(QStringLiteral("tagChip")))
            chips << chip->text();
        QCOMPARE(chips, tags);
        // The "no tags" placeholder shows exactly when there are no chips.
        QCOMPARE(h.find(QStringLiteral("noTags")) != nullptr, tags.isEmpty());
    }

    void assignment_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<qint64>("sentId");
        QTest::addColumn<QString>("name");
        // Member 4 sends its id and shows its name.
        QTest::newRow("member") << "memberChoice_4" << qint64(4) << "Kabir Singh";
        // The pool sends 0 and shows "Unassigned".
        QTest::newRow("pool") << "memberChoice_pool" << qint64(0) << "Unassigned";
    }
    void assignment()
    {
        QFETCH(QString, choice);
        QFETCH(qint64, sentId);
        QFETCH(QString, name);
        auto* page = open(1280);
        QVERIFY(settled(page, QStringLiteral("ct_51a8e2d9c4")));
        // The seeded operator shows before any change.
        QCOMPARE(label(QStringLiteral("customerOperator")), QStringLiteral("Priya Nair"));
        QVERIFY(h.click(QStringLiteral("assignButton")));
        // QPointer turns null once the dialog is deleted, which the wait further down relies on.
        QPointer<QDialog> dialog = h.dialog();
        QVERIFY(dialog);
        // Members arrive after the dialog opens, so the test waits for one of them.
        QVERIFY(h.waitFor<QRadioButton>(QStringLiteral("memberChoice_4")));
        // The pool is the choice checked at the start.
        QVERIFY(h.find<QRadioButton>(QStringLiteral("memberChoice_pool"))->isChecked());
        // The pool and every member of the workspace.
        QCOMPARE(dialog->findChildren<QRadioButton*>().size(), qsizetype(h.server.collection(1, "team_members").size()) + 1);
        auto* radio = h.find<QRadioButton>(choice);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));  // on its mark
        QVERIFY(radio->isChecked());
        QVERIFY(h.click(QStringLiteral("submitButton")));
        const auto sent = h.waitForRequest("POST", kAssign);
        QVERIFY(sent);
        // The dialog closes itself after sending.
        QTRY_VERIFY(!dialog);
        const Json body = ScreenHarness::bodyOf(*sent);
        QCOMPARE(keysOf(body), (QStringList{"channel", "conversation_uid", "assigned_user_id"}));
        // The id goes as a JSON integer, not as text or a real.
        QVERIFY(body["assigned_user_id"].is_number_integer());
        QCOMPARE(body["assigned_user_id"].get<qint64>(), sentId);
        QCOMPARE(h.barText(), QStringLiteral("Conversation assigned to %1.").arg(name));
        QCOMPARE(label(QStringLiteral("customerOperator")), name);
    }

    void assignmentFailures()
    {
        auto* page = open(1280);
        QVERIFY(settled(page, QStringLiteral("ct_51a8e2d9c4")));
        // No members: the pool alone, and 0 is sent.
        h.server.injectFault(DevServer::Fault::JsonServerError, kInboxMembers);
        QVERIFY(h.click(QStringLiteral("assignButton")));
        QVERIFY(h.waitFor<QRadioButton>(QStringLiteral("memberChoice_pool")));
        // With the member list failed, the pool is the only choice offered.
        QCOMPARE(h.dialog()->findChildren<QRadioButton*>().size(), 1);
        // The assignment itself is refused: nothing shown, the operator stays.
        h.server.injectFault(DevServer::Fault::JsonServerError, kAssign);
        QVERIFY(h.click(QStringLiteral("submitButton")));
        const auto sent = h.waitForRequest("POST", kAssign);
        QVERIFY(sent);
        // The pool's id 0 is still sent.
        QCOMPARE(ScreenHarness::bodyOf(*sent)["assigned_user_id"], Json(0));
        QTest::qWait(300);
        // No bar is shown for the refused assignment.
        QVERIFY(!h.bar(10));
        QCOMPARE(label(QStringLiteral("customerOperator")), QStringLiteral("Priya Nair"));
    }

    void narrowLayoutPagesAndSheet()
    {
        auto* page = open(700);
        // At 700 the layout is narrow: one page at a time, and no thread page until a row is
        // chosen.
        QVERIFY(!page->isWideLayout());
        QVERIFY(!h.find(QStringLiteral("threadPage")));
        clickRow(page, QStringLiteral("ct_c28a9e5d71"));
        QVERIFY(h.waitFor(QStringLiteral("threadPage")));
        // The thread page replaces the list.
        QVERIFY(!h.find(QStringLiteral("conversationList")));
        QVERIFY(settled(page, QStringLiteral("ct_c28a9e5d71")));
        QVERIFY(h.click(QStringLiteral("threadInfo")));
        BottomSheet* sheet = h.sheet();
        QVERIFY(sheet);
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("customerPane")));
        // Escape goes to the focused widget in the sheet, or to the sheet itself when nothing has
        // focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Escape);
        QTRY_VERIFY(!BottomSheet::current(page));
        QVERIFY(h.find(QStringLiteral("threadPage")));  // Esc closed the sheet only

        page->messageList()->setFocus();
        // With the sheet gone, Escape on the thread returns to the list and clears the selection.
        QTest::keyClick(page->messageList(), Qt::Key_Escape);
        QTRY_VERIFY(h.find(QStringLiteral("conversationList")));
        QVERIFY(!page->selectedConversation());

        clickRow(page, QStringLiteral("ct_c28a9e5d71"));
        QVERIFY(h.waitFor(QStringLiteral("threadPage")));
        QCOMPARE(h.find<TitleBar>(QStringLiteral("threadTitle"))->title(), QStringLiteral("Meenakshi Pillai"));
        // Alt+Left also goes back to the list.
        QTest::keyClick(page->messageList(), Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(h.find(QStringLiteral("conversationList")));

        clickRow(page, QStringLiteral("ct_c28a9e5d71"));
        QVERIFY(h.waitFor(QStringLiteral("threadPage")));
        // So does the mouse's back button.
        QTest::mouseClick(page->messageList()->viewport(), Qt::BackButton);
        QTRY_VERIFY(h.find(QStringLiteral("conversationList")));
    }

    // The conversation list's rows are as wide as its pane: no horizontal scroll bar, nor the
    // corner square beside it, whether the inbox opened wide or its panes moved from the narrow
    // layout into the wide one.
    void conversationListFitsItsPane_data()
    {
        QTest::addColumn<int>("openedAt");
        QTest::newRow("opened at 1280") << 1280;
        QTest::newRow("moved from 700 to 1280") << 700;
    }
    void conversationListFitsItsPane()
    {
        QFETCH(int, openedAt);
        auto* page = open(openedAt);
        QListView* list = page->conversationList();
        QTRY_VERIFY(list->model()->rowCount() > 0);
        // Starting from 700, the window is widened so the narrow panes move into the wide layout.
        if (openedAt != 1280) {
            page->window()->resize(1280, 720);
            QTRY_VERIFY(page->isWideLayout());
        } else {
            QVERIFY(settled(page, QStringLiteral("ct_51a8e2d9c4")));
        }
        QTRY_VERIFY(list->isVisible());
        QTest::qWait(50);  // the list lays its rows out in the next turns
        // Saves a screenshot named by the starting width.
        saveScreenshot(page->window(), QStringLiteral("inbox_list_%1_1280x720").arg(openedAt));
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        // A maximum of 0 means there is nothing to scroll sideways, not just a hidden bar.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        // The first row must be no wider than the viewport.
        const QRect first = list->visualRect(list->model()->index(0, 0));
        QVERIFY2(first.width() <= list->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(first.width()).arg(list->viewport()->width())));
    }

    void hostileDataShowsLiterally()
    {
        Json& threads = ws()["inbox_threads"];
        // The first thread's name becomes markup with an image tag.
        threads[0]["customer_name"] = "<b>Boss</b><img src=x>";
        auto* page = open(900);
        const QString uid = QString::fromStdString(threads[0]["uid"].get<std::string>());
        clickRow(page, uid);
        QVERIFY(settled(page, uid));
        auto* name = h.find<QLabel>(QStringLiteral("threadName"));
        QCOMPARE(name->text(), QStringLiteral("<b>Boss</b><img src=x>"));
        // Plain text format, so Qt does not guess markup and render it.
        QCOMPARE(name->textFormat(), Qt::PlainText);
    }

    void avatarsLoadOnlyWebPicturesWithoutServiceHeaders()
    {
        // Emptied so the avatars are fetched again and show up in the request log.
        ImageLoader::instance()->clearCache();
        auto* page = open(1280);
        // The list paints three loopback pictures; none carries the service's headers.
        QTRY_VERIFY_WITH_TIMEOUT(h.countRequests("GET", "/media/avatars/") > 0, kEventWaitMs);
        // Every avatar request is checked, not just the first.
        for (const auto& r : h.server.requests())
            if (r.path.startsWith("/media/avatars/")) {
                QVERIFY(r.header("Authorization").isEmpty());
                QVERIFY(r.header("X-Corvani-Mobile-Signature").isEmpty());
                QVERIFY(r.header("X-Corvani-Signature-V2").isEmpty());
            }
        // A file: address and a bare storage path show the initial and fetch nothing.
        auto* tabs = page->findChild<TabStrip*>(QStringLiteral("folderTabs"));
        // Tab 1, the general folder, where the row below is listed.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QTRY_VERIFY(rowOf(page, QStringLiteral("ig_7c1a2e9d07")) >= 0);
        clickRow(page, QStringLiteral("ig_7c1a2e9d07"));
        QVERIFY(settled(page, QStringLiteral("ig_7c1a2e9d07")));
        auto* avatar = h.find<AvatarView>(QStringLiteral("threadAvatar"));
        QCOMPARE(avatar->initial(), QStringLiteral("S"));
        // No picture is shown, so the initial stands in.
        QVERIFY(!avatar->showsPicture());
        // No load was even started for the file: address.
        QVERIFY(!ImageLoader::instance()->isLoading(QStringLiteral("file:///home/sara/avatar.png")));
        // A scheme that only starts like http is not a picture address.
        QVERIFY(!Avatar::isPictureAddress(QStringLiteral("httpx://example.test/a.png")));
        QVERIFY(!Avatar::isPictureAddress(QStringLiteral("storage/avatars/ig_divya.jpg")));
        // The picture arrives for a loopback address.
        clickRow(page, QStringLiteral("ig_7c1a2e9d08"));
        QVERIFY(settled(page, QStringLiteral("ig_7c1a2e9d08")));
        // The loopback picture arrives after the selection, so the check is retried.
        QTRY_VERIFY(h.find<AvatarView>(QStringLiteral("threadAvatar"))->showsPicture());
    }

    void initials_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("initial");
        // An emoji joined by zero-width joiners is kept whole as one initial.
        QTest::newRow("family") << row({{"channel", "whatsapp"}, {"customer_name", "👨‍👩‍👧 Family"}}) << QStringLiteral("👨‍👩‍👧");
        // Two regional indicators form one flag and stay together.
        QTest::newRow("flag") << row({{"channel", "whatsapp"}, {"customer_name", "🇮🇳 India"}}) << QStringLiteral("🇮🇳");
        // The base letter is uppercased and its combining accent stays with it.
        QTest::newRow("combining accent") << row({{"channel", "instagram"}, {"customer_name", QStringLiteral("e\u0301lodie").toStdString()}})
                                          << QStringLiteral("E\u0301");
        // name is used when customer_name is missing, and uppercased.
        QTest::newRow("name key when no customer name") << row({{"channel", "instagram"}, {"name", "zoe"}}) << QStringLiteral("Z");
        // A blank name falls back to the channel's letter.
        QTest::newRow("empty whatsapp") << row({{"channel", "whatsapp"}, {"customer_name", "  "}}) << QStringLiteral("W");
        // With no name at all, the Instagram letter is used.
        QTest::newRow("empty instagram") << row({{"channel", "instagram"}}) << QStringLiteral("I");
    }
    void initials()
    {
        QFETCH(Json, row);
        QFETCH(QString, initial);
        QCOMPARE(inbox::initialOf(inboxdriver::conversationOf(row)), initial);
    }
};

// Builds the application and runs each private slot in order. The moc output is included because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(InboxTest)
#include "tst_inbox.moc"
