// The flows page against the devserver: the cards as the service sends them, the outline
// sheet, the local sandbox's steps and payload, and how failures show.
#include "devserver/Routes.h"
#include "features/flows/InteractiveFlowsScreen.h"
#include "shared/controls/StatePanels.h"
#include "shared/dialogs/Sheets.h"
#include "features/SaveScreenshot.h"
#include "support/ScreenHarness.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// Flows endpoint path, shared by serve() and the HTML-fault row of failures() so that either one
// takes over the route the screen calls on opening.
const QByteArray kFlows = "/api/vendor/flows";
}

// Each slot runs between init() and cleanup(), so every test starts with a fresh harness, the
// default flow routes and the fixed sandbox clock.
class InteractiveFlowsTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // Mounts a new screen at the given width and waits up to kEventWaitMs for it to leave the
    // loading face. The wait's result is dropped, so a load that never finishes shows up in the
    // caller's own QCOMPARE on face().
    InteractiveFlowsScreen* open(int width = 1280)
    {
        auto* page = h.mountAs(new InteractiveFlowsScreen, width);
        (void)QTest::qWaitFor([&] { return page->face() != DataPage::Face::loading; }, kEventWaitMs);
        return page;
    }

    // Replaces the flows GET with a fixed 200 JSON reply. The lambda holds its own copy of reply,
    // so the caller's Json can go out of scope before the screen asks for it.
    void serve(const Json& reply)
    {
        h.server.route("GET", QString::fromLatin1(kFlows), true,
                       [reply](const DevServer::Request&) { return DevServer::Reply::json(200, reply); });
    }

    // Finds card n by its index-suffixed object name, then finds the named label inside it. If no
    // card has that index, the result is an empty string.
    QString cardText(int card, const char* label)
    {
        auto* frame = h.find<QFrame>(QStringLiteral("flowCard_%1").arg(card));
        return frame ? frame->findChild<QLabel*>(QLatin1String(label))->text() : QString();
    }

    // Opens the sandbox of the n-th card through its sheet.
    FlowSandboxDialog* sandbox(int card)
    {
        // The order matters: the outline sheet must be open before testInSandbox can be clicked.
        // Any step that fails returns nullptr, so the caller's QVERIFY(dialog) is what fails.
        if (!h.click(QStringLiteral("viewStructure_%1").arg(card)) || !h.sheet() || !h.click("testInSandbox"))
            return nullptr;
        // qobject_cast gives nullptr when the top dialog is of some other type.
        return qobject_cast<FlowSandboxDialog*>(h.dialog());
    }


