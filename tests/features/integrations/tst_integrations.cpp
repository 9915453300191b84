// The integrations hub and the spreadsheet sync page against the in-process devserver: the
// hub's cards, their order and badges, where each leads; the sync settings read, saved and
// run, and what the page shows when the service says no.
#include "support/ScreenHarness.h"

#include "core/auth/TokenManager.h"
#include "devserver/Routes.h"
#include "features/ai_agents/AiAgentsRepository.h"
#include "features/ai_agents/AiAgentsScreen.h"
#include "features/billing/BillingRecords.h"
#include "features/billing/BillingRepository.h"
#include "features/instagram/InstagramRepository.h"
#include "features/instagram/InstagramScreen.h"
#include "features/integrations/GoogleSheetsScreen.h"
#include "features/super_admin/AdminRepository.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/Badge.h"
#include "features/integrations/IntegrationsHubScreen.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/MessageBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <qcoro/qcorotask.h>

// Each test gets a fresh mount through the harness, with the integration routes registered after
// the harness's own init. serve replaces a GET route for the rest of the test. Helpers that mount
// a page either return it mounted or, like hubDetail, unmount it themselves.
class IntegrationsTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    void serve(const QString& path, Json data)
    {
        // The data is captured by value, so the route keeps it after serve returns. Reply::ok
        // sends it as the payload of a success answer, while hubFailures uses Reply::json to send
        // a whole envelope.
        f.server.route("GET", path, true, [data](const DevServer::Request&) { return DevServer::Reply::ok(data); });
    }

    IntegrationsHubScreen* openHub(int width = 1280)
    {
        auto* page = f.mountAs(new IntegrationsHubScreen, width);
        // The wait's result is dropped; callers check what they need.
        f.waitForFace(page, DataPage::Face::content);
        return page;
    }

    GoogleSheetsScreen* openSheets(int width = 1280)
    {
        auto* page = f.mountAs(new GoogleSheetsScreen, width);
        // A page that does not load is still returned after a warning, so the caller's checks
        // report it.
        if (!f.waitForFace(page, DataPage::Face::content))
            qWarning("the sheets page did not load");
        return page;
    }

    // The detail line of the hub's card for `key`, as shown; "<no card>" when there is none.
    QString hubDetail(const QString& key)
    {
        // Each call mounts a hub of its own and unmounts it before returning. A caller must
        // therefore clean up any page it has mounted first, as hubCountsAgreeWithTheirPages does.
        openHub();
        auto* card = f.find<QFrame>(QStringLiteral("integration_") + key);
        auto* detail = card ? card->findChild<QLabel*>(QStringLiteral("integrationDetail")) : nullptr;
        // A card without a detail label reads the same as a missing card.
        const QString text = detail ? detail->text() : QStringLiteral("<no card>");
        f.cleanup();
        return text;
    }

    // Signs `email` in as the client keeps it, the store unchanged.
    void signInAs(const char* email)
    {
        // The devserver issues a token for the login and supplies the user in its public form.
        // saveSession stores both, and waitForFinished blocks until it has, so the next repository
        // call runs as that user.
        const QString token = f.server.issueToken(QString::fromLatin1(email));
        const Json* user = f.server.findUserByLogin(QString::fromLatin1(email));
        QVERIFY(user && !token.isEmpty());
        TokenManager::saveSession(token, f.server.publicUser(*user)).waitForFinished();
    }

    QStringList cardKeys(IntegrationsHubScreen* page)
    {
        QStringList keys;
        // Keys come in the order the hub holds its cards.
        for (const IntegrationCard& card : page->cards())
            keys << card.key;
        return keys;
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    void init()
    {
        f.init();
        registerIntegrationRoutes(f.server);
    }
    void cleanup() { f.cleanup(); }

    // Catalogue keys in catalogue order, then the rest in the order the service sent them.
    void hubOrder()
    {
        IntegrationsHubScreen* page = openHub();
        // With the seeded status, the hub shows seven cards.
        QCOMPARE(cardKeys(page), (QStringList{"whatsapp", "instagram", "cashfree", "google_sheets", "ai_providers",
                                               "webhooks", "erp_bridge"}));
        // The replaced status sends two unknown keys, zeta and alpha, mixed with the catalogue's
        // webhooks and whatsapp, plus one entry that is not an object.
        serve(QStringLiteral("/api/vendor/integrations/status"),
              Json{{"integrations", {{"zeta", {{"status", "x"}}}, {"webhooks", {{"status", "READY"}}},
                                     {"alpha", {{"detail", "Only a detail"}}}, {"skipped", "not an object"},
                                     {"whatsapp", Json::object()}}}});
        page->reload();
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        // The catalogue's whatsapp and webhooks come first, in catalogue order, though webhooks
        // was sent after zeta. The unknown keys follow in the order sent, and the non-object entry
        // gets no card.
        QCOMPARE(cardKeys(page), (QStringList{"whatsapp", "webhooks", "zeta", "alpha"}));
    }

    void hubCards_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("description");  // empty: none shown
        QTest::addColumn<QString>("badge");
        QTest::addColumn<int>("tone");
        using T = IntegrationCard::Tone;
        // This is the catalogue description of the sheets card, shown whenever the key is
        // google_sheets.
        const QString sheets = QStringLiteral("Bi-directional spreadsheet sync for customer leads, inventory stock & commerce orders.");
        // The status text is uppercased for the badge: connected becomes CONNECTED with the
        // connected tone. Absent fields take the catalogue name and no detail.
        QTest::newRow("catalogue defaults") << QByteArray(R"({"status":"connected"})") << "google_sheets"
                                            << "Google Sheets Live Sync" << "" << sheets << "CONNECTED" << int(T::connected);
        // A name from the service is kept as sent, spaces and all, while the detail is trimmed to
        // Linked. ready takes the ready tone.
        QTest::newRow("own name kept untrimmed") << QByteArray(R"({"name":" Sheets  ","status":"ready","detail":"  Linked  "})")
                                                 << "google_sheets" << " Sheets  " << "Linked" << sheets << "READY" << int(T::ready);
        // A name of spaces only falls back to the catalogue's, and Configured takes the ready tone
        // just as ready does.
        QTest::newRow("blank name") << QByteArray(R"({"name":"   ","status":"Configured"})") << "google_sheets"
                                    << "Google Sheets Live Sync" << "" << sheets << "CONFIGURED" << int(T::ready);
        // No status shows UNKNOWN in the neutral tone, as does any status other than connected,
        // ready or configured.
        QTest::newRow("status absent") << QByteArray(R"({})") << "google_sheets" << "Google Sheets Live Sync" << "" << sheets
                                       << "UNKNOWN" << int(T::other);
        QTest::newRow("other status") << QByteArray(R"({"status":"not_connected"})") << "google_sheets"
                                      << "Google Sheets Live Sync" << "" << sheets << "NOT_CONNECTED" << int(T::other);
        // A key outside the catalogue uses the key as its name and has no description; its detail
        // is trimmed.
        QTest::newRow("unknown key, detail once") << QByteArray(R"({"detail":" Tally "})") << "erp_bridge" << "erp_bridge"
                                                  << "Tally" << "" << "UNKNOWN" << int(T::other);
        // Markup in a name is shown as text, as the text format check below confirms.
        QTest::newRow("markup stays text") << QByteArray(R"({"name":"<b>Bold</b>","status":"CONNECTED"})") << "erp_bridge"
                                           << "<b>Bold</b>" << "" << "" << "CONNECTED" << int(T::connected);
    }
    void hubCards()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, detail);
        QFETCH(QString, description);
        QFETCH(QString, badge);
        QFETCH(int, tone);
        Json integrations = Json::object();
        // The service answers with only this one key.
        integrations[key.toStdString()] = Json::parse(status.toStdString());
        serve(QStringLiteral("/api/vendor/integrations/status"), Json{{"integrations", integrations}});
        openHub();
        auto* card = f.find<QFrame>(QStringLiteral("integration_") + key);
        QVERIFY(card);
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("integrationName"))->text(), name);
        // PlainText keeps a name such as <b>Bold</b> from being read as rich text.
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("integrationName"))->textFormat(), Qt::PlainText);
        auto* detailLabel = card->findChild<QLabel*>(QStringLiteral("integrationDetail"));
        // A card with no detail or description label compares as empty, matching the empty
        // columns.
        QCOMPARE(detailLabel ? detailLabel->text() : QString(), detail);
        auto* descriptionLabel = card->findChild<QLabel*>(QStringLiteral("integrationDescription"));
        QCOMPARE(descriptionLabel ? descriptionLabel->text() : QString(), description);
        auto* badgeWidget = card->findChild<StatusPill*>(QStringLiteral("integrationStatus"));
        QCOMPARE(badgeWidget->text(), badge);
        // The tone maps to the palette: connected to success, ready to info, and anything else to
        // neutral.
        const Palette::StatusTone expected = tone == int(IntegrationCard::Tone::connected) ? Palette::toneSuccess
                                             : tone == int(IntegrationCard::Tone::ready)   ? Palette::toneInfo
                                                                                           : Palette::toneNeutral;
        QVERIFY(badgeWidget->isBordered());
        // The pill's text colour and fill both come from the tone's palette entry.
        QCOMPARE(badgeWidget->color(), expected.text);
        QCOMPARE(badgeWidget->fillColor(), expected.fill);
    }

    // The Instagram and AI agents cards count what those pages show: the linked handle, the
    // rules and agents switched on of all listed, also after a switch changed on the service.
    void hubCountsAgreeWithTheirPages_data()
    {
        QTest::addColumn<bool>("switchOff");
        QTest::newRow("as seeded") << false;
        QTest::newRow("a rule and an agent switched off") << true;
    }
    void hubCountsAgreeWithTheirPages()
    {
        QFETCH(bool, switchOff);
        // The switches go through the repositories straight to the service, with no page mounted.
        // Rule 11 flips from on to off, and the general agents section is switched off.
        if (switchOff) {
            QVERIFY(QCoro::waitFor(InstagramRepository::toggleRule(11)));
            QVERIFY(QCoro::waitFor(AiAgentsRepository::toggleSection(QStringLiteral("general"), false)));
        }
        auto* instagram = f.mountLoaded(new InstagramScreen, "the Instagram page");
        QLabel* heading = nullptr;
        // The heading appears only once the status has loaded, so the assignment inside the
        // retrying check keeps the label when it shows.
        QTRY_VERIFY((heading = f.find<QLabel>(QStringLiteral("accountHeading"))));
        const QString handle = heading->text();
        // Index 2 is the rules tab; the list is read once it is filled.
        instagram->tabs()->setCurrentIndex(2);
        QTRY_VERIFY(!instagram->rules().empty());
        const auto rulesOn = std::count_if(instagram->rules().begin(), instagram->rules().end(),
                                           [](const IgRule& r) { return r.active(); });
        const auto rules = instagram->rules().size();
        // Each page is unmounted before the next mount, and before hubDetail mounts its own hub.
        f.cleanup();
        auto* agents = f.mountLoaded(new AiAgentsScreen, "the AI agents page");
        QTRY_VERIFY(!agents->sections().empty());
        const auto agentsOn = std::count_if(agents->sections().begin(), agents->sections().end(),
                                            [](const AgentSection& a) { return a.active(); });
        const auto all = agents->sections().size();
        f.cleanup();
        QCOMPARE(rulesOn, switchOff ? 3 : 4);  // the switch did reach the service
        QCOMPARE(hubDetail(QStringLiteral("instagram")),
                 QStringLiteral("%1 linked \u00b7 %2 of %3 automation rules active").arg(handle).arg(rulesOn).arg(rules));
        QCOMPARE(hubDetail(QStringLiteral("ai_providers")),
                 QStringLiteral("OpenRouter \u00b7 %1 of %2 agents active").arg(agentsOn).arg(all));
    }

    // The gateway's card names the plan the workspace is on now, however it moved there: a
    // paid checkout renews by the gateway's mandate, an approved bank transfer by hand.
    void hubNamesThePlanOnNow_data()
    {
        QTest::addColumn<QString>("upgrade");
        QTest::addColumn<QString>("detail");
        QTest::newRow("as seeded") << "" << "AutoPay mandates enabled for the Growth plan";
        QTest::newRow("checkout to Enterprise") << "checkout" << "AutoPay mandates enabled for the Enterprise plan";
        QTest::newRow("bank transfer for Enterprise approved")
            << "transfer" << "Enterprise plan active \u00b7 renews by manual payment";
    }
    void hubNamesThePlanOnNow()
    {
        QFETCH(QString, upgrade);
        QFETCH(QString, detail);
        // Both upgrades target the enterprise plan; the empty row leaves the seeded plan in place.
        const QString plan = QStringLiteral("plan_enterprise");
        if (upgrade == QLatin1String("checkout")) {
            const auto session = QCoro::waitFor(BillingRepository::createCheckoutSession(plan));
            QVERIFY(session);
            // The checkout's order id is read from the session and passed to paymentStatus. A
            // reply without order_id reads as an empty string.
            const QString order = QString::fromStdString(session.value().value("order_id", std::string()));
            QVERIFY(QCoro::waitFor(BillingRepository::paymentStatus(order, true)));
        } else if (upgrade == QLatin1String("transfer")) {
            const QString reference = QStringLiteral("NEFT N7712093345");
            // An offline bank transfer dated the day before is filed under a reference, which the
            // admin queue is later searched by.
            QVERIFY(QCoro::waitFor(BillingRepository::submitOfflinePayment(Billing::offlinePayment(
                plan, QStringLiteral("bank_transfer"), reference, QDate::currentDate().addDays(-1), QString()))));
            // The vendor's token and auth info are kept so the session can be restored after
            // acting as the admin.
            const QString vendorToken = *TokenManager::accessToken();
            const Json vendor = *TokenManager::authInfo();
            signInAs(ScreenHarness::kAdminEmail);
            const PaymentsOverview queue = QCoro::waitFor(AdminRepository::payments());
            Json id;
            // The payment with the filed reference gives the id to approve. With several matches
            // the last one wins; with none, id stays null and the check below fails.
            for (const Json& p : queue.payments.value())
                if (p.value("payment_reference", std::string()) == reference.toStdString())
                    id = p.value("id", Json());
            QVERIFY(!id.is_null());
            QVERIFY(QCoro::waitFor(AdminRepository::approvePayment(id)));
            // Restoring the vendor session makes the hub load as the vendor again.
            TokenManager::saveSession(vendorToken, vendor).waitForFinished();
        }
        const auto status = QCoro::waitFor(BillingRepository::status());
        QVERIFY(status);
        // The billing status's plan title must appear in the expected detail, so the hub and
        // billing agree on the plan.
        QVERIFY(detail.contains(QString::fromStdString(status.value().value("plan_title", std::string())) + " plan"));
        QCOMPARE(hubDetail(QStringLiteral("cashfree")), detail);
    }

    // Each page opens through the route table, without arguments; other keys explain.
    void navigation_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("route");  // empty: the bar instead
        QTest::newRow("sheets") << "google_sheets" << Routes::name::googleSheets;
        QTest::newRow("webhooks") << "webhooks" << Routes::name::webhooks;
        QTest::newRow("ai") << "ai_providers" << Routes::name::aiAgents;
        QTest::newRow("instagram") << "instagram" << Routes::name::instagram;
        QTest::newRow("cashfree") << "cashfree" << Routes::name::subscription;
        QTest::newRow("whatsapp") << "whatsapp" << QString();
        QTest::newRow("letter case matters") << "Webhooks" << QString();
    }
    void navigation()
    {
        QFETCH(QString, key);
        QFETCH(QString, route);
        QStringList opened;
        QList<Routes::Args> args;
        // registerPage returns the factory it replaces. Each one is kept here and put back at the
        // end, so later tests open the real pages.
        QList<QPair<QString, Routes::Factory>> previous;
        for (const QString& r : {Routes::name::googleSheets, Routes::name::webhooks, Routes::name::aiAgents,
                                 Routes::name::instagram, Routes::name::subscription})
            previous << qMakePair(r, Routes::registerPage(r, [&opened, &args, r](const Routes::Args& a) -> QWidget* {
                opened << r;
                args << a;
                return new QWidget;
            }));
        Json integrations = Json::object();
        // Only the key under test gets a card, marked connected.
        integrations[key.toStdString()] = {{"status", "CONNECTED"}};
        serve(QStringLiteral("/api/vendor/integrations/status"), Json{{"integrations", integrations}});
        openHub();
        // The manage button is named after the key.
        QVERIFY(f.click(QStringLiteral("manage_") + key));
        if (route.isEmpty()) {
            // A key without a route shows a success bar naming the key and opens nothing. The key
            // is compared as sent, so Webhooks with a capital does not reach the webhooks route.
            QCOMPARE(f.barText(), QStringLiteral("Open %1 settings from the workspace dashboard.").arg(key));
            QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::success));
            QVERIFY(opened.isEmpty());
        } else {
            QCOMPARE(opened, QStringList{route});
            QVERIFY(args.first().isEmpty());
            // Depth 2 is the hub with the opened page pushed on top of it.
            QCOMPARE(f.navigator->depth(), 2);
        }
        for (const auto& [r, factory] : previous)
            Routes::registerPage(r, factory);
    }

    void hubFailures_data()
    {
        QTest::addColumn<QByteArray>("reply");  // the whole envelope
        QTest::addColumn<QString>("error");     // empty: the empty panel
        // reaction 2 marks a failed answer. Its message is shown, or a fixed text when there is
        // none.
        QTest::newRow("no message") << QByteArray(R"({"reaction":2})") << "Unable to load integration status right now.";
        QTest::newRow("message") << QByteArray(R"({"reaction":2,"message":"Vendor suspended"})") << "Vendor suspended";
        // A success whose data is not an object fails parsing.
        QTest::newRow("data not object") << QByteArray(R"({"reaction":1,"data":[1]})") << "Failed to parse server response";
        // A success without an integrations object shows the empty panel, not an error.
        QTest::newRow("no integrations") << QByteArray(R"({"reaction":1,"data":{}})") << QString();
        QTest::newRow("integrations not object") << QByteArray(R"({"reaction":1,"data":{"integrations":[]}})") << QString();
    }
    void hubFailures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        const Json body = Json::parse(reply.toStdString());
        f.server.route("GET", QStringLiteral("/api/vendor/integrations/status"), true,
                       [body](const DevServer::Request&) { return DevServer::Reply::json(200, body); });
        auto* page = f.mountAs(new IntegrationsHubScreen);
        if (error.isEmpty()) {
            // An empty error column means the empty panel.
            QVERIFY(f.waitForFace(page, DataPage::Face::empty));
        } else {
            QVERIFY(f.waitForFace(page, DataPage::Face::error));
            QCOMPARE(page->errorText(), error);
        }
    }

    // How the switches read what the service says.
    void sheetsFlags_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("leads");
        QTest::addColumn<bool>("orders");
        QTest::addColumn<QString>("lastSynced");
        // Only a JSON true marks the sheet connected. The sync switches take true, 1, "1" and
        // "true" as on, and 0, false or absence as off. The last sync time shows as sent, and
        // Never when absent.
        QTest::newRow("booleans") << QByteArray(R"({"is_connected":true,"sync_leads":true,"sync_orders":false,"last_synced_at":"2026-12-14 10:32:05"})")
                                  << true << true << false << "Last synchronized: 2026-12-14 10:32:05";
        QTest::newRow("one and texts") << QByteArray(R"({"is_connected":1,"sync_leads":1,"sync_orders":"true"})")
                                       << false << true << true << "Last synchronized: Never";
        QTest::newRow("text one, zero") << QByteArray(R"({"is_connected":"true","sync_leads":"1","sync_orders":0})")
                                        << false << true << false << "Last synchronized: Never";
        QTest::newRow("absent") << QByteArray(R"({})") << false << false << false << "Last synchronized: Never";
    }
    void sheetsFlags()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, connected);
        QFETCH(bool, leads);
        QFETCH(bool, orders);
        QFETCH(QString, lastSynced);
        serve(QStringLiteral("/api/vendor/google-sheets/status"), Json::parse(data.toStdString()));
        GoogleSheetsScreen* page = openSheets();
        QCOMPARE(page->isConnected(), connected);
        // The badge follows isConnected.
        QCOMPARE(f.find<StatusPill>(QStringLiteral("sheetsBadge"))->text(),
                 connected ? QStringLiteral("LIVE SYNC") : QStringLiteral("NOT CONNECTED"));
        QCOMPARE(f.find<QCheckBox>(QStringLiteral("syncLeadsSwitch"))->isChecked(), leads);
        QCOMPARE(f.find<QCheckBox>(QStringLiteral("syncOrdersSwitch"))->isChecked(), orders);
        QCOMPARE(f.find<QLabel>(QStringLiteral("lastSynced"))->text(), lastSynced);
    }

    void sheetsNonObjectData()
    {
        // Status data that is an array rather than an object puts the page on its error face.
        serve(QStringLiteral("/api/vendor/google-sheets/status"), Json::array({1}));
        auto* page = f.mountAs(new GoogleSheetsScreen);
        QVERIFY(f.waitForFace(page, DataPage::Face::error));
        QCOMPARE(page->errorText(), QStringLiteral("Failed to parse server response"));
    }

    // Save sends the trimmed fields and both switches; the badge follows the fields at once.
    void saveAndConnect()
    {
        GoogleSheetsScreen* page = openSheets();
        // The seed starts with no sheet linked.
        QCOMPARE(f.find<StatusPill>(QStringLiteral("sheetsBadge"))->text(), QStringLiteral("NOT CONNECTED"));
        const QString id = QStringLiteral("1kQ7vX2mB9pL4sT8wR3nY6cF0hJ5gD1aZ7eU2iO4qW9x");
        // The id is typed with spaces around it; the body must carry it trimmed.
        QVERIFY(f.type(QStringLiteral("sheetIdField"), QStringLiteral("  ") + id + QStringLiteral(" ")));
        QVERIFY(f.type(QStringLiteral("sheetUrlField"), QStringLiteral("https://sheets.example.test/d/") + id));
        // Turning orders off by code shows that the switch state is sent as it stands, not as it
        // was loaded.
        f.find<QCheckBox>(QStringLiteral("syncOrdersSwitch"))->setChecked(false);
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("saveSheetsButton")));
        const auto request = f.waitForRequest("POST", "/api/vendor/google-sheets/save-config");
        QVERIFY(request);
        const Json body = ScreenHarness::bodyOf(*request);
        const Json expected{{"sheet_id", id.toStdString()}, {"sheet_url", "https://sheets.example.test/d/" + id.toStdString()},
                            {"sync_leads", true}, {"sync_orders", false}};
        // The whole body must equal the four fields; on a mismatch the dump is printed.
        QVERIFY2(body == expected, body.dump().c_str());
        // The body's first key is sheet_id, so the fields go out in this order.
        QCOMPARE(QString::fromStdString(body.begin().key()), QStringLiteral("sheet_id"));
        QCOMPARE(f.barText(), QStringLiteral("Google Sheets configuration saved!"));
        // The badge turns LIVE SYNC from the saved fields without a reload, as the zero count of
        // status requests shows.
        QCOMPARE(f.find<StatusPill>(QStringLiteral("sheetsBadge"))->text(), QStringLiteral("LIVE SYNC"));
        QCOMPARE(f.countRequests("GET", "/api/vendor/google-sheets/status"), 0);  // no reload
        QCOMPARE(page->sheetId(), id);

        // A refused id keeps what the page had and what was typed.
        QVERIFY(f.type(QStringLiteral("sheetIdField"), QStringLiteral("short")));
        QVERIFY(f.click(QStringLiteral("saveSheetsButton")));
        QTRY_COMPARE(f.barText(), QStringLiteral("Invalid Google Sheet ID."));
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::standardRed));
        QCOMPARE(page->sheetId(), id);
        QCOMPARE(f.find<CorvaniTextField>(QStringLiteral("sheetIdField"))->text(), QStringLiteral("short"));

        // Both fields empty disconnect.
        QVERIFY(f.type(QStringLiteral("sheetIdField"), QString()));
        QVERIFY(f.type(QStringLiteral("sheetUrlField"), QString()));
        QVERIFY(f.click(QStringLiteral("saveSheetsButton")));
        QTRY_COMPARE(f.find<StatusPill>(QStringLiteral("sheetsBadge"))->text(), QStringLiteral("NOT CONNECTED"));
    }

    // A sync reloads the status, which replaces unsaved edits.
    void syncReloads()
    {
        // The workspace's google_sheets collection is seeded with one connected record, which the
        // status route reads.
        Json& records = f.server.collection(1, "google_sheets");
        records = Json::array({Json{{"is_connected", true}, {"sheet_id", "1kQ7vX2mB9pL4sT8wR3nY6cF0hJ"},
                                    {"sheet_url", "https://sheets.example.test/d/1"}, {"sync_leads", true}, {"sync_orders", true}}});
        GoogleSheetsScreen* page = openSheets();
        // The typed id and the unchecked leads switch are never saved.
        QVERIFY(f.type(QStringLiteral("sheetIdField"), QStringLiteral("typed but not saved")));
        f.find<QCheckBox>(QStringLiteral("syncLeadsSwitch"))->setChecked(false);
        QVERIFY(f.click(QStringLiteral("syncNowButton")));
        // The success bar is checked right after the click, before the status reload that follows.
        QCOMPARE(f.barText(), QStringLiteral("Google Sheets synchronized successfully!"));
        QVERIFY(f.waitForRequest("GET", "/api/vendor/google-sheets/status"));
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        // The last sync time now shows in the date-and-time pattern, set by the sync.
        QTRY_VERIFY(f.find<QLabel>(QStringLiteral("lastSynced"))->text().contains(QRegularExpression(
            QStringLiteral("^Last synchronized: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))));
        // The reloaded status replaced the unsaved id and switch.
        QCOMPARE(f.find<CorvaniTextField>(QStringLiteral("sheetIdField"))->text(), QStringLiteral("1kQ7vX2mB9pL4sT8wR3nY6cF0hJ"));
        QVERIFY(f.find<QCheckBox>(QStringLiteral("syncLeadsSwitch"))->isChecked());
    }

    // A reload keeps the fields and switches until its answer; a save that succeeds meanwhile
    // reads the fields as they stand. Only a failed load clears the sheet (not the switches).
    void reloadKeepsTheFormUntilItFails()
    {
        const QString id = QStringLiteral("1kQ7vX2mB9pL4sT8wR3nY6cF0hJ");
        f.server.collection(1, "google_sheets") = Json::array({Json{{"is_connected", true}, {"sheet_id", id.toStdString()},
                                                                    {"sheet_url", "https://sheets.example.test/d/1"},
                                                                    {"sync_leads", true}, {"sync_orders", true}}});
        GoogleSheetsScreen* page = openSheets();
        auto* idField = f.find<CorvaniTextField>(QStringLiteral("sheetIdField"));
        auto* urlField = f.find<CorvaniTextField>(QStringLiteral("sheetUrlField"));
        auto* leads = f.find<QCheckBox>(QStringLiteral("syncLeadsSwitch"));
        auto* orders = f.find<QCheckBox>(QStringLiteral("syncOrdersSwitch"));
        auto* badge = f.find<StatusPill>(QStringLiteral("sheetsBadge"));
        QCOMPARE(idField->text(), id);
        // Every reply under the google-sheets prefix is held until released, so the save and the
        // reload stay in flight together.
        f.server.holdReplies("/api/vendor/google-sheets/");
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("saveSheetsButton")));
        QVERIFY(f.waitForRequest("POST", "/api/vendor/google-sheets/save-config"));
        page->reload();
        QVERIFY(f.waitForRequest("GET", "/api/vendor/google-sheets/status"));
        // While both are held, the form keeps the loaded id and switches.
        QCOMPARE(idField->text(), id);
        QVERIFY(leads->isChecked());
        QVERIFY(orders->isChecked());
        // Index 0 is the oldest held reply, the save. After it is released, index 0 again lets the
        // held status through.
        QVERIFY(f.server.releaseHeld(0));  // the save answers first
        QTRY_COMPARE(f.barText(), QStringLiteral("Google Sheets configuration saved!"));
        // The save's success marks the page connected, with the id the fields held.
        QVERIFY(page->isConnected());
        QCOMPARE(page->sheetId(), id);
        QCOMPARE(badge->text(), QStringLiteral("LIVE SYNC"));
        QVERIFY(f.server.releaseHeld(0));
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        f.server.clearFaults();

        // With the status failing, a reload shows the error face with no link, empty id and url
        // fields and NOT CONNECTED, while the leads switch keeps its state.
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/google-sheets/status");
        page->reload();
        QVERIFY(f.waitForFace(page, DataPage::Face::error));
        QVERIFY(!page->isConnected());
        QCOMPARE(page->sheetId(), QString());
        QCOMPARE(idField->text(), QString());
        QCOMPARE(urlField->text(), QString());
        QCOMPARE(badge->text(), QStringLiteral("NOT CONNECTED"));
        QVERIFY(leads->isChecked());
    }

    // While a request runs its button says so beside the ring.
    void busyTexts_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("busy");
        QTest::addColumn<QString>("label");
        // Each button has a busy text and its own label. The reply is held so the busy text can be
        // read.
        QTest::newRow("save") << "saveSheetsButton" << QByteArray("/api/vendor/google-sheets/save-config") << "Saving Settings..."
                              << "Save Synchronization Settings";
        QTest::newRow("sync") << "syncNowButton" << QByteArray("/api/vendor/google-sheets/sync") << "Synchronizing Spreadsheets..."
                              << "Trigger Immediate Sync Now";
    }
    void busyTexts()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, path);
        QFETCH(QString, busy);
        QFETCH(QString, label);
        openSheets();
        auto* pressed = f.find<CorvaniButton>(button);
        QVERIFY(pressed);
        f.server.holdReplies(path);
        f.server.clearRequests();
        QVERIFY(f.click(button));
        QVERIFY(f.waitForRequest("POST", path));
        // While the reply is held, the button is loading and shows its busy text.
        QVERIFY(pressed->isLoading());
        QCOMPARE(pressed->text(), busy);
        QVERIFY(f.server.releaseHeld(0));
        // Once released, the button stops loading and shows its label again.
        QTRY_VERIFY(!pressed->isLoading());
        QCOMPARE(pressed->text(), label);
    }

    void syncFailures_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The first row keeps the seeded sync route, whose failure message is shown as sent. The
        // second routes a failure without a message and gets the fixed text.
        QTest::newRow("service says why") << QStringLiteral("Connect a Google Sheet before syncing.")
                                          << QStringLiteral("Connect a Google Sheet before syncing.");
        QTest::newRow("no message") << QString() << QStringLiteral("Sync failed.");
    }
    void syncFailures()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        if (message.isEmpty())
            f.server.route("POST", QStringLiteral("/api/vendor/google-sheets/sync"), true,
                           [](const DevServer::Request&) { return DevServer::Reply::fail(QString()); });
        GoogleSheetsScreen* page = openSheets();
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("syncNowButton")));
        QCOMPARE(f.barText(), shown);
        // A failed sync shows in standard red.
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::standardRed));
        QVERIFY(f.waitForRequest("GET", "/api/vendor/google-sheets/status"));  // reloaded all the same
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
    }
};

// QTEST_MAIN builds the main function. The moc include is needed because the Q_OBJECT class lives
// in this file.
QTEST_MAIN(IntegrationsTest)
#include "tst_integrations.moc"
