// The AI agents screen against the devserver: the agent cards and what their switch, reset and
// configuration send; the engine tab's reading and untouched save; the sandbox's answers; and
// how failures and late replies land.
#include "core/api/ApiClient.h"
#include "devserver/Routes.h"
#include "features/ai_agents/AiAgentsRecords.h"
#include "features/ai_agents/AiAgentsScreen.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Sheets.h"
#include "features/SaveScreenshot.h"
#include "support/ScreenHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {
// Path of the page-level load: engineFailures faults or replaces it, and the whole page then shows
// its error face instead of either tab.
const QByteArray kList = "/api/vendor/ai-agents/list";
// Path of the sections load, which the sections tab handles on its own. A failure here leaves the
// page's content face up and only swaps the tab's inner face, and every section action triggers a
// reload through it.
const QByteArray kSections = "/api/vendor/ai-agents/sections";
// The live sandbox posts the trimmed question here together with the engine's provider, and the
// reply's text lands in the "sandboxResult" label.
const QByteArray kSandbox = "/api/vendor/ai/test-connection";
}  // namespace

// Each test starts from the harness's fresh state: init() registers the default devserver routes
// again and restores long client timeouts, so no route or timeout a test changed carries into the
// next one.
class AiAgentsTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // Returns a reference into the devserver's data for workspace 1, so assignments change what
    // the screen loads. Tests edit it before open(); an edit made after loading shows only after a
    // reload, as overtakenSectionsReloadIsIgnored does with F5.
    Json& store() { return h.server.workspace(1)["ai_agents"]; }

    // Mounts a new screen at the given width and waits for its content face. An error face is
    // accepted quietly so failure tests can check it themselves; any other outcome only warns, and
    // callers compare the face when it matters.
    AiAgentsScreen* open(int width = 1280)
    {
        auto* page = h.mountAs(new AiAgentsScreen, width);
        if (!h.waitForFace(page, DataPage::Face::content) && page->face() != DataPage::Face::error)
            qWarning("the page never left its spinner");
        return page;
    }

    // The card keys in the order the tab shows them.
    static QStringList cardOrder(AiAgentsScreen* page)
    {
        // Cards are recognised by the "agentCard_" prefix of their object name rather than by
        // type, because other frames also sit inside the list.
        QStringList keys;
        // Expects "sectionsList" to exist, which holds once the page has built its sections tab.
        QWidget* list = page->findChild<QWidget*>(QStringLiteral("sectionsList"));
        for (QFrame* card : list->findChildren<QFrame*>())
            if (card->objectName().startsWith(QLatin1String("agentCard_")))
                keys << card->objectName().mid(10);
        return keys;
    }

    QString sectionsFace(AiAgentsScreen* page)
    {
        // The sections tab keeps its own stack of faces. The name returned is one of
        // "sectionsList", "sectionsError" or "sectionsEmpty", which is how tests tell a loaded,
        // failed or empty tab apart while the page itself stays on content.
        return page->findChild<QStackedWidget*>(QStringLiteral("sectionsFaces"))->currentWidget()->objectName();
    }


