// The CRM screen's dialogs against the in-process devserver: the create-contact dialog with its
// duplicate warning, the create-tag dialog, and contacts exported to the clipboard and pasted
// back through the import dialog.
#include "support/TestEnv.h"
#include "CrmFixture.h"

#include "features/crm/ContactsExchange.h"
#include "features/crm/CrmDialogs.h"
#include "support/DialogExits.h"
#include "shared/controls/Chips.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Spinner.h"
#include "shared/platform/Clipboard.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace crm;

// Each test opens the CRM screen through the fixture `f` and drives a dialog against the
// in-process server. `f.server` holds the routes, the stored collections and a log of requests,
// which the tests clear, count and wait on.
class CrmDialogsTest : public QObject {
    Q_OBJECT
    CrmFixture f;
    // Path of the duplicate check. It is used both to count and wait for check requests and to
    // hold their replies.
    static constexpr const char* kCheck = "/api/vendor/crm/contacts/check-duplicate";

    // Returns the text of the dialog's label named formError, but only while that label would be
    // visible with the dialog. A hidden label with old text, or a dialog without such a label,
    // gives an empty string, so an empty result means no error is shown.
    QString errorOf(QDialog* dialog)
    {
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("formError"));
        return label && label->isVisibleTo(dialog) ? label->text() : QString();
    }
    // An empty string means no duplicate warning is showing. A hidden warning that still holds old
    // text also gives an empty string.
    static QString warningOf(CreateContactDialog* dialog)
    {
        return dialog->duplicateWarning()->isVisibleTo(dialog) ? dialog->duplicateWarning()->text() : QString();
    }
    // Types one character at a time, as a user does.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        // Focus first, then keyClicks sends each character as its own key event, so every
        // character is a separate edit and can start its own duplicate check.
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    // Every dialog tested here is submitted through its child button named submitButton, clicked
    // like a user would.
    void submit(QDialog* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("submitButton")), Qt::LeftButton); }
    // Reads the service's stored contacts straight from the devserver, without going through the
    // screen, to see what a save or import actually stored.
    Json contactsIn() { return f.server.collection(1, "contacts"); }

