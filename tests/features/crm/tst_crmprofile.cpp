// The contact profile sheet against the in-process devserver: what it shows from the detail or
// from the row, its timeline, notes, identity links and the link dialog, deleting, and the
// way into the contact's WhatsApp chat.
#include "CrmFixture.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/crm/ContactProfileSheet.h"
#include "features/crm/CrmRepository.h"
#include "features/crm/CrmWidgets.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/TabStrip.h"
#include "support/WindowInput.h"
#include "../SaveScreenshot.h"
#include "shared/dialogs/Sheets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include "shared/list/CardColumn.h"
#include "shared/controls/StatePanels.h"
#include "shared/list/RecordList.h"

#include <QScrollArea>
#include "shared/page/FailureNotice.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using crm::ContactProfileSheet;
using crm::LinkChannelDialog;

namespace {
// The seeded contact most tests open; the same string finds her row and is compared with the name
// the sheet shows.
const QString kPriya = QStringLiteral("Priya Sharma");

QString labelText(const QWidget* root, const QString& name)
{
    const auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// The texts of the labels of that name, once replaced content is gone.
QStringList labelTexts(const QWidget* root, const QString& name)
{
    // Labels of replaced content wait on deleteLater until deferred deletes run; delivering them
    // first means the list holds only the labels still alive, so a refresh is not reported as both
    // old and new texts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList out;
    // findChildren searches recursively, so labels of that name anywhere under root are gathered,
    // not only direct children.
    for (const QLabel* l : root->findChildren<QLabel*>(name))
        out << l->text();
    return out;
}
}  // namespace

// Each test gets a new screen in init(); routes a test replaces with route() are put back in
// cleanup(), so one test's replies do not leak into the next.
class CrmProfileTest : public QObject {
    Q_OBJECT
    CrmFixture f;
    // Set by init() before every test; the helpers below read it and assume it is not null.
    CrmScreen* screen = nullptr;

    // Opens the profile of the row named `name` and waits for its timeline.
    ContactProfileSheet* openProfile(const QString& name)
    {
        // A negative row means the listed contacts hold no such name; the warning names it, and
        // the null return makes the caller's QVERIFY(sheet) fail.
        const int row = CrmFixture::rowOf(screen, name);
        if (row < 0) {
            qWarning("no row named %s", qPrintable(name));
            return nullptr;
        }
        return openRow(row);
    }
    ContactProfileSheet* openRow(int row)
    {
        // The spy is attached before the call because profileOpened may already be emitted inside
        // _showContactDetail; the isEmpty check covers that case and wait() covers a later
        // emission.
        QSignalSpy opened(screen, &CrmScreen::profileOpened);
        screen->_showContactDetail(row);
        if (opened.isEmpty() && !opened.wait(kEventWaitMs))
            return nullptr;
        // The sheet is the first argument of the first emission; the spy can carry it only because
        // initTestCase registered ContactProfileSheet* as a meta type.
        auto* sheet = opened.first().first().value<ContactProfileSheet*>();
        return sheet;
    }
    // A contact of the demo workspace added to the store, then the list reloaded.
    void addContact(const Json& contact)
    {
        f.server.collection(1, "contacts").push_back(contact);
        // F5 reloads the list so the pushed contact gets a row; waiting for the content face means
        // rowOf can find it when the helper returns.
        QTest::keyClick(screen, Qt::Key_F5);
        QVERIFY(f.waitForFace(screen->contacts(), DataPage::Face::content));
        // The reload's list request is dropped from the log, so the caller's request checks see
        // only what the profile sends.
        f.server.clearRequests();
    }

private slots:
    void initTestCase()
    {
        // Without this registration QSignalSpy could not hold the sheet pointer that openRow reads
        // from profileOpened.
        qRegisterMetaType<ContactProfileSheet*>();
        f.initTestCase();
        // Set once for the run so the timeline dates checked below are formatted in one fixed
        // zone, whatever the machine's own zone is.
        CorvaniTimezoneFormatter::setWorkspaceTimezone(QStringLiteral("Asia/Kolkata"));
    }
    void init()
    {
        f.init();
        // Each test starts from a freshly opened contacts screen.
        screen = f.open();
    }
    void cleanup()
    {
        // Routes replaced with route() go back to the devserver's defaults before the rest of the
        // teardown runs.
        f.restoreRoutes();
        f.cleanup();
    }

