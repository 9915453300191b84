// Broadcast campaigns at 10,000: the campaigns list, and one campaign's executed log of 10,000
// messages in its logs sheet.
#include "ListFigures.h"
#include "features/campaigns/CampaignsRepository.h"
#include "features/campaigns/CampaignsScreen.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"

#include <QApplication>
#include <QListView>

namespace {

// Campaigns as the service lists them: every state, counts that add up, a time on each.
void fillCampaigns(DevServer& server, int rows)
{
    // Template names used in rotation by i % 4, so row 5 (i = 4) gets the first one again.
    static const char* kTemplates[] = {"monsoon_sale_v3", "order_update", "festive_offer", "cart_reminder"};
    // The collection is taken by reference and replaced with an empty array, so the list holds
    // only the rows made below.
    Json& all = server.collection(1, "campaigns");
    all = Json::array();
    for (int i = 0; i < rows; ++i) {
        // Status cycles through 1 to 5: i = 0 gives 1, i = 4 gives 5, i = 5 gives 1 again.
        const int status = 1 + i % 5;
        // Recipients run from 200 to 5199; for example i = 1 gives 200 + 37 = 237.
        const int recipients = 200 + (i * 37) % 5000;
        // From status 3 up, one in 25 recipients fails and the rest are delivered, so delivered
        // plus failed equals recipients: i = 2 has 274 recipients, 10 failed, 264 delivered and
        // 132 read.
        const int delivered = status >= 3 ? recipients - recipients / 25 : 0;
        // Each row is created an hour before the previous one, and queue_count is non-zero only
        // for status 2.
        Json c = {{"id", i + 1},
                  {"uid", QStringLiteral("cmp_list%1").arg(i + 1, 6, 10, QLatin1Char('0')).toStdString()},
                  {"title", QStringLiteral("Campaign %1: weekend offer").arg(i + 1).toStdString()},
                  {"template_name", kTemplates[i % 4]},
                  {"status", status},
                  {"total_recipients", recipients},
                  {"created_at", DevServer::isoTime(server.seedTime().addSecs(-3600 * i))},
                  {"queue_count", status == 2 ? recipients : 0},
                  {"delivered_count", delivered},
                  {"read_count", delivered / 2},
                  {"failed_count", status >= 3 ? recipients / 25 : 0}};
        // Every third row gets a scheduled time between 0 and 47 hours after the seed time.
        if (i % 3 == 0)
            c["scheduled_at"] = DevServer::isoTime(server.seedTime().addSecs(3600 * (i % 48)));
        all.push_back(std::move(c));
    }
}

// This uid is not among the cmp_list uids made by fillCampaigns; loadedList expects one campaign
// beyond those rows.
const QString kLogCampaign = QStringLiteral("cmp_bulk000001");

// The list holds the generated campaigns and the one whose log was filled.
bool loadedList(QWidget* page, int rows)
{
    // The cast holds only for pages that screenList opened as a CampaignsScreen.
    auto* screen = static_cast<CampaignsScreen*>(page);
    return screen->face() == DataPage::Face::content && screen->model()->size() == rows + 1;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();

    auto list = bench::screenList<CampaignsScreen, CampaignPage>(
        "campaigns list", QStringLiteral("/api/vendor/campaigns/list"), CampaignsRepository::readPage, rows);
    list.fill = [](QWidget* page, CampaignPage&& read) {
        static_cast<CampaignsScreen*>(page)->model()->setRecords(std::move(read.rows));
    };

    // The executed log lives in a campaign's logs sheet.
    const QString logPath = QStringLiteral("/api/vendor/campaigns/executed-logs/") + kLogCampaign;
    // The log is measured inside a fresh campaigns screen, reached through the inside callback.
    bench::ListSpec<std::vector<CampaignLogEntry>> log;
    log.name = "campaign executed log";
    log.endpoint = logPath;
    log.readInPlace = CampaignsRepository::readLogs;
    log.open = [] { return new CampaignsScreen; };
    // Waits up to 120 s for the list, finds the campaign by uid and opens its logs sheet; returns
    // null if any step fails.
    log.inside = [rows](QWidget* screen) -> QWidget* {
        auto* campaigns = static_cast<CampaignsScreen*>(screen);
        if (!QTest::qWaitFor([&] { return loadedList(screen, rows); }, 120000))
            return nullptr;
        const int row = campaigns->model()->find([](const BroadcastCampaign& c) { return c.uid == kLogCampaign; });
        if (row < 0)
            return nullptr;
        QWidget* sheet = campaigns->showCampaignLogsSheet(campaigns->model()->at(row));
        if (!sheet)
            return nullptr;
        if (auto* tabs = sheet->findChild<TabStrip*>(QStringLiteral("logTabs")))
            tabs->setCurrentIndex(1);  // the executed log on show, as a user opens it
        // The tab returned here is the page that loaded, fill, reload and view cast to
        // CampaignLogTab.
        return sheet->findChild<CampaignLogTab*>(QStringLiteral("executedLogs"));
    };
    log.loaded = [rows](QWidget* page) {
        auto* tab = static_cast<CampaignLogTab*>(page);
        // Loaded only when the tab has stopped loading and holds exactly rows entries.
        return !tab->isLoading() && tab->model()->size() == rows;
    };
    log.fill = [](QWidget* page, std::vector<CampaignLogEntry>&& records) {
        static_cast<CampaignLogTab*>(page)->model()->setRecords(std::move(records));
    };
    // Reload reads the same executed-log path the spec measures.
    log.reload = [logPath](QWidget* page) { static_cast<CampaignLogTab*>(page)->load(logPath); };
    log.view = [](QWidget* page) -> QAbstractItemView* {
        return static_cast<CampaignLogTab*>(page)->findChild<QListView*>();
    };

    // The logs collection is emptied so it starts with no entries before fillBulk runs.
    return bench::runLists(app, argc, argv, [rows](DevServer& server) {
        fillCampaigns(server, rows);
        server.collection(1, "campaign_logs") = Json::array();
        server.fillBulk(rows, QStringLiteral("campaigns"));
    }, list, log);
}