private slots:
    // One-time fixture setup before the first test.
    void initTestCase() { f.initTestCase(); }
    // Runs before every test and before every data row of a data-driven test.
    void init() { f.init(); }
    // After the fixture's own cleanup, every route is registered again. This undoes the `route()`
    // overrides that some tests install, so the next test starts with the normal handlers.
    void cleanup() { f.cleanup(), registerAllRoutes(f.server); }

    // --- create contact ----------------------------------------------------------------------

    // No check below eight characters with an empty e-mail, one per edit from there on, and
    // back under the threshold the warning goes without a request.
    void duplicateWarningFollowsTheTyping()
    {
        // The floating button on the contacts tab opens the create-contact dialog; `f.dialog()`
        // returns whatever dialog is now open.
        CrmScreen* screen = f.open();
        QTest::mouseClick(screen->floatingButton(), Qt::LeftButton);
        // qobject_cast gives null if some other kind of dialog opened, which the QVERIFY then
        // catches.
        auto* dialog = qobject_cast<CreateContactDialog*>(f.dialog());
        QVERIFY(dialog);
        // Seven characters with an empty e-mail stay below the threshold, so the short wait must
        // see no check at all.
        typeInto(dialog->phone()->controller(), QStringLiteral("9198765"));
        QTest::qWait(50);
        QCOMPARE(f.countRequests("POST", kCheck), 0);
        // The eighth character, "91987654", starts the first check. The body carries the phone as
        // typed and the e-mail as an empty string.
        typeInto(dialog->phone()->controller(), QStringLiteral("4"));
        const auto first = f.waitForRequest("POST", kCheck);
        QVERIFY(first);
        QCOMPARE(ScreenHarness::bodyOf(*first), (Json{{"phone_number", "91987654"}, {"email", ""}}));
        // The stored phone, typed on: one check per character, the last one matches.
        typeInto(dialog->phone()->controller(), QStringLiteral("3210"));
        QTRY_COMPARE(warningOf(dialog), QStringLiteral("Duplicate Alert: Matches Rahul in your CRM."));
        QCOMPARE(f.countRequests("POST", kCheck), 5);
        // The spinner only hides once the last check has been answered.
        QTRY_VERIFY(!dialog->checkSpinner()->isVisibleTo(dialog));
        // Five backspaces go from twelve characters down to seven.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(dialog->phone()->controller(), Qt::Key_Backspace);
        QCOMPARE(dialog->phone()->text(), QStringLiteral("9198765"));
        // The warning is already gone when the backspaces return, without waiting for any reply.
        QCOMPARE(warningOf(dialog), QString());
        // The lengths 11, 10, 9 and 8 each start a check, so 5 + 4 = 9. Reaching 7 starts none,
        // which the wait that follows confirms.
        QTRY_COMPARE(f.countRequests("POST", kCheck), 9);  // 11..8 characters checked again
        QTest::qWait(100);
        QCOMPARE(f.countRequests("POST", kCheck), 9);  // 7 not

        // A short phone with an e-mail is checked, the phone as typed.
        dialog->phone()->setText(QStringLiteral("123"));
        f.server.clearRequests();
        // Once there is an e-mail, the length threshold no longer applies: "123" is sent unchanged
        // next to "A".
        typeInto(dialog->email()->controller(), QStringLiteral("A"));
        const auto withMail = f.waitForRequest("POST", kCheck);
        QVERIFY(withMail);
        QCOMPARE(ScreenHarness::bodyOf(*withMail), (Json{{"phone_number", "123"}, {"email", "A"}}));
    }

    // What each kind of check reply does to a warning that is showing.
    void duplicateReplies_data()
    {
        // An empty reply in a row makes the route answer with an HTML page and status 500 instead
        // of JSON.
        QTest::addColumn<QByteArray>("reply");  // empty: HTML 500
        QTest::addColumn<QString>("warning");
        const QString before = QStringLiteral("Duplicate Alert: Matches Before in your CRM.");
        // A JSON true under is_duplicate, with a contact, puts that contact's first name into the
        // warning.
        QTest::newRow("is_duplicate with a name") << QByteArray(R"({"reaction":1,"data":{"is_duplicate":true,"contact":{"first_name":"Asha"}}})")
                                                  << "Duplicate Alert: Matches Asha in your CRM.";
        // A true duplicate flag with no contact falls back to the words "existing contact".
        QTest::newRow("duplicate alone") << QByteArray(R"({"reaction":1,"data":{"duplicate":true}})")
                                         << "Duplicate Alert: Matches existing contact in your CRM.";
        // The string "true" is not treated as a match: like false, it clears the warning that was
        // showing.
        QTest::newRow("true as text") << QByteArray(R"({"reaction":1,"data":{"duplicate":"true","contact":{"first_name":"X"}}})") << "";
        QTest::newRow("no match") << QByteArray(R"({"reaction":1,"data":{"duplicate":false}})") << "";
        // Failed replies, a data field that is not an object, and the HTML error all leave the
        // earlier warning exactly as it was.
        QTest::newRow("failed with a message") << QByteArray(R"({"reaction":2,"message":"Nope"})") << before;
        QTest::newRow("failed without a message") << QByteArray(R"({"reaction":2})") << before;
        QTest::newRow("data not an object") << QByteArray(R"({"reaction":1,"data":[1]})") << before;
        QTest::newRow("HTML 500") << QByteArray() << before;
    }
    void duplicateReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, warning);
        // The reply body sits behind a shared pointer that the route captures by value. The test
        // can therefore swap the reply after the route is installed, and the handler reads the new
        // bytes.
        auto next = std::make_shared<QByteArray>(R"({"reaction":1,"data":{"duplicate":true,"contact":{"first_name":"Before"}}})");
        f.server.route("POST", QString::fromLatin1(kCheck), true, [next](const DevServer::Request&) {
            if (next->isEmpty())
                return Reply::bytes("<html>boom</html>", "text/html", 500);
            return Reply::json(200, *cjson::parse(*next));
        });
        CrmScreen* screen = f.open();
        CreateContactDialog* dialog = screen->_showCreateContactDialog();
        // Setting eight digits through setText also starts a check; the first reply produces the
        // "Before" warning that each row starts from.
        dialog->phone()->setText(QStringLiteral("98765432"));
        QTRY_COMPARE(warningOf(dialog), QStringLiteral("Duplicate Alert: Matches Before in your CRM."));
        *next = reply;
        // The log is cleared so that waitForRequest only matches the check caused by the
        // nine-digit phone below.
        f.server.clearRequests();
        dialog->phone()->setText(QStringLiteral("987654321"));
        QVERIFY(f.waitForRequest("POST", kCheck));
        // Waiting for the spinner to hide makes sure the reply has been handled, so the comparison
        // after it is final.
        QTRY_VERIFY(!dialog->checkSpinner()->isVisibleTo(dialog));
        QCOMPARE(warningOf(dialog), warning);
    }

    // Only the answer to the latest check counts: one overtaken by an edit, or by shortening
    // below the threshold, is dropped.
    void overtakenChecksAreDropped()
    {
        CrmScreen* screen = f.open();
        CreateContactDialog* dialog = screen->_showCreateContactDialog();
        // Check replies are kept back until the test releases them, so the order in which answers
        // arrive can be chosen.
        f.server.holdReplies(kCheck);
        dialog->phone()->setText(QStringLiteral("919876543210"));  // would match Rahul
        dialog->phone()->setText(QStringLiteral("9198765432109"));  // matches nobody
        // Both checks are held; the second one is the latest.
        QTRY_COMPARE(f.server.heldCount(), 2);
        // The newer check is answered first; it matches nobody, and the spinner hides because the
        // latest check is done.
        QVERIFY(f.server.releaseHeld(1));
        QTRY_VERIFY(!dialog->checkSpinner()->isVisibleTo(dialog));
        // The older reply, which would match, arrives last and must not bring up a warning.
        QVERIFY(f.server.releaseHeld(0));
        QTest::qWait(100);
        QCOMPARE(warningOf(dialog), QString());

        dialog->phone()->setText(QStringLiteral("919876543210"));
        // Only this new check is held now, since both earlier ones were released.
        QTRY_COMPARE(f.server.heldCount(), 1);
        // Four digits is below the threshold. The spinner hides at once, with no reply, and the
        // held check still pending is given up.
        dialog->phone()->setText(QStringLiteral("9198"));
        QVERIFY(!dialog->checkSpinner()->isVisibleTo(dialog));
        QVERIFY(f.server.releaseHeld(0));
        QTest::qWait(100);
        QCOMPARE(warningOf(dialog), QString());
    }

    void createBody_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QByteArray>("expected");
        // With nothing chosen, the group, tags and stage go out as JSON null, the empty text
        // fields as empty strings, and the names and phone trimmed at the ends.
        QTest::newRow("nothing chosen: nulls and empty texts")
            << false
            << QByteArray(R"({"first_name":"Zoya","last_name":"","phone_number":"+91 90000 11111","email":"","group_id":null,"tag_ids":null,"lead_stage":null,"notes":""})");
        // Group index 1 sends group_id 2, and stage index 4 sends "proposal". Chip 7 is clicked
        // twice, so it is switched on and off again, leaving tag_ids [3].
        QTest::newRow("group, tags in the order chosen, stage")
            << true
            << QByteArray(R"({"first_name":"Zoya","last_name":"Iyer","phone_number":"+91 90000 11111","email":"zoya@example.in","group_id":2,"tag_ids":[3],"lead_stage":"proposal","notes":"Wants a demo"})");
    }
    void createBody()
    {
        QFETCH(bool, choose);
        QFETCH(QByteArray, expected);
        CrmScreen* screen = f.open();
        // A search is typed before creating. The reload after the save must keep it, which the
        // check of the raw query "search=zoy" confirms.
        screen->contacts()->search()->setText(QStringLiteral("zoy"));
        CreateContactDialog* dialog = screen->_showCreateContactDialog();
        // Spaces at the ends are sent trimmed ("Zoya"). In the phone only the outer spaces go; the
        // spaces inside stay.
        dialog->firstName()->setText(QStringLiteral("  Zoya "));
        dialog->phone()->setText(QStringLiteral(" +91 90000 11111 "));
        if (choose) {
            dialog->lastName()->setText(QStringLiteral("Iyer"));
            dialog->email()->setText(QStringLiteral("zoya@example.in"));
            dialog->group()->setCurrentIndex(1);
            // Each click toggles a chip, and the order of the clicks decides the order of tag_ids.
            for (const char* key : {"7", "3", "7"})
                QTest::mouseClick(dialog->tags()->chip(QLatin1String(key)), Qt::LeftButton);
            dialog->stage()->setCurrentIndex(4);
            dialog->notes()->setPlainText(QStringLiteral(" Wants a demo "));
        }
        // An untouched group combo stays at index -1, meaning no group, and this is what sends
        // group_id as null.
        QCOMPARE(dialog->group()->currentIndex(), choose ? 1 : -1);
        f.server.clearRequests();
        submit(dialog);
        const auto sent = f.waitForRequest("POST", "/api/vendor/crm/contact/create");
        QVERIFY(sent);
        QCOMPARE(ScreenHarness::bodyOf(*sent), *cjson::parse(expected));
        // Success is reported in the screen's message bar, and the contact list is then reloaded.
        QTRY_COMPARE(f.barText(), QStringLiteral("Contact created and normalized into CRM."));
        const auto reload = f.waitForRequest("GET", CrmFixture::kContacts);
        QVERIFY(reload);
        QCOMPARE(reload->rawQuery, QByteArray("search=zoy"));
        // The new row shows the first and last name joined, or the first name alone when no last
        // name was given.
        QTRY_VERIFY(CrmFixture::rowOf(screen, choose ? QStringLiteral("Zoya Iyer") : QStringLiteral("Zoya")) >= 0);
    }

    // Refusals keep the dialog and everything typed; the buttons work again.
    void createFailuresKeepTheInput_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("error");
        // A whitespace-only first name is refused in the dialog itself, so no request is sent.
        QTest::newRow("blank first name") << "   " << "9000011111" << false << "First name and phone number are required.";
        // This phone, written with a country code, a space and a hyphen, is refused by the service
        // as already stored, and the service's message is shown.
        QTest::newRow("stored phone") << "Rahul" << "+91 98765-43210" << true << "A contact with this phone number already exists.";
        // A refusal without a message shows the dialog's fallback text.
        QTest::newRow("refused without a message") << "Asha" << "9000011111" << true << "Failed to create contact.";
    }
    void createFailuresKeepTheInput()
    {
        QFETCH(QString, first);
        QFETCH(QString, phone);
        QFETCH(bool, sent);
        QFETCH(QString, error);
        // The row is picked by its error text: only the message-less refusal needs a route
        // override. That override answers reaction 2 with no message.
        if (error == QLatin1String("Failed to create contact."))
            f.server.route("POST", QStringLiteral("/api/vendor/crm/contact/create"), true,
                           [](const DevServer::Request&) { return Reply::json(200, Json{{"reaction", 2}}); });
        CrmScreen* screen = f.open();
        // QPointer becomes null if the dialog is deleted, so the checks below only pass while it
        // still exists.
        QPointer<CreateContactDialog> dialog = screen->_showCreateContactDialog();
        dialog->firstName()->setText(first);
        dialog->phone()->setText(phone);
        dialog->notes()->setPlainText(QStringLiteral("keep me"));
        f.server.clearRequests();
        submit(dialog);
        // The error appears asynchronously for the server rows, hence the retrying comparison.
        QTRY_COMPARE(errorOf(dialog), error);
        QCOMPARE(f.countRequests("POST", "/api/vendor/crm/contact/create"), sent ? 1 : 0);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->firstName()->text(), first);
        QCOMPARE(dialog->phone()->text(), phone);
        QCOMPARE(dialog->notes()->toPlainText(), QStringLiteral("keep me"));
        // Both buttons must be usable again after the refusal, so the user can correct the input
        // and resubmit or cancel.
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("submitButton"))->isEnabled());
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isEnabled());
    }

    void dialogWithoutGroupsOrTags()
    {
        // Groups and tags are emptied before the screen is mounted, so the screen loads nothing to
        // offer in the dialog.
        f.server.collection(1, "crm_groups") = Json::array();
        f.server.collection(1, "crm_tags") = Json::array();
        // The screen is mounted and waited on here, with the contacts page expected to show
        // content and the tags page expected to settle on its empty face.
        CrmScreen* screen = f.mountAs(new CrmScreen);
        QVERIFY(f.waitForFace(screen->contacts(), DataPage::Face::content));
        QVERIFY(f.waitForFace(screen->tagsPage(), DataPage::Face::empty));
        CreateContactDialog* dialog = screen->_showCreateContactDialog();
        // With no groups or tags there are no group combo and no tag chips: both accessors return
        // null. The stage combo is still there.
        QVERIFY(!dialog->group());
        QVERIFY(!dialog->tags());
        QVERIFY(dialog->stage());
    }

    // --- create tag ----------------------------------------------------------------------------

    void createTag()
    {
        CrmScreen* screen = f.open();
        // On the tags tab the same floating button is relabelled and opens the create-tag dialog
        // instead.
        CrmFixture::clickTab(screen->tabs(), CrmScreen::tagsTab);
        QCOMPARE(screen->floatingButton()->text(), QStringLiteral("New Tag"));
        QTest::mouseClick(screen->floatingButton(), Qt::LeftButton);
        auto* dialog = qobject_cast<CreateTagDialog*>(f.dialog());
        QVERIFY(dialog);
        // A new tag dialog starts with this colour already chosen.
        QCOMPARE(dialog->colour(), QStringLiteral("#0D9488"));
        // A blank name does nothing.
        dialog->name()->setText(QStringLiteral("   "));
        f.server.clearRequests();
        submit(dialog);
        QTest::qWait(50);
        QCOMPARE(f.countRequests("POST", "/api/vendor/crm/tags/create"), 0);
        QVERIFY(dialog->isVisible());

        dialog->name()->setText(QStringLiteral(" Festive Buyers "));
        // Clicking a swatch makes its colour the current one.
        QTest::mouseClick(dialog->swatch(QStringLiteral("#7C3AED")), Qt::LeftButton);
        QCOMPARE(dialog->colour(), QStringLiteral("#7C3AED"));
        submit(dialog);
        const auto sent = f.waitForRequest("POST", "/api/vendor/crm/tags/create");
        QVERIFY(sent);
        // The title goes out trimmed, bg_color is the chosen swatch, and for this swatch the text
        // colour sent is white.
        QCOMPARE(ScreenHarness::bodyOf(*sent), (Json{{"title", "Festive Buyers"}, {"bg_color", "#7C3AED"}, {"text_color", "#FFFFFF"}}));
        QTRY_COMPARE(f.barText(), QStringLiteral("Tag created."));
        // The tag list the screen holds is refreshed and now contains the new title.
        QTRY_VERIFY(std::any_of(screen->tags().begin(), screen->tags().end(), [](const ContactTag& t) { return t.title == "Festive Buyers"; }));
    }

    void tagFailureKeepsTheDialog_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("error");
        // "VIP" already exists in the seed, so the service refuses it with its own message.
        QTest::newRow("existing title") << "VIP" << false << "A tag with this title already exists.";
        // This row's override answers reaction 2 with an empty message. An empty message is
        // handled like a missing one, so the fallback text shows.
        QTest::newRow("no message") << "Fresh" << true << "Failed to create tag.";
    }
    void tagFailureKeepsTheDialog()
    {
        QFETCH(QString, title);
        QFETCH(bool, silent);
        QFETCH(QString, error);
        if (silent)
            f.server.route("POST", QStringLiteral("/api/vendor/crm/tags/create"), true,
                           [](const DevServer::Request&) { return Reply::json(200, Json{{"reaction", 2}, {"message", ""}}); });
        CrmScreen* screen = f.open();
        QPointer<CreateTagDialog> dialog = screen->_showCreateTagDialog();
        dialog->name()->setText(title);
        // A swatch other than the default is chosen so that the test can check that the colour
        // also survives the refusal.
        QTest::mouseClick(dialog->swatch(QStringLiteral("#EA580C")), Qt::LeftButton);
        submit(dialog);
        QTRY_COMPARE(errorOf(dialog), error);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->name()->text(), title);
        QCOMPARE(dialog->colour(), QStringLiteral("#EA580C"));
        // Failures show only inside the dialog; no message bar is raised on the screen.
        QVERIFY(!MessageBar::current(screen));
    }

    // Cancel works while the request runs; the answer then changes nothing.
    void cancelDuringTagCreation()
    {
        CrmScreen* screen = f.open();
        QPointer<CreateTagDialog> dialog = screen->_showCreateTagDialog();
        dialog->name()->setText(QStringLiteral("Late"));
        // The create reply is held, so the request stays open while Cancel is pressed.
        f.server.holdReplies("/api/vendor/crm/tags/create");
        submit(dialog);
        QTRY_COMPARE(f.server.heldCount(), 1);
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        QVERIFY(cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        // After Cancel the dialog is deleted, which turns the QPointer null.
        QTRY_VERIFY(!dialog);
        // The log is cleared so that any reload triggered by the late answer would be counted
        // below.
        f.server.clearRequests();
        QVERIFY(f.server.releaseHeld(0));
        // Gives the released answer time to be handled. It must raise no bar and reload no tags.
        QTest::qWait(150);
        QVERIFY(!MessageBar::current(screen));
        QCOMPARE(f.countRequests("GET", "/api/vendor/crm/tags"), 0);
    }

    // The dialog can be left while its save runs; the contact still reaches the service, but
    // the answer then shows nothing and reloads nothing.
    void createLeftWhileSaving_data() { DialogExits::addRows(); }
    void createLeftWhileSaving()
    {
        QFETCH(QString, exit);
        CrmScreen* screen = f.open();
        QPointer<CreateContactDialog> dialog = screen->_showCreateContactDialog();
        // The text is set on the inner line edits, which does not go through typing.
        dialog->firstName()->controller()->setText(QStringLiteral("Meera"));
        dialog->phone()->controller()->setText(QStringLiteral("9812300042"));
        // Submits, then leaves the dialog by this row's exit while the save is still running.
        QVERIFY(DialogExits::submitAndLeave(f, dialog, "/api/vendor/crm/contact/create", exit));
        QTest::qWait(150);
        QVERIFY(!MessageBar::current(screen));
        QCOMPARE(f.countRequests("GET", CrmFixture::kContacts), 0);
        // The service did store the contact even though the dialog was gone.
        QCOMPARE(contactsIn().front()["first_name"], Json("Meera"));  // newest first
    }

    // --- export and import ---------------------------------------------------------------------

    // The seed exported, copied, pasted into the import: every contact's own fields arrive.
    void exportThenImportRoundTrip()
    {
        CrmScreen* screen = f.open();
        // A snapshot of the stored contacts is taken before export, in the service's order, and
        // serves as the expected content of both the export and the import.
        const Json seeded = contactsIn();
        QTest::mouseClick(screen->exportButton(), Qt::LeftButton);
        auto* exportDialog = qobject_cast<ExportContactsDialog*>(f.dialog());
        QVERIFY(exportDialog);
        // The export dialog fetches the contacts itself and stays loading until that request has
        // been answered.
        QTRY_VERIFY(!exportDialog->isLoading());
        const int n = int(seeded.size());
        QCOMPARE(exportDialog->heading()->text(), QStringLiteral("Export Contacts (%1 contacts)").arg(n));
        QCOMPARE(exportDialog->summary()->text(), QStringLiteral("Successfully retrieved %1 contacts from CRM.").arg(n));
        // The preview shows exactly the text exchange::exportText builds from the stored contacts.
        QCOMPARE(exportDialog->preview()->toPlainText(), exchange::exportText(seeded));
        QTest::mouseClick(exportDialog->copyButton(), Qt::LeftButton);
        QTRY_COMPARE(f.barText(), QStringLiteral("Copied %1 contacts (CSV) to clipboard.").arg(n));
        // What the Copy button placed on the system clipboard is pasted back unchanged into the
        // import dialog.
        const QString copied = Clipboard::text();
        QCOMPARE(copied.toUtf8(), exchange::exportText(seeded).toUtf8());

        QTest::mouseClick(screen->importButton(), Qt::LeftButton);
        auto* importDialog = qobject_cast<ImportContactsDialog*>(f.dialog());
        QVERIFY(importDialog);
        importDialog->pasted()->setPlainText(copied);
        f.server.clearRequests();
        submit(importDialog);
        const auto sent = f.waitForRequest("POST", "/api/vendor/crm/contacts/import");
        QVERIFY(sent);
        const Json body = ScreenHarness::bodyOf(*sent)["contacts"];
        QCOMPARE(int(body.size()), n);
        // The expected imported value is derived from the stored one. A missing or null field
        // becomes an empty string, and commas become spaces: for a stored value "A, B" the import
        // must receive "A  B".
        const auto plain = [](const Json& c, const char* key) {
            const auto it = c.find(key);
            return it == c.end() || it->is_null() ? QString() : cjson::toText(*it).replace(QLatin1Char(','), QLatin1Char(' '));
        };
        for (int i = 0; i < n; ++i) {
            const Json& c = seeded[size_t(i)];
            const Json& got = body[size_t(i)];
            // A contact without a stored phone number is exported with its wa_id in the phone
            // column, so that is the value the import must send.
            const bool hasPhone = c.contains("phone_number") && !c["phone_number"].is_null();
            QCOMPARE(QString::fromStdString(got["first_name"].get<std::string>()), plain(c, "first_name"));
            QCOMPARE(QString::fromStdString(got["last_name"].get<std::string>()), plain(c, "last_name"));
            QCOMPARE(QString::fromStdString(got["phone_number"].get<std::string>()), plain(c, hasPhone ? "phone_number" : "wa_id"));
            QCOMPARE(QString::fromStdString(got["email"].get<std::string>()), plain(c, "email"));
        }
        QTRY_COMPARE(f.barText(), QStringLiteral("Successfully imported %1 contacts!").arg(n));
        const auto reload = f.waitForRequest("GET", CrmFixture::kContacts);
        QVERIFY(reload);
        // No search was typed in this test, so the reload after the import carries an empty query.
        QCOMPARE(reload->rawQuery, QByteArray());
    }

    void typedLinesImport()
    {
        CrmScreen* screen = f.open();
        // The row count before the import, so the growth caused by the import can be measured.
        const int before = screen->contactModel()->size();
        ImportContactsDialog* dialog = screen->_showImportContactsDialog();
        // Three typed lines with no header: four fields, two fields (first name and phone), and
        // three fields, ending in \r\n or \n. All three must be accepted.
        dialog->pasted()->setPlainText(QStringLiteral("Anu,Verma,9000000001,anu@example.in\nBala,+919000000002\r\nChitra,Rao,9000000003"));
        submit(dialog);
        QTRY_COMPARE(f.barText(), QStringLiteral("Successfully imported 3 contacts!"));
        QTRY_COMPARE(screen->contactModel()->size(), before + 3);
    }

    // Header lines as users paste them: only the export's own header names columns, any other
    // header is skipped and its lines are read by position.
    void importHeaders_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("sent");  // the "contacts" array on the wire
        // "phone" instead of "phone_number" makes this a header that is not the export's. It is
        // skipped, and the data line is read by position.
        QTest::newRow("short names") << "first_name,last_name,phone,email\nRavi,Kumar,+919812300001,ravi@example.in"
                                     << R"([{"first_name":"Ravi","last_name":"Kumar","phone_number":"+919812300001","email":"ravi@example.in"}])";
        // This header is skipped as well. A two-field line is read as first name and phone, so
        // last name and e-mail are sent empty.
        QTest::newRow("the hinted header, two fields") << "first_name,last_name,phone_number,email\r\nRavi,+919812300002"
                                                       << R"([{"first_name":"Ravi","last_name":"","phone_number":"+919812300002","email":""}])";
        // After the skipped header, the one-field line "Asha" is sent as both the first name and
        // the phone number. The full line after it is read by position.
        QTest::newRow("first_name alone") << "first_name\nAsha\nRavi,Kumar,9812300003,r@x.in"
                                          << R"([{"first_name":"Asha","last_name":"","phone_number":"Asha","email":""},
                                                 {"first_name":"Ravi","last_name":"Kumar","phone_number":"9812300003","email":"r@x.in"}])";
        // The export's own header maps columns by name: UID and Created At are dropped, the
        // leading apostrophe is removed from the phone, and the trailing newline adds no contact.
        QTest::newRow("the export's header, by name")
            << "UID,First Name,Last Name,Phone Number,Email,Created At\nu9,Ravi,Kumar,'+91-98123-00004,ravi@example.in,2026-01-02\n"
            << R"([{"first_name":"Ravi","last_name":"Kumar","phone_number":"+91-98123-00004","email":"ravi@example.in"}])";
    }
    void importHeaders()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, sent);
        CrmScreen* screen = f.open();
        ImportContactsDialog* dialog = screen->_showImportContactsDialog();
        dialog->pasted()->setPlainText(pasted);
        f.server.clearRequests();
        submit(dialog);
        const auto request = f.waitForRequest("POST", "/api/vendor/crm/contacts/import");
        QVERIFY(request);
        // The expected contacts array is parsed from the row's JSON text and compared as whole
        // JSON, so field order and count both matter.
        const Json expected = Json::parse(sent.toStdString());
        QCOMPARE(ScreenHarness::bodyOf(*request)["contacts"], expected);
        QTRY_COMPARE(f.barText(), QStringLiteral("Successfully imported %1 contacts!").arg(expected.size()));
        // The service stored the last contact (the one with a phone) with its own name.
        const Json stored = contactsIn();
        // The last stored contact is compared with the last one sent, field by field.
        QCOMPARE(stored.back()["first_name"], expected.back()["first_name"]);
        QCOMPARE(stored.back()["last_name"], expected.back()["last_name"]);
        QCOMPARE(stored.back()["phone_number"], expected.back()["phone_number"]);
    }

    void importFailuresKeepTheText_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("serverError");
        QTest::addColumn<QString>("error");
        // Whitespace-only text is refused in the dialog before any request is sent.
        QTest::newRow("blank") << "  \n  " << false << "Please paste contact data to import.";
        // A lone header line that is not the export's is skipped, which leaves no contact to send.
        QTest::newRow("header only") << "first_name,last_name,phone_number,email" << false << "No valid contacts could be parsed.";
        // Only this row reaches the service, where the injected fault answers with the message
        // "Server Error".
        QTest::newRow("refused") << "Anu,Verma,9000000001" << true << "Server Error";
    }
    void importFailuresKeepTheText()
    {
        QFETCH(QString, pasted);
        QFETCH(bool, serverError);
        QFETCH(QString, error);
        // The fault is injected before the dialog exists, so the first import request already
        // meets it.
        if (serverError)
            f.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/crm/contacts/import");
        CrmScreen* screen = f.open();
        QPointer<ImportContactsDialog> dialog = screen->_showImportContactsDialog();
        dialog->pasted()->setPlainText(pasted);
        f.server.clearRequests();
        submit(dialog);
        QTRY_COMPARE(errorOf(dialog), error);
        QCOMPARE(f.countRequests("POST", "/api/vendor/crm/contacts/import"), serverError ? 1 : 0);
        QVERIFY(dialog->isVisible());
        // The pasted text is still there after the refusal, so the user can edit it and submit
        // again.
        QCOMPARE(dialog->pasted()->toPlainText(), pasted);
    }

    // A failed export says why with Retry and Close, and has nothing to copy.
    void failedExport()
    {
        CrmScreen* screen = f.open();
        // The fault is injected before the dialog opens, because opening the dialog immediately
        // starts the export request.
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/crm/contacts/export");
        ExportContactsDialog* dialog = screen->_showExportContactsDialog();
        QTRY_VERIFY(!dialog->isLoading());
        QCOMPARE(dialog->failure()->text(), QStringLiteral("Server Error"));
        // After a failure the Copy button and the summary are hidden, and only Retry and Close
        // remain.
        QVERIFY(!dialog->copyButton()->isVisibleTo(dialog));
        QVERIFY(dialog->retryButton()->isVisibleTo(dialog));
        QVERIFY(dialog->closeButton()->isVisibleTo(dialog));
        QVERIFY(!dialog->summary()->isVisibleTo(dialog));
        // The retried request succeeds, so the injected fault covers only one request here, and
        // the copy view appears.
        QTest::mouseClick(dialog->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->copyButton()->isVisibleTo(dialog));
        QCOMPARE(dialog->count(), int(contactsIn().size()));
    }

    // A 2 MB refusal without a space, on the export and on the import: what shows is the
    // capped text, and the window keeps its width.
    void longRefusalsAreCapped_data()
    {
        QTest::addColumn<bool>("onImport");
        QTest::newRow("export") << false;
        QTest::newRow("import") << true;
    }
    void longRefusalsAreCapped()
    {
        QFETCH(bool, onImport);
        // The expected text: the first 1000 characters of the refusal followed by a single
        // ellipsis character.
        const QString capped = QString(1000, QLatin1Char('m')) + QChar(0x2026);
        CrmScreen* screen = f.open();
        if (onImport) {
            // The long refusal is injected on the import route and shows in the dialog's form
            // error.
            f.server.injectFault(DevServer::Fault::LongMessage, "/api/vendor/crm/contacts/import");
            ImportContactsDialog* dialog = screen->_showImportContactsDialog();
            dialog->pasted()->setPlainText(QStringLiteral("Anu,Verma,9000000001"));
            submit(dialog);
            QTRY_COMPARE(errorOf(dialog), capped);
        } else {
            // On the export route, the same refusal shows in the failure label once loading has
            // ended.
            f.server.injectFault(DevServer::Fault::LongMessage, "/api/vendor/crm/contacts/export");
            ExportContactsDialog* dialog = screen->_showExportContactsDialog();
            QTRY_VERIFY(!dialog->isLoading());
            QCOMPARE(dialog->failure()->text(), capped);
        }
        // A long text that cannot be wrapped must not widen the fixture's window beyond its 1280
        // pixels.
        QCOMPARE(f.window->width(), 1280);
    }
};

// Builds the test application and runs every private slot, calling init before and cleanup after
// each test and each data row.
QTEST_MAIN(CrmDialogsTest)
#include "tst_crmdialogs.moc"