    void detailFillsTheSheet()
    {
        ContactProfileSheet* sheet = openProfile(kPriya);
        QVERIFY(sheet);
        // The detail GET is awaited, so the checks below run after its reply and not only against
        // what the row supplied.
        QVERIFY(f.waitForRequest("GET", "/api/vendor/crm/contact/"));
        QCOMPARE(labelText(sheet, "profileName"), kPriya);
        QVERIFY(labelText(sheet, "profilePhone").startsWith(QLatin1String("+91")));
        QCOMPARE(labelText(sheet, "profileEmail"), QStringLiteral("priya.sharma@example.in"));
        QCOMPARE(sheet->findChild<AvatarView*>("avatar")->initial(), QStringLiteral("P"));
        const auto* tags = sheet->findChild<crm::ChipCloud*>("profileTags");
        QVERIFY(tags);
        QCOMPARE(tags->chips().size(), size_t(2));
        QCOMPARE(tags->chips()[0].text, QStringLiteral("VIP"));
        QCOMPARE(tags->chips()[0].colour.rgba(), QRgb(0xFF7C3AED));
        QCOMPARE(sheet->findChild<StatusPill*>("pipelineStatus")->text(), QStringLiteral("QUALIFIED"));
        QCOMPARE(sheet->findChild<crm::ChipCloud*>("profileGroups")->chips()[0].text, QStringLiteral("Bulk Buyers"));
        // The sheet covers at most 85 % of the window.
        QTRY_VERIFY(sheet->panel()->height() <= int(f.window->height() * 0.85) + 1);

        // Timeline: newest first, dates in the workspace zone.
        CardColumn* entries = nullptr;
        // The timeline column is built only after its own read, so it is polled for up to
        // kEventWaitMs; the lambda also keeps the pointer for the checks below.
        QVERIFY(QTest::qWaitFor([&] { return (entries = sheet->findChild<CardColumn*>(QStringLiteral("timelineEntries"))) != nullptr; }, kEventWaitMs));
        QVERIFY(entries->model()->rowCount() > 0);
        // Each card's accessible text has the form "Title, date. Description", and row 0 is the
        // newest entry.
        const QString first = entries->model()->index(0, 0).data(Qt::AccessibleTextRole).toString();
        bool placed = false;
        for (int i = 0; i < entries->model()->rowCount(); ++i)
            placed = placed || entries->model()->index(i, 0).data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("Order placed, "));
        QVERIFY(placed);
        // "Title, date. Description"
        const QString date = first.section(QStringLiteral(", "), 1).section(QStringLiteral(". "), 0, 0);
        // The date is cut from the text between the first ", " and the next ". ": "Order placed,
        // 01 Mar 2026. 40 kg" gives "01 Mar 2026", which fits two digits, a capitalised
        // three-letter month and four digits.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d [A-Z][a-z]{2} \\d{4}$")).match(date).hasMatch(), qPrintable(date));
    }

    // A timeline that could not be read (a failure reply, a reply past the client's bound) is
    // told with the error face and "Retry", never as a contact without events; Retry reads it.
    void failedTimelineIsToldNotEmpty_data()
    {
        // The fault travels as an int and is cast back to DevServer::Fault in the test; each fault
        // is run at a wide and a narrow width.
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("width");
        for (int width : {1280, 700}) {
            QTest::addRow("HTTP 500 %d", width) << int(DevServer::Fault::JsonServerError) << width;
            QTest::addRow("over the bound %d", width) << int(DevServer::Fault::HugeBody) << width;
        }
    }
    void failedTimelineIsToldNotEmpty()
    {
        QFETCH(int, fault);
        QFETCH(int, width);
        // The window is sized before the sheet opens, so the sheet lays out at the width under
        // test.
        f.window->resize(width, 720);
        // The fault is set only on Priya's activity path, so her detail read still succeeds and
        // only the timeline fails.
        f.server.injectFault(DevServer::Fault(fault), "/api/vendor/crm/contact/ct_9d1b591d75/activity");
        ContactProfileSheet* sheet = openProfile(kPriya);
        QVERIFY(sheet);
        // Tab 1 is clicked at the centre of its rect, as a user would; the failure is awaited for
        // up to kLoadedStepMs.
        WindowInput::click(sheet->tabs(), sheet->tabs()->tabRect(1).center());
        StatePanel* failed = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((failed = sheet->findChild<StatePanel*>(QStringLiteral("timelineError"))) && failed->isVisible(),
                                 kLoadedStepMs);
        QVERIFY(!failed->message().isEmpty());
        // Deferred deletes are flushed first, so an empty-state label that was built and then
        // replaced still counts as gone; none may remain.
        QVERIFY(labelTexts(sheet, QStringLiteral("timelineEmpty")).isEmpty());
        QVERIFY(!sheet->findChild<CardColumn*>(QStringLiteral("timelineEntries")));
        // A short wait lets the error panel paint before the screenshot is taken.
        QTest::qWait(50);
        saveScreenshot(f.window.get(), QStringLiteral("crm_timeline_failed_%1x720_%2").arg(width).arg(fault));
        QPushButton* retry = failed->actionButton();
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        // The log is cleared so the GET awaited next is the one Retry sends, not the failed first
        // read.
        f.server.clearRequests();
        WindowInput::click(retry, retry->rect().center());
        // The test expects the retried read to return entries, so it relies on the injected fault
        // hitting only the first read.
        QVERIFY(f.waitForRequest("GET", "/api/vendor/crm/contact/ct_9d1b591d75/activity"));
        CardColumn* entries = nullptr;
        QTRY_VERIFY((entries = sheet->findChild<CardColumn*>(QStringLiteral("timelineEntries"))) && entries->isVisible());
        QVERIFY(entries->model()->rowCount() > 0);
        // The error panel must be gone from the sheet, not merely hidden behind the entries.
        QVERIFY(!sheet->findChild<StatePanel*>(QStringLiteral("timelineError")));
    }

