// The WhatsApp centre, the number-and-profile dialog and the QR page against the devserver:
// what the header says for each account state, when the list loads and which load wins, the
// number cards and what a switch, a sync and a save send, the link forms of the QR page and
// the QR picture the devserver draws.
#include "support/TestEnv.h"
#include "core/messaging/WhatsAppService.h"
#include "features/whatsapp/screens/WhatsAppCenterScreen.h"
#include "features/whatsapp/screens/WhatsAppPhoneNumbersDialog.h"
#include "features/whatsapp/screens/WhatsAppQrScreen.h"
#include "shared/page/FailureNotice.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/StatePanels.h"
#include "shared/list/RecordList.h"
#include "shared/media/ImageLoader.h"
#include "shared/platform/Clipboard.h"
#include "devserver/Routes.h"
#include "support/MnemonicWalker.h"
#include "support/ScreenHarness.h"
#include "ui/navigation/PushedPage.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>


namespace {

// Endpoint paths that the tests below pass to the devserver's fault injection, reply holding and
// request counting. They must match the routes exactly or those calls will not touch the request
// being checked.
const QByteArray kConversations = "/api/vendor/chat/conversations";
const QByteArray kAccount = "/api/vendor/whatsapp/account-info";
const QByteArray kNumbers = "/api/vendor/whatsapp/phone-numbers";
const QByteArray kSelect = "/api/vendor/whatsapp/phone-numbers/select";
const QByteArray kSync = "/api/vendor/whatsapp/phone-numbers/sync";
const QByteArray kBusinessProfile = "/api/vendor/whatsapp/business-profile";
const QByteArray kProfileUpdate = "/api/vendor/whatsapp/business-profile/update";
const QByteArray kQr = "/api/vendor/whatsapp/qr-code";

// Collects an object's top-level keys in the order the Json iterator yields them. The profile-save
// check compares this list against an alphabetical one, so it tests both which keys are sent and
// that none is extra.
QStringList centreKeysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// Byte-mode capacity at error correction M for versions 1 to 10.
int qrVersionFor(int bytes)
{
    static const int capacity[] = {14, 26, 42, 62, 84, 106, 122, 152, 180, 213};
    for (int v = 0; v < 10; ++v)
        if (bytes <= capacity[v])
            return v + 1;
    return -1;
}

}  // namespace

// A single harness serves every test function; the init and cleanup slots reset its window,
// navigator and devserver state around each one.
class WhatsAppCenterTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // A mutable reference into the devserver's first workspace. Edits made before a screen mounts
    // or reloads are what the routes then answer with, and the devserver's own writes, such as a
    // phone switch, show up here too.
    Json& ws() { return h.server.workspace(1); }
    // The first record of the workspace's whatsapp_account array. The header tests change its
    // fields before opening the centre.
    Json& account() { return ws()["whatsapp_account"][0]; }

    // Returns only once the list shows content. Tests that expect the empty or error face mount
    // the screen themselves and wait for that face instead.
    WhatsAppCenterScreen* openCentre()
    {
        auto* page = h.mountAs(new WhatsAppCenterScreen);
        h.waitForFace(page, DataPage::Face::content);
        return page;
    }
    QString text(const QString& name) { return h.find<QLabel>(name) ? h.find<QLabel>(name)->text() : QStringLiteral("<none>"); }
    QString fieldText(const QString& name)
    {
        return h.find<QLineEdit>(name) ? h.find<QLineEdit>(name)->text() : QStringLiteral("<none>");
    }
    // The dialog's buttons are pressed directly: a synthesized click lands by window position,
    // and the dialog is a window of its own.
    bool press(const QString& name)
    {
        // Waits for the button first, because cards and buttons appear only after the dialog's
        // load answers. Returning false instead of asserting lets the caller's QVERIFY report the
        // failure at the call site.
        auto* button = h.waitFor<QAbstractButton>(name);
        if (button)
            button->click();
        return button != nullptr;
    }
    // The centre settles: the face is no longer the spinner.
    bool settled(DataPage* page)
    {
        // False if the spinner is still up after kEventWaitMs. A settled page may show content,
        // empty or error, so callers check which face they got.
        return QTest::qWaitFor([&] { return page->face() != DataPage::Face::loading; }, kEventWaitMs);
    }
    // Conversation names in the model's own record order, so comparisons also check ordering.
    QStringList names(WhatsAppCenterScreen* page)
    {
        QStringList out;
        for (const WhatsAppConversation& c : page->model()->records())
            out << c.name;
        return out;
    }
    QPointer<WhatsAppPhoneNumbersDialog> openDialog(int* calls)
    {
        // The callback increments the caller's counter each time the dialog reports a change,
        // which is how tests count callbacks. The QPointer goes null if the dialog is destroyed.
        QPointer<WhatsAppPhoneNumbersDialog> dialog =
            WhatsAppPhoneNumbersDialog::show(h.window.get(), [calls] { ++*calls; });
        (void)QTest::qWaitFor([&] { return dialog && dialog->findChild<QWidget*>("numbersList")->isVisible(); }, kEventWaitMs);
        // The wait's result is deliberately ignored. A dialog whose numbers never show surfaces
        // later as a null pointer or as a failed label comparison.
        return dialog;
    }
    void showProfileTab(WhatsAppPhoneNumbersDialog* dialog)
    {
        // Tab index 1 is the profile. The wait accepts either the form or the error panel, because
        // a failing profile load shows the error in place of the form.
        dialog->findChild<QTabBar*>("profileTabs")->setCurrentIndex(1);
        (void)QTest::qWaitFor([&] { return dialog->findChild<QWidget*>("profileForm")->isVisible()
                                     || dialog->findChild<QWidget*>("profileError")->isVisible(); }, kEventWaitMs);
    }

