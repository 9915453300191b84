// The administrator's vendors, plans and payments views against the in-process devserver: the
// requests they send, what they show of each reply, the status changes and their confirmations,
// stale loads, the price editor's checks, the payment queue, and the gate for other roles.
#include "support/ScreenHarness.h"

#include "core/api/ApiClient.h"
#include "core/auth/TokenManager.h"
#include "devserver/Routes.h"
#include "features/super_admin/AdminBillingPlansView.h"
#include "features/super_admin/AdminGate.h"
#include "features/super_admin/AdminPaymentsInvoicesView.h"
#include "features/super_admin/AdminVendorsView.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "shared/controls/Mnemonics.h"
#include "support/MnemonicWalker.h"
#include "support/Pixels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QUrlQuery>

namespace {

// Turns the logged raw query into decoded key/value pairs in the order they were sent. QUrlQuery
// leaves '+' as a literal plus, so each '+' is first rewritten as "%20". For example, the raw
// query "per_page=30&q=a%26b+c" becomes "...q=a%26b%20c" and decodes to ("q", "a&b c"), which is
// the "ampersand and blank" row of vendorQuery. A real plus arrives as "%2B", is not touched by
// the replace, and decodes back to '+'.
QList<QPair<QString, QString>> queryOf(const DevServer::LoggedRequest& request)
{
    // The wire spells a blank "+", and a plus sign "%2B".
    return QUrlQuery(QString::fromUtf8(request.rawQuery).replace(QLatin1Char('+'), QLatin1String("%20")))
        .queryItems(QUrl::FullyDecoded);
}

}  // namespace