private slots:
    // Runs the harness's one-time setup before any test.
    void initTestCase() { h.initTestCase(); }
    void init()
    {
        h.init();
        registerAiAgentRoutes(h.server);  // undo a test's replacement
        // engineFailures cuts the timeouts to 300 for its stall row. Setting them back here keeps
        // a slow machine from failing later tests with a timeout.
        ApiClient::setTimeoutsForTesting(20000, 60000);
    }
    // Unmounts the page after each test so no reply meant for it reaches the next one.
    void cleanup() { h.cleanup(); }

    void cardsFollowTheFixedOrderThenTheReply()
    {
        // The reply lists general, vip and sales, and vip carries both spellings of the name, with
        // an empty snake-case one.
        store()["sections"] = Json::parse(R"({"general": {"agent_name": "Concierge"},
            "vip": {"agent_name": "", "agentName": "Gold Desk"}, "sales": {"agent_name": "Closer"}})");
        AiAgentsScreen* page = open();
        QTRY_COMPARE(sectionsFace(page), QStringLiteral("sectionsList"));
        // Known keys take their fixed places first (sales before general), and vip, which has no
        // fixed place, follows. Reply order does not decide the result.
        QCOMPARE(cardOrder(page), QStringList({"sales", "general", "vip"}));
        // An empty first name is not passed over to the alternative one.
        QCOMPARE(h.find<QFrame>("agentCard_vip")->findChild<QLabel*>("agentName")->text(), QStringLiteral("VIP Agent"));
    }

    void demoCardsReadInTheirOrder()
    {
        // No store edit, so the cards come from the default data registerAiAgentRoutes serves.
        AiAgentsScreen* page = open();
        QTRY_COMPARE(cardOrder(page), QStringList({"sales", "support", "product", "general", "billing"}));
        // Billing carries only its flag, so its card shows the defaults.
        QFrame* billing = h.find<QFrame>("agentCard_billing");
        QCOMPARE(billing->findChild<QLabel*>("agentName")->text(), QStringLiteral("BILLING Agent"));
        QCOMPARE(billing->findChild<QLabel*>("agentDescription")->text(),
                 QStringLiteral("Autonomous agent for business handling."));
        // The provider is shown upper-cased, as "acme-llm" later shows as "ACME-LLM".
        QCOMPARE(billing->findChild<QLabel*>("agentProvider")->text(), QStringLiteral("OPENAI"));
        QCOMPARE(billing->findChild<QLabel*>("agentModel")->text(), QStringLiteral("gpt-4o-mini"));
    }

    void activeFlag_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        // Only boolean true, the number 1, and the texts "1" and "true" turn a flag on. "yes", 2,
        // "false" and null all read as off.
        QTest::newRow("true") << "true" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("text 1") << R"("1")" << true;
        QTest::newRow("text true") << R"("true")" << true;
        QTest::newRow("text yes") << R"("yes")" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("text false") << R"("false")" << false;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("null") << "null" << false;
    }
    // One rule for the sections' "is_active" and the engine's "is_enabled", on screen.
    void activeFlag()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        const Json v = Json::parse(value.toStdString());
        // support uses "is_active" and vip uses "isActive", so both spellings are checked against
        // the same value.
        store()["sections"] = Json{{"support", {{"is_active", v}}}, {"vip", {{"isActive", v}}}};
        // The engine's "is_enabled" is set to the same raw JSON value, so the engine switch must
        // follow the same table as the section switches.
        store()["engine"]["is_enabled"] = v;
        AiAgentsScreen* page = open();
        QTRY_COMPARE(sectionsFace(page), QStringLiteral("sectionsList"));
        QCOMPARE(h.find<QCheckBox>("agentSwitch_support")->isChecked(), on);
        QCOMPARE(h.find<QCheckBox>("agentSwitch_vip")->isChecked(), on);
        QCOMPARE(page->findChild<QCheckBox*>("engineEnabled")->isChecked(), on);
    }

    void temperatureText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Halves round up on screen even where the double lies just below, as 0.35 and 0.15 do. So
        // 0.35 shows "0.4", while 0.249 stays "0.2".
        QTest::newRow("0.25") << 0.25 << "0.3";
        QTest::newRow("0.35") << 0.35 << "0.4";
        QTest::newRow("0.75") << 0.75 << "0.8";
        QTest::newRow("0.15") << 0.15 << "0.2";
        QTest::newRow("1") << 1.0 << "1.0";
        QTest::newRow("0.7") << 0.7 << "0.7";
        QTest::newRow("0.04") << 0.04 << "0.0";
        QTest::newRow("0.249") << 0.249 << "0.2";
        // Rounding 9.95 carries into the next digit: "10.0", not "9.10".
        QTest::newRow("9.95 carries") << 9.95 << "10.0";
        QTest::newRow("-0.25 away from zero") << -0.25 << "-0.3";
        // A value that rounds to zero loses its minus sign, so -0.04 shows "0.0" rather than
        // "-0.0".
        QTest::newRow("-0.04 has no sign") << -0.04 << "0.0";
        // The text is not clamped: 1.5 prints as "1.5" even though the slider's range is not shown
        // here.
        QTest::newRow("1.5 out of range") << 1.5 << "1.5";
    }
    void temperatureText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // AiText::temperature is a free helper, so these rows need no screen or server.
        QCOMPARE(AiText::temperature(value), text);
    }

    void engineValuesAreRead_data()
    {
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("shownTemperature");
        QTest::addColumn<QString>("shownTotal");
        // Each row is raw JSON for the two engine fields, followed by the expected label texts.
        QTest::newRow("numbers") << "0.25" << "18342" << "0.3" << "Total Interactions: 18342";
        // An integer temperature still gets one decimal ("1.0"), and a real total is cut to its
        // integer part: 12.9 shows 12, not 13.
        QTest::newRow("integer temperature, real total") << "1" << "12.9" << "1.0" << "Total Interactions: 12";
        // Numeric texts are read after their spaces are trimmed: " 0.4 " gives 0.4 and "77" gives
        // 77.
        QTest::newRow("numeric texts") << R"(" 0.4 ")" << R"("77")" << "0.4" << "Total Interactions: 77";
        // Values that are neither numbers nor numeric texts leave the defaults: 0.7 and 0.
        QTest::newRow("other values keep defaults") << R"("warm")" << "[1]" << "0.7" << "Total Interactions: 0";
    }
    void engineValuesAreRead()
    {
        QFETCH(QString, temperature);
        QFETCH(QString, total);
        store()["engine"]["temperature"] = Json::parse(temperature.toStdString());
        store()["engine"]["total_interactions"] = Json::parse(total.toStdString());
        AiAgentsScreen* page = open();
        // open() already waited, so the face is checked at once. Odd values must not send the page
        // to its error face.
        QCOMPARE(page->face(), DataPage::Face::content);
        QTEST(page->findChild<QLabel*>("temperatureText")->text(), "shownTemperature");
        QTEST(page->findChild<QLabel*>("totalInteractions")->text(), "shownTotal");
    }

    // Saving what was loaded writes back what was loaded: the provider and model the client does
    // not list, the flag, and the temperature in its one-decimal text.
    void untouchedSaveKeepsTheServiceValues()
    {
        store()["engine"] = Json::parse(R"({"provider": "acme-llm", "model": "acme-large", "system_prompt": "  Be kind.  ",
            "temperature": 0.25, "is_enabled": "1", "total_interactions": 5})");
        AiAgentsScreen* page = open();
        // Index 1 is the engine tab, and its controls are built only once the tab is shown, hence
        // waitFor below.
        page->tabs()->setCurrentIndex(1);
        auto* provider = h.waitFor<QComboBox>("engineProvider");
        QCOMPARE(provider->currentText(), QStringLiteral("ACME-LLM"));
        // Five entries: the client's own providers plus the unlisted "acme-llm", which is added so
        // the loaded value can be shown.
        QCOMPARE(provider->count(), 5);
        auto* model = h.find<QComboBox>("engineModel");
        QCOMPARE(model->currentText(), QStringLiteral("acme-large"));
        // Clearing first makes waitForRequest match this save and not a request from the load.
        h.server.clearRequests();
        QVERIFY(h.click("saveEngineButton"));
        const auto save = h.waitForRequest("POST", "/api/vendor/ai-agents/save");
        QVERIFY(save);
        // The prompt goes out trimmed, 0.25 goes out as the text "0.3", "1" stays text, and
        // total_interactions is not sent at all.
        QVERIFY((ScreenHarness::bodyOf(*save)) == (Json::parse(R"({"provider": "acme-llm", "model": "acme-large",
            "system_prompt": "Be kind.", "temperature": "0.3", "is_enabled": "1"})")));
        QCOMPARE(h.barText(), QStringLiteral("AI Business Agent settings saved."));

        // Picking a provider takes its first model; the unknown provider then leaves the list.
        provider->setCurrentIndex(provider->findData("cloudflare"));
        // setCurrentIndex does not emit activated, which Qt raises only for user picks, so it is
        // emitted by hand to run the screen's handler.
        emit provider->activated(provider->currentIndex());
        QCOMPARE(page->engineSettings().model, QStringLiteral("@cf/meta/llama-3-8b-instruct"));
        QCOMPARE(model->currentText(), QStringLiteral("@cf/meta/llama-3-8b-instruct"));
        // Back to four once "acme-llm" is no longer the held provider.
        QCOMPARE(provider->count(), 4);
        auto* slider = h.find<QSlider>("engineTemperature");
        slider->setFocus();
        // One step to the right moves the value shown as "0.3" on to "0.4".
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(page->findChild<QLabel*>("temperatureText")->text(), QStringLiteral("0.4"));
        h.server.clearRequests();
        QVERIFY(h.click("saveEngineButton"));
        const auto second = h.waitForRequest("POST", "/api/vendor/ai-agents/save");
        QVERIFY(second);
        const Json body = ScreenHarness::bodyOf(*second);
        QVERIFY((body["provider"]) == (Json("cloudflare")));
        QVERIFY((body["model"]) == (Json("@cf/meta/llama-3-8b-instruct")));
        // The new temperature is again sent as one-decimal text.
        QVERIFY((body["temperature"]) == (Json("0.4")));
    }

    // While the save runs the button says so beside its ring, and takes no second press.
    void saveShowsItsBusyText()
    {
        AiAgentsScreen* page = open();
        page->tabs()->setCurrentIndex(1);
        auto* save = h.waitFor<CorvaniButton>("saveEngineButton");
        QVERIFY(save);
        // The save reply is held, so the button stays in its loading state for the checks below.
        h.server.holdReplies("/api/vendor/ai-agents/save");
        h.server.clearRequests();
        QVERIFY(h.click("saveEngineButton"));
        QVERIFY(h.waitForRequest("POST", "/api/vendor/ai-agents/save"));
        QVERIFY(save->isLoading());
        QCOMPARE(save->text(), QStringLiteral("Saving..."));
        // Pressed while loading. The request count at the end proves that this press sent nothing.
        QVERIFY(h.click("saveEngineButton"));
        // Releases the held save reply so the button can leave its loading state.
        QVERIFY(h.server.releaseHeld(0));
        QTRY_VERIFY(!save->isLoading());
        QCOMPARE(save->text(), QStringLiteral("Save Global Settings"));
        // Exactly one save reached the server despite two presses.
        QCOMPARE(h.countRequests("POST", "/api/vendor/ai-agents/save"), 1);
    }

    void failedSaveKeepsTheEdits()
    {
        AiAgentsScreen* page = open();
        page->tabs()->setCurrentIndex(1);
        QVERIFY(h.type("enginePrompt", "Answer in Kannada when asked."));
        // The next save to this path gets a JSON server error instead of the normal reply.
        h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/ai-agents/save");
        QVERIFY(h.click("saveEngineButton"));
        // The bar shows the server's error text, in the danger colour checked next.
        QCOMPARE(h.barText(), QStringLiteral("Server Error"));
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        // The typed prompt survives the failure and is not reloaded from the server.
        QCOMPARE(h.find<QPlainTextEdit>("enginePrompt")->toPlainText(), QStringLiteral("Answer in Kannada when asked."));
        QVERIFY(!h.find<QPushButton>("saveEngineButton") || h.find<QPushButton>("saveEngineButton")->isEnabled());
    }

    // Every section action names its key as one encoded path segment.
    void sectionActionsSendTheirKey()
    {
        // A key holding a slash checks that every action encodes it as one segment and does not
        // split the path.
        store()["sections"]["a/b"] = Json{{"agent_name", "Slash Agent"}, {"is_active", true}};
        open();
        QVERIFY(h.waitFor("agentSwitch_a/b"));

        h.server.clearRequests();
        QVERIFY(h.click("agentSwitch_a/b"));
        // "a/b" travels as "a%2Fb", one segment.
        auto sent = h.waitForRequest("POST", "/api/vendor/ai-agents/sections/a%2Fb/toggle");
        QVERIFY(sent);
        // The switch sends the new state: the section was active, so it posts false.
        QVERIFY((ScreenHarness::bodyOf(*sent)) == (Json::parse(R"({"is_active": false})")));
        QCOMPARE(h.barText(), QStringLiteral("Agent deactivated."));
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::success));
        // The reload shows what the service holds now.
        QTRY_VERIFY(h.find<QCheckBox>("agentSwitch_a/b") && !h.find<QCheckBox>("agentSwitch_a/b")->isChecked());

        h.server.clearRequests();
        QVERIFY(h.click("agentReset_a/b"));
        // Reset is guarded by a confirmation dialog that quotes the key.
        QDialog* dialog = h.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("resetText")->text(),
                 QStringLiteral("Are you sure you want to reset the \"a/b\" agent to default template? Any custom "
                                "prompts will be replaced."));
        QTest::mouseClick(dialog->findChild<QPushButton*>("submitButton"), Qt::LeftButton);
        sent = h.waitForRequest("POST", "/api/vendor/ai-agents/sections/a%2Fb/reset");
        QVERIFY(sent);
        // Reset posts no body, only the encoded key in its path.
        QVERIFY(sent->body.isEmpty());
        QTRY_COMPARE(h.barText(0), QStringLiteral("Agent reset to default."));

        // The reload after reset rebuilds the cards, so the configure button is looked up again
        // once it exists.
        QTRY_VERIFY(h.find<QPushButton>("agentConfigure_a/b"));
        h.server.clearRequests();
        QVERIFY(h.click("agentConfigure_a/b"));
        QVERIFY(h.sheet());
        // The leading and trailing spaces are typed on purpose: the body below carries "Slash
        // Desk" trimmed.
        QVERIFY(h.type("configureName", "  Slash Desk "));
        QVERIFY(h.type("configureInstructions", "Always confirm the pin code."));
        QVERIFY(h.click("submitButton"));
        sent = h.waitForRequest("POST", "/api/vendor/ai-agents/sections/a%2Fb");
        QVERIFY(sent);
        // Fields the sheet left alone go out as empty texts, and a section without a provider is
        // sent with openai and gpt-4o-mini.
        QVERIFY((ScreenHarness::bodyOf(*sent)) == (Json::parse(R"({"agent_name": "Slash Desk", "agent_description": "",
            "provider": "openai", "model": "gpt-4o-mini", "instructions": "Always confirm the pin code.",
            "company_info": "", "product_knowledge": "", "is_active": true})")));
        QTRY_COMPARE(h.barText(0), QStringLiteral("Agent configured successfully!"));
        // A successful configure closes the sheet.
        QTRY_VERIFY(!BottomSheet::current(h.window.get()));
    }

    void resetCancelledSendsNothing()
    {
        open();
        QVERIFY(h.waitFor("agentReset_support"));
        h.server.clearRequests();
        QVERIFY(h.click("agentReset_support"));
        // QPointer, because Escape may delete the dialog rather than just hide it.
        QPointer<QDialog> dialog = h.dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QLabel*>("resetText")->text().contains(QLatin1String("\"support\"")));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        // Gives any stray request time to arrive before counting.
        QTest::qWait(100);
        QCOMPARE(h.countRequests("POST", "/api/vendor/ai-agents/sections"), 0);
    }

    void actionFailuresShowTheirText_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        // A "reaction": 2 reply without a message shows each action's own fallback text.
        QTest::newRow("switch") << "agentSwitch_" << "Failed to update agent.";
        QTest::newRow("reset") << "agentReset_" << "Failed to reset agent.";
    }
    void actionFailuresShowTheirText()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        open();
        QVERIFY(h.waitFor(button + "sales"));
        // A refused action without a message.
        h.server.route("POST", "/api/vendor/ai-agents/sections/<key>/toggle", true,
                       [](const DevServer::Request&) { return DevServer::Reply::json(200, Json{{"reaction", 2}}); });
        h.server.route("POST", "/api/vendor/ai-agents/sections/<key>/reset", true,
                       [](const DevServer::Request&) { return DevServer::Reply::json(200, Json{{"reaction", 2}}); });
        QVERIFY(h.click(button + "sales"));
        // Only reset asks for confirmation; "agentSwitch_" contains no "Reset", so the switch row
        // skips the dialog.
        if (QDialog* dialog = button.contains("Reset") ? h.dialog() : nullptr)
            QTest::mouseClick(dialog->findChild<QPushButton*>("submitButton"), Qt::LeftButton);
        QCOMPARE(h.barText(), text);
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
    }

    void failedSectionSaveKeepsTheSheet()
    {
        open();
        QVERIFY(h.waitFor("agentConfigure_product"));
        QVERIFY(h.click("agentConfigure_product"));
        BottomSheet* sheet = h.sheet();
        QVERIFY(sheet);
        QVERIFY(h.type("configureCompanyInfo", "Open on Sundays"));
        // Only the product section's save path fails; the sheet's other behaviour is untouched.
        h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/ai-agents/sections/product");
        QVERIFY(h.click("submitButton"));
        QCOMPARE(h.barText(), QStringLiteral("Server Error"));
        // A failed section save keeps the sheet open with its edits, so nothing the user typed is
        // lost.
        QVERIFY(sheet->isVisible());
        QCOMPARE(h.find<QPlainTextEdit>("configureCompanyInfo")->toPlainText(), QStringLiteral("Open on Sundays"));
    }

    void unusableKeyDisablesItsCard()
    {
        // An empty key cannot form a path segment, so its card is built with disabled actions. Its
        // buttons end up named with the bare prefixes "agentSwitch_" and the like.
        store()["sections"] = Json{{"", {{"is_active", true}}}, {"sales", Json::object()}};
        open();
        QVERIFY(h.waitFor("agentSwitch_sales"));
        for (const char* name : {"agentSwitch_", "agentReset_", "agentConfigure_"})
            QVERIFY(!h.find<QAbstractButton>(QLatin1String(name))->isEnabled());
        // The usable card next to it stays enabled.
        QVERIFY(h.find<QAbstractButton>("agentSwitch_sales")->isEnabled());
    }

    void configureSheetListsTheHeldModelFirst()
    {
        // "my-custom-model" is not among openrouter's listed models.
        store()["sections"]["support"]["provider"] = "openrouter";
        store()["sections"]["support"]["model"] = "my-custom-model";
        open();
        QVERIFY(h.waitFor("agentConfigure_support"));
        QVERIFY(h.click("agentConfigure_support"));
        auto* model = h.waitFor<QComboBox>("configureModel");
        QStringList items;
        for (int i = 0; i < model->count(); ++i)
            items << model->itemText(i);
        // A held model missing from the provider's list is put first, ahead of the three listed
        // ones.
        QCOMPARE(items, QStringList({"my-custom-model", "meta-llama/llama-3-8b-instruct", "anthropic/claude-3-haiku",
                                     "mistralai/mistral-7b-instruct"}));
        // The title uses the name loaded from the server, the demo support section's "Support
        // Desk".
        QCOMPARE(h.find<QLabel>("configureTitle")->text(), QStringLiteral("Configure Support Desk"));
        // Typing a name leaves the title as loaded.
        QVERIFY(h.type("configureName", "Helpdesk"));
        QCOMPARE(h.find<QLabel>("configureTitle")->text(), QStringLiteral("Configure Support Desk"));
    }

    void sandboxAnswers_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<QString>("text");
        // These texts are built from the devserver's default answers for flowise and cloudflare.
        const QString healthy = "Provider \"flowise\" (flowise-default-pipeline) verified healthy (120ms).";
        const QString key = "Provider \"cloudflare\" requires API key configuration (status: missing_api_key).";
        // Every answer kind runs in two reply shapes: fields directly in the reply, and fields
        // under an extra "data" object.
        for (bool nested : {false, true}) {
            const char* shape = nested ? "nested" : "direct";
            QTest::addRow("reply %s", shape) << "openai" << nested << "Thanks for asking! About \"Do you ship to Goa?\"";
            QTest::addRow("healthy %s", shape) << "flowise" << nested << healthy;
            QTest::addRow("api key %s", shape) << "cloudflare" << nested << key;
        }
        // The default route refuses an unknown provider, and the sandbox prefixes the refusal with
        // "Connection check failed: ".
        QTest::addRow("failure") << "unknown-llm" << false << "Connection check failed: Unsupported AI provider.";
    }
    void sandboxAnswers()
    {
        QFETCH(QString, provider);
        QFETCH(bool, nested);
        QFETCH(QString, text);
        // The sandbox uses the engine's provider, so setting it here chooses which answer the
        // server gives.
        store()["engine"]["provider"] = provider.toStdString();
        if (provider == QLatin1String("flowise"))
            store()["engine"]["model"] = "flowise-default-pipeline";
        if (nested) {
            // The same answers, nested once more under "data".
            h.server.route("POST", "/api/vendor/ai/test-connection", true, [](const DevServer::Request& req) {
                const QString p = req.text("provider");
                // openai gets a plain reply, flowise gets health fields with the requested model
                // and a latency of 120, and any other provider gets not configured with status
                // missing_api_key.
                Json inner = p == "openai" ? Json{{"reply", "Thanks for asking! About \"Do you ship to Goa?\""}}
                           : p == "flowise" ? Json{{"is_configured", true}, {"provider", "flowise"},
                                                   {"model", req.text("model").toStdString()}, {"latency_ms", 120}}
                                            : Json{{"is_configured", false}, {"status", "missing_api_key"}};
                return DevServer::Reply::ok(Json{{"data", inner}});
            });
        }
        AiAgentsScreen* page = open();
        QVERIFY(h.click("liveSandboxButton"));
        QVERIFY(h.sheet());
        QCOMPARE(h.find<QLabel>("sandboxAbout")->text(),
                 QStringLiteral("Test how the agent responds using provider \"%1\" and model \"%2\".")
                     .arg(provider, page->engineSettings().model));
        // Surrounding spaces are typed to check that the prompt is sent trimmed.
        QVERIFY(h.type("sandboxQuestion", "  Do you ship to Goa?  "));
        // Return submits the question the same way the simulate button does.
        QTest::keyClick(h.find("sandboxQuestion"), Qt::Key_Return);
        const auto sent = h.waitForRequest("POST", kSandbox);
        QVERIFY(sent);
        QVERIFY((ScreenHarness::bodyOf(*sent)["prompt"]) == (Json("Do you ship to Goa?")));
        QVERIFY((ScreenHarness::bodyOf(*sent)["provider"]) == (provider.toStdString()));
        QTRY_VERIFY(h.find<QLabel>("sandboxResult"));
        // startsWith leaves room for text after the expected start, and the actual text is printed
        // if the check fails.
        QVERIFY2(h.find<QLabel>("sandboxResult")->text().startsWith(text), qPrintable(h.find<QLabel>("sandboxResult")->text()));
        // Plain text, so server-supplied markup in a reply shows literally.
        QCOMPARE(h.find<QLabel>("sandboxResult")->textFormat(), Qt::PlainText);
    }

    void sandboxIgnoresABlankQuestion()
    {
        open();
        QVERIFY(h.click("liveSandboxButton"));
        // A question of spaces only trims to empty, and the simulate button then sends nothing.
        QVERIFY(h.type("sandboxQuestion", "    "));
        h.server.clearRequests();
        QVERIFY(h.click("simulateButton"));
        // Waits so a request, if one were sent, would be counted.
        QTest::qWait(100);
        QCOMPARE(h.countRequests("POST", kSandbox), 0);
    }

    void engineFailures_data()
    {
        // status selects the setup: 500 uses the HTML fault, 0 the stall, and anything else serves
        // reply as JSON.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("failure with message") << R"({"reaction": 2, "message": "Workspace suspended."})" << 200
                                              << "Workspace suspended.";
        QTest::newRow("failure without message") << R"({"reaction": 2})" << 200
                                                 << "Failed to retrieve AI Business Agent configuration.";
        // A successful reaction whose data is a list is treated as a failed load.
        QTest::newRow("list data") << R"({"reaction": 1, "data": [1, 2]})" << 200
                                   << "Failed to retrieve AI Business Agent configuration.";
        QTest::newRow("text data") << R"({"reaction": 1, "message": "OK", "data": "none"})" << 200
                                   << "Failed to retrieve AI Business Agent configuration.";
        // With no data at all, the reply's own message becomes the error text.
        QTest::newRow("no data") << R"({"reaction": 1, "message": "Nothing configured."})" << 200
                                 << "Nothing configured.";
        QTest::newRow("html 500") << "" << 500 << "Server error (HTTP 500)";
        QTest::newRow("stall") << "" << 0 << "Connection timed out. Server is taking too long to respond.";
    }
    // The engine's failure replaces both tabs.
    void engineFailures()
    {
        QFETCH(QString, reply);
        QFETCH(int, status);
        if (status == 500)
            h.server.injectFault(DevServer::Fault::HtmlServerError, kList);
        else if (status == 0) {
            // Short timeouts make the stall fail fast instead of after the usual 20000.
            ApiClient::setTimeoutsForTesting(300, 300);
            h.server.injectFault(DevServer::Fault::Stall, kList);
        } else {
            const Json body = Json::parse(reply.toStdString());
            h.server.route("GET", QString::fromLatin1(kList), true,
                           [body](const DevServer::Request&) { return DevServer::Reply::json(200, body); });
        }
        // Mounted directly rather than through open(), because open() waits for content and this
        // page is meant to fail.
        AiAgentsScreen* page = h.mountAs(new AiAgentsScreen);
        QVERIFY(h.waitForFace(page, DataPage::Face::error));
        QTEST(page->errorText(), "text");
        // The error face replaces the content, so neither tab is visible.
        QVERIFY(!page->content()->isVisible());

        // Retry brings both tabs back, however late a busy machine answers.
        registerAiAgentRoutes(h.server);
        // Long timeouts are restored before the retry, or a stall row would time out again.
        ApiClient::setTimeoutsForTesting(20000, 60000);
        QVERIFY(h.click("retryButton"));
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
    }

    void sectionFailureStaysInItsTab()
    {
        // Only the sections load fails; the page-level load on kList still succeeds.
        h.server.injectFault(DevServer::Fault::JsonServerError, kSections);
        AiAgentsScreen* page = open();
        // A sections failure does not take the page to its error face.
        QCOMPARE(page->face(), DataPage::Face::content);
        QTRY_COMPARE(sectionsFace(page), QStringLiteral("sectionsError"));
        QCOMPARE(page->findChild<StatePanel*>("sectionsError")->message(), QStringLiteral("Server Error"));
        // The retry reaches the normal route, so the injected fault does not hit it again.
        QVERIFY(h.click("sectionsRetry"));
        QTRY_COMPARE(sectionsFace(page), QStringLiteral("sectionsList"));

        // A list where the sections belong is no error: nothing to show.
        h.server.route("GET", QString::fromLatin1(kSections), true,
                       [](const DevServer::Request&) { return DevServer::Reply::ok(Json{{"sections", Json::array()}}); });
        // F5 reloads the sections with the new route.
        QTest::keyClick(page, Qt::Key_F5);
        QTRY_COMPARE(sectionsFace(page), QStringLiteral("sectionsEmpty"));
    }

    // A sections reload that answers after a newer one changes nothing.
    void overtakenSectionsReloadIsIgnored()
    {
        AiAgentsScreen* page = open();
        // Waits for all five demo cards before any delay is set.
        QTRY_COMPARE(cardOrder(page).size(), 5);
        // Sections loads now take 700 ms, while the toggle itself answers almost at once.
        h.server.setPathDelayMs(kSections, 700);
        h.server.setPathDelayMs("/api/vendor/ai-agents/sections/sales", 1);
        h.server.clearRequests();
        // The toggle triggers a sections reload, which the 700 ms delay keeps waiting.
        QVERIFY(h.click("agentSwitch_sales"));  // its reload is held
        QVERIFY(h.waitForRequest("GET", kSections));
        // The newer reload will lack billing, which tells the two answers apart.
        store()["sections"].erase("billing");
        h.server.setPathDelayMs(kSections, 0);
        // The F5 reload starts after the held one and answers first.
        QTest::keyClick(page, Qt::Key_F5);
        QTRY_COMPARE(cardOrder(page), QStringList({"sales", "support", "product", "general"}));
        // 900 ms outlasts the 700 ms delay, so the held reply has come back by this point.
        QTest::qWait(900);  // the held answer, with billing, has arrived by now
        // Still four cards: the older reply, which includes billing, was dropped.
        QCOMPARE(cardOrder(page), QStringList({"sales", "support", "product", "general"}));
    }

    void lateReplyForAClosedPageChangesNothing()
    {
        // Every reply now waits 300 ms, long enough to outlive the page.
        h.server.setResponseDelayMs(300);
        QPointer<AiAgentsScreen> page = h.mountAs(new AiAgentsScreen);
        // Unmounts the page while its load is still on the way.
        h.cleanup();
        // 500 ms outlasts the 300 ms delay, so the late reply arrives with no page left.
        QTest::qWait(500);
        // The page was deleted, and the late reply arriving afterwards did not bring it back or
        // crash the test.
        QVERIFY(!page);
    }

    void screenshots()
    {
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        // Each width gets its own mounted page, and the file names carry the width.
        for (int width : {1280, 700}) {
            AiAgentsScreen* page = open(width);
            QTRY_COMPARE(cardOrder(page).size(), 5);
            saveScreenshot(h.window.get(), QStringLiteral("ai_agents_%1x720").arg(width));
            page->tabs()->setCurrentIndex(1);
            // A short wait lets the newly shown tab lay out before the grab.
            QTest::qWait(50);
            saveScreenshot(h.window.get(), QStringLiteral("ai_engine_%1x720").arg(width));
            page->tabs()->setCurrentIndex(0);
            QVERIFY(h.click("agentConfigure_sales"));
            QVERIFY(h.sheet());
            QTest::qWait(50);
            saveScreenshot(h.window.get(), QStringLiteral("ai_configure_%1x720").arg(width));
            // The sheet is dismissed so the sandbox sheet can open in its place.
            h.sheet()->dismiss();
            QVERIFY(h.click("liveSandboxButton"));
            QVERIFY(h.type("sandboxQuestion", "Is the groundnut oil back in stock?"));
            QVERIFY(h.click("simulateButton"));
            QTRY_VERIFY(h.find<QLabel>("sandboxResult"));
            QTest::qWait(50);
            saveScreenshot(h.window.get(), QStringLiteral("ai_sandbox_%1x720").arg(width));
            // Unmounts by hand because init() and cleanup() run once per test, not once per loop
            // pass.
            h.cleanup();
        }
    }
};

// Builds the application and runs every private slot above as a test.
QTEST_MAIN(AiAgentsTest)
#include "tst_aiagents.moc"