private slots:
    void initTestCase() { h.initTestCase(); }
    void init() { h.init(); }
    void cleanup()
    {
        // Harness teardown runs first; the routes are then reset so that the next test starts from
        // the default handlers whatever this one replaced.
        h.cleanup();
        registerAllRoutes(h.server);  // tests replace a route now and then
    }

    // ---- the centre ----

    void headerMatrix_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("number");
        // An account never read is told as a failure, not as an offline one.
        QTest::newRow("no account info") << "failing" << "<none>" << "<none>";
        QTest::newRow("not ready") << "not ready" << "Offline / Setup Req" << "Active Number: +91 98123 45670";
        QTest::newRow("token expired") << "expired" << "Offline / Setup Req" << "Active Number: +91 98123 45670";
        QTest::newRow("ready") << "ready" << "Connected" << "Active Number: +91 98123 45670";
        QTest::newRow("ready, no number") << "empty number" << "Connected" << "Active Number: Not Configured";
    }
    void headerMatrix()
    {
        QFETCH(QString, state);
        QFETCH(QString, pill);
        QFETCH(QString, number);
        // Each branch matches exactly one row's state, and every change is made before openCentre,
        // so the first load already sees it.
        if (state == u"failing")
            h.server.injectFault(Fault::JsonServerError, kAccount);
        if (state == u"not ready")
            account()["is_ready"] = false;
        if (state == u"expired")
            account()["token_expired"] = true;
        if (state == u"empty number")
            account()["phone_number"] = "";
        WhatsAppCenterScreen* page = openCentre();
        QCOMPARE(text("statusPill"), pill);
        QCOMPARE(text("activeNumber"), number);
        // The connection flag must agree with the pill. Only the two rows that read Connected
        // expect true.
        QCOMPARE(page->isConnected(), pill == u"Connected");
        // The notice may never have been created, so the pointer is checked before its visibility.
        // It shows only when account info failed.
        QCOMPARE(page->failureNotice() && page->failureNotice()->isVisible(), state == u"failing");
        // A failed account-info load says nothing; the list still shows.
        QCOMPARE(page->face(), DataPage::Face::content);
        // The centre's menu included, once the load has set every label.
        VERIFY_NO_MANGLED_LABELS(page);
    }

    void unreadPill_data()
    {
        // The unread count given to the first contact. All other contacts are zeroed, so the
        // pill's total equals this single value.
        QTest::addColumn<int>("unread");
        QTest::newRow("none") << 0;
        QTest::newRow("five") << 5;
    }
    void unreadPill()
    {
        QFETCH(int, unread);
        // Zeroing every seeded count first means only one contact contributes. With 5 on that
        // contact the pill must read exactly "5 unread", and with 0 it must not exist.
        for (Json& c : ws()["contacts"])
            c["unread_count"] = 0;
        ws()["contacts"][0]["unread_count"] = unread;
        openCentre();
        QLabel* pill = h.find<QLabel>(QStringLiteral("unreadPill"));
        QCOMPARE(pill != nullptr, unread > 0);
        if (pill)
            QCOMPARE(pill->text(), QStringLiteral("5 unread"));
    }

    void searchOnEnterOnlyAndChipsUseTheField()
    {
        WhatsAppCenterScreen* page = openCentre();
        // The model tester checks the model's signals and indexes for consistency through every
        // reset that the searches and chips below cause.
        QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        h.server.clearRequests();
        h.type(QStringLiteral("centerSearch"), QStringLiteral("Meenakshi"));
        // Waiting before counting gives any request fired by typing alone time to reach the
        // devserver. Zero requests then shows that only Return submits.
        QTest::qWait(100);
        QCOMPARE(h.countRequests("GET", kConversations), 0);
        h.key(QStringLiteral("centerSearch"), Qt::Key_Return);
        auto search = h.waitForRequest("GET", kConversations);
        QVERIFY(search);
        QCOMPARE(search->rawQuery, QByteArray("search=Meenakshi"));
        QVERIFY(settled(page));
        QCOMPARE(names(page), QStringList{QStringLiteral("Meenakshi Pillai")});

        // Typed but not submitted: the chip's load still carries it, with the filter.
        h.type(QStringLiteral("centerSearch"), QStringLiteral("Rahul"));
        // Cleared after typing, so the next request found can only be the one the chip sent.
        h.server.clearRequests();
        h.click(QStringLiteral("chip_unread"));
        search = h.waitForRequest("GET", kConversations);
        QVERIFY(search);
        // The chip's request carries the field's current text even though Return was never
        // pressed, with search first and unread_only second.
        QCOMPARE(search->rawQuery, QByteArray("search=Rahul&unread_only=true"));
        QVERIFY(settled(page));
        QCOMPARE(names(page), QStringList{QStringLiteral("Rahul Sharma")});
        QVERIFY(page->unreadOnly());

        // The selected chip again: the filter stays and the list reloads.
        h.server.clearRequests();
        h.click(QStringLiteral("chip_unread"));
        QVERIFY(h.waitForRequest("GET", kConversations));
        QVERIFY(page->unreadOnly());
        QVERIFY(h.find<QPushButton>(QStringLiteral("chip_unread"))->isChecked());
        QVERIFY(!h.find<QPushButton>(QStringLiteral("chip_all"))->isChecked());
    }

    // A query of only spaces sends no search parameter at all. The empty panel still quotes the
    // raw three spaces in its message.
    void spacesOnlySearchLoadsEverythingAndQuotesTheSpaces()
    {
        // With no contacts, the first load settles on the empty face, whose message is the general
        // one rather than the no-match one.
        ws()["contacts"] = Json::array();
        WhatsAppCenterScreen* page = h.mountAs(new WhatsAppCenterScreen);
        QVERIFY(h.waitForFace(page, DataPage::Face::empty));
        QCOMPARE(page->emptyPanel()->message(), QStringLiteral("Inbound customer WhatsApp messages will appear here."));
        h.server.clearRequests();
        h.type(QStringLiteral("centerSearch"), QStringLiteral("   "));
        h.key(QStringLiteral("centerSearch"), Qt::Key_Return);
        const auto request = h.waitForRequest("GET", kConversations);
        QVERIFY(request);
        // An empty raw query shows that the spaces were dropped rather than sent encoded.
        QCOMPARE(request->rawQuery, QByteArray());
        QVERIFY(h.waitForFace(page, DataPage::Face::empty));
        QCOMPARE(page->emptyPanel()->message(), QStringLiteral("No contacts match \"   \"."));
    }

    void tileFallbacks()
    {
        // With no messages, no tile has a last message time, and the unnamed contact's expected
        // preview is its phone number.
        ws()["messages"] = Json::array();
        // ct_a has an empty name and a relative avatar path; ct_b has a lowercase accented name
        // and an absolute https avatar.
        ws()["contacts"] = Json::array(
            {Json{{"uid", "ct_a"}, {"name", ""}, {"phone_number", "919800000001"}, {"avatar_url", "/storage/a.png"}},
             Json{{"uid", "ct_b"}, {"name", "élodie"}, {"phone_number", "919800000002"},
                  {"avatar_url", "https://cdn.example.test/b.png"}}});
        WhatsAppCenterScreen* page = openCentre();
        QCOMPARE(page->model()->size(), 2);
        // Records are located by uid rather than by position, so the checks do not depend on the
        // model's ordering.
        const WhatsAppConversation& noName = page->model()->at(page->model()->find([](auto& c) { return c.uid == u"ct_a"; }));
        const WhatsAppConversation& named = page->model()->at(page->model()->find([](auto& c) { return c.uid == u"ct_b"; }));
        QCOMPARE(WhatsAppCenterScreen::previewOf(noName), QStringLiteral("919800000001"));
        // An empty name still yields an initial, "C", so the tile never shows a blank letter.
        QCOMPARE(WhatsAppCenterScreen::initialOf(noName), QStringLiteral("C"));
        QCOMPARE(WhatsAppCenterScreen::pictureOf(noName), QString());
        // The initial is the uppercase form of the first letter, so "élodie" gives "É".
        QCOMPARE(WhatsAppCenterScreen::initialOf(named), QStringLiteral("É"));
        // The absolute https address is kept as is, while ct_a's "/storage/a.png" path yields no
        // picture.
        QCOMPARE(WhatsAppCenterScreen::pictureOf(named), QStringLiteral("https://cdn.example.test/b.png"));
        QVERIFY(!named.lastMessageTime);
    }

    // The tile shows the time the way the service words it, in the workspace's zone.
    void tileTime_data()
    {
        // messagedAt is the raw value the service sends; shown is the tile's expected text.
        QTest::addColumn<QString>("messagedAt");
        QTest::addColumn<QString>("shown");
        // "Today" is taken in Asia/Kolkata (UTC+5:30), the zone the expected strings assume, so
        // the rows stay valid when the UTC date differs from the local one.
        const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Asia/Kolkata")).date();
        const QString day = today.toString(Qt::ISODate);
        // Without a zone suffix the value is read as wall time, so 09:07 shows as "9:07 AM".
        QTest::newRow("today, wall time") << day + QStringLiteral("T09:07:00.000") << "9:07 AM";
        // With a Z suffix it is an instant: 09:00 UTC plus 5:30 is 14:30, shown as "2:30 PM".
        QTest::newRow("today, UTC instant") << day + QStringLiteral("T09:00:00Z") << "2:30 PM";
        QTest::newRow("yesterday") << today.addDays(-1).toString(Qt::ISODate) + QStringLiteral("T20:00:00") << "Yesterday";
        // 20:00 UTC two days back plus 5:30 is 01:30 on the previous local day, hence "Yesterday"
        // rather than a date.
        QTest::newRow("UTC evening is the next workspace day")
            << today.addDays(-2).toString(Qt::ISODate) + QStringLiteral("T20:00:00Z") << "Yesterday";
        QTest::newRow("an earlier year") << "2024-03-05T10:00:00Z" << "5 Mar 2024";
        // A value that cannot be parsed is shown unchanged.
        QTest::newRow("unreadable") << "soon" << "soon";
    }
    void tileTime()
    {
        QFETCH(QString, messagedAt);
        QFETCH(QString, shown);
        // One contact and one message leave exactly one tile, whose time comes from that message.
        ws()["contacts"] = Json::array({Json{{"uid", "ct_t"}, {"name", "Tara"}, {"phone_number", "919800000003"}}});
        ws()["messages"] = Json::array(
            {Json{{"contact_uid", "ct_t"}, {"message", "hello"}, {"messaged_at", messagedAt.toStdString()}}});
        WhatsAppCenterScreen* page = openCentre();
        QCOMPARE(page->model()->size(), 1);
        QCOMPARE(page->model()->at(0).lastMessageTime.value_or(QStringLiteral("<none>")), shown);
    }

    void errorViewThenSuccess()
    {
        // The first conversations load answers with a server error. The retry below is expected to
        // reach content, so the fault does not outlast that load.
        h.server.injectFault(Fault::JsonServerError, kConversations);
        auto* page = h.mountAs(new WhatsAppCenterScreen);
        QVERIFY(h.waitForFace(page, DataPage::Face::error));
        QCOMPARE(page->errorText(), QStringLiteral("Server Error"));
        // The error panel's action button is the retry. More than five records confirms that the
        // full seeded list loaded.
        page->errorPanel()->actionButton()->click();
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        QVERIFY(page->model()->size() > 5);
    }

    void returningFromAChatReloadsBoth()
    {
        WhatsAppCenterScreen* page = openCentre();
        h.server.clearRequests();
        // The row is made current and the activated signal is emitted directly, which opens the
        // chat without depending on click geometry.
        page->list()->setCurrentRow(0);
        emit page->list()->activated(0);
        QTRY_COMPARE(h.navigator->depth(), 2);
        QCOMPARE(h.navigator->current()->objectName(), QStringLiteral("WhatsAppChatScreen"));
        // Opening the chat must not reload the list; only the return does.
        QCOMPARE(h.countRequests("GET", kConversations), 0);
        h.server.clearRequests();
        h.navigator->pop();
        // Both account info and conversations must be requested again after the chat page is
        // popped.
        QVERIFY(h.waitForRequest("GET", kAccount));
        QVERIFY(h.waitForRequest("GET", kConversations));
        // Pages that are not chats reload nothing on return.
        QVERIFY(settled(page));
        h.server.clearRequests();
        h.click(QStringLiteral("qrButton"));
        QTRY_COMPARE(h.navigator->depth(), 2);
        h.navigator->pop();
        // The 200 ms wait leaves time for a wrongly triggered reload to arrive before the count is
        // checked.
        QTest::qWait(200);
        QCOMPARE(h.countRequests("GET", kConversations), 0);
    }

    void anOlderLoadAnsweringLastIsDropped()
    {
        WhatsAppCenterScreen* page = openCentre();
        // Conversation replies are held, so the two searches are both outstanding. Held index 0 is
        // the Rahul search and index 1 the Meenakshi search.
        h.server.holdReplies(kConversations);
        h.type(QStringLiteral("centerSearch"), QStringLiteral("Rahul"));
        h.key(QStringLiteral("centerSearch"), Qt::Key_Return);
        QTRY_COMPARE(h.server.heldCount(), 1);
        h.type(QStringLiteral("centerSearch"), QStringLiteral("Meenakshi"));
        h.key(QStringLiteral("centerSearch"), Qt::Key_Return);
        QTRY_COMPARE(h.server.heldCount(), 2);
        // The newer search is released first and renders.
        QVERIFY(h.server.releaseHeld(1));
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        // The older reply then arrives last. After 300 ms the list must still hold only Meenakshi,
        // showing that a stale answer is ignored.
        QVERIFY(h.server.releaseHeld(0));
        QTest::qWait(300);
        QCOMPARE(names(page), QStringList{QStringLiteral("Meenakshi Pillai")});
    }

    void pushedAsAPageItGoesBack()
    {
        auto* page = openCentre();
        // Mounted as the root page, the centre has no back button.
        QVERIFY(!h.find(QStringLiteral("backButton")));
        // As the notifications centre opens it.
        QWidget* pushed = h.navigator->open(Routes::name::whatsAppCenter);
        // A page opened through the navigator gets a back button from ensureBack. Both that button
        // and Escape must return to the original centre.
        PushedPage::ensureBack(pushed);
        QVERIFY(h.waitFor(QStringLiteral("backButton")));
        h.click(QStringLiteral("backButton"));
        QTRY_COMPARE(h.navigator->current(), static_cast<QWidget*>(page));
        pushed = h.navigator->open(Routes::name::whatsAppCenter);
        PushedPage::ensureBack(pushed);
        QTRY_VERIFY(pushed->isVisible());
        // Escape is delivered to the pushed page, so it needs focus first.
        pushed->setFocus();
        QTest::keyClick(pushed, Qt::Key_Escape);
        QTRY_COMPARE(h.navigator->current(), static_cast<QWidget*>(page));
    }

    // ---- the number-and-profile dialog ----

    void numberCount_data()
    {
        // count is how many seeded numbers are kept; line is the expected header, singular only at
        // one.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << 0 << "0 Phone Numbers Configured";
        QTest::newRow("one") << 1 << "1 Phone Number Configured";
        QTest::newRow("three") << 3 << "3 Phone Numbers Configured";
    }
    void numberCount()
    {
        QFETCH(int, count);
        QFETCH(QString, line);
        Json& numbers = ws()["phone_numbers"];
        // Numbers are removed from the end until count remain. The list can only shrink, so the
        // "three" row needs at least three seeded numbers.
        while (int(numbers.size()) > count)
            numbers.erase(numbers.size() - 1);
        int calls = 0;
        QPointer<WhatsAppPhoneNumbersDialog> dialog = openDialog(&calls);
        QVERIFY(dialog);
        QTRY_COMPARE(text("numbersCount"), line);
        // The fetch button is offered only when no number is configured.
        QCOMPARE(h.find(QStringLiteral("fetchNumbersButton")) != nullptr, count == 0);
        // Rejecting closes the dialog, so the next data row starts without one.
        dialog->reject();
    }

    void recordFallbacksActiveAndRadio()
    {
        // Number 111 lacks every optional field. Number 222 is flagged is_selected by the service.
        // The third has the id the expected radio state treats as the selected one.
        ws()["phone_numbers"] = Json::array(
            {Json{{"id", "111"}},
             Json{{"id", "222"}, {"display_phone_number", "+1 555 0100"}, {"verified_name", "Corner Shop"},
                  {"quality_rating", "yellow"}, {"is_selected", true}},
             Json{{"id", "109283746501"}, {"display_phone_number", "+91 98123 45670"}, {"quality_rating", "red"}}});
        int calls = 0;
        QPointer<WhatsAppPhoneNumbersDialog> dialog = openDialog(&calls);
        QTRY_COMPARE(text("numbersCount"), QStringLiteral("3 Phone Numbers Configured"));
        // Cards are found by the object name numberCard_ plus the id. in() returns an empty string
        // when a card lacks the named label.
        const auto card = [&](const QString& id) { return dialog->findChild<QWidget*>(QStringLiteral("numberCard_") + id); };
        const auto in = [&](const QString& id, const QString& name) {
            return card(id)->findChild<QLabel*>(name) ? card(id)->findChild<QLabel*>(name)->text() : QString();
        };
        // Missing fields fall back: the id stands in for the number, "WABA Number" for the
        // verified name, and GREEN with tone #16a34a for the quality.
        QCOMPARE(in("111", "numberText"), QStringLiteral("111"));
        QCOMPARE(in("111", "verifiedName"), QStringLiteral("WABA Number"));
        QCOMPARE(in("111", "qualityChip"), QStringLiteral("Quality: GREEN"));
        QCOMPARE(card("111")->findChild<QLabel*>("qualityChip")->property("tone").toString(), QStringLiteral("#16a34a"));
        QVERIFY(card("111")->findChild<QPushButton*>("setActive_111"));
        // Flagged by the service: active, yet its radio follows the selected id.
        QCOMPARE(in("222", "qualityChip"), QStringLiteral("Quality: YELLOW"));
        QCOMPARE(card("222")->findChild<QLabel*>("qualityChip")->property("tone").toString(), QStringLiteral("#d97706"));
        QCOMPARE(in("222", "activePill"), QStringLiteral("ACTIVE"));
        QVERIFY(!card("222")->findChild<QPushButton*>("setActive_222"));
        // 222 shows ACTIVE and has no set-active button because of its flag, yet its radio is
        // unchecked since it is not the selected id.
        QVERIFY(!card("222")->findChild<QRadioButton*>("radio_222")->isChecked());
        QCOMPARE(in("109283746501", "activePill"), QStringLiteral("ACTIVE"));
        QVERIFY(card("109283746501")->findChild<QRadioButton*>("radio_109283746501")->isChecked());
        QCOMPARE(card("109283746501")->findChild<QLabel*>("qualityChip")->property("tone").toString(), QStringLiteral("#dc2626"));

        // The selected number's radio sends nothing.
        h.server.clearRequests();
        // Clicking the already checked radio must send no select request and fire no callback.
        card("109283746501")->findChild<QRadioButton*>("radio_109283746501")->click();
        QTest::qWait(200);
        QCOMPARE(h.countRequests("POST", kSelect), 0);
        QCOMPARE(calls, 0);
    }

    void switchReloadsNumbersAndProfileAndCallsBackOnce()
    {
        int calls = 0;
        QPointer<WhatsAppPhoneNumbersDialog> dialog = openDialog(&calls);
        h.server.clearRequests();
        // Switching to the second seeded number sends only its id, then shows the confirm-toned
        // bar.
        QVERIFY(press(QStringLiteral("setActive_109283746502")));
        const auto post = h.waitForRequest("POST", kSelect);
        QVERIFY(post);
        QCOMPARE(ScreenHarness::bodyOf(*post), Json({{"phone_number_id", "109283746502"}}));
        QCOMPARE(h.barText(), QStringLiteral("Active phone number updated."));
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::confirm));
        // After the switch both the numbers and the profile are reloaded.
        QVERIFY(h.waitForRequest("GET", kNumbers));
        QVERIFY(h.waitForRequest("GET", kBusinessProfile));
        QTRY_COMPARE(calls, 1);
        QCOMPARE(dialog->selectedPhoneNumberId(), QStringLiteral("109283746502"));
        // Once the reload lands, the previously active number regains its set-active button.
        QTRY_VERIFY(h.find(QStringLiteral("setActive_109283746501")));
        // The account follows the switch.
        QCOMPARE(QString::fromStdString(account()["phone_number"].get<std::string>()), QStringLiteral("+91 98123 45690"));
        // A further 100 ms without a second callback shows the switch reports exactly once.
        QTest::qWait(100);
        QCOMPARE(calls, 1);
    }

    void syncReloadsNumbersOnly()
    {
        int calls = 0;
        QPointer<WhatsAppPhoneNumbersDialog> dialog = openDialog(&calls);
        h.server.clearRequests();
        QVERIFY(press(QStringLiteral("syncButton")));
        // Sync posts, then reloads only the numbers. The callback fires once and the profile is
        // not fetched within the wait.
        QVERIFY(h.waitForRequest("POST", kSync));
        QCOMPARE(h.barText(), QStringLiteral("Phone numbers synced with Meta."));
        QVERIFY(h.waitForRequest("GET", kNumbers));
        QTRY_COMPARE(calls, 1);
        QTest::qWait(100);
        QCOMPARE(h.countRequests("GET", kBusinessProfile), 0);
    }

    void profileSaveSendsEveryKeyAndKeepsTheWebsites()
    {
        int calls = 0;
        QPointer<WhatsAppPhoneNumbersDialog> dialog = openDialog(&calls);
        showProfileTab(dialog);
        // The first website fills the field and any others are listed read-only beneath it; both
        // come from the seeded profile.
        QCOMPARE(h.find<QLineEdit>(QStringLiteral("websiteField"))->text(), QStringLiteral("https://sunriseorganics.test"));
        QCOMPARE(text("moreWebsites"), QStringLiteral("Also listed: https://shop.sunriseorganics.test"));
        h.type(QStringLiteral("aboutField"), QStringLiteral("  Fresh oils daily  "));
        // An address of only spaces is expected to be sent as an empty string, not left out.
        h.type(QStringLiteral("addressField"), QStringLiteral("   "));
        h.type(QStringLiteral("websiteField"), QStringLiteral(" https://new.sunriseorganics.test "));
        h.server.clearRequests();
        QVERIFY(press(QStringLiteral("saveProfileButton")));
        const auto post = h.waitForRequest("POST", kProfileUpdate);
        QVERIFY(post);
        const Json body = ScreenHarness::bodyOf(*post);
        // All five keys are sent even though description and email were not edited.
        QCOMPARE(centreKeysOf(body), (QStringList{"about", "address", "description", "email", "websites"}));
        // Leading and trailing spaces are trimmed before sending.
        QCOMPARE(body["about"], Json("Fresh oils daily"));
        QCOMPARE(body["address"], Json(""));
        // The edited field, trimmed, replaces the first website; the listed extra website is kept
        // after it.
        QCOMPARE(body["websites"], Json({"https://new.sunriseorganics.test", "https://shop.sunriseorganics.test"}));
        QCOMPARE(h.barText(), QStringLiteral("Business profile updated."));
        // Saving the profile does not call the dialog's change callback, unlike switch and sync.
        QCOMPARE(calls, 0);

        // One website, emptied: an empty list.
        ws()["business_profile"][0]["websites"] = Json::array({"https://only.test"});
        // The workspace is changed and the profile reloaded directly; QTRY waits until the field
        // reflects the single website.
        dialog->loadBusinessProfile();
        QTRY_COMPARE(fieldText(QStringLiteral("websiteField")), QStringLiteral("https://only.test"));
        h.type(QStringLiteral("websiteField"), QString());
        h.server.clearRequests();
        // Return in the website field submits the form. An emptied single website becomes an empty
        // array rather than [""].
        h.key(QStringLiteral("websiteField"), Qt::Key_Return);
        const auto second = h.waitForRequest("POST", kProfileUpdate);
        QVERIFY(second);
        QCOMPARE(ScreenHarness::bodyOf(*second)["websites"], Json::array());
    }

    void longLoadedValueIsKeptWholeAndTypingStopsAtTheLimit()
    {
        const std::string longAbout(150, 'a');
        // A 150-character value is longer than the 139-character limit the counter shows.
        ws()["business_profile"][0]["about"] = longAbout;
        int calls = 0;
        QPointer<WhatsAppPhoneNumbersDialog> dialog = openDialog(&calls);
        showProfileTab(dialog);
        auto* about = h.find<QLineEdit>(QStringLiteral("aboutField"));
        // The loaded value is kept whole, not cut to the limit, and the counter reads 150/139.
        QCOMPARE(about->text().size(), 150);
        QCOMPARE(text("aboutCounter"), QStringLiteral("150/139"));
        // Typing cannot make it longer; shortening is allowed.
        about->setFocus();
        // Moves the cursor to the end without selecting, so the typed "b" would append rather than
        // replace.
        about->end(false);
        QTest::keyClicks(about, QStringLiteral("b"));
        QCOMPARE(about->text().size(), 150);
        QTest::keyClick(about, Qt::Key_Backspace);
        // Shortening an over-long value is allowed: one backspace leaves 149.
        QCOMPARE(about->text().size(), 149);
        about->clear();
        QTest::keyClicks(about, QString(145, u'c'));
        // From empty, 145 typed characters stop at the limit of 139.
        QCOMPARE(about->text().size(), 139);
    }

    void refusalsShowInRedAndKeepTheDialog_data()
    {
        // action is the button pressed; message is the refusal the service returns for a staff
        // account.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("switch") << "setActive_109283746502" << "Only the workspace administrator can choose the active phone number.";
        QTest::newRow("sync") << "syncButton" << "Only the workspace administrator can sync phone numbers.";
        QTest::newRow("save") << "saveProfileButton" << "Only the workspace administrator can change the business profile.";
    }
    void refusalsShowInRedAndKeepTheDialog()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        // Re-initialises the harness signed in as the staff account, whose requests the devserver
        // refuses.
        h.init(ScreenHarness::kStaffEmail);
        int calls = 0;
        QPointer<WhatsAppPhoneNumbersDialog> dialog = openDialog(&calls);
        if (action == u"saveProfileButton") {
            showProfileTab(dialog);
            // Text typed before the refused save must still be in the field afterwards.
            h.type(QStringLiteral("aboutField"), QStringLiteral("Typed by staff"));
        }
        QVERIFY(press(action));
        QCOMPARE(h.barText(), message);
        // Refusals use the danger tone, and the dialog stays open.
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        QVERIFY(dialog);
        QCOMPARE(calls, 0);
        // The selection is unchanged and the callback was not fired.
        QCOMPARE(dialog->selectedPhoneNumberId(), QStringLiteral("109283746501"));
        if (action == u"saveProfileButton")
            QCOMPARE(h.find<QLineEdit>(QStringLiteral("aboutField"))->text(), QStringLiteral("Typed by staff"));
        if (action == u"syncButton")
            QTRY_COMPARE(h.find<QPushButton>(QStringLiteral("syncButton"))->text(), QStringLiteral("Sync from Meta"));
    }

    // A 2 MB refusal shows capped, on each tab's load and on each action.
    void longRefusalsShowCapped_data()
    {
        // path is the endpoint given the long-message fault.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("action");  // a button, or the tab whose load fails
        QTest::addColumn<QString>("shownIn"); // the label, or empty for the message bar
        QTest::newRow("numbers load") << kNumbers << "numbers" << "numbersErrorText";
        QTest::newRow("profile load") << kBusinessProfile << "profile" << "profileErrorText";
        QTest::newRow("switch") << kSelect << "setActive_109283746502" << "";
        QTest::newRow("sync") << kSync << "syncButton" << "";
        QTest::newRow("save") << kProfileUpdate << "saveProfileButton" << "";
    }
    void longRefusalsShowCapped()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, action);
        QFETCH(QString, shownIn);
        // 2 << 20 is 2,097,152 characters. Capping keeps kMaxServiceTextChars of them plus one
        // ellipsis character.
        const QString capped = cappedServiceText(QString(2 << 20, u'm'));
        QCOMPARE(capped.size(), kMaxServiceTextChars + 1);  // and the "…"
        h.server.injectFault(Fault::LongMessage, path);
        // The dialog is shown directly rather than through openDialog, because a failing numbers
        // load never shows the numbers list that openDialog waits for.
        QPointer<WhatsAppPhoneNumbersDialog> dialog = WhatsAppPhoneNumbersDialog::show(h.window.get(), [] {});
        // The profile load only happens, and the save button only exists, on the profile tab.
        if (action == u"profile" || action == u"saveProfileButton")
            showProfileTab(dialog);
        // Load rows check the tab's error label and stop there; action rows press the button and
        // read the message bar.
        if (!shownIn.isEmpty()) {
            QVERIFY(h.waitFor(shownIn));
            QTRY_COMPARE(text(shownIn), capped);
            return;
        }
        QVERIFY(press(action));
        QTRY_COMPARE(h.barText(), capped);
        QVERIFY(dialog);
    }

    void loadFailuresShowTheirTab()
    {
        // Numbers answer with a server error and the profile with the JsonList fault, so each tab
        // shows its own error panel.
        h.server.injectFault(Fault::JsonServerError, kNumbers);
        h.server.injectFault(Fault::JsonList, kBusinessProfile);
        int calls = 0;
        QPointer<WhatsAppPhoneNumbersDialog> dialog = WhatsAppPhoneNumbersDialog::show(h.window.get(), [&calls] { ++calls; });
        QVERIFY(h.waitFor(QStringLiteral("numbersError")));
        QCOMPARE(text("numbersErrorText"), QStringLiteral("Server Error"));
        showProfileTab(dialog);
        QVERIFY(h.waitFor(QStringLiteral("profileError")));
        // A failed profile load hides the form entirely.
        QVERIFY(!dialog->findChild<QWidget*>("profileForm")->isVisible());
        dialog->findChild<QTabBar*>("profileTabs")->setCurrentIndex(0);
        // Retry on the numbers tab, after switching back to index 0, reaches the three seeded
        // numbers.
        QVERIFY(press(QStringLiteral("numbersErrorRetry")));
        QTRY_COMPARE(text("numbersCount"), QStringLiteral("3 Phone Numbers Configured"));
    }

    // Two loads of the numbers overlap (a switch reloads while the first load is out): the
    // later one's list stays, whichever answers last.
    void newestNumbersLoadWins()
    {
        // The counter is shared through a shared pointer, so it lives as long as the route that
        // holds a copy of the lambda.
        auto calls = std::make_shared<int>(0);
        h.server.route("GET", QString::fromLatin1(kNumbers), true, [calls](const DevServer::Request&) {
            Json numbers = Json::array();
            const int count = ++*calls;  // the first load's list has one number, the second's two
            for (int i = 0; i < count; ++i)
                numbers.push_back(Json{{"id", std::to_string(100 + i)}, {"display_phone_number", "+91 9" + std::to_string(i)}});
            return DevServer::Reply::ok(Json{{"current_phone_number_id", "100"}, {"phone_numbers", numbers}});
        });
        // Both loads are held: the one the dialog starts on opening, and the explicit one below.
        h.server.holdReplies(kNumbers);
        QPointer<WhatsAppPhoneNumbersDialog> dialog = WhatsAppPhoneNumbersDialog::show(h.window.get(), [] {});
        QTRY_COMPARE(h.server.heldCount(), 1);
        // A second load is started while the first is still held.
        dialog->loadPhoneNumbers();
        QTRY_COMPARE(h.server.heldCount(), 2);
        QVERIFY(h.server.releaseHeld(1));  // the later load, two numbers
        QTRY_COMPARE(text("numbersCount"), QStringLiteral("2 Phone Numbers Configured"));
        QVERIFY(h.server.releaseHeld(0));  // the earlier one, one number
        // A round trip begun after it: the earlier answer has been read by its end.
        QVERIFY(QCoro::waitFor(WhatsAppService::fetchQrDetails()).ok());
        QCOMPARE(text("numbersCount"), QStringLiteral("2 Phone Numbers Configured"));
        QCOMPARE(dialog->phoneNumbers().size(), 2);
        // Faults are cleared and the WhatsApp routes restored, replacing the counting route
        // installed above.
        h.server.clearFaults();
        registerWhatsAppRoutes(h.server);
    }

    // ---- the QR page ----

    void qrConfiguredMatrix_data()
    {
        QTest::addColumn<QString>("number");
        // configured is encoded as an int so one column can express absent, false and true.
        QTest::addColumn<int>("configured");  // -1 absent, 0 false, 1 true
        QTest::addColumn<bool>("main");
        QTest::newRow("flag absent, number") << "+91 98123-45670" << -1 << true;
        QTest::newRow("flag false, number") << "+91 98123-45670" << 0 << false;
        QTest::newRow("flag true, no digits") << "+ -- ()" << 1 << false;
    }
    void qrConfiguredMatrix()
    {
        QFETCH(QString, number);
        QFETCH(int, configured);
        QFETCH(bool, main);
        Json settings = {{"phone_number", number.toStdString()}, {"default_greeting", "Hello"}};
        // The is_configured key is written only for the false and true rows; it is left out
        // entirely when the flag is absent.
        if (configured >= 0)
            settings["is_configured"] = configured == 1;
        h.server.route("GET", QString::fromLatin1(kQr), true,
                       [settings](const DevServer::Request&) { return DevServer::Reply::ok(settings); });
        auto* page = h.mountAs(new WhatsAppQrScreen);
        QVERIFY(settled(page));
        QCOMPARE(page->face(), main ? DataPage::Face::content : DataPage::Face::empty);
        QCOMPARE(page->phoneDigits().has_value(), main);
        if (main) {
            // Only digits are kept: "+91 98123-45670" becomes 919812345670, shown with a leading
            // +, and the link adds ?text= with the greeting.
            QCOMPARE(text("qrNumber"), QStringLiteral("+919812345670"));
            QCOMPARE(page->whatsappLink(), WhatsAppQrScreen::clickToChatOrigin() + QStringLiteral("/919812345670?text=Hello"));
        } else {
            // The flag set to false, or a number with no digits even when the flag is true, leads
            // to the empty face with setup guidance.
            QCOMPARE(page->emptyPanel()->message(),
                     QStringLiteral("Connect and select a Meta WhatsApp Business phone number in WhatsApp Setup to "
                                    "generate your live QR code and click-to-chat link."));
            h.server.clearRequests();
            // Check again must fetch the QR details once more.
            h.click(QStringLiteral("checkAgainButton"));
            QVERIFY(h.waitForRequest("GET", kQr));
        }
    }

    void encodeComponent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("space and ampersand") << "Hi there & welcome" << "Hi%20there%20%26%20welcome";
        // The marks ' ( ) ! * ~ _ - . stay literal, while % becomes %25.
        QTest::newRow("marks stay") << "It's (50%) off! *now* ~ok_-." << "It's%20(50%25)%20off!%20*now*%20~ok_-.";
        QTest::newRow("query and slash") << "a?b=c/d#e" << "a%3Fb%3Dc%2Fd%23e";
        // Non-ASCII text is encoded as its UTF-8 bytes, each byte as %XX.
        QTest::newRow("utf-8") << "नमस्ते 👋" << "%E0%A4%A8%E0%A4%AE%E0%A4%B8%E0%A5%8D%E0%A4%A4%E0%A5%87%20%F0%9F%91%8B";
    }
    void encodeComponent()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(WhatsAppQrScreen::encodeComponent(text), encoded);
    }

    void greetingRebuildsTheLinkAndTheQrAddress()
    {
        auto* page = h.mountAs(new WhatsAppQrScreen);
        QVERIFY(settled(page));
        QCOMPARE(page->face(), DataPage::Face::content);
        QCOMPARE(text("qrNumber"), QStringLiteral("+919812345670"));
        auto* greeting = h.find<QPlainTextEdit>(QStringLiteral("greetingField"));
        // The greeting field starts with the seeded default greeting.
        QCOMPARE(greeting->toPlainText(), QStringLiteral("Hi Sunrise Organics! I'd like to know more about your products."));
        // Replacing the greeting rebuilds both the link and its label immediately.
        greeting->setPlainText(QStringLiteral("Hi there & welcome"));
        const QString link = WhatsAppQrScreen::clickToChatOrigin() + QStringLiteral("/919812345670?text=Hi%20there%20%26%20welcome");
        QCOMPARE(page->whatsappLink(), link);
        QCOMPARE(text("qrLink"), link);
        // The QR address encodes the whole link once more, so the link's own escapes are escaped
        // again.
        QCOMPARE(page->qrImageUrl(), WhatsAppQrScreen::qrImageOrigin() + QStringLiteral("/v1/create-qr-code/?size=300x300&data=")
                                         + WhatsAppQrScreen::encodeComponent(link));
        // Worked through: %20 becomes %2520, & (already %26) becomes %2526, ? becomes %3F and =
        // becomes %3D.
        QVERIFY(page->qrImageUrl().endsWith(QStringLiteral("%2F919812345670%3Ftext%3DHi%2520there%2520%2526%2520welcome")));
        greeting->setPlainText(QStringLiteral("   "));
        // A greeting of only spaces drops the text parameter entirely.
        QCOMPARE(page->whatsappLink(), WhatsAppQrScreen::clickToChatOrigin() + QStringLiteral("/919812345670"));
    }

    void serviceLinkHoldsUntilTheFirstKeystroke()
    {
        // A service deep link, padded with spaces, is used trimmed.
        ws()["whatsapp_qr"][0]["deep_link"] = "  https://chat.example.test/start/abc  ";
        auto* page = h.mountAs(new WhatsAppQrScreen);
        QVERIFY(settled(page));
        QCOMPARE(page->whatsappLink(), QStringLiteral("https://chat.example.test/start/abc"));
        // The QR address encodes the service link, not one built from the number.
        QVERIFY(page->qrImageUrl().endsWith(QStringLiteral("data=https%3A%2F%2Fchat.example.test%2Fstart%2Fabc")));
        auto* greeting = h.find<QPlainTextEdit>(QStringLiteral("greetingField"));
        greeting->moveCursor(QTextCursor::End);
        greeting->setFocus();
        // A real keystroke switches to the built link. The seeded greeting ends in "products.", so
        // the new text ends "products.!".
        QTest::keyClicks(greeting, QStringLiteral("!"));
        QVERIFY(page->whatsappLink().startsWith(WhatsAppQrScreen::clickToChatOrigin() + QStringLiteral("/919812345670?text=")));
        QVERIFY(page->whatsappLink().endsWith(QStringLiteral("products.!")));
    }

    void serviceQrAddress_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("used");
        // Of these rows, only the trimmed https address is used. Whitespace, ftp and a bare path
        // fall back to the address built from the click-to-chat link.
        QTest::newRow("white space") << "   " << false;
        QTest::newRow("not a web address") << "ftp://files.example.test/qr.png" << false;
        QTest::newRow("bare path") << "/storage/qr.png" << false;
        QTest::newRow("web address") << " https://cdn.example.test/qr.png " << true;
    }
    void serviceQrAddress()
    {
        QFETCH(QString, given);
        QFETCH(bool, used);
        ws()["whatsapp_qr"][0]["qr_code_url"] = given.toStdString();
        auto* page = h.mountAs(new WhatsAppQrScreen);
        QVERIFY(settled(page));
        // The fallback is computed with the page's own qrImageAddress, so both sides use the same
        // encoding.
        QCOMPARE(page->qrImageUrl(), used ? given.trimmed() : WhatsAppQrScreen::qrImageAddress(page->whatsappLink()));
    }

    void copyButtonsPutTheTextOnTheClipboard_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("bar");
        QTest::newRow("link") << "copyLinkButton" << "WhatsApp Link copied to clipboard!";
        QTest::newRow("qr") << "shareQrButton" << "QR Code URL copied to clipboard!";
    }
    void copyButtonsPutTheTextOnTheClipboard()
    {
        QFETCH(QString, button);
        QFETCH(QString, bar);
        // Emptying the clipboard first means stale text cannot satisfy the comparison.
        Clipboard::setText(QString());
        auto* page = h.mountAs(new WhatsAppQrScreen);
        QVERIFY(settled(page));
        h.click(button);
        // The link button copies the click-to-chat link; the share button copies the QR picture's
        // address.
        QCOMPARE(Clipboard::text(), button == u"copyLinkButton" ? page->whatsappLink() : page->qrImageUrl());
        QCOMPARE(h.barText(), bar);
        // Both confirmations last 2000 ms.
        QCOMPARE(h.bar()->durationMs(), 2000);
    }

    void qrFailureViews_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The service's message is shown as given; an empty one falls back to the page's own text.
        QTest::newRow("service message") << "Meta account suspended." << "Meta account suspended.";
        QTest::newRow("no message") << "" << "Unable to load WhatsApp QR code details right now.";
    }
    void qrFailureViews()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        h.server.route("GET", QString::fromLatin1(kQr), true,
                       [message](const DevServer::Request&) { return DevServer::Reply::fail(message); });
        auto* page = h.mountAs(new WhatsAppQrScreen);
        QVERIFY(settled(page));
        QCOMPARE(page->face(), DataPage::Face::error);
        QCOMPARE(page->errorText(), shown);
        // On failure the number, link and QR address are all empty, so nothing stale can be
        // copied.
        QVERIFY(!page->phoneDigits());
        QVERIFY(page->whatsappLink().isEmpty());
        QVERIFY(page->qrImageUrl().isEmpty());
    }

    // Pictures of outside origins may still be on their way when the program ends, as the
    // centre's avatars and the service's QR address are: this one waits in its TLS handshake
    // for good. The leak check at exit reads what the fetch left behind (nothing, when the
    // loader ends its exchanges with the application).
    void pictureFetchInItsHandshakeAtExit()
    {
        // Static, so the listener outlives this function and the fetch stays pending until the
        // program exits.
        static QTcpServer silent;  // accepts, and never answers
        // Listens only once; the check keeps a second run in the same process from failing.
        QVERIFY(silent.isListening() || silent.listen(QHostAddress::LocalHost));
        // An https address pointed at a plain TCP listener means the TLS handshake can never
        // finish.
        const QString url = QStringLiteral("https://localhost:%1/qr.png").arg(silent.serverPort());
        ImageLoader::instance()->request(url, QSize(40, 40));
        // The loader starts its fetch on a later turn of the event loop, so wait while it runs.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kEventWaitMs);
        // Once accepted, the connection is held and never written to.
        QTcpSocket* peer = silent.nextPendingConnection();
        QVERIFY(peer);
        // Bytes arriving from the client show the handshake has begun.
        QTRY_VERIFY(peer->bytesAvailable() > 0);  // the client's hello
        // The loader must still count the address as in flight.
        QVERIFY(ImageLoader::instance()->isLoading(url));
    }

    // The devserver's QR picture is a real code of the data: the version that fits it, and
    // the three finder patterns in their corners only.
    void devserverDrawsARealQrCode_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("short link") << "https://wa.me/919812345670";
        QTest::newRow("link with greeting") << "https://wa.me/919812345670?text=Hi%20Sunrise%20Organics!%20I'd%20like%20to%20know%20more";
    }
    void devserverDrawsARealQrCode()
    {
        QFETCH(QString, data);
        QNetworkAccessManager network;
        // The same path and single encoding that qrImageUrl uses, sent to the devserver's own
        // origin.
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(h.server.origin() + QStringLiteral("/v1/create-qr-code/?size=300x300&data=")
                                                                 + WhatsAppQrScreen::encodeComponent(data))));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(kEventWaitMs));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
        // Converting to grayscale lets a pixel count as dark when its gray level is below 128.
        const QImage image = QImage::fromData(reply->readAll(), "PNG").convertToFormat(QImage::Format_Grayscale8);
        reply->deleteLater();
        QCOMPARE(image.size(), QSize(300, 300));
        const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
        // The code's box: the first and last dark pixels.
        int left = 300, top = 300, right = -1, bottom = -1;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if (dark(x, y)) {
                    left = qMin(left, x), top = qMin(top, y), right = qMax(right, x), bottom = qMax(bottom, y);
                }
        // A QR code is square, so its dark bounding box must be too.
        QCOMPARE(right - left, bottom - top);
        // A finder's dark ring is 7 modules wide: measure it along the top row.
        int ring = 0;
        // Starts at the top-left finder's corner and walks right along its top edge until the
        // first light pixel.
        while (dark(left + ring, top))
            ++ring;
        QVERIFY(ring % 7 == 0);
        // The ring spans 7 modules, so 70 dark pixels would give 10-pixel modules.
        const int module = ring / 7;
        // The side in modules. The 26-byte link at version 2 must give 17 + 4·2 = 25; the 88-byte
        // one at version 6 must give 41.
        const int side = (right - left + 1) / module;
        const int version = qrVersionFor(int(data.toUtf8().size()));
        QCOMPARE(side, 17 + 4 * version);
        const auto finderAt = [&](int mx, int my) {
            // dark ring, light ring, dark 3x3 centre
            const auto m = [&](int dx, int dy) { return dark(left + (mx + dx) * module + module / 2, top + (my + dy) * module + module / 2); };
            for (int i = 0; i < 7; ++i)
                if (!m(i, 0) || !m(i, 6) || !m(0, i) || !m(6, i))
                    return false;
            for (int i = 1; i < 6; ++i)
                if (m(i, 1) || m(i, 5) || m(1, i) || m(5, i))
                    return false;
            for (int dy = 2; dy < 5; ++dy)
                for (int dx = 2; dx < 5; ++dx)
                    if (!m(dx, dy))
                        return false;
            return true;
        };
        // Finders sit at the top-left, top-right and bottom-left. Requiring none at the
        // bottom-right rules out a symmetric picture that merely looks like a code.
        QVERIFY(finderAt(0, 0));
        QVERIFY(finderAt(side - 7, 0));
        QVERIFY(finderAt(0, side - 7));
        QVERIFY(!finderAt(side - 7, side - 7));
    }
};

// Creates the application and runs each private slot, once per data row where a _data slot exists,
// between init and cleanup.
QTEST_MAIN(WhatsAppCenterTest)
#include "tst_whatsappcenter.moc"