// Each test mounts one admin view through the ScreenHarness member and drives it against the
// devserver's routes, replies and fault injections. init signs in as the administrator and
// re-registers the admin routes before every test, so a route replaced by replyWith or
// serveVendors lasts for one test only.
class AdminConsoleTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    // Callers read view->model() straight after this returns. That relies on mountLoaded waiting
    // until the first vendor load has been applied; the width defaults to 1280.
    AdminVendorsView* openVendors(int width = 1280)
    {
        return f.mountLoaded(new AdminVendorsView, "vendors", width);
    }

    // Answers the open confirmation; returns its title.
    QString answerConfirm(bool yes)
    {
        // A missing dialog, or one that is not a ConfirmDialog, yields a marker text. Callers that
        // compare the result against a title then fail with a readable value, and nothing
        // dereferences null.
        auto* dialog = qobject_cast<ConfirmDialog*>(f.dialog());
        if (!dialog)
            return QStringLiteral("<no confirmation>");
        // The title is read before the click answers the dialog.
        const QString title = dialog->titleLabel()->text();
        QTest::mouseClick(yes ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        return title;
    }

    // Returns the model row whose uid matches, or -1 when no row does.
    // approvedVendorLeavesThePendingFilter relies on that -1.
    int rowOf(AdminVendorsView* view, const QString& uid)
    {
        return view->model()->find([&](const VendorAccount& v) { return v.uid == uid; });
    }

    // Replaces the vendor list route with a fixed reply that has the rows under "vendors". Every
    // later load in the same test, including reloads after a status change, gets these same rows.
    void serveVendors(Json rows)
    {
        f.replyWith("GET", QStringLiteral("/api/central/vendors"), DevServer::Reply::ok(Json{{"vendors", rows}}));
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    void init()
    {
        // Starts each test signed in as the administrator, so AdminGate lets the views load.
        // otherRolesSeeTheRefusal calls init again with the vendor account.
        f.init(ScreenHarness::kAdminEmail);
        registerAdminRoutes(f.server);  // undo a test's replaced route
        // Both client timeouts are set again before every test, so nothing set inside one test
        // carries into the next.
        ApiClient::setTimeoutsForTesting(20000, 60000);
    }
    void cleanup() { f.cleanup(); }

    // Each expected entry is "key=value" in wire order, and per_page=30 comes first in every row.
    // Filter index 0 sends no status, 2 sends "pending" and 3 sends "suspended". A blank search
    // sends no q, and " Acme " is trimmed to q=Acme.
    void vendorQuery_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("expected");  // key=value in order
        QTest::newRow("trimmed search, pending") << " Acme " << 2 << QStringList{"per_page=30", "q=Acme", "status=pending"};
        QTest::newRow("nothing chosen") << "" << 0 << QStringList{"per_page=30"};
        QTest::newRow("ampersand and blank") << "a&b c" << 0 << QStringList{"per_page=30", "q=a&b c"};
        QTest::newRow("suspended only") << "" << 3 << QStringList{"per_page=30", "status=suspended"};
    }
    void vendorQuery()
    {
        QFETCH(QString, search);
        QFETCH(int, filter);
        QFETCH(QStringList, expected);
        AdminVendorsView* view = openVendors();
        auto* combo = f.find<QComboBox>(QStringLiteral("vendorStatusFilter"));
        QVERIFY(combo);
        // Changing the filter starts its own load. The test waits for that load's request and for
        // the view to leave the loading face, so that reply cannot arrive in the middle of the
        // search load checked below.
        if (filter != 0) {
            combo->setCurrentIndex(filter);
            QVERIFY(f.waitForRequest("GET", "/api/central/vendors"));
            QTRY_VERIFY(view->face() != DataPage::Face::loading);
        }
        // Clears the log so waitForRequest returns the search's request, not the first load's or
        // the filter's.
        f.server.clearRequests();
        f.type(QStringLiteral("vendorSearch"), search);
        f.key(QStringLiteral("vendorSearch"), Qt::Key_Return);
        const auto request = f.waitForRequest("GET", "/api/central/vendors");
        QVERIFY(request);
        QCOMPARE(request->path, QByteArray("/api/central/vendors"));
        // The devserver records whether the request's signature checked out. A query that decodes
        // correctly still fails here if it was signed badly.
        QVERIFY(request->signatureValid);
        QStringList sent;
        // Rebuilds "key=value" texts to compare with the table. For example, the first row gives
        // {"per_page=30", "q=Acme", "status=pending"}.
        for (const auto& [key, value] : queryOf(*request))
            sent << key + QLatin1Char('=') + value;
        QCOMPARE(sent, expected);
        // Either finished face is accepted, because a search such as "a&b c" may match nothing and
        // land on the empty face.
        QVERIFY(f.waitForFace(view, DataPage::Face::content) || view->face() == DataPage::Face::empty);
    }

    void filterNarrowsTheList()
    {
        // The "pending" filter (index 2) admits statuses 2 and 3. statusTable also shows both of
        // these under the PENDING APPROVAL badge.
        AdminVendorsView* view = openVendors();
        auto* combo = f.find<QComboBox>(QStringLiteral("vendorStatusFilter"));
        combo->setCurrentIndex(2);
        QTRY_VERIFY(view->face() == DataPage::Face::content && view->statusFilter() == QLatin1String("pending")
                    && view->model()->size() > 0
                    && std::all_of(view->model()->records().begin(), view->model()->records().end(),
                                   [](const VendorAccount& v) { return v.status == 2 || v.status == 3; }));
        // The search is trimmed to "organics" and matched without regard to case, against either
        // the vendor's title or its store name. Each remaining row must match on one of the two.
        f.type(QStringLiteral("vendorSearch"), QStringLiteral(" organics "));
        f.key(QStringLiteral("vendorSearch"), Qt::Key_Return);
        QTRY_COMPARE(view->searchText(), QStringLiteral("organics"));
        QTRY_VERIFY(view->face() != DataPage::Face::loading);
        for (const VendorAccount& v : view->model()->records())
            QVERIFY(v.title.contains(QLatin1String("Organics"), Qt::CaseInsensitive)
                    || v.storeName.contains(QLatin1String("Organics"), Qt::CaseInsensitive));
        VERIFY_NO_MANGLED_LABELS(view);
    }

    // The badge and buttons for each stored status. A missing status reads as active, while 0 and
    // 5 show the pending badge with only Profile. Digit text such as "4" is read as the number,
    // but the word "active" and the real 1.0 fall into the unknown case.
    void statusTable_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("buttons");
        const QStringList suspend{"Profile", "Suspend"};
        const QStringList review{"Profile", "Reject", "Approve"};
        QTest::newRow("missing") << QByteArray(R"({"uid":"v"})") << "ACTIVE" << suspend;
        QTest::newRow("1") << QByteArray(R"({"status":1})") << "ACTIVE" << suspend;
        QTest::newRow("2") << QByteArray(R"({"status":2})") << "PENDING APPROVAL" << review;
        QTest::newRow("3") << QByteArray(R"({"status":3})") << "PENDING APPROVAL" << review;
        QTest::newRow("4") << QByteArray(R"({"status":4})") << "SUSPENDED" << QStringList{"Profile", "Reactivate"};
        QTest::newRow("0") << QByteArray(R"({"status":0})") << "PENDING APPROVAL" << QStringList{"Profile"};
        QTest::newRow("5") << QByteArray(R"({"status":5})") << "PENDING APPROVAL" << QStringList{"Profile"};
        QTest::newRow("text 4") << QByteArray(R"({"status":"4"})") << "SUSPENDED" << QStringList{"Profile", "Reactivate"};
        QTest::newRow("text 1") << QByteArray(R"({"status":"1"})") << "ACTIVE" << suspend;
        QTest::newRow("word") << QByteArray(R"({"status":"active"})") << "PENDING APPROVAL" << QStringList{"Profile"};
        QTest::newRow("real 1.0") << QByteArray(R"({"status":1.0})") << "PENDING APPROVAL" << QStringList{"Profile"};
    }
    void statusTable()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, badge);
        QFETCH(QStringList, buttons);
        // The record goes through VendorAccount::fromJson, then lookOfStatus, then buttonsOf.
        // buttonsOf works from the look alone, so the look must carry more than the badge: rows
        // "0" and "2" share the badge but not the buttons.
        const VendorStatusLook look = lookOfStatus(VendorAccount::fromJson(*cjson::parse(record)).status);
        QCOMPARE(look.badge, badge);
        QStringList labels;
        for (const VendorButton& b : buttonsOf(look))
            labels << b.label;
        QCOMPARE(labels, buttons);
    }

    // Reject sends the same status as suspend (4) and asks the same question. Reactivate sends the
    // same status as approve (1). The "sent" column is the number expected in the POST body.
    void statusChangeSendsItsBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("sent");
        QTest::newRow("approve") << 2 << int(VendorAction::approve) << "Approve / Activate Vendor?" << 1;
        QTest::newRow("reject") << 3 << int(VendorAction::reject) << "Suspend Vendor?" << 4;
        QTest::newRow("suspend") << 1 << int(VendorAction::suspend) << "Suspend Vendor?" << 4;
        QTest::newRow("reactivate") << 4 << int(VendorAction::reactivate) << "Approve / Activate Vendor?" << 1;
    }
    void statusChangeSendsItsBody()
    {
        QFETCH(int, status);
        QFETCH(int, action);
        QFETCH(QString, title);
        QFETCH(int, sent);
        // The uid contains a slash to check that it is escaped inside the path. The title contains
        // markup and '&' to check that both the question and the bar show it exactly as written.
        serveVendors(Json::array({Json{{"uid", "vnd_x/1"}, {"title", "<b>Acme</b> & Co"}, {"status", status}}}));
        // Any uid under toggle-status gets an empty success reply, so only the request itself is
        // under test.
        f.server.route("POST", QStringLiteral("/api/central/vendor/toggle-status/<uid>"), true,
                       [](const DevServer::Request&) { return DevServer::Reply::ok(Json::object()); });
        AdminVendorsView* view = openVendors();
        QCOMPARE(view->model()->size(), 1);

        // Cancel sends nothing.
        f.server.clearRequests();
        view->runAction(0, VendorAction(action));
        QCOMPARE(answerConfirm(false), title);
        // Gives a stray POST time to reach the devserver before the count is taken.
        QTest::qWait(50);
        QCOMPARE(f.countRequests("POST", "/api/central/vendor/toggle-status"), 0);

        view->runAction(0, VendorAction(action));
        auto* dialog = qobject_cast<ConfirmDialog*>(f.dialog());
        QVERIFY(dialog);
        // chopped(8) drops " Vendor?" from the title. For example, "Suspend Vendor?" becomes
        // "Suspend" and the message reads: Are you sure you want to Suspend "<b>Acme</b> & Co"?
        QCOMPARE(dialog->messageLabel()->text(),
                 QStringLiteral("Are you sure you want to %1 \"<b>Acme</b> & Co\"?").arg(title.chopped(8)));
        answerConfirm(true);
        const auto post = f.waitForRequest("POST", "/api/central/vendor/toggle-status/");
        QVERIFY(post);
        // The slash in "vnd_x/1" travels as %2F, so the whole uid stays one path segment.
        QCOMPARE(post->path, QByteArray("/api/central/vendor/toggle-status/vnd_x%2F1"));
        // The body is exactly {"status":N}; for example, the reject row sends {"status":4}.
        QCOMPARE(post->body, QByteArray(R"({"status":)") + QByteArray::number(sent) + '}');
        QCOMPARE(f.barText(), QStringLiteral("Vendor \"<b>Acme</b> & Co\" status updated."));
        // A successful change reloads the vendor list.
        QVERIFY(f.waitForRequest("GET", "/api/central/vendors"));
    }

    void failedStatusChangeKeepsTheList()
    {
        AdminVendorsView* view = openVendors();
        // Picks an active vendor (status 1) from the seeded data, since suspend is offered for
        // that status.
        const int row = view->model()->find([](const VendorAccount& v) { return v.status == 1; });
        QVERIFY(row >= 0);
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/central/vendor/toggle-status");
        f.server.clearRequests();
        view->runAction(row, VendorAction::suspend);
        answerConfirm(true);
        QVERIFY(f.waitForRequest("POST", "/api/central/vendor/toggle-status"));
        // The bar shows the server's error message. The wait and count below check that a failed
        // change does not reload the list.
        QCOMPARE(f.barText(), QStringLiteral("Server Error"));
        QTest::qWait(100);
        QCOMPARE(f.countRequests("GET", "/api/central/vendors"), 0);
    }

    // An identifier is a text or a whole number; a vendor with anything else has none, and the
    // action says so without sending.
    void vendorWithoutUidSendsNothing_data()
    {
        // An empty QByteArray leaves the key out entirely, while the "empty text" row sends the
        // JSON string "". Both must count as having no identifier.
        QTest::addColumn<QByteArray>("uid");  // empty: no "uid" at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("boolean") << QByteArray("true");
        QTest::newRow("fraction") << QByteArray("1.5");
        QTest::newRow("object") << QByteArray(R"({"v":1})");
        QTest::newRow("empty text") << QByteArray(R"("")");
    }
    void vendorWithoutUidSendsNothing()
    {
        QFETCH(QByteArray, uid);
        Json vendor{{"title", "No Id"}, {"status", 1}};
        // The parsed value is stored under "uid" as it is, so each row reaches VendorAccount with
        // its own JSON type.
        if (!uid.isEmpty())
            vendor["uid"] = *cjson::parse(uid);
        serveVendors(Json::array({vendor}));
        AdminVendorsView* view = openVendors();
        f.server.clearRequests();
        view->runAction(0, VendorAction::suspend);
        answerConfirm(true);
        QCOMPARE(f.barText(), QStringLiteral("This record has no identifier."));
        // Not even a list reload is sent; the action stops at the bar message.
        QCOMPARE(f.server.requests().size(), 0);
    }

    void approvedVendorLeavesThePendingFilter()
    {
        AdminVendorsView* view = openVendors();
        auto* combo = f.find<QComboBox>(QStringLiteral("vendorStatusFilter"));
        // Index 2 is the "pending" filter, so every listed vendor starts out awaiting approval.
        combo->setCurrentIndex(2);
        QTRY_VERIFY(view->face() == DataPage::Face::content && view->statusFilter() == QLatin1String("pending"));
        const int before = view->model()->size();
        const QString uid = view->model()->at(0).uid;
        view->runAction(0, VendorAction::approve);
        answerConfirm(true);
        // Approval reloads the filtered list. The devserver has changed the vendor's status, so
        // the list comes back one row shorter and that uid is gone.
        QTRY_COMPARE(view->model()->size(), before - 1);
        QCOMPARE(rowOf(view, uid), -1);
    }

    // The older of two overlapping searches answers last and is dropped.
    void staleSearchNeverWins()
    {
        AdminVendorsView* view = openVendors();
        // Holds every vendor list reply until it is released one by one. heldCount shows how many
        // requests are waiting.
        f.server.holdReplies("/api/central/vendors");
        f.type(QStringLiteral("vendorSearch"), QStringLiteral("Kaveri"));
        f.key(QStringLiteral("vendorSearch"), Qt::Key_Return);
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.type(QStringLiteral("vendorSearch"), QStringLiteral("Punjab"));
        f.key(QStringLiteral("vendorSearch"), Qt::Key_Return);
        QTRY_COMPARE(f.server.heldCount(), 2);
        // Index 1 is the newer "Punjab" request and is released first, so the view shows its
        // result.
        QVERIFY(f.server.releaseHeld(1));
        QTRY_VERIFY(view->face() == DataPage::Face::content);
        QCOMPARE(view->model()->at(0).title, QStringLiteral("Punjab Dairy Fresh"));
        // The older "Kaveri" reply, still at index 0, is let through afterwards. The 200 ms wait
        // gives it time to arrive; the list must still hold the single Punjab row.
        QVERIFY(f.server.releaseHeld(0));
        QTest::qWait(200);
        QCOMPARE(view->model()->size(), 1);
        QCOMPARE(view->model()->at(0).title, QStringLiteral("Punjab Dairy Fresh"));
    }

    void profileSheetTexts()
    {
        // The profile is fetched per uid, and the vendor sits under data.vendor in the reply. It
        // has no slug and no subscription, so those labels must fall back to their default texts.
        f.replyWith("GET", QStringLiteral("/api/central/vendor/vnd_p"),
                    DevServer::Reply::ok(Json{{"data",
                                               {{"vendor",
                                                 {{"title", "Kaveri Spices"},
                                                  {"uid", "vnd_p"},
                                                  {"store", {{"name", "Kaveri Store"}, {"is_verified", 1}}},
                                                  {"recent_payments",
                                                   Json::array({{{"amount", 99},
                                                                 {"currency", "USD"},
                                                                 {"payment_method", "Card"},
                                                                 {"status", "paid"}}})}}}}}}));
        serveVendors(Json::array({Json{{"uid", "vnd_p"}, {"title", "Kaveri Spices"}}}));
        AdminVendorsView* view = openVendors();
        view->runAction(0, VendorAction::profile);
        BottomSheet* sheet = f.sheet();
        QVERIFY(sheet);
        const auto text = [&](const char* name) {
            auto* label = sheet->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QStringLiteral("<missing>");
        };
        QCOMPARE(text("profileTitle"), QStringLiteral("Kaveri Spices"));
        QCOMPARE(text("profileUid"), QStringLiteral("UID: vnd_p"));
        QCOMPARE(text("profileSlug"), QStringLiteral("Slug: N/A"));
        QCOMPARE(sheet->findChild<StatusPill*>(QStringLiteral("profileVerified"))->text(), QStringLiteral("Unverified"));
        QCOMPARE(text("profileSubscription"), QStringLiteral("Free / Inactive Subscription"));
        // The amount is shown with the rupee sign and the currency code in parentheses, followed
        // by the payment method; the plan cards use the same form.
        QCOMPARE(text("profilePayment"), QStringLiteral("₹99 (USD) - Card"));
        // The profile sheet takes at least 60% of the window's height.
        QVERIFY(sheet->panel()->height() >= int(f.window->height() * 0.6));
    }

    void profileFailureShowsTheBar()
    {
        AdminVendorsView* view = openVendors();
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/central/vendor/");
        view->runAction(0, VendorAction::profile);
        // The bar shows a fixed message rather than the server's, and no sheet is left open on the
        // view.
        QCOMPARE(f.barText(), QStringLiteral("Unable to load vendor profile details."));
        QVERIFY(!BottomSheet::current(view));
    }

    void listFailureShowsTheMessage()
    {
        // The fault is in place before mounting, so the very first load fails.
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/central/vendors");
        auto* view = f.mountAs(new AdminVendorsView);
        QVERIFY(f.waitForFace(view, DataPage::Face::error));
        // The error face shows the server's message.
        QCOMPARE(view->errorText(), QStringLiteral("Server Error"));
        // The message without a heading, and "Retry" beside the top bar's refresh.
        QStringList shown;
        for (QLabel* label : view->errorPanel()->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                shown << label->text();
        QCOMPARE(shown, QStringList{QStringLiteral("Server Error")});
        QVERIFY(view->errorPanel()->actionButton()->isVisible());
        QCOMPARE(view->errorPanel()->actionButton()->text(), QStringLiteral("Retry"));
        // The top bar's refresh must bring the list back after the failure, just as Retry would.
        f.server.clearRequests();
        QVERIFY(f.click("vendorsRefresh"));
        QVERIFY(f.waitForFace(view, DataPage::Face::content));
    }

    // The approvals are green: the questions' "Approve / Activate" and "Approve & Activate"
    // (its "&" drawn as written), and the queue's "Approve" beside the outlined red "Reject".
    void approvalsAreGreen()
    {
        serveVendors(Json::array({Json{{"uid", "v1"}, {"title", "Acme"}, {"status", 2}}}));
        AdminVendorsView* vendors = openVendors();
        vendors->runAction(0, VendorAction::approve);
        auto* question = qobject_cast<ConfirmDialog*>(f.dialog());
        QVERIFY(question);
        QCOMPARE(Mnemonics::drawn(question->confirmButton()->text()), QStringLiteral("Approve / Activate"));
        QCOMPARE(Pixels::fill(question->confirmButton()), Palette::confirm);
        answerConfirm(false);
        vendors->runAction(0, VendorAction::reject);
        question = qobject_cast<ConfirmDialog*>(f.dialog());
        QVERIFY(question);
        QCOMPARE(Pixels::fill(question->confirmButton()), Palette::danger);  // a suspension stays red
        answerConfirm(false);

        // Tab 1 of the payments view is the manual approval queue, where the approve and reject
        // buttons live.
        auto* payments = f.mountLoaded(new AdminPaymentsInvoicesView, "payments");
        payments->tabs()->setCurrentIndex(1);
        auto* reject = f.find<QPushButton>(QStringLiteral("rejectPayment"));
        auto* approve = f.find<QPushButton>(QStringLiteral("approvePayment"));
        QVERIFY(reject && approve);
        QCOMPARE(Pixels::fill(approve), Palette::confirm);
        // The reject button's edge, at the left border halfway down, is red, while its fill is
        // not. This is how the test tells an outlined red button from a filled one.
        QCOMPARE(Pixels::at(reject, QPoint(0, reject->height() / 2)), Palette::danger);
        QVERIFY(Pixels::fill(reject) != Palette::danger);
        // Approving a queued payment asks its own question, whose confirm button must also be
        // green.
        payments->approvePayment(0);
        question = qobject_cast<ConfirmDialog*>(f.dialog());
        QVERIFY(question);
        QCOMPARE(Mnemonics::drawn(question->confirmButton()->text()), QStringLiteral("Approve & Activate"));
        QCOMPARE(Pixels::fill(question->confirmButton()), Palette::confirm);
        answerConfirm(false);
    }

    // --- plans -------------------------------------------------------------------------------

    void planSaveBody_data()
    {
        // Prices are trimmed and sent as reals, e.g. " 1499 " becomes 1499.0. plan_id is sent back
        // with the JSON type it arrived with (7 or "p2"), and a plan without a currency is sent as
        // INR. An empty body marks an input the form refuses: letters, empty text, negatives,
        // "inf", "1e308", or a plan with no plan_id.
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<QString>("annual");
        QTest::addColumn<QByteArray>("body");  // empty: nothing sent
        QTest::newRow("usd plan") << QByteArray(R"({"plan_id":7,"title":"Pro","currency":"USD"})") << " 1499 " << "14990"
                                  << QByteArray(R"({"plan_id":7,"monthly_price":1499.0,"annual_price":14990.0,"currency":"USD"})");
        QTest::newRow("inr default") << QByteArray(R"({"plan_id":"p2","title":"Growth"})") << "1599" << "0"
                                     << QByteArray(R"({"plan_id":"p2","monthly_price":1599.0,"annual_price":0.0,"currency":"INR"})");
        QTest::newRow("letters") << QByteArray(R"({"plan_id":7})") << "abc" << "1" << QByteArray();
        QTest::newRow("empty") << QByteArray(R"({"plan_id":7})") << "" << "1" << QByteArray();
        QTest::newRow("negative") << QByteArray(R"({"plan_id":7})") << "-5" << "1" << QByteArray();
        QTest::newRow("infinite") << QByteArray(R"({"plan_id":7})") << "1" << "inf" << QByteArray();
        QTest::newRow("no plan id") << QByteArray(R"({"title":"Odd"})") << "1" << "2" << QByteArray();
        QTest::newRow("exponent") << QByteArray(R"({"plan_id":7})") << "1e308" << "1" << QByteArray();
        QTest::newRow("negative fraction") << QByteArray(R"({"plan_id":7})") << "1" << "-0.5" << QByteArray();
        // "-0" and "-0.00" are accepted, and both are sent as 0.0.
        QTest::newRow("minus zero is 0") << QByteArray(R"({"plan_id":7})") << "-0" << "-0.00"
                                         << QByteArray(R"({"plan_id":7,"monthly_price":0.0,"annual_price":0.0,"currency":"INR"})");
    }
    void planSaveBody()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QString, monthly);
        QFETCH(QString, annual);
        QFETCH(QByteArray, body);
        f.replyWith("GET", QStringLiteral("/api/central/plans"),
                    DevServer::Reply::ok(Json{{"plans", Json::array({*cjson::parse(plan)})}}));
        f.replyWith("POST", QStringLiteral("/api/central/plan/save"), DevServer::Reply::ok(Json::object()));
        auto* view = f.mountLoaded(new AdminBillingPlansView, "plans");
        FormDialog* dialog = view->editPlan(0);
        QVERIFY(dialog);
        f.server.clearRequests();
        dialog->findChild<CorvaniTextField*>(QStringLiteral("monthlyPrice"))->setText(monthly);
        dialog->findChild<CorvaniTextField*>(QStringLiteral("annualPrice"))->setText(annual);
        dialog->submitRow()->submit();
        // For a refused input, the dialog stays open and nothing is sent within 100 ms.
        if (body.isEmpty()) {
            QTest::qWait(100);
            QCOMPARE(f.server.requests().size(), 0);
            QVERIFY(dialog->isVisible());
            return;
        }
        const auto post = f.waitForRequest("POST", "/api/central/plan/save");
        QVERIFY(post);
        // The whole body is compared byte for byte, so key order and the ".0" on each price are
        // part of what is checked.
        QCOMPARE(post->body, body);
        QCOMPARE(f.barText(), QStringLiteral("Plan pricing updated successfully."));
    }

    void refusedPriceNamesTheField()
    {
        auto* view = f.mountLoaded(new AdminBillingPlansView, "plans");
        // Row 1 of the seeded plans; the error text belongs to the field, not the submit row.
        FormDialog* dialog = view->editPlan(1);
        auto* monthly = dialog->findChild<CorvaniTextField*>(QStringLiteral("monthlyPrice"));
        monthly->setText(QStringLiteral("abc"));
        dialog->submitRow()->submit();
        // Text that is not a number gets one message, and a negative number gets another. Both
        // appear on the monthly field itself.
        QCOMPARE(monthly->errorText().value_or(QString()), QStringLiteral("Enter a price as a number."));
        monthly->setText(QStringLiteral("-1"));
        dialog->submitRow()->submit();
        QCOMPARE(monthly->errorText().value_or(QString()), QStringLiteral("Enter a price of 0 or more."));
    }

    void savedPriceShowsOnTheCard()
    {
        // Sets one seeded plan's currency to USD before mounting, so its card must add "(USD)" to
        // the price.
        f.server.data()["central"]["plans"][2]["currency"] = "USD";
        auto* view = f.mountLoaded(new AdminBillingPlansView, "plans");
        QCOMPARE(view->overview().plans[1].title(), QStringLiteral("Growth"));
        FormDialog* dialog = view->editPlan(1);
        dialog->findChild<CorvaniTextField*>(QStringLiteral("monthlyPrice"))->setText(QStringLiteral("1599"));
        dialog->submitRow()->submit();
        QCOMPARE(f.barText(), QStringLiteral("Plan pricing updated successfully."));
        // Saving reloads the plans, which is why this check is retried. The stored monthly price
        // comes back as the real 1599.0, whose text is "1599.0".
        QTRY_VERIFY(view->face() == DataPage::Face::content
                    && cjson::toText(view->overview().plans[1].raw["monthly_price"]) == QLatin1String("1599.0"));
        // Waits until the reloaded cards have been built before reading their labels.
        QTRY_VERIFY(f.find<QLabel>(QStringLiteral("planMonthly")));
        QStringList monthlies;
        for (QLabel* l : view->findChildren<QLabel*>(QStringLiteral("planMonthly")))
            monthlies << l->text();
        // A saved price keeps the real's text, so the card reads "₹1599.0/mo" rather than
        // "₹1599/mo".
        QVERIFY2(monthlies.contains(QStringLiteral("₹1599.0/mo")), qPrintable(monthlies.join(',')));
        // A dollar plan says so.
        QVERIFY2(monthlies.contains(QStringLiteral("₹4999/mo (USD)")), qPrintable(monthlies.join(',')));
    }

    void failedSaveKeepsTheDialog()
    {
        auto* view = f.mountLoaded(new AdminBillingPlansView, "plans");
        FormDialog* dialog = view->editPlan(0);
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/central/plan/save");
        dialog->findChild<CorvaniTextField*>(QStringLiteral("monthlyPrice"))->setText(QStringLiteral("777"));
        dialog->submitRow()->submit();
        // The server's message appears in the submit row. The dialog stays open and the typed
        // price is kept, so the user can retry without retyping.
        QTRY_COMPARE(dialog->submitRow()->errorLabel()->text(), QStringLiteral("Server Error"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<CorvaniTextField*>(QStringLiteral("monthlyPrice"))->text(), QStringLiteral("777"));
    }

    void plansReplyShapes_data()
    {
        QTest::addColumn<QByteArray>("data");
        // The row names give where the plans list sits in the reply. Both places must produce the
        // same two plans.
        QTest::newRow("data.plans") << QByteArray(R"({"plans":[{"plan_id":1},{"plan_id":2}]})");
        QTest::newRow("data.data.plans") << QByteArray(R"({"data":{"plans":[{"plan_id":1},{"plan_id":2}]}})");
    }
    void plansReplyShapes()
    {
        QFETCH(QByteArray, data);
        f.replyWith("GET", QStringLiteral("/api/central/plans"), DevServer::Reply::ok(*cjson::parse(data)));
        auto* view = f.mountLoaded(new AdminBillingPlansView, "plans");
        QCOMPARE(int(view->overview().plans.size()), 2);
        // A plan with no title shows the default title "Plan".
        QCOMPARE(view->overview().plans[0].title(), QStringLiteral("Plan"));
    }

    void marketsAndCurrencies()
    {
        auto* view = f.mountLoaded(new AdminBillingPlansView, "plans");
        // The counts come from the devserver's seeded pricing data. Country records, market labels
        // and currency chips are counted separately because their numbers differ.
        QCOMPARE(int(view->overview().countries.size()), 7);
        QCOMPARE(view->findChildren<QLabel*>(QStringLiteral("marketName")).size(), 5);
        QCOMPARE(view->findChildren<StatusPill*>(QStringLiteral("currencyChip")).size(), 4);

        // A failed currencies request with nothing to show says so; the plans still show.
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/central/pricing/currencies");
        // Only the currencies request fails here. The reload must still reach the content face,
        // with the plans and an error label in place of the markets.
        view->reload();
        QTRY_VERIFY(view->face() == DataPage::Face::content && view->overview().countries.empty());
        QVERIFY(!view->overview().plans.empty());
        QTRY_VERIFY(f.find<QLabel>(QStringLiteral("currenciesError")));
        QCOMPARE(f.find<QLabel>(QStringLiteral("currenciesError"))->text(), QStringLiteral("Server Error"));
    }

    // --- payments ----------------------------------------------------------------------------

    void paymentsLoadInOrder()
    {
        // Clears the log before mounting, so the list holds only this view's loads.
        f.server.clearRequests();
        auto* view = f.mountLoaded(new AdminPaymentsInvoicesView, "payments");
        QStringList sent;
        for (const auto& r : f.server.requests())
            sent << QString::fromUtf8(r.path + '?' + r.rawQuery);
        // The three parts load one after another in this order. The queue asks only for pending
        // payments, and the invoices are paged 20 at a time.
        QCOMPARE(sent, (QStringList{"/api/central/cashfree/config?", "/api/central/manual-payments/queue?status=pending",
                                    "/api/central/invoices?per_page=20"}));
        QCOMPARE(f.find<QLabel>(QStringLiteral("gatewaySecret"))->text(), QStringLiteral("Secret Key: cfsk_ma_test_••••••••3f9a"));
        // 20 invoices, the page size, and the 3 payments seeded in the pending queue.
        QCOMPARE(int(view->overview().invoices.value().size()), 20);
        QCOMPARE(int(view->overview().payments.value().size()), 3);
    }

    void gatewayDefaults_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("appId");
        // A successful reply with an empty data object. Every gateway label must fall back to its
        // default text.
        QTest::newRow("no cashfree object") << 200 << QByteArray(R"({"reaction":1,"data":{}})") << "App ID: Not Set";
    }
    void gatewayDefaults()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, appId);
        f.replyWith("GET", QStringLiteral("/api/central/cashfree/config"), DevServer::Reply::json(status, *cjson::parse(body)));
        f.mountLoaded(new AdminPaymentsInvoicesView, "payments");
        QCOMPARE(f.find<QLabel>(QStringLiteral("gatewayAppId"))->text(), appId);
        QCOMPARE(f.find<StatusPill>(QStringLiteral("gatewayChip"))->text(), QStringLiteral("Incomplete"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("gatewayEnvironment"))->text(), QStringLiteral("Environment: sandbox"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("gatewayMandates"))->text(), QStringLiteral("Active Mandates: 0"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("gatewayWebhook"))->text(), QStringLiteral("Webhook URL: N/A"));
    }

    void pingOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("good");
        // The pill reads "Connected (...)" for every reply with reaction 1. It is green only when
        // the reported status_code is 200, so the "401 reported" row is red.
        QTest::newRow("200") << 200 << QByteArray(R"({"reaction":1,"data":{"status_code":200,"latency_ms":143}})")
                             << "Connected (Status: 200, Latency: 143 ms)" << true;
        QTest::newRow("401 reported") << 200 << QByteArray(R"({"reaction":1,"data":{"status_code":401,"latency_ms":9}})")
                                      << "Connected (Status: 401, Latency: 9 ms)" << false;
        // A refused reply shows the server's message. An empty message falls back to "Ping Probe
        // Failed".
        QTest::newRow("refusal") << 502 << QByteArray(R"({"reaction":2,"message":"Gateway not Connected"})")
                                 << "Gateway not Connected" << false;
        QTest::newRow("empty message") << 500 << QByteArray(R"({"reaction":2,"message":""})") << "Ping Probe Failed" << false;
    }
    void pingOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(bool, good);
        f.replyWith("POST", QStringLiteral("/api/central/cashfree/test-ping"), DevServer::Reply::json(status, *cjson::parse(body)));
        auto* view = f.mountLoaded(new AdminPaymentsInvoicesView, "payments");
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("pingGateway")));
        QTRY_VERIFY(view->pingOutcome().has_value());
        // The ping is a POST with an empty JSON object as its body.
        QCOMPARE(f.server.lastRequest("/api/central/cashfree/test-ping")->body, QByteArray("{}"));
        auto* pill = f.find<StatusPill>(QStringLiteral("pingResult"));
        QVERIFY(pill);
        QCOMPARE(pill->text(), text);
        QCOMPARE(pill->color(), good ? Palette::confirm : Palette::danger);
    }

    void approveSendsToTheIdsPath_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("path");
        // The id goes into the path as text: 42 gives "42", the text "a/b" gives "a%2Fb", and the
        // whole real 42.0 gives "42" rather than "42.0".
        QTest::newRow("integer") << QByteArray("42") << QByteArray("/api/central/manual-payments/approve/42");
        QTest::newRow("slash") << QByteArray(R"("a/b")") << QByteArray("/api/central/manual-payments/approve/a%2Fb");
        QTest::newRow("whole real") << QByteArray("42.0") << QByteArray("/api/central/manual-payments/approve/42");
    }

    void approveWithoutIdSendsNothing_data()
    {
        QTest::addColumn<QByteArray>("payment");
        // Payments whose id is missing, a boolean, a fraction or a list have no identifier.
        // Approving one of them must send no POST.
        QTest::newRow("missing") << QByteArray(R"({"vendor_title":"A"})");
        QTest::newRow("boolean") << QByteArray(R"({"id":true})");
        QTest::newRow("fraction") << QByteArray(R"({"id":1.5})");
        QTest::newRow("list") << QByteArray(R"({"id":[7]})");
    }
    void approveWithoutIdSendsNothing()
    {
        QFETCH(QByteArray, payment);
        f.replyWith("GET", QStringLiteral("/api/central/manual-payments/queue"),
                    DevServer::Reply::ok(Json{{"payments", Json::array({*cjson::parse(payment)})}}));
        auto* view = f.mountLoaded(new AdminPaymentsInvoicesView, "payments");
        view->tabs()->setCurrentIndex(1);
        f.server.clearRequests();
        view->approvePayment(0);
        answerConfirm(true);
        QCOMPARE(f.barText(), QStringLiteral("This record has no identifier."));
        QCOMPARE(f.countRequests("POST", "/api/central/manual-payments"), 0);
    }
    void approveSendsToTheIdsPath()
    {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, path);
        f.replyWith("GET", QStringLiteral("/api/central/manual-payments/queue"),
                    DevServer::Reply::ok(Json{{"payments", Json::array({Json{{"id", *cjson::parse(id)}}})}}));
        f.replyWith("POST", QStringLiteral("/api/central/manual-payments/approve/<id>"), DevServer::Reply::ok());
        auto* view = f.mountLoaded(new AdminPaymentsInvoicesView, "payments");
        view->tabs()->setCurrentIndex(1);
        f.server.clearRequests();
        view->approvePayment(0);
        auto* dialog = qobject_cast<ConfirmDialog*>(f.dialog());
        QVERIFY(dialog);
        // The queued payment has no vendor_title, so the question quotes an empty name.
        QCOMPARE(dialog->messageLabel()->text(),
                 QStringLiteral("Approve manual subscription payment for \"\"? This will immediately activate vendor subscription."));
        answerConfirm(true);
        const auto post = f.waitForRequest("POST", "/api/central/manual-payments/approve/");
        QVERIFY(post);
        QCOMPARE(post->path, path);
        QCOMPARE(post->body, QByteArray("{}"));
        QCOMPARE(f.barText(), QStringLiteral("Manual payment approved successfully."));
        // A successful approval reloads the view, invoices included. The approvals tab must stay
        // selected after the reload.
        QVERIFY(f.waitForRequest("GET", "/api/central/invoices"));
        QTRY_COMPARE(view->face(), DataPage::Face::content);
        QCOMPARE(view->tabs()->currentIndex(), 1);
    }

    void approvalActivatesTheVendor()
    {
        // Uses the seeded queue, whose first payment belongs to vendor 119 in the devserver's
        // data.
        auto* view = f.mountLoaded(new AdminPaymentsInvoicesView, "payments");
        const int before = int(view->overview().payments.value().size());
        view->approvePayment(0);
        answerConfirm(true);
        const size_t invoices = f.server.collection(119, "billing_invoices").size();
        QTRY_VERIFY(view->face() == DataPage::Face::content && int(view->overview().payments.value().size()) == before - 1);
        const Json* vendor = DevServer::findRecord(f.server.data()["vendors"], "id", QStringLiteral("119"));
        QVERIFY(vendor);
        // Approval changes the devserver's data: the vendor's status becomes 1, its workspace gets
        // the Growth subscription, and one more billing invoice is added.
        QCOMPARE((*vendor)["status"], Json(1));
        QCOMPARE(f.server.workspace(119)["subscription"]["plan_title"], Json("Growth"));
        QCOMPARE(f.server.collection(119, "billing_invoices").size(), invoices + 1);
    }

    void rejectReasons_data()
    {
        // A null QString leaves the field untouched, so the pre-filled reason is sent. Blanks are
        // trimmed to an empty reason, which is still sent rather than refused.
        QTest::addColumn<QString>("typed");  // null: the pre-filled reason
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("pre-filled") << QString() << QByteArray(R"({"reason":"Payment verification failed"})");
        QTest::newRow("blanks") << QStringLiteral("   ") << QByteArray(R"({"reason":""})");
    }
    void rejectReasons()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, body);
        auto* view = f.mountLoaded(new AdminPaymentsInvoicesView, "payments");
        FormDialog* dialog = view->rejectPayment(0);
        QVERIFY(dialog);
        if (!typed.isNull())
            dialog->findChild<CorvaniTextField*>(QStringLiteral("rejectReason"))->setText(typed);
        f.server.clearRequests();
        dialog->submitRow()->submit();
        const auto post = f.waitForRequest("POST", "/api/central/manual-payments/reject/");
        QVERIFY(post);
        QCOMPARE(post->body, body);
        QCOMPARE(f.barText(), QStringLiteral("Manual payment rejected."));
    }

    void settledPaymentIsRefused()
    {
        // The queue is replaced with payment 40. The bar must then show the refusal message rather
        // than the approval success text.
        f.replyWith("GET", QStringLiteral("/api/central/manual-payments/queue"),
                    DevServer::Reply::ok(Json{{"payments", Json::array({Json{{"id", 40}, {"vendor_title", "Kaveri"}}})}}));
        auto* view = f.mountLoaded(new AdminPaymentsInvoicesView, "payments");
        view->approvePayment(0);
        answerConfirm(true);
        QCOMPARE(f.barText(), QStringLiteral("Payment already processed."));
    }

    // A tab whose request failed tells it with Retry, even when the failure carries data: never
    // defaults or an empty list as if read.
    void failedPartSaysSoWithRetry_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("tab");
        // readName is a widget that exists only when that part was actually read, such as the app
        // ID label or a tab's empty-list label.
        QTest::addColumn<QString>("readName");  // what shows only when the part was read
        QTest::newRow("gateway") << "/api/central/cashfree/config" << 0 << "gatewayAppId";
        QTest::newRow("approvals") << "/api/central/manual-payments/queue" << 1 << "approvalsEmpty";
        QTest::newRow("invoices") << "/api/central/invoices" << 2 << "invoicesEmpty";
    }
    void failedPartSaysSoWithRetry()
    {
        QFETCH(QString, path);
        QFETCH(int, tab);
        QFETCH(QString, readName);
        // A 500 reply that still carries data. The tab must show the failure and Retry, not this
        // data.
        f.replyWith("GET", path, DevServer::Reply::json(500, *cjson::parse(R"({"reaction":2,"message":"Server Error","data":{"cashfree":{"app_id":"A1"},"payments":[],"invoices":[]}})")));
        auto* view = f.mountLoaded(new AdminPaymentsInvoicesView, "payments");
        // Switches tabs by clicking inside the tab's rectangle, so the change goes through the tab
        // strip's own mouse handling.
        QTest::mouseClick(view->tabs(), Qt::LeftButton, {}, view->tabs()->tabRect(tab).center());
        QPushButton* retry = nullptr;
        // Keeps looking until the Retry button exists, and keeps it for the click below.
        QTRY_VERIFY((retry = f.find<QPushButton>(QStringLiteral("retryButton"))) != nullptr);
        QVERIFY(!f.find(readName));
        f.server.clearRequests();
        QTest::mouseClick(retry, Qt::LeftButton);
        // Retry sends the failed part's request again.
        QVERIFY(f.waitForRequest("GET", path.toUtf8()));
    }

    // Replies that arrive after their view was closed change nothing and raise nothing.
    void repliesAfterCloseAreDropped()
    {
        // Holds every reply under /api/central/. Each view's first request then waits while its
        // view is deleted.
        f.server.holdReplies("/api/central/");
        auto* vendors = f.mountAs(new AdminVendorsView);
        QTRY_COMPARE(f.server.heldCount(), 1);
        delete vendors;
        auto* payments = f.mountAs(new AdminPaymentsInvoicesView);
        // Only the payments view's first request is held: its later loads are not sent until this
        // one returns.
        QTRY_COMPARE(f.server.heldCount(), 2);
        delete payments;
        // Let everything through: the orphaned loads run to their end without their views.
        f.server.clearFaults();
        // One invoices request shows that the orphaned payments load went on past its held first
        // reply and finished its steps.
        QTRY_COMPARE(f.countRequests("GET", "/api/central/invoices"), 1);
        QTest::qWait(100);
        QCOMPARE(f.server.heldCount(), 0);
        QVERIFY(!f.window->findChild<DataPage*>());
    }

    // --- the gate ----------------------------------------------------------------------------

    void otherRolesSeeTheRefusal()
    {
        // Signs in again with the vendor account, then registers the admin routes so the service's
        // own refusal can be checked below.
        f.init(ScreenHarness::kVendorEmail);
        registerAdminRoutes(f.server);
        f.server.clearRequests();
        QList<DataPage*> pages{new AdminVendorsView, new AdminBillingPlansView, new AdminPaymentsInvoicesView};
        for (DataPage* page : pages) {
            f.mount(page);
            // Each page shows its empty face at once, and no request is sent within 50 ms.
            QCOMPARE(page->face(), DataPage::Face::empty);
            QTest::qWait(50);
            QCOMPARE(f.server.requests().size(), 0);
        }
        // The service refuses as well, and the session stays.
        const ApiResponse reply = QCoro::waitFor(ApiClient::get(QStringLiteral("/api/central/vendors")));
        // The service answers with its own refusal message. The session is not signed out by it.
        QCOMPARE(reply.message, QStringLiteral("This area is for the platform administrator."));
        QVERIFY(TokenManager::isAuthenticated());
    }

    void roleReadings_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<bool>("allowed");
        // Role 1 is read from either key, as a number or as the text "1". "01" is refused, so
        // digit text must match "1" exactly; no role at all is also refused.
        QTest::newRow("integer 1") << QByteArray(R"({"role_id":1})") << true;
        QTest::newRow("text 1") << QByteArray(R"({"role_id":"1"})") << true;
        QTest::newRow("other key") << QByteArray(R"({"user_roles__id":1})") << true;
        QTest::newRow("vendor") << QByteArray(R"({"role_id":2})") << false;
        QTest::newRow("text 01") << QByteArray(R"({"role_id":"01"})") << false;
        QTest::newRow("none") << QByteArray(R"({})") << false;
    }
    void roleReadings()
    {
        QFETCH(QByteArray, info);
        QFETCH(bool, allowed);
        // Waits until the session is saved, since AdminGate::allows reads the stored role.
        TokenManager::saveSession(QStringLiteral("t0ken"), *cjson::parse(info)).waitForFinished();
        QCOMPARE(AdminGate::allows(), allowed);
    }
};

// QTEST_MAIN creates the application and runs every private slot in order. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AdminConsoleTest)
#include "tst_admin_console.moc"