private slots:
    void initTestCase() { h.initTestCase(); }
    void init()
    {
        h.init();
        // The flow routes are registered again for each test, so rows that swapped the route with
        // serve() or a fault do not carry over to the next test.
        registerFlowRoutes(h.server);
        // A fixed clock makes completed_at in the payload predictable. This instant is written as
        // 2026-12-14T18:05:09.042, milliseconds included.
        FlowSandboxDialog::setClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(18, 5, 9, 42)); });
    }
    void cleanup() { h.cleanup(); }

    void cardsShowTheFlowsAsSent()
    {
        InteractiveFlowsScreen* page = open();
        QCOMPARE(page->face(), DataPage::Face::content);
        // The element that is not an object is skipped; the rest keep their order.
        QCOMPARE(int(page->flows().size()), 4);
        QCOMPARE(cardText(0, "flowName"), QStringLiteral("Lead Capture: Bulk Orders"));
        QCOMPARE(cardText(0, "statusChip"), QStringLiteral("PUBLISHED"));
        QCOMPARE(cardText(1, "statusChip"), QStringLiteral("DRAFT"));
        // The chip shows the status text exactly as received, so a lower-case "published" stays
        // lower case.
        QCOMPARE(cardText(2, "statusChip"), QStringLiteral("published"));
        QVERIFY(page->flows()[0].published());
        QVERIFY(!page->flows()[2].published());  // only the exact upper-case text is green
        QCOMPARE(cardText(0, "flowId"), QStringLiteral("ID: 1087264301945521"));
        QCOMPARE(cardText(0, "flowCreated"), QStringLiteral("Created: 2026-10-04 11:20:45"));
        // Card 3 has neither an id nor a creation time, so it shows the fallbacks N/A and
        // Recently.
        QCOMPARE(cardText(3, "flowId"), QStringLiteral("ID: N/A"));
        QCOMPARE(cardText(3, "flowCreated"), QStringLiteral("Created: Recently"));
    }

    // Three reply shapes that all lead to the empty face. Only data.data holding a list gives
    // cards; a top-level data list or a non-list nested value counts as no flows.
    void emptyPanel_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("empty nested list") << R"({"reaction": 1, "data": {"data": []}})";
        QTest::newRow("data is a list") << R"({"reaction": 1, "data": [{"name": "Stray"}]})";
        QTest::newRow("nested value is no list") << R"({"reaction": 1, "data": {"data": "none"}})";
    }
    void emptyPanel()
    {
        QFETCH(QString, reply);
        serve(Json::parse(reply.toStdString()));
        InteractiveFlowsScreen* page = open();
        QCOMPARE(page->face(), DataPage::Face::empty);
        // The default routes come back here, so Refresh on the empty panel has to send a new
        // request and reach the content face.
        h.server.clearRequests();
        registerFlowRoutes(h.server);
        QVERIFY(h.click("emptyRefresh"));
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
    }

    // The service's message comes before the fixed text. A success reply with no data is still an
    // error and shows its own message. An empty reply string stands for the HTML 500 fault instead
    // of a JSON body.
    void failures_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("failure with message") << R"({"reaction": 2, "message": "Meta token expired."})"
                                              << "Meta token expired.";
        QTest::newRow("failure without message") << R"({"reaction": 2})"
                                                 << "Unable to load WhatsApp interactive flows from server.";
        QTest::newRow("success without data") << R"({"reaction": 1, "message": "Synced."})" << "Synced.";
        QTest::newRow("html 500") << "" << "Server error (HTTP 500)";
    }
    void failures()
    {
        QFETCH(QString, reply);
        if (reply.isEmpty())
            h.server.injectFault(DevServer::Fault::HtmlServerError, kFlows);
        else
            serve(Json::parse(reply.toStdString()));
        InteractiveFlowsScreen* page = open();
        QCOMPARE(page->face(), DataPage::Face::error);
        QTEST(page->errorText(), "text");
    }

    void sheetShowsTheOutlineAndSendsNothing()
    {
        open();
        QVERIFY(h.click("viewStructure_3"));
        BottomSheet* sheet = h.sheet();
        QVERIFY(sheet);
        QCOMPARE(h.find<QLabel>("detailName")->text(), QStringLiteral("Festival Gift Hamper Enquiry"));
        // Card 3 has no Meta id, so the sheet falls back to N/A as its card does.
        QCOMPARE(h.find<QLabel>("detailFlowId")->text(), QStringLiteral("Meta Flow ID: N/A"));
        auto* send = h.find<QPushButton>("sendToChat");
        QVERIFY(send);
        QVERIFY(!send->isEnabled());
        QCOMPARE(send->toolTip(), QStringLiteral("Sending a flow to a chat is not available yet."));
        h.server.clearRequests();
        // The button is disabled, so the click must send no request and, within 200 ms, raise no
        // message bar.
        QTest::mouseClick(send, Qt::LeftButton);
        QTest::qWait(100);
        QVERIFY(h.server.requests().isEmpty());
        QVERIFY(!h.bar(200));
        QTest::keyClick(sheet, Qt::Key_Escape);
        // QTRY polls until Escape has closed the sheet and the window has none current.
        QTRY_VERIFY(!BottomSheet::current(h.window.get()));
    }

    // Next, Back and Submit walk the three screens; the payload takes the trimmed fields.
    void sandboxWalksToThePayload()
    {
        open();
        FlowSandboxDialog* dialog = sandbox(0);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("sandboxSubtitle")->text(), QStringLiteral("Simulating: Lead Capture: Bulk Orders"));
        auto* primary = dialog->findChild<QPushButton*>("sandboxPrimary");
        auto* back = dialog->findChild<QPushButton*>("sandboxBack");
        QCOMPARE(primary->text(), QStringLiteral("Next Screen"));
        QVERIFY(!back->isVisible());
        // The spaces around the name stay in the field, as the checks after Back and after Restart
        // show; only the payload trims them.
        QVERIFY(h.type("sandboxName", "  Kavya Reddy "));
        QTest::mouseClick(primary, Qt::LeftButton);
        QCOMPARE(dialog->state().step, 1);
        QVERIFY(back->isVisible());
        QCOMPARE(primary->text(), QStringLiteral("Submit Flow"));
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(dialog->state().step, 0);
        QCOMPARE(dialog->findChild<QLineEdit*>("sandboxName")->text(), QStringLiteral("  Kavya Reddy "));
        QTest::mouseClick(primary, Qt::LeftButton);
        // The radio with object name topic_3 is the one for "Billing & Invoice", which the payload
        // and, later, state().topic show.
        dialog->findChild<QRadioButton*>("topic_3")->click();
        QVERIFY(h.type("sandboxNotes", "  Needs GST invoice.  "));
        QTest::mouseClick(primary, Qt::LeftButton);
        QCOMPARE(dialog->state().step, 2);
        // Back is shown only on step 1, so it hides again on the result step.
        QVERIFY(!back->isVisible());
        QCOMPARE(primary->text(), QStringLiteral("Restart Test"));
        // Traced: flow_id comes from card 0, the name and notes are trimmed, phone keeps its
        // default, and completed_at is the fixed clock with .042 milliseconds.
        QCOMPARE(dialog->findChild<QLabel*>("sandboxPayload")->text(),
                 QStringLiteral("{version: 3.0, screen: SUCCESS, data: {flow_id: 1087264301945521, customer_name: Kavya "
                                "Reddy, phone: +91 00000 00000, topic: Billing & Invoice, notes: Needs GST invoice., "
                                "completed_at: 2026-12-14T18:05:09.042}}"));
        // Plain text, so the braces and the "&" of the topic are shown as typed and not read as
        // rich-text markup.
        QCOMPARE(dialog->findChild<QLabel*>("sandboxPayload")->textFormat(), Qt::PlainText);

        // Restart keeps what was typed and the topic.
        QTest::mouseClick(primary, Qt::LeftButton);
        QCOMPARE(dialog->state().step, 0);
        QCOMPARE(dialog->findChild<QLineEdit*>("sandboxName")->text(), QStringLiteral("  Kavya Reddy "));
        QCOMPARE(dialog->state().topic, QStringLiteral("Billing & Invoice"));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
    }

    // A missing flow_id and a null one both write null; a number is written in the text form it
    // was received in.
    void payloadWritesValuesInTheirTextForm_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("id");
        QTest::newRow("missing id") << R"({"name": "A"})" << "null";
        QTest::newRow("number id as received") << R"({"flow_id": 120034})" << "120034";
        QTest::newRow("null id") << R"({"flow_id": null})" << "null";
    }
    void payloadWritesValuesInTheirTextForm()
    {
        QFETCH(QString, flow);
        QFETCH(QString, id);
        FlowSandboxState state;
        // With the name cleared, customer_name is empty. Every other field keeps its default
        // (Product Inquiry and the standard notes), and a time with no milliseconds is written as
        // .000.
        state.name.clear();
        const QString text = flowPayloadText(FlowRecord{Json::parse(flow.toStdString())}.flowId(), state,
                                             QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(text, QStringLiteral("{version: 3.0, screen: SUCCESS, data: {flow_id: %1, customer_name: , phone: +91 "
                                      "00000 00000, topic: Product Inquiry, notes: Interested in enterprise automated "
                                      "campaign tier., completed_at: 2026-01-02T03:04:05.000}}")
                           .arg(id));
    }

    void sandboxStateMachine()
    {
        FlowSandboxState s;
        // On step 0 there is nothing to go back to, so back() leaves step unchanged.
        s.back();
        QCOMPARE(s.step, 0);  // Back exists only on step 1
        s.next();
        QVERIFY(s.canGoBack());
        s.next();
        QVERIFY(!s.canGoBack());
        // On step 2 Back is not offered either, so the state stays on the result.
        s.back();
        QCOMPARE(s.step, 2);
        // A topic that is not one of the choices is ignored, and the default topic stays.
        s.pick(QStringLiteral("Something else"));
        QCOMPARE(s.topic, QStringLiteral("Product Inquiry"));
        s.restart();
        QCOMPARE(s.step, 0);
    }

    void screenshots()
    {
        // Runs only when the screenshot folder variable is set; otherwise the test is skipped and
        // not failed.
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        for (int width : {1280, 700}) {
            open(width);
            saveScreenshot(h.window.get(), QStringLiteral("flows_%1x720").arg(width));
            QVERIFY(h.click("viewStructure_0"));
            QVERIFY(h.sheet());
            QTest::qWait(50);
            saveScreenshot(h.window.get(), QStringLiteral("flows_sheet_%1x720").arg(width));
            QVERIFY(h.click("testInSandbox"));
            auto* dialog = qobject_cast<FlowSandboxDialog*>(h.dialog());
            QVERIFY(dialog);
            auto* primary = dialog->findChild<QPushButton*>("sandboxPrimary");
            // Two primary clicks go from the form, through the second screen, to the payload step
            // that is captured.
            QTest::mouseClick(primary, Qt::LeftButton);
            QTest::mouseClick(primary, Qt::LeftButton);
            QTest::qWait(50);
            saveScreenshot(dialog, QStringLiteral("flows_sandbox_payload_%1").arg(width));
            dialog->reject();
            // Tears the harness down before the next width, so each pass mounts its screen into a
            // fresh window.
            h.cleanup();
        }
    }
};

QTEST_MAIN(InteractiveFlowsTest)
#include "tst_interactiveflows.moc"
