// The CRM's Groups, Tags, Custom Fields and Analytics tabs: when each loads, what a failure
// shows, the figure cards and stage rows, and the way back to Contacts with a filter.
#include "support/TestEnv.h"
#include "features/crm/CrmTabs.h"
#include "features/Pages.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "tests/features/crm/CrmFixture.h"

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace crm;

// Qt Test runs initTestCase once, then init, one test slot (once per data row) and cleanup for
// each slot; every slot shares the one CrmFixture, which holds the devserver and mounts the
// screen. Tab indices as the slots use them: 0 Contacts, 1 Groups, 2 Tags, 3 Custom Fields, 4
// Analytics.
class TestCrmTabs : public QObject {
    Q_OBJECT

    CrmFixture f;

    // Points a GET route at one fixed reply; the lambda holds its own copy of the reply, so it
    // outlives this call. The override lasts until cleanup re-registers every route.
    void replace(const char* path, Reply reply)
    {
        f.server.route("GET", QString::fromLatin1(path), true, [reply](const DevServer::Request&) { return reply; });
    }
    // Goes through the fixture's tab click; emptyListsShowTheirPanels and failedLoads call
    // setCurrentIndex on the tab widget directly instead.
    void chooseTab(CrmScreen* screen, int index) { CrmFixture::clickTab(screen->tabs(), index); }

private slots:
    void initTestCase()
    {
        f.initTestCase();
        // Pages are registered once for the whole run, not per test.
        registerAllPages();
    }
    void init() { f.init(); }
    void cleanup()
    {
        f.cleanup();
        // Routes are registered again after each test so replies swapped in by replace() do not
        // reach the next test.
        registerAllRoutes(f.server);
    }