    // A thousand long entries: those in view are built, each description whole (an ordinary
    // 2,000 characters) or at the long-form bound (a hostile one), and the last shows at the end.
    void longTimelineBuildsWhatShows_data()
    {
        // firstLength sets the length of entry 0 only; every other entry is 2,000 characters.
        QTest::addColumn<int>("firstLength");
        QTest::newRow("2,000 characters each") << 2000;
        QTest::newRow("the newest of 100,000") << 100000;
    }
    void longTimelineBuildsWhatShows()
    {
        QFETCH(int, firstLength);
        constexpr int kEntries = 1000;
        // Builds a fixed text for entry i: "#i " followed by a repeated sentence, cut to exactly
        // the wanted length, so entry 3 is "#3 Asked about…" at 2,000 characters and entry 0 in
        // the second row is 100,000.
        auto textOf = [firstLength](int i) {
            QString text = QStringLiteral("#%1 ").arg(i);
            const int wanted = i == 0 ? firstLength : 2000;
            while (text.size() < wanted)
                text += QStringLiteral("Asked about the price of the festive hamper and its delivery. ");
            return text.left(wanted);
        };
        Json& activity = f.server.collection(1, "contact_activity");
        // The collection is replaced, not added to, so the timeline holds exactly these thousand
        // entries.
        activity = Json::array();
        const QDateTime newest(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        // Entry i is i minutes older than 09:00 UTC, so entry 0 is the newest and entry 999 the
        // oldest, and newest-first order matches i.
        for (int i = 0; i < kEntries; ++i)
            activity.push_back(Json{{"contact_uid", "ct_9d1b591d75"}, {"title", "Message"}, {"description", textOf(i).toStdString()},
                                    {"timestamp", newest.addSecs(-60 * i).toString(Qt::ISODate).toStdString()}});
        ContactProfileSheet* sheet = openProfile(kPriya);
        QVERIFY(sheet);
        WindowInput::click(sheet->tabs(), sheet->tabs()->tabRect(1).center());
        CardColumn* entries = nullptr;
        QTRY_VERIFY((entries = sheet->findChild<CardColumn*>(QStringLiteral("timelineEntries"))) && entries->isVisible());
        // The model holds all thousand rows even though only a few cards are built.
        QCOMPARE(entries->model()->rowCount(), kEntries);
        auto reads = [&](int i) {
            // The expected text goes through the same cap as the sheet, so the check holds both
            // for a description kept whole and for one cut at kMaxMessageBodyChars.
            return entries->model()->index(i, 0).data(Qt::AccessibleTextRole).toString().contains(cappedServiceText(textOf(i), kMaxMessageBodyChars));
        };
        QVERIFY(reads(0));
        // Measuring can lag the model, so the first row is polled until it is measured.
        QTRY_VERIFY(entries->isMeasured(0));
        QCOMPARE(entries->firstVisibleRow(), 0);
        // What the sheet holds, not the thousand.
        auto measured = [&] {
            int count = 0;
            for (int i = 0; i < kEntries; ++i)
                count += entries->isMeasured(i);
            return count;
        };
        // Fewer than 60 of the thousand rows may be measured while only the top is in view; the
        // count is printed if the check fails.
        QVERIFY2(measured() < 60, qPrintable(QString::number(measured())));
        if (firstLength == 2000) {
            saveScreenshot(f.window.get(), QStringLiteral("crm_timeline_1280"));
            // At 700 wide the text wraps anew; the row now at the top must be measured before the
            // screenshot.
            f.window->resize(700, 720);
            QTRY_VERIFY(entries->isMeasured(entries->firstVisibleRow()));
            saveScreenshot(f.window.get(), QStringLiteral("crm_timeline_700"));
            // The width goes back to 1280 so the End checks below run at the same width in both
            // data rows.
            f.window->resize(1280, 720);
        }

        // End shows the oldest entry, measured whole.
        entries->setFocus(Qt::TabFocusReason);
        // End makes the last row current and brings it into view.
        WindowInput::key(entries, Qt::Key_End);
        QCOMPARE(entries->currentIndex().row(), kEntries - 1);
        const QRect last = entries->visualRect(entries->currentIndex());
        QVERIFY(last.intersects(entries->viewport()->rect()));
        QVERIFY(entries->isMeasured(kEntries - 1));
        // A card's visual rect includes the gap below it, so a height of exactHeight plus kGap
        // means the last card was laid out at its measured height.
        QCOMPARE(last.height(), entries->exactHeight(kEntries - 1) + CardDelegate::kGap);
        QVERIFY(reads(kEntries - 1));
        // Even after the jump to the end, fewer than 120 rows are measured: the rows between the
        // top and the end are never built.
        QVERIFY(measured() < 120);
    }

    // Where the sheet's record comes from when the detail is not there: the row, under the
    // failure told with Retry.
    void recordFallsBackToTheRow_data()
    {
        // kind chooses how the detail read fails; reason is the message the failure notice must
        // show.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("detail refused") << 0 << "Contact not found.";
        // Kind 1 replies without a "data" key, and kind 2 replies with "data" as a string, so
        // neither gives an object to read.
        QTest::newRow("no inner data") << 1 << "Failed to parse server response";
        QTest::newRow("inner data not an object") << 2 << "Failed to parse server response";
        QTest::newRow("HTML 500") << 3 << "Server error (HTTP 500)";
    }
    void recordFallsBackToTheRow()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        const QString pattern = QStringLiteral("/api/vendor/crm/contact/<uid>");
        if (kind == 3) {
            // The fault is set on the path prefix, so it applies to requests under it.
            f.server.injectFault(DevServer::Fault::HtmlServerError, "/api/vendor/crm/contact/");
        } else {
            f.server.route("GET", pattern, true, [kind](const DevServer::Request&) {
                if (kind == 0)
                    return DevServer::Reply::fail(QStringLiteral("Contact not found."), 404);
                if (kind == 1)
                    return DevServer::Reply::ok(Json{{"full_name", "Someone Else"}});
                return DevServer::Reply::ok(Json{{"data", "Someone Else"}});
            });
        }
        ContactProfileSheet* sheet = openProfile(kPriya);
        QVERIFY(sheet);
        // Name and pipeline status still come from the listed row although no detail was read.
        QCOMPARE(labelText(sheet, "profileName"), kPriya);
        QCOMPARE(sheet->findChild<StatusPill*>("pipelineStatus")->text(), QStringLiteral("QUALIFIED"));
        auto* notice = f.find<FailureNotice>(QStringLiteral("detailFailure"));
        QVERIFY(notice);
        QCOMPARE(notice->message(), reason);
        // isVisibleTo(sheet) checks the button against the sheet itself, independent of whether
        // the sheet is on screen.
        QVERIFY(notice->retryButton()->isVisibleTo(sheet));
    }

