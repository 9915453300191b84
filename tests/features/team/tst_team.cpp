// The team page against the in-process devserver: how a member row reads (identifier, role and
// status written as text), the requests and bodies of each action, the invite dialog's stay on
// a blank or refused address, the own row's menu, the reload after every action, and loads
// that fail or carry odd data.
#include "support/ScreenHarness.h"

#include "devserver/Routes.h"
#include "features/team/TeamMembersScreen.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "support/MnemonicWalker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

namespace {
// The member list; invites post to this path plus "/invite".
const QByteArray kMembers = "/api/vendor/team/members";
// Prefix of each member action: an identifier segment, then "role", "status" or "delete"; tests
// wait on the prefix and then compare the full path.
const QByteArray kMember = "/api/vendor/team/member/";

// Object names of the row menu's actions, separators skipped and in menu order, so a check covers
// both which actions a row offers and their order.
QStringList menuEntries(QWidget* card)
{
    QStringList names;
    for (QAction* a : card->findChild<QMenu*>(QStringLiteral("memberMenu"))->actions())
        if (!a->isSeparator())
            names << a->objectName();
    return names;
}
}  // namespace

// Qt Test runs init before each test, so every test starts from the default routes unless it
// replaces the member list first.
class TeamTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    TeamMembersScreen* open(int width = 1280)
    {
        return f.mountLoaded(new TeamMembersScreen, "the team page", width);
    }

    // The list served for this test in place of the workspace's.
    void serveMembers(Json list)
    {
        // The list is captured by value, so the route keeps answering with it after this call
        // returns and for every reload in the test.
        f.server.route("GET", QString::fromLatin1(kMembers), true,
                       [list](const DevServer::Request&) { return DevServer::Reply::ok(Json{{"data", list}}); });
    }

    // Only cards visible to the page count, so cards hidden by the page are never counted as
    // members.
    QList<QWidget*> cards(TeamMembersScreen* page) const
    {
        QList<QWidget*> visible;
        for (QWidget* c : page->findChildren<QWidget*>(QStringLiteral("memberCard")))
            if (c->isVisibleTo(page))
                visible << c;
        return visible;
    }

    // Returns the first action of that object name, or null when the row does not offer it.
    QAction* entry(QWidget* card, const char* name) const
    {
        for (QAction* a : card->findChild<QMenu*>(QStringLiteral("memberMenu"))->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }

    // The card of the member with that e-mail.
    QWidget* cardOf(TeamMembersScreen* page, const QString& email) const
    {
        // An exact match on the e-mail label; after a reload the cards are looked up again instead
        // of reusing an older pointer.
        for (QWidget* c : cards(page))
            if (c->findChild<QLabel*>(QStringLiteral("memberEmail"))->text() == email)
                return c;
        return nullptr;
    }

    FormDialog* formDialog() const { return qobject_cast<FormDialog*>(f.dialog()); }

private slots:
    void initTestCase() { f.initTestCase(); }
    void init()
    {
        f.init();
        registerInboxRoutes(f.server);  // the member list, if a test replaced it
        // The team routes are registered after the inbox ones.
        registerTeamRoutes(f.server);
    }
    void cleanup() { f.cleanup(); }

    void demoTeamLists()
    {
        auto* page = open();
        // The demo list has six members, one of them suspended.
        QCOMPARE(cards(page).size(), 6);
        QWidget* suspended = cardOf(page, QStringLiteral("neha@sunriseorganics.test"));
        QVERIFY(suspended);
        QCOMPARE(suspended->findChild<StatusPill*>(QStringLiteral("memberStatus"))->text(), QStringLiteral("SUSPENDED"));
        QWidget* untitled = cardOf(page, QStringLiteral("rohan@sunriseorganics.test"));
        QCOMPARE(untitled->findChild<StatusPill*>(QStringLiteral("memberRole"))->text(), QStringLiteral("Admin"));
        // Only the prefix is fixed, so the date format is not tied to this test.
        QVERIFY(untitled->findChild<QLabel*>(QStringLiteral("memberJoined"))->text().startsWith(QStringLiteral("Joined: ")));
        QVERIFY(f.find(QStringLiteral("inviteMember")));
        VERIFY_NO_MANGLED_LABELS(page);
    }

    // How a row looks and what its menu offers, the numbers written as text included.
    void rowLook_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("name");
        // Only role 2, as number or text, gives the admin avatar and chip; a missing name reads
        // "Team Member".
        QTest::newRow("integers") << QByteArray(R"({"uid":"u1","name":"A","role_id":2,"status":1})") << true << "ACTIVE" << "Suspend Access" << "Admin" << "A";
        QTest::newRow("numbers as text") << QByteArray(R"({"uid":"u1","role_id":"2","status":"1"})") << true << "ACTIVE" << "Suspend Access" << "Admin" << "Team Member";
        QTest::newRow("suspended as text") << QByteArray(R"({"uid":"u1","role_id":"3","status":"0"})") << false << "SUSPENDED" << "Activate Access" << "Agent" << "Team Member";
        // A role title wins for the chip; no status at all reads as active.
        QTest::newRow("no status") << QByteArray(R"({"uid":"u1","role_title":"Packer"})") << false << "ACTIVE" << "Suspend Access" << "Packer" << "Team Member";
        // Only 1, as number or text, counts as active: the word "active" and the value 2 both read
        // as suspended, and a non-numeric role falls back to Agent.
        QTest::newRow("status word") << QByteArray(R"({"uid":"u1","status":"active"})") << false << "SUSPENDED" << "Activate Access" << "Agent" << "Team Member";
        QTest::newRow("status 2") << QByteArray(R"({"uid":"u1","status":2,"role_id":"admin"})") << false << "SUSPENDED" << "Activate Access" << "Agent" << "Team Member";
        // Markup in a name is shown as typed, as the plain-text format checked below ensures.
        QTest::newRow("markup name") << QByteArray(R"({"uid":"u1","name":"<b>Bo</b>"})") << false << "ACTIVE" << "Suspend Access" << "Agent" << "<b>Bo</b>";
    }
    void rowLook()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, admin);
        QFETCH(QString, status);
        QFETCH(QString, toggle);
        QFETCH(QString, chip);
        QFETCH(QString, name);
        serveMembers(Json::array({*cjson::parse(row)}));
        auto* page = open();
        QCOMPARE(cards(page).size(), 1);
        QWidget* card = cards(page).first();
        QCOMPARE(card->findChild<QWidget*>(QStringLiteral("adminAvatar")) != nullptr, admin);
        QCOMPARE(card->findChild<StatusPill*>(QStringLiteral("memberStatus"))->text(), status);
        QCOMPARE(entry(card, "toggle_status")->text(), toggle);
        QCOMPARE(card->findChild<StatusPill*>(QStringLiteral("memberRole"))->text(), chip);
        auto* nameLabel = card->findChild<QLabel*>(QStringLiteral("memberName"));
        QCOMPARE(nameLabel->text(), name);
        QCOMPARE(nameLabel->textFormat(), Qt::PlainText);
        // Every row in this table is another member, so all three actions appear in this order.
        QCOMPARE(menuEntries(card), (QStringList{"toggle_status", "change_role", "delete"}));

        // The role dialog starts at the row's role read the same way.
        entry(card, "change_role")->trigger();
        QVERIFY(formDialog());
        // The dialog's preselected option must match the admin column, so it parses the role
        // exactly as the row does.
        QCOMPARE(f.find<QRadioButton>(QStringLiteral("roleOption2"))->isChecked(), admin);
        QCOMPARE(f.find<QRadioButton>(QStringLiteral("roleOption3"))->isChecked(), !admin);
        // Rejected so no dialog is left open into cleanup.
        formDialog()->reject();
    }

    // Which path each member action reaches; a member without identifier reaches none.
    void identifier_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QByteArray>("segment");  // empty: nothing is sent, no dialog opens
        // uid wins over id when both are usable.
        QTest::newRow("uid") << QByteArray(R"({"uid":"usr_ab12","id":9})") << QByteArray("usr_ab12");
        // A null uid falls back to id, but the boolean row below shows that an unusable non-null
        // uid does not: id 9 is ignored there.
        QTest::newRow("null uid, id") << QByteArray(R"({"uid":null,"id":17})") << QByteArray("17");
        QTest::newRow("integer uid") << QByteArray(R"({"uid":42})") << QByteArray("42");
        // The slash is percent-encoded, so the identifier stays a single path segment; ".." below
        // is refused rather than sent.
        QTest::newRow("slash in uid") << QByteArray(R"({"uid":"a/b"})") << QByteArray("a%2Fb");
        QTest::newRow("none") << QByteArray(R"({"name":"Ghost"})") << QByteArray();
        QTest::newRow("dot-dot") << QByteArray(R"({"uid":".."})") << QByteArray();
        // An identifier is a text or a whole number; anything else is none.
        QTest::newRow("whole real id") << QByteArray(R"({"id":17.0})") << QByteArray("17");
        QTest::newRow("boolean uid") << QByteArray(R"({"uid":true,"id":9})") << QByteArray();
        QTest::newRow("fraction id") << QByteArray(R"({"id":1.5})") << QByteArray();
        QTest::newRow("list uid") << QByteArray(R"({"uid":["a"]})") << QByteArray();
    }
    void identifier()
    {
        QFETCH(QByteArray, row);
        QFETCH(QByteArray, segment);
        const Json member = *cjson::parse(row);
        auto* page = open();

        f.server.clearRequests();
        // Called with the raw JSON rather than through a card, so rows the list would never show
        // can still be tried.
        page->showChangeRoleDialog(member);
        if (segment.isEmpty()) {
            // The role dialog must not open for a row without identifier.
            QVERIFY(!f.dialog(200));
            // Each action says why it did nothing.
            QTRY_COMPARE(f.barText(), QStringLiteral("This record has no identifier."));
        } else {
            QVERIFY(formDialog());
            formDialog()->submitRow()->submitButton()->click();
            const auto role = f.waitForRequest("POST", kMember);
            QVERIFY(role);
            QCOMPARE(role->path, kMember + segment + "/role");
        }

        f.server.clearRequests();
        // Status changes send at once, with no dialog to confirm.
        page->toggleStatus(member);
        if (segment.isEmpty()) {
            QTRY_COMPARE(f.barText(), QStringLiteral("This record has no identifier."));
            // Removal is tried only for rows without identifier, since with one it would stop at a
            // confirmation dialog.
            page->confirmDeleteMember(member);
            QVERIFY(!f.dialog(200));
            QTRY_COMPARE(f.barText(), QStringLiteral("This record has no identifier."));
            // The shorter prefix covers every team path, so no request of any action went out.
            QCOMPARE(f.countRequests("POST", "/api/vendor/team"), 0);
            QCOMPARE(f.countRequests("DELETE", "/api/vendor/team"), 0);
        } else {
            const auto toggle = f.waitForRequest("POST", kMember);
            QVERIFY(toggle);
            QCOMPARE(toggle->path, kMember + segment + "/status");
        }
    }

    // What each action sends, and that its reply reloads the list.
    void actionBodies()
    {
        auto* page = open();
        QWidget* kabir = cardOf(page, QStringLiteral("kabir@sunriseorganics.test"));

        f.server.clearRequests();
        entry(kabir, "change_role")->trigger();
        QVERIFY(formDialog());
        f.find<QRadioButton>(QStringLiteral("roleOption2"))->click();
        formDialog()->submitRow()->submitButton()->click();
        auto sent = f.waitForRequest("POST", kMember);
        QVERIFY(sent);
        QCOMPARE(sent->path, kMember + "usr_7d21a9c4e0/role");
        // The chosen role goes as the number 2 under role_id.
        QCOMPARE(ScreenHarness::bodyOf(*sent), (Json{{"role_id", 2}}));
        QVERIFY(f.waitForRequest("GET", kMembers));
        QCOMPARE(f.barText(), QStringLiteral("Role updated successfully."));
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        kabir = cardOf(page, QStringLiteral("kabir@sunriseorganics.test"));
        // The chip after the reload shows the role title the service now returns, not the dialog's
        // label.
        QCOMPARE(kabir->findChild<StatusPill*>(QStringLiteral("memberRole"))->text(), QStringLiteral("Vendor Admin"));

        f.server.clearRequests();
        entry(kabir, "toggle_status")->trigger();
        sent = f.waitForRequest("POST", kMember);
        QVERIFY(sent);
        QCOMPARE(sent->path, kMember + "usr_7d21a9c4e0/status");
        // Status and removal carry no body; removal is a POST to ".../delete", not an HTTP DELETE.
        QVERIFY(sent->body.isEmpty());
        QVERIFY(f.waitForRequest("GET", kMembers));
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        kabir = cardOf(page, QStringLiteral("kabir@sunriseorganics.test"));
        QCOMPARE(kabir->findChild<StatusPill*>(QStringLiteral("memberStatus"))->text(), QStringLiteral("SUSPENDED"));

        f.server.clearRequests();
        entry(kabir, "delete")->trigger();
        auto* confirm = qobject_cast<ConfirmDialog*>(f.dialog());
        QVERIFY(confirm);
        QCOMPARE(confirm->messageLabel()->text(),
                 QStringLiteral("Are you sure you want to remove Kabir Singh from the workspace? They will lose all access immediately."));
        confirm->confirmButton()->click();
        sent = f.waitForRequest("POST", kMember);
        QVERIFY(sent);
        QCOMPARE(sent->path, kMember + "usr_7d21a9c4e0/delete");
        QVERIFY(sent->body.isEmpty());
        QVERIFY(f.waitForRequest("GET", kMembers));
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        // One card fewer after the reload, and that member's card is gone.
        QCOMPARE(cards(page).size(), 5);
        QVERIFY(!cardOf(page, QStringLiteral("kabir@sunriseorganics.test")));
    }

    void inviteSendsTrimmedAddressAndAgentRole()
    {
        auto* page = open();
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("inviteMember")));
        QVERIFY(formDialog());
        QCOMPARE(f.find<QComboBox>(QStringLiteral("inviteRole"))->currentText(), QStringLiteral("Agent (Live Chat, CRM, Orders)"));
        QVERIFY(f.type(QStringLiteral("inviteEmail"), QStringLiteral("  dev@sunriseorganics.test ")));
        // Return in the address field submits the form like the button.
        QVERIFY(f.key(QStringLiteral("inviteEmail"), Qt::Key_Return));
        const auto sent = f.waitForRequest("POST", kMembers + "/invite");
        QVERIFY(sent);
        // The address is trimmed, and the default Agent role goes as the text "3", unlike the
        // numeric role_id of a role change.
        QCOMPARE(ScreenHarness::bodyOf(*sent), (Json{{"email", "dev@sunriseorganics.test"}, {"role", "3"}}));
        QTRY_VERIFY(!f.dialog(0));
        QCOMPARE(f.barText(), QStringLiteral("Invitation sent to dev@sunriseorganics.test"));
        QCOMPARE(MessageBar::current(page)->background(), MessageBar::colour(MessageBar::Tone::confirm));
        QVERIFY(f.waitForRequest("GET", kMembers));
        // The reload after the invite lists seven cards.
        QTRY_COMPARE(cards(page).size(), 7);
    }

    // The service's refusals keep the dialog with what was typed; a blank address sends nothing.
    void inviteStaysOpen_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("bar");  // empty: nothing is sent
        // A blank address is refused before sending, so its row has no bar text.
        QTest::newRow("blank") << QString(ScreenHarness::kVendorEmail) << QStringLiteral("   ") << QString();
        QTest::newRow("invalid") << QString(ScreenHarness::kVendorEmail) << QStringLiteral("not-an-address")
                                 << QStringLiteral("Please enter a valid email address.");
        QTest::newRow("member") << QString(ScreenHarness::kVendorEmail) << QStringLiteral("agent@corvani.test")
                                << QStringLiteral("This user is already a member of your workspace.");
        // This row signs in as a staff user, whom the service refuses as not an administrator.
        QTest::newRow("agent") << QString(ScreenHarness::kStaffEmail) << QStringLiteral("new@corvani.test")
                               << QStringLiteral("Only workspace administrators can manage the team.");
    }
    void inviteStaysOpen()
    {
        QFETCH(QString, user);
        QFETCH(QString, address);
        QFETCH(QString, bar);
        // The row's user is passed to init here, and the team routes are registered again
        // afterwards as in init().
        f.init(qPrintable(user));
        registerTeamRoutes(f.server);
        auto* page = open();
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("inviteMember")));
        QVERIFY(f.type(QStringLiteral("inviteEmail"), address));
        formDialog()->submitRow()->submitButton()->click();
        if (bar.isEmpty()) {
            // A short wait gives any stray request time to arrive before zero is asserted; the
            // list prefix covers the invite path.
            QTest::qWait(100);
            QCOMPARE(f.countRequests("POST", kMembers), 0);
        } else {
            QVERIFY(f.waitForRequest("POST", kMembers + "/invite"));
            QCOMPARE(f.barText(), bar);
            // In the dialog, where the user is, not on the page behind it.
            QVERIFY(!MessageBar::current(page));
            QVERIFY(MessageBar::current(formDialog()));
            // Service refusals use the danger tone.
            QCOMPARE(MessageBar::current(formDialog())->background(), MessageBar::colour(MessageBar::Tone::danger));
        }
        QVERIFY(formDialog());
        QTRY_VERIFY(!formDialog()->submitRow()->isBusy());
        // Whatever the cause, the typed address is still in the field once the form is idle again.
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("inviteEmail"))->text(), address);
    }

    // The signed-in user's own row: no suspend or remove; the service refuses a change of it.
    void ownRow()
    {
        auto* page = open();
        QWidget* mine = cardOf(page, QStringLiteral("vendor@corvani.test"));
        QVERIFY(mine);
        // The own row offers only the role change, while another member's row keeps all three.
        QCOMPARE(menuEntries(mine), QStringList{"change_role"});
        QCOMPARE(menuEntries(cardOf(page, QStringLiteral("agent@corvani.test"))),
                 (QStringList{"toggle_status", "change_role", "delete"}));

        // A refusal is red and the list reloads all the same.
        f.server.clearRequests();
        entry(mine, "change_role")->trigger();
        // Submitting the own row's unchanged role still sends the request; the refusal comes back
        // from the service.
        formDialog()->submitRow()->submitButton()->click();
        QVERIFY(f.waitForRequest("POST", kMember));
        QCOMPARE(f.barText(), QStringLiteral("You cannot change your own access."));
        QCOMPARE(MessageBar::current(page)->background(), MessageBar::colour(MessageBar::Tone::danger));
        QVERIFY(f.waitForRequest("GET", kMembers));
    }

    // Failed actions without a message show the fixed texts; each reloads.
    void actionFailures_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QString>("bar");
        QTest::newRow("toggle") << QByteArray("toggle_status") << QStringLiteral("Failed to update status.");
        QTest::newRow("role") << QByteArray("change_role") << QStringLiteral("Failed to update role.");
        QTest::newRow("remove") << QByteArray("delete") << QStringLiteral("Failed to remove member.");
    }
    void actionFailures()
    {
        QFETCH(QByteArray, action);
        QFETCH(QString, bar);
        auto* page = open();
        // All three action routes answer reaction 2 without a message, so whichever action the row
        // picks ends in its fixed text.
        for (const char* tail : {"role", "status", "delete"})
            f.replyWith("POST", QStringLiteral("/api/vendor/team/member/<id>/%1").arg(QLatin1String(tail)),
                        DevServer::Reply::json(200, Json{{"reaction", 2}}));
        f.server.clearRequests();
        entry(cardOf(page, QStringLiteral("agent@corvani.test")), action.constData())->trigger();
        // Removal needs the confirmation and a role change its form's submit; a status toggle has
        // already sent.
        if (action == "delete")
            qobject_cast<ConfirmDialog*>(f.dialog())->confirmButton()->click();
        else if (action == "change_role")
            formDialog()->submitRow()->submitButton()->click();
        QVERIFY(f.waitForRequest("POST", kMember));
        QCOMPARE(f.barText(), bar);
        // Even a failed action reloads the list.
        QVERIFY(f.waitForRequest("GET", kMembers));
    }

    // Loads: failures show the error panel, odd data an empty or partial list.
    void loads_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QByteArray>("reply");  // served when there is no fault
        QTest::addColumn<int>("face");
        QTest::addColumn<int>("rows");
        QTest::newRow("json 500") << int(DevServer::Fault::JsonServerError) << QByteArray() << int(DataPage::Face::error) << 0;
        QTest::newRow("html 500") << int(DevServer::Fault::HtmlServerError) << QByteArray() << int(DataPage::Face::error) << 0;
        // Data of the wrong shape gives the empty face, not the error one: a bare list, or a
        // nested "data" that is not a list.
        QTest::newRow("data a list") << int(DevServer::Fault::None) << QByteArray(R"({"reaction":1,"data":[1,2]})") << int(DataPage::Face::empty) << 0;
        QTest::newRow("no list") << int(DevServer::Fault::None) << QByteArray(R"({"reaction":1,"data":{"data":"x"}})") << int(DataPage::Face::empty) << 0;
        // Only the two objects of the mixed list become rows; the number and the text are dropped.
        QTest::newRow("mixed") << int(DevServer::Fault::None) << QByteArray(R"({"reaction":1,"data":{"data":[{"uid":"a"},3,"x",{"uid":"b"}]}})") << int(DataPage::Face::content) << 2;
        // A reply with no data at all is treated as a failed load.
        QTest::newRow("no data") << int(DevServer::Fault::None) << QByteArray(R"({"reaction":1})") << int(DataPage::Face::error) << 0;
    }
    void loads()
    {
        QFETCH(int, fault);
        QFETCH(QByteArray, reply);
        QFETCH(int, face);
        QFETCH(int, rows);
        if (fault != int(DevServer::Fault::None))
            f.server.injectFault(DevServer::Fault(fault), kMembers);
        else
            f.replyWith("GET", QString::fromLatin1(kMembers), DevServer::Reply::json(200, *cjson::parse(reply)));
        // Mounted without waiting for a loaded page, since several rows end on the error or empty
        // face.
        auto* page = f.mountAs(new TeamMembersScreen);
        QVERIFY(f.waitForFace(page, DataPage::Face(face)));
        QCOMPARE(int(page->members().size()), rows);
        if (face == int(DataPage::Face::error)) {
            QVERIFY(!page->errorText().isEmpty());
            // The invite button stays available even when the list failed to load.
            QVERIFY(f.find(QStringLiteral("inviteMember")));
        }
        if (face == int(DataPage::Face::empty))
            QCOMPARE(page->emptyPanel()->actionButton()->text(), QStringLiteral("Refresh"));
    }
};

QTEST_MAIN(TeamTest)
#include "tst_team.moc"