    // figureText keeps a number's JSON form, so 1500.0 stays "1500.0" and is not shortened to
    // "1500"; a string passes through as it is, commas included; a missing key or null gives "0".
    void figureTexts_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << R"({"v": 12})" << "12";
        QTest::newRow("real keeps its form") << R"({"v": 1500.0})" << "1500.0";
        QTest::newRow("real") << R"({"v": 1500.5})" << "1500.5";
        QTest::newRow("text unchanged") << R"({"v": "1,200"})" << "1,200";
        QTest::newRow("missing") << R"({})" << "0";
        QTest::newRow("null") << R"({"v": null})" << "0";
    }
    void figureTexts()
    {
        QFETCH(QString, object);
        QFETCH(QString, text);
        // The object is parsed from the row's text and key "v" is read from it.
        QCOMPARE(figureText(Json::parse(object.toStdString()), "v"), text);
    }

    // Which requests each step sends: opening loads groups and tags; a tab label loads its
    // list only while it is empty; Refresh reloads the tab in view.
    void tabLoads_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("groups loaded: no request") << 1 << false << QStringList{};
        QTest::newRow("groups refresh") << 1 << true << QStringList{"/api/vendor/crm/groups"};
        QTest::newRow("tags refresh") << 2 << true << QStringList{"/api/vendor/crm/tags"};
        QTest::newRow("custom fields first visit") << 3 << false << QStringList{"/api/vendor/crm/custom-fields"};
        QTest::newRow("analytics first visit") << 4 << false << QStringList{"/api/vendor/crm/segments", "/api/vendor/crm/dashboard"};
    }
    // In the "groups loaded" row, opening the screen has already read the groups, so clicking tab
    // 1 must add no CRM request.
    void tabLoads()
    {
        QFETCH(int, tab);
        QFETCH(bool, refresh);
        QFETCH(QStringList, sent);
        CrmScreen* screen = f.open();
        chooseTab(screen, tab);
        if (refresh) {
            // Lets the tab choice settle before the log is cleared, so that only the F5 reload's
            // requests are counted.
            QTest::qWait(50);
            f.server.clearRequests();
            QTest::keyClick(screen, Qt::Key_F5);
        }
        // Each expected path is awaited first; the short wait after that gives any extra request
        // time to arrive before the count.
        for (const QString& path : sent)
            QVERIFY2(f.waitForRequest("GET", path.toUtf8()), qPrintable(path));
        QTest::qWait(150);
        // Counts CRM requests other than Contacts loads. The count must equal the number of
        // expected paths, so the analytics row needs exactly 2 (segments and dashboard) and any
        // extra request fails the test.
        int count = 0;
        for (const auto& r : f.server.requests())
            count += r.path.startsWith("/api/vendor/crm/") && !r.path.startsWith(CrmFixture::kContacts);
        QCOMPARE(count, int(sent.size()));
        // Choosing the tab again (it is loaded now) sends nothing more.
        chooseTab(screen, 0);
        chooseTab(screen, tab);
        QTest::qWait(100);
        int after = 0;
        for (const auto& r : f.server.requests())
            after += r.path.startsWith("/api/vendor/crm/") && !r.path.startsWith(CrmFixture::kContacts);
        QCOMPARE(after, count);
    }

    void cardsShowTheLists()
    {
        CrmScreen* screen = f.open();
        chooseTab(screen, 3);
        // The custom fields come from the devserver's default data, which holds five, the first
        // named "GST Number".
        QVERIFY(f.waitForFace(screen->customFieldsPage(), DataPage::Face::content));
        QCOMPARE(screen->customFields().size(), size_t(5));
        QCOMPARE(screen->customFields()[0].name, QStringLiteral("GST Number"));
        // The tester checks the groups card model's invariants for as long as it lives, which is
        // to the end of this slot.
        QAbstractItemModelTester tester(screen->groupsPage()->list()->cardView()->model());
        QCOMPARE(screen->groupsPage()->face(), DataPage::Face::content);
        QCOMPARE(screen->tagsPage()->face(), DataPage::Face::content);
        // Defaults of rows outside the data model.
        replace("/api/vendor/crm/custom-fields", Reply::ok(Json{{"data", Json::array({Json::object(), 3, Json{{"input_name", "<i>X</i>"}}})}}));
        QTest::keyClick(screen, Qt::Key_F5);
        // The reload answers asynchronously, so the size is polled.
        QTRY_COMPARE(screen->customFields().size(), size_t(2));
        QCOMPARE(screen->customFields()[0].name, QStringLiteral("Field"));
        QCOMPARE(screen->customFields()[0].type, QStringLiteral("text"));
        QCOMPARE(screen->customFields()[1].name, QStringLiteral("<i>X</i>"));
    }

    void emptyListsShowTheirPanels()
    {
        // The empty tags reply is set before mounting, so the very first load already ends on the
        // empty face.
        replace("/api/vendor/crm/tags", Reply::ok(Json{{"data", Json::array()}}));
        CrmScreen* screen = f.mountAs(new CrmScreen);
        QVERIFY(f.waitForFace(screen->tagsPage(), DataPage::Face::empty));
        screen->tabs()->setCurrentIndex(2);  // an empty list loads again when its tab is chosen
        QVERIFY(f.waitForRequest("GET", "/api/vendor/crm/tags"));
        QVERIFY(f.waitForFace(screen->tagsPage(), DataPage::Face::empty));
        // The empty panel's action button is the way to create the first tag; clicking it must
        // open the dialog named createTagDialog.
        QPushButton* create = screen->tagsPage()->emptyPanel()->actionButton();
        QCOMPARE(create->objectName(), QStringLiteral("createFirstTagButton"));
        QVERIFY(create->isVisibleTo(screen->tagsPage()));
        QCOMPARE(create->text(), QStringLiteral("Create First Tag"));
        QTest::mouseClick(create, Qt::LeftButton);
        QVERIFY(f.waitFor(QStringLiteral("createTagDialog")));
    }

    // A failed load of an empty list: the tab's error panel with the message and Retry. A
    // failed reload of a filled list (a failure reply, a reply past the client's bound): the
    // cards stay, the tab's count gives way to "(!)" and a red bar says why, as at sign-in.
    void failedLoads_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("HTTP 500") << int(DevServer::Fault::HtmlServerError);
        QTest::newRow("over the bound") << int(DevServer::Fault::HugeBody);
    }
    void failedLoads()
    {
        // The first load fails while the list is still empty, so the tab shows its error face and
        // the reply's message, not a bar.
        QFETCH(int, fault);
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/crm/groups");
        CrmScreen* screen = f.mountAs(new CrmScreen);
        QVERIFY(f.waitForFace(screen->groupsPage(), DataPage::Face::error));
        QCOMPARE(screen->groupsPage()->errorText(), QStringLiteral("Server Error"));
        // The log is cleared so the wait below sees the retry's request, not the failed one.
        f.server.clearRequests();
        QPushButton* retry = screen->groupsPage()->errorPanel()->actionButton();
        QVERIFY(retry->isVisibleTo(screen->groupsPage()));
        retry->click();
        QVERIFY(f.waitForRequest("GET", "/api/vendor/crm/groups"));
        QVERIFY(f.waitForFace(screen->groupsPage(), DataPage::Face::content));
        screen->tabs()->setCurrentIndex(1);

        // A loaded tab shows its item count in the label: five groups give "Groups (5)".
        QTRY_COMPARE(screen->tabs()->tabText(1), QStringLiteral("Groups (5)"));

        // The row's fault is applied only to this reload, after the list has been filled.
        f.server.injectFault(DevServer::Fault(fault), "/api/vendor/crm/groups");
        QTest::keyClick(screen, Qt::Key_F5);
        // This wait uses kLoadedStepMs as its bound.
        QTRY_COMPARE_WITH_TIMEOUT(screen->tabs()->tabText(1), QStringLiteral("Groups (!)"), kLoadedStepMs);
        QCOMPARE(screen->tabs()->tabToolTip(1), QStringLiteral("Groups could not be loaded."));
        MessageBar* bar = f.bar();
        QVERIFY(bar);
        QCOMPARE(bar->background(), MessageBar::colour(MessageBar::Tone::danger));
        // Only the start is fixed; the text inside the brackets depends on which fault the row
        // injected.
        QVERIFY2(bar->text().startsWith(QLatin1String("The contact groups could not be loaded (")), qPrintable(bar->text()));
        // The failed reload leaves the five cards and the content face in place.
        QTRY_COMPARE(screen->groupsPage()->face(), DataPage::Face::content);
        QCOMPARE(screen->groups().size(), size_t(5));
        // A reload that reads them again gives the count back.
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(screen->tabs()->tabText(1), QStringLiteral("Groups (5)"));
        QCOMPARE(screen->tabs()->tabToolTip(1), QString());
    }

    // Two reloads of the tags are both held by the server, then released newest first; the older
    // reply, released last, must not replace the newer list.
    void heldTabLoadsKeepTheLatest()
    {
        CrmScreen* screen = f.open();
        chooseTab(screen, 2);
        f.server.holdReplies("/api/vendor/crm/tags");
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(f.server.heldCount(), 1);
        // Workspace 1's tags are replaced by a single tag between the two requests, so the second
        // request is sent after the change.
        f.server.data()["workspaces"]["1"]["crm_tags"] = Json::array({Json{{"id", 99}, {"title", "Newest"}}});
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(f.server.heldCount(), 2);
        QVERIFY(f.server.releaseHeld(1));
        QTRY_COMPARE(screen->tags().size(), size_t(1));
        QVERIFY(f.server.releaseHeld(0));
        QTest::qWait(150);
        QCOMPARE(screen->tags().size(), size_t(1));
        QCOMPARE(screen->tabs()->tabText(2), QStringLiteral("Tags (1)"));
    }

    // Each row: the segments reply (or a fault), the dashboard reply (or a fault), then the
    // values of four cards and the stage rows.
    void analytics_data()
    {
        QTest::addColumn<QString>("segments");
        QTest::addColumn<QString>("dashboard");
        QTest::addColumn<QStringList>("values");  // Total, Opt-in, Pipeline, Active Leads label value
        QTest::addColumn<QStringList>("stages");
        // The stage entries are an object, a bare 5, an object without a stage and a stage without
        // a count. Rows come out "NEW_LEAD|3 leads" and "LOST|0 leads": names are upper-cased, a
        // missing count shows 0, and the other two entries are dropped. With the dashboard
        // failing, Pipeline and Active Leads are empty.
        QTest::newRow("nested segments") << R"({"data": {"total_contacts": 12, "lead_stages": [{"stage": "new_lead", "count": 3}, 5, {"count": 1}, {"stage": "lost"}]}})"
                                         << "fail"
                                         << QStringList{"12", "0", "", ""} << QStringList{"NEW_LEAD|3 leads", "LOST|0 leads"};
        // Figures at the top level of the reply, without a "data" wrapper, are read as well.
        QTest::newRow("flat segments") << R"({"total_contacts": 12})" << "fail" << QStringList{"12", "0", "", ""} << QStringList{};
        // With segments failing, Total Contacts is taken from the dashboard's total_customers
        // (40); the pipeline value keeps its decimals behind the rupee sign.
        QTest::newRow("dashboard only") << "fail" << R"({"total_customers": 40, "pipeline_value": 1500.5})"
                                        << QStringList{"40", "0", "₹1500.5", "0"} << QStringList{};
        // conversion_rate 12.5 goes into the Active Leads card label, and total_leads 9 is that
        // card's value.
        QTest::newRow("pipeline keeps .0") << R"({"total_contacts": 7})" << R"({"data": {"pipeline_value": 1500.0, "conversion_rate": 12.5, "total_leads": 9}})"
                                           << QStringList{"7", "0", "₹1500.0", "9"} << QStringList{};
    }
    void analytics()
    {
        QFETCH(QString, segments);
        QFETCH(QString, dashboard);
        QFETCH(QStringList, values);
        QFETCH(QStringList, stages);
        // The word "fail" in a row stands for a 500 failure reply with a message; any other text
        // is parsed as the JSON body of a good reply.
        auto serve = [&](const char* path, const QString& body) {
            if (body == QLatin1String("fail"))
                replace(path, Reply::fail(QStringLiteral("Not available."), 500));
            else
                replace(path, Reply::ok(Json::parse(body.toStdString())));
        };
        serve("/api/vendor/crm/segments", segments);
        serve("/api/vendor/crm/dashboard", dashboard);
        CrmScreen* screen = f.open();
        chooseTab(screen, 4);
        CrmAnalyticsTab* tab = screen->analyticsPage();
        QVERIFY(f.waitForFace(tab, DataPage::Face::content));
        QCOMPARE(tab->cardValue(QStringLiteral("Total Contacts")), values[0]);
        QCOMPARE(tab->cardValue(QStringLiteral("WhatsApp Opt-in")), values[1]);
        QCOMPARE(tab->cardValue(QStringLiteral("Pipeline Value")), values[2]);
        // An empty Pipeline value marks a failed dashboard: only 4 cards are built. Otherwise
        // there are 8, and the Active Leads label holds the rate, e.g. "Active Leads (12.5% won)",
        // or "(0% won)" when there is no rate.
        if (values[2].isEmpty()) {
            QCOMPARE(tab->findChildren<QWidget*>(QStringLiteral("metricCard")).size(), 4);
        } else {
            QCOMPARE(tab->findChildren<QWidget*>(QStringLiteral("metricCard")).size(), 8);
            const QString rate = dashboard.contains(QLatin1String("12.5")) ? QStringLiteral("12.5") : QStringLiteral("0");
            QCOMPARE(tab->cardValue(QStringLiteral("Active Leads (%1% won)").arg(rate)), values[3]);
        }
        QCOMPARE(tab->stageRows(), stages);
        // The "noStages" placeholder exists exactly when there are no stage rows.
        QCOMPARE(tab->findChild<QWidget*>(QStringLiteral("noStages")) != nullptr, stages.isEmpty());
    }

    void analyticsBothFailAndRetrySendsBoth()
    {
        // Both requests fail here, unlike the analytics rows, where one failing source still
        // leaves the content face; only this case shows the combined error text.
        replace("/api/vendor/crm/segments", Reply::json(500, Json{{"reaction", 2}, {"message", ""}}));
        f.server.injectFault(DevServer::Fault::HtmlServerError, "/api/vendor/crm/dashboard");
        CrmScreen* screen = f.open();
        chooseTab(screen, 4);
        QVERIFY(f.waitForFace(screen->analyticsPage(), DataPage::Face::error));
        QCOMPARE(screen->analyticsPage()->errorText(), QStringLiteral("Unable to load CRM segments & dashboard telemetry."));
        // The default routes are restored before Retry, so both requests can now succeed.
        registerAllRoutes(f.server);
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("retryButton")));
        QVERIFY(f.waitForRequest("GET", "/api/vendor/crm/segments"));
        QVERIFY(f.waitForRequest("GET", "/api/vendor/crm/dashboard"));
        QVERIFY(f.waitForFace(screen->analyticsPage(), DataPage::Face::content));
        QCOMPARE(screen->analyticsPage()->findChildren<QWidget*>(QStringLiteral("metricCard")).size(), 8);
        // The default data gives 8 cards and seven lead stages.
        QCOMPARE(screen->analyticsPage()->stageRows().size(), 7);
    }

    void viewAndFilterContactsFromTheTabs()
    {
        CrmScreen* screen = f.open();
        // Search text typed first must survive both trips back to Contacts.
        QVERIFY(f.type(QStringLiteral("contactSearch"), QStringLiteral("priya")));
        chooseTab(screen, 1);
        // "View Contacts" on the second group.
        RecordList* groups = screen->groupsPage()->list();
        // A click at the centre of the second card (row 1) is the "View Contacts" action; it
        // returns to tab 0 and filters on that group's id, 2.
        const QRect second = groups->cardView()->visualRect(groups->cardView()->model()->index(1, 0));
        QTest::mouseClick(groups->cardView()->viewport(), Qt::LeftButton, {}, second.center());
        QTRY_COMPARE(screen->tabs()->currentIndex(), 0);
        QVERIFY(f.waitForRequest("GET", CrmFixture::kContacts));
        // The query carries only the group id, while the search field still holds "priya".
        QTRY_COMPARE(f.lastContactsQuery(), QByteArray("group_id=2"));
        QVERIFY(f.find<QPushButton>(QStringLiteral("chip_group_2"))->isChecked());
        QCOMPARE(screen->searchText(), QStringLiteral("priya"));
        // "Filter Contacts" on a tag keeps the group.
        chooseTab(screen, 2);
        f.server.clearRequests();
        // viewTag is called directly rather than through a click; the tag filter is added to the
        // group filter, giving "group_id=2&tag_id=3".
        screen->viewTag(3);
        QVERIFY(f.waitForRequest("GET", CrmFixture::kContacts));
        QTRY_COMPARE(f.lastContactsQuery(), QByteArray("group_id=2&tag_id=3"));
        QCOMPARE(screen->searchText(), QStringLiteral("priya"));
    }
};

// QTEST_MAIN supplies main(), and the .moc include is needed because a Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestCrmTabs)
#include "tst_crmtabs.moc"