    // Retry reads the detail again: the sheet draws the record read, the notice goes, and notes
    // being typed are kept.
    void retryReadsTheDetailAgain()
    {
        // Every detail read under this prefix gets an HTML 500 reply.
        f.server.injectFault(DevServer::Fault::HtmlServerError, "/api/vendor/crm/contact/");
        ContactProfileSheet* sheet = openProfile(kPriya);
        QVERIFY(sheet);
        QVERIFY(f.waitFor(QStringLiteral("detailFailure")));
        // The count takes in every GET under the contact prefix, the timeline read as well as the
        // detail; waiting for two lets both first reads settle before the store is edited.
        QVERIFY(QTest::qWaitFor([&] { return f.countRequests("GET", "/api/vendor/crm/contact/") >= 2; }));
        // The stored record is changed so a successful retry shows up as the new name and e-mail.
        Json* stored = DevServer::findRecord(f.server.collection(1, "contacts"), "full_name", kPriya);
        QVERIFY(stored);
        (*stored)["full_name"] = "Priya S. Sharma";
        (*stored)["email"] = "priya.new@example.test";
        CrmFixture::clickTab(sheet->tabs(), ContactProfileSheet::notesTab);
        auto* notes = sheet->findChild<QPlainTextEdit*>("notesField");
        // Unsaved text in the notes tab is used to show that the retry does not rebuild the notes
        // page or move the tab.
        notes->setPlainText(QStringLiteral("Typed, not saved"));
        f.server.clearRequests();
        // The sheet must show the edited record after Retry, so the test relies on the fault
        // hitting only the earlier read.
        QVERIFY(f.click(QStringLiteral("retryButton")));
        QVERIFY(f.waitForRequest("GET", "/api/vendor/crm/contact/"));
        QTRY_VERIFY(!f.find(QStringLiteral("detailFailure")));
        // The header is rebuilt; with deferred deletes flushed there must be exactly one name
        // label, holding the new name.
        QTRY_COMPARE(labelTexts(sheet, "profileName"), QStringList{QStringLiteral("Priya S. Sharma")});
        QCOMPARE(labelTexts(sheet, "primaryEmail"), QStringList{QStringLiteral("Email: priya.new@example.test")});
        QCOMPARE(sheet->tabs()->currentIndex(), int(ContactProfileSheet::notesTab));
        QCOMPARE(notes->toPlainText(), QStringLiteral("Typed, not saved"));
        // Exactly one overview page: the replaced page must not stay alongside the new one.
        QCOMPARE(sheet->findChildren<QWidget*>(QStringLiteral("overviewPage")).size(), 1);
    }

    void notesSaveTrimsAndReports()
    {
        ContactProfileSheet* sheet = openProfile(kPriya);
        QVERIFY(sheet);
        // Waiting for the detail and timeline reads means the notes field already holds the
        // detail's notes before it is edited.
        QVERIFY(QTest::qWaitFor([&] { return f.countRequests("GET", "/api/vendor/crm/contact/") >= 2; }, kEventWaitMs));
        CrmFixture::clickTab(sheet->tabs(), ContactProfileSheet::notesTab);
        auto* notes = sheet->findChild<QPlainTextEdit*>("notesField");
        QCOMPARE(notes->toPlainText(), QStringLiteral("Orders 40 kg of millets every month for her Andheri store."));
        // Leading spaces and a trailing newline and space are added so the request body shows they
        // are trimmed.
        notes->setPlainText(QStringLiteral("  Call on Monday about 50 kg.\n "));
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("saveNotesButton")));
        const auto post = f.waitForRequest("POST", "/api/vendor/crm/contact/notes/");
        QVERIFY(post);
        // The body is compared whole, so it must hold the trimmed notes and no other key.
        QCOMPARE(cjson::dumpText(ScreenHarness::bodyOf(*post)), QStringLiteral(R"({"notes":"Call on Monday about 50 kg."})"));
        QCOMPARE(f.barText(), QStringLiteral("Notes updated successfully."));
        QCOMPARE(f.bar()->durationMs(), 4000);
        QVERIFY(!sheet->isSaving());
        // The sheet's record takes the trimmed text as well as the server.
        QCOMPARE(cjson::toText(sheet->record()["notes"]), QStringLiteral("Call on Monday about 50 kg."));
        // The timeline is asked again when the save starts and when it ends.
        QTRY_COMPARE(f.countRequests("GET", "/api/vendor/crm/contact/") , 2);
        // The devserver's stored contact holds the trimmed notes, so the save reached the store.
        const Json* stored = DevServer::findRecord(f.server.collection(1, "contacts"), "full_name", kPriya);
        QCOMPARE(cjson::toText((*stored)["notes"]), QStringLiteral("Call on Monday about 50 kg."));
    }

    // A profile read from the list's row writes saved notes back into the row the list keeps,
    // and the rest of that row stays as it was.
    void notesSavedIntoTheListedRow()
    {
        // The detail is refused, so the sheet works from the row the list keeps.
        f.server.route("GET", QStringLiteral("/api/vendor/crm/contact/<uid>"), true,
                       [](const DevServer::Request&) { return DevServer::Reply::fail(QStringLiteral("Contact not found."), 404); });
        const int row = CrmFixture::rowOf(screen, kPriya);
        // A copy of the row before the save, to show that only its notes change.
        const Json before = screen->contactModel()->at(row).row();
        ContactProfileSheet* sheet = openProfile(kPriya);
        QVERIFY(sheet);
        CrmFixture::clickTab(sheet->tabs(), ContactProfileSheet::notesTab);
        sheet->findChild<QPlainTextEdit*>("notesField")->setPlainText(QStringLiteral("Call on Monday."));
        QVERIFY(f.click(QStringLiteral("saveNotesButton")));
        QTRY_COMPARE(f.barText(), QStringLiteral("Notes updated successfully."));
        const crm::CrmContact& listed = screen->contactModel()->at(row);
        // The expected row is the earlier one with only notes replaced; comparing dumped text
        // makes every other key count.
        Json expected = before;
        expected["notes"] = "Call on Monday.";
        QCOMPARE(cjson::dumpText(listed.row()), cjson::dumpText(expected));
        QCOMPARE(listed.fullName, kPriya);
    }

    void failedNotesSaveKeepsTheText()
    {
        // The save is refused with a 500 and no message.
        f.server.route("POST", QStringLiteral("/api/vendor/crm/contact/notes/<uid>"), true,
                       [](const DevServer::Request&) { return DevServer::Reply::fail({}, 500); });
        ContactProfileSheet* sheet = openProfile(kPriya);
        QVERIFY(sheet);
        CrmFixture::clickTab(sheet->tabs(), ContactProfileSheet::notesTab);
        auto* notes = sheet->findChild<QPlainTextEdit*>("notesField");
        notes->setPlainText(QStringLiteral("Unsaved thought"));
        QVERIFY(f.click(QStringLiteral("saveNotesButton")));
        QVERIFY(f.waitForRequest("POST", "/api/vendor/crm/contact/notes/"));
        // After the failure the sheet leaves its saving state, shows no message bar, keeps the
        // typed text and enables Save again for another try.
        QTRY_VERIFY(!sheet->isSaving());
        QVERIFY(!f.bar(300));
        QCOMPARE(notes->toPlainText(), QStringLiteral("Unsaved thought"));
        QVERIFY(sheet->findChild<CorvaniButton*>("saveNotesButton")->isEnabled());
    }

    void linkDialogValidatesSendsAndRefreshes()
    {
        ContactProfileSheet* sheet = openProfile(QStringLiteral("Rahul Verma"));
        QVERIFY(sheet);
        // Rahul starts with no links, so the identity tab shows the empty text and no channel
        // labels.
        CrmFixture::clickTab(sheet->tabs(), ContactProfileSheet::identityTab);
        QSignalSpy shown(sheet, &ContactProfileSheet::identityShown);
        QVERIFY(shown.wait());
        QCOMPARE(labelTexts(sheet, "identityChannel"), QStringList());
        QVERIFY(labelText(sheet, "noLinks").startsWith(QLatin1String("No external channels linked yet.\nTap \"Link Channel\"")));

        QVERIFY(f.click(QStringLiteral("linkChannelButton")));
        auto* dialog = qobject_cast<LinkChannelDialog*>(f.dialog());
        QVERIFY(dialog);
        // An ID of spaces only is refused in the dialog; Return submits, but no POST is sent.
        QVERIFY(f.type(QStringLiteral("channelIdField"), QStringLiteral("   ")));
        QVERIFY(f.key(QStringLiteral("channelIdField"), Qt::Key_Return));
        QCOMPARE(dialog->errorText(), QStringLiteral("Account ID is required."));
        QCOMPARE(f.countRequests("POST", "/api/vendor/identity/link"), 0);

        // Surrounding spaces are trimmed; with the channel left as it is, the body reads instagram
        // and an empty user name.
        QVERIFY(f.type(QStringLiteral("channelIdField"), QStringLiteral(" 178414000555 ")));
        QVERIFY(f.key(QStringLiteral("channelIdField"), Qt::Key_Return));
        const auto post = f.waitForRequest("POST", "/api/vendor/identity/link");
        QVERIFY(post);
        const Json body = ScreenHarness::bodyOf(*post);
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"contact_uid":"%1","channel":"instagram","channel_id":"178414000555","channel_username":""})")
                     .arg(screen->contactModel()->at(CrmFixture::rowOf(screen, QStringLiteral("Rahul Verma"))).uid));
        QCOMPARE(f.barText(), QStringLiteral("Identity linked successfully!"));
        // On success the dialog closes and the identity tab is read again, showing the new link
        // with its channel in capitals and the Instagram icon.
        QTRY_VERIFY(!f.find(QStringLiteral("linkChannelDialog")));
        QTRY_COMPARE(labelTexts(sheet, "identityChannel"), QStringList{"INSTAGRAM"});
        QCOMPARE(labelTexts(sheet, "identityAccount"), QStringList{"178414000555"});
        QVERIFY(sheet->findChild<QLabel*>("instagramIcon"));
    }

    void refusedLinkKeepsTheDialog()
    {
        // The Instagram account of the seed belongs to Priya already.
        ContactProfileSheet* sheet = openProfile(QStringLiteral("Rahul Verma"));
        QVERIFY(sheet);
        CrmFixture::clickTab(sheet->tabs(), ContactProfileSheet::identityTab);
        // The dialog is opened directly, without a click on the button.
        LinkChannelDialog* dialog = sheet->_showLinkChannelDialog();
        QVERIFY(dialog);
        QVERIFY(f.type(QStringLiteral("channelIdField"), QStringLiteral("178414000123456")));
        // Spaces around the user name are trimmed, as the body check below shows.
        QVERIFY(f.type(QStringLiteral("channelUsernameField"), QStringLiteral(" @rahul ")));
        QVERIFY(f.click(QStringLiteral("submitButton")));
        const auto post = f.waitForRequest("POST", "/api/vendor/identity/link");
        QVERIFY(post);
        QCOMPARE(cjson::toText(ScreenHarness::bodyOf(*post)["channel_username"]), QStringLiteral("@rahul"));
        // The server's refusal is shown in the dialog, which stays open with the typed ID and an
        // enabled submit button.
        QTRY_COMPARE(dialog->errorText(), QStringLiteral("This account is already linked to another contact."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit*>()->text().isEmpty(), false);
        QVERIFY(dialog->findChild<CorvaniButton*>("submitButton")->isEnabled());

        // A refusal without a message reads "Linking failed.".
        f.server.route("POST", QStringLiteral("/api/vendor/identity/link"), true,
                       [](const DevServer::Request&) { return DevServer::Reply::fail({}, 422); });
        // Entry 1 of the channel list is Telegram, as the body of the second POST shows.
        dialog->findChild<QComboBox*>("channelType")->setCurrentIndex(1);
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("submitButton")));
        const auto second = f.waitForRequest("POST", "/api/vendor/identity/link");
        QVERIFY(second);
        QCOMPARE(cjson::toText(ScreenHarness::bodyOf(*second)["channel"]), QStringLiteral("telegram"));
        QTRY_COMPARE(dialog->errorText(), QStringLiteral("Linking failed."));
    }

    void identityLines_data()
    {
        // links is raw JSON parsed in the test; channels, accounts and the icon count are what the
        // identity tab must show.
        QTest::addColumn<QByteArray>("links");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<int>("instagramIcons");
        // An Instagram link with only a user name shows the user name as its account.
        QTest::newRow("instagram by user name")
            << QByteArray(R"([{"channel":"instagram","channel_username":"@sneha"}])") << QStringList{"INSTAGRAM"}
            << QStringList{"@sneha"} << 1;
        // A numeric channel_id is shown as text, and ahead of the user name.
        QTest::newRow("telegram with a numeric id")
            << QByteArray(R"([{"channel":"telegram","channel_id":5512,"channel_username":"@t"}])") << QStringList{"TELEGRAM"}
            << QStringList{"5512"} << 0;
        // A link without a channel is headed "CHANNEL".
        QTest::newRow("no channel") << QByteArray(R"([{"channel_id":"X-1"}])") << QStringList{"CHANNEL"}
                                    << QStringList{"X-1"} << 0;
        // Entries that are not objects are skipped, so only the e-mail link is drawn.
        QTest::newRow("non-object links skipped") << QByteArray(R"(["instagram",{"channel":"email","channel_id":"a@b.in"}])")
                                                  << QStringList{"EMAIL"} << QStringList{"a@b.in"} << 0;
    }
    void identityLines()
    {
        QFETCH(QByteArray, links);
        const Json list = *cjson::parse(links);
        f.server.route("GET", QStringLiteral("/api/vendor/identity/map/<uid>"), true, [list](const DevServer::Request&) {
            // The reply nests the list as data.links.
            return DevServer::Reply::ok(Json{{"data", Json{{"links", list}}}});
        });
        ContactProfileSheet* sheet = openProfile(kPriya);
        QVERIFY(sheet);
        // The spy is attached before the tab is clicked, so an emission during the click is not
        // missed.
        QSignalSpy shown(sheet, &ContactProfileSheet::identityShown);
        CrmFixture::clickTab(sheet->tabs(), ContactProfileSheet::identityTab);
        QVERIFY(shown.wait());
        QTEST(labelTexts(sheet, "identityChannel"), "channels");
        QTEST(labelTexts(sheet, "identityAccount"), "accounts");
        QTEST(int(sheet->findChildren<QLabel*>("instagramIcon").size()), "instagramIcons");
    }

    void contactWithoutNameOrPhone()
    {
        // Only a WhatsApp id: no name, no phone, no e-mail.
        const int row = screen->contactModel()->find([](const crm::CrmContact& c) { return c.uid == "ct_3d8f0b6a51"; });
        // This seeded contact has only a WhatsApp id.
        QVERIFY(row >= 0);
        ContactProfileSheet* sheet = openRow(row);
        QVERIFY(sheet);
        // With no name the header falls back to "Contact Profile" and the avatar to "#".
        QCOMPARE(labelText(sheet, "profileName"), QStringLiteral("Contact Profile"));
        QCOMPARE(sheet->findChild<AvatarView*>("avatar")->initial(), QStringLiteral("#"));
        QCOMPARE(sheet->findChild<StatusPill*>("pipelineStatus")->text(), QStringLiteral("ACTIVE CUSTOMER"));
        QCOMPARE(labelText(sheet, "primaryWhatsApp"), QStringLiteral("Primary WhatsApp: Not set"));
        // With no e-mail the label is not built at all, rather than built empty.
        QVERIFY(!sheet->findChild<QLabel*>("primaryEmail"));
        QVERIFY(sheet->findChildren<QLabel*>().size() > 0);

        // The delete confirmation names no one.
        QVERIFY(f.click(QStringLiteral("deleteContactButton")));
        // A QPointer, as the dialog may be deleted once it closes.
        QPointer<QDialog> confirm = f.dialog();
        QVERIFY(confirm);
        QStringList texts;
        for (const QLabel* l : confirm->findChildren<QLabel*>())
            texts << l->text();
        // With no name, the confirmation uses the generic wording.
        QVERIFY(texts.contains(QStringLiteral("Are you sure you want to delete this contact from the CRM?")));
        confirm->reject();
    }

    void markupShowsAsText()
    {
        // The seeded name holds markup, which must be shown as written.
        ContactProfileSheet* sheet = openProfile(QStringLiteral("<b>Ravi</b> Shetty"));
        QVERIFY(sheet);
        auto* name = sheet->findChild<QLabel*>("profileName");
        QCOMPARE(name->text(), QStringLiteral("<b>Ravi</b> Shetty"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
        CrmFixture::clickTab(sheet->tabs(), ContactProfileSheet::notesTab);
        QCOMPARE(sheet->findChild<QPlainTextEdit*>("notesField")->toPlainText(), QStringLiteral("<i>Wants</i> a tasting session."));
        // Every label in the sheet is plain text or empty, so no contact field can be read as rich
        // text.
        for (const QLabel* l : sheet->findChildren<QLabel*>())
            QVERIFY2(l->textFormat() == Qt::PlainText || l->text().isEmpty(), qPrintable(l->text()));
    }

    void deleting_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("cancelled") << 0;
        QTest::newRow("refused") << 1;
        QTest::newRow("deleted") << 2;
    }
    void deleting()
    {
        QFETCH(int, kind);
        // Kind 1 makes the server refuse the delete with 423 and "Locked".
        if (kind == 1)
            f.server.route("POST", QStringLiteral("/api/vendor/crm/contact/delete/<uid>"), true,
                           [](const DevServer::Request&) { return DevServer::Reply::fail(QStringLiteral("Locked"), 423); });
        ContactProfileSheet* sheet = openProfile(kPriya);
        QVERIFY(sheet);
        // The sheet may be deleted once the contact is, so it is watched through a QPointer.
        QPointer<ContactProfileSheet> guard(sheet);
        QVERIFY(f.click(QStringLiteral("deleteContactButton")));
        QDialog* confirm = f.dialog();
        QVERIFY(confirm);
        QStringList texts;
        for (const QLabel* l : confirm->findChildren<QLabel*>())
            texts << l->text();
        QVERIFY(texts.contains(QStringLiteral("Are you sure you want to delete Priya Sharma from the CRM?")));
        // The log is cleared so the delete POSTs are counted from zero.
        f.server.clearRequests();
        if (kind == 0) {
            QTest::keyClick(confirm, Qt::Key_Escape);
            QTRY_VERIFY(!confirm || !confirm->isVisible());
            // A short wait lets any late request arrive before the count is checked.
            QTest::qWait(50);
            QCOMPARE(f.countRequests("POST", "/api/vendor/crm/contact/delete/"), 0);
            QVERIFY(guard && guard->isVisible());
            return;
        }
        QTest::mouseClick(confirm->findChild<QPushButton*>("submitButton"), Qt::LeftButton);
        QVERIFY(f.waitForRequest("POST", "/api/vendor/crm/contact/delete/"));
        // The sheet closes after the confirmed delete, whether the server refuses it or not.
        QTRY_VERIFY(!guard || !guard->isVisible());
        QVERIFY(f.waitForRequest("GET", CrmFixture::kContacts));
        QVERIFY(f.waitForFace(screen->contacts(), DataPage::Face::content));
        // Priya stays listed only when the delete was refused.
        QTRY_COMPARE(CrmFixture::rowOf(screen, kPriya) >= 0, kind == 1);
        // The workspace's contacts are shared with the WhatsApp data; count what the seed holds.
        const int seeded = int(f.server.collection(1, "contacts").size()) + (kind == 1 ? 0 : 1);
        // seeded restores the seed's count: deleted from a seed of N leaves N-1 in the store, so
        // seeded is N and the total must be N-1; refused leaves N and expects N.
        QCOMPARE(screen->totalContacts(), kind == 1 ? seeded : seeded - 1);
        // Neither outcome shows a message bar.
        QVERIFY(!f.bar(200));
    }

    void uidTravelsAsOneSegment()
    {
        // A uid holding "/" and "?" is added to check how it is sent.
        addContact(Json{{"uid", "a/b?c"}, {"full_name", "Slash Contact"}});
        ContactProfileSheet* sheet = openProfile(QStringLiteral("Slash Contact"));
        QVERIFY(sheet);
        const auto detail = f.waitForRequest("GET", "/api/vendor/crm/contact/");
        QVERIFY(detail);
        // The uid is percent-encoded as one path segment, "a%2Fb%3Fc", so the slash adds no
        // segment and the "?" starts no query.
        QCOMPARE(detail->path, QByteArray("/api/vendor/crm/contact/a%2Fb%3Fc"));
        QVERIFY(f.waitForRequest("GET", "/api/vendor/crm/contact/a%2Fb%3Fc/activity"));
    }

    void unusableUidSendsNothing_data()
    {
        QTest::addColumn<QByteArray>("contact");
        QTest::newRow("missing") << QByteArray(R"({"full_name":"No Uid"})");
        QTest::newRow("empty") << QByteArray(R"({"uid":"","full_name":"No Uid"})");
        // A missing, empty, "." or ".." uid cannot name a path segment.
        QTest::newRow("dot") << QByteArray(R"({"uid":".","full_name":"No Uid"})");
        QTest::newRow("dot dot") << QByteArray(R"({"uid":"..","full_name":"No Uid"})");
    }
    void unusableUidSendsNothing()
    {
        QFETCH(QByteArray, contact);
        addContact(*cjson::parse(contact));
        ContactProfileSheet* sheet = openProfile(QStringLiteral("No Uid"));
        QVERIFY(sheet);
        QCOMPARE(labelText(sheet, "profileName"), QStringLiteral("No Uid"));
        // Each action that needs the uid has its button disabled.
        for (const char* name : {"saveNotesButton", "deleteContactButton", "linkChannelButton", "openWhatsAppButton"}) {
            auto* button = sheet->findChild<QAbstractButton*>(QLatin1String(name));
            QVERIFY2(button && !button->isEnabled(), name);
        }
        CrmFixture::clickTab(sheet->tabs(), ContactProfileSheet::identityTab);
        QTest::qWait(50);
        // No request goes under either prefix, even after the identity tab is opened.
        QCOMPARE(f.countRequests("", "/api/vendor/crm/contact/"), 0);
        QCOMPARE(f.countRequests("", "/api/vendor/identity/"), 0);
    }

    void openChatHandsOverTheContact_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        // "<row>" stands for the phone kept in the listed row, read in the test.
        QTest::newRow("named with a phone") << "ct_0f7d3a6e92" << "Vikram Joshi" << "<row>";
        QTest::newRow("first name only") << "ct_7a1e4c9b20" << "Kiran" << "+91 9812001122";
        // Without a name the chat receives "Contact", and without a phone an empty number.
        QTest::newRow("without phone") << "ct_3d8f0b6a51" << "Contact" << "";
    }
    void openChatHandsOverTheContact()
    {
        QFETCH(QString, uid);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        Routes::Args received;
        // registerPage returns the factory it replaces; the stub records the arguments handed to
        // the chat page.
        const Routes::Factory previous = Routes::registerPage(Routes::name::whatsAppChat, [&](const Routes::Args& args) {
            received = args;
            return new QWidget;
        });
        const int row = screen->contactModel()->find([&](const crm::CrmContact& c) { return c.uid == uid; });
        QVERIFY(row >= 0);
        if (phone == "<row>")
            phone = screen->contactModel()->at(row).phone;
        ContactProfileSheet* sheet = openRow(row);
        QVERIFY(sheet);
        QPointer<ContactProfileSheet> guard(sheet);
        QVERIFY(f.click(QStringLiteral("openWhatsAppButton")));
        // The previous factory is put back right after the click, before the checks that could end
        // the test early.
        Routes::registerPage(Routes::name::whatsAppChat, previous);
        QCOMPARE(received.value("contactUid").toString(), uid);
        QCOMPARE(received.value("contactName").toString(), name);
        QCOMPARE(received.value("phoneNumber").toString(), phone);
        QCOMPARE(received.value("isWindowOpen"), QVariant(true));
        // The sheet closes and the chat page is pushed, leaving two pages on the navigator.
        QTRY_VERIFY(!guard || !guard->isVisible());
        QCOMPARE(f.navigator->depth(), 2);
    }

    void chatPageTakesTheNameAsTitle()
    {
        ContactProfileSheet* sheet = openProfile(kPriya);
        QVERIFY(sheet);
        QVERIFY(f.click(QStringLiteral("openWhatsAppButton")));
        // The real chat page is opened, and its title is the contact's name.
        QTRY_COMPARE(f.navigator->current()->objectName(), QStringLiteral("WhatsAppChatScreen"));
        QCOMPARE(labelText(f.navigator->current(), "chatTitle"), kPriya);
    }

    // What the devserver refuses, read through the client as the screens read it.
    void serviceRefusals_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("channelId");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown contact") << "ct_missing" << "instagram" << "1" << "Contact not found.";
        QTest::newRow("another workspace's contact") << "ct_foreign" << "instagram" << "1" << "Contact not found.";
        QTest::newRow("unknown channel") << "ct_0f7d3a6e92" << "myspace" << "1" << "The selected channel is invalid.";
        QTest::newRow("empty account id") << "ct_0f7d3a6e92" << "telegram" << "" << "The channel id field is required.";
        QTest::newRow("linked elsewhere") << "ct_0f7d3a6e92" << "instagram" << "178414000123456"
                                          << "This account is already linked to another contact.";
    }
    void serviceRefusals()
    {
        QFETCH(QString, uid);
        QFETCH(QString, channel);
        QFETCH(QString, channelId);
        QFETCH(QString, message);
        // A contact in workspace 2's collection, to test a uid that exists but not in the client's
        // workspace.
        f.server.collection(2, "contacts").push_back(Json{{"uid", "ct_foreign"}, {"full_name", "Elsewhere"}});
        // QCoro::waitFor runs the request to its end, so the repository is read as the screens
        // read it, without a sheet.
        const Result<bool> linked = QCoro::waitFor(crm::CrmRepository::linkIdentity(uid, channel, channelId, {}));
        QVERIFY(!linked);
        QCOMPARE(linked.message(), message);
        // For unknown contacts the detail read is refused the same way, with the uid placed raw
        // into the path.
        if (message == QLatin1String("Contact not found.")) {
            const Result<Json> detail = QCoro::waitFor(crm::CrmRepository::detail(uid));
            QCOMPARE(detail.message(), message);
            QCOMPARE(f.server.lastRequest("/api/vendor/crm/contact/")->path,
                     QByteArray("/api/vendor/crm/contact/") + uid.toLatin1());
        }
    }

    void screenshots()
    {
        // Screenshots are taken only when a directory is set; otherwise the test is skipped.
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        for (int width : {1280, 700}) {
            f.resize(width, 720);
            ContactProfileSheet* sheet = openProfile(kPriya);
            QVERIFY(sheet);
            QTest::qWait(300);
            f.saveScreenshot(f.window.get(), QStringLiteral("crm_profile_%1x720").arg(width));
            CrmFixture::clickTab(sheet->tabs(), ContactProfileSheet::identityTab);
            QTest::qWait(300);
            f.saveScreenshot(f.window.get(), QStringLiteral("crm_identity_%1x720").arg(width));
            LinkChannelDialog* dialog = sheet->_showLinkChannelDialog();
            QTest::qWait(200);
            f.saveScreenshot(dialog, QStringLiteral("crm_link_dialog_%1x720").arg(width));
            // The dialog and the sheet are closed so the next width opens a new sheet on a clean
            // screen.
            static_cast<QDialog*>(dialog)->reject();
            sheet->dismiss();
            QTest::qWait(100);
        }
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(CrmProfileTest)
#include "tst_crmprofile.moc"
