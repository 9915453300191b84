// The lead pipeline and a campaign's executed log at 10,000 rows: the board (seven lists side
// by side), the list tab, and the logs sheet.
#include "ListBench.h"
#include "core/api/ApiClient.h"
#include "features/campaigns/CampaignsScreen.h"
#include "features/leads/LeadsRepository.h"
#include "features/leads/LeadsScreen.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"
#include "support/ScreenHarness.h"

#include <QApplication>
#include <QListView>
#include <qcoro/qcorotask.h>

namespace {

// Waits for a request's reply inside the event loop.
template <typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    [](QCoro::Task<T> t, std::optional<T>& o) -> QCoro::Task<> { o = co_await std::move(t); }(std::move(task), out);
    (void)QTest::qWaitFor([&] { return out.has_value(); }, 60000);
    return std::move(*out);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = qEnvironmentVariableIntValue("BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROWS") : 10000;
    ScreenHarness h;
    h.initTestCase();
    h.init();
    h.server.fillBulk(rows, QStringLiteral("leads"));
    h.server.fillBulk(rows, QStringLiteral("campaigns"));

    auto* screen = h.mountAs(new LeadsScreen, 1280, 720);
    const double boardEndToEnd = bench::elapsedMs([&] {
        h.waitForFace(screen->pipeline(), DataPage::Face::content, 60000);
        h.window->repaint();
    });
    std::printf("board of %d leads, list of %d leads, executed log of %d rows\n", rows + 40, rows + 40, rows);
    bench::report("board: request to first frame over HTTP", boardEndToEnd, "ms", "-");

    // From reply received: parse, fill every column, paint.
    const ApiResponse boardReply = await(ApiClient::get(QStringLiteral("/api/vendor/leads/pipeline")));
    const QByteArray boardBody = cjson::dump(Json{{"reaction", 1}, {"data", *boardReply.data}});
    const double boardFromReply = bench::medianMs(5, [&] {
        const ApiResponse reply = ApiResponse::fromJson(*cjson::parse(boardBody));
        std::vector<PipelineColumn> columns;
        for (const Json& c : cjson::list(reply.dataObject(), {"data"}, true))
            columns.push_back(PipelineColumn::fromJson(c));
        for (PipelineColumnView* view : screen->pipeline()->columns()) {
            for (PipelineColumn& c : columns)
                if (c.stageKey == view->column().stageKey)
                    view->model()->setRecords(std::move(c.leads));
        }
        h.window->repaint();
    });
    bench::report("board: reply received to first frame (median of 5)", boardFromReply, "ms", "<= 50 ms");
    const bench::ScrollFigures column = bench::scrollPages(screen->pipeline()->column(QStringLiteral("new_lead"))->list());
    bench::report("board column: page down, median frame", column.medianMs, "ms", "< 16 ms");
    bench::report("board column: page down, worst frame", column.worstMs, "ms", "< 16 ms");

    screen->tabs()->setCurrentIndex(1);
    const double listEndToEnd = bench::elapsedMs([&] {
        h.waitForFace(screen->leadList(), DataPage::Face::content, 60000);
        h.window->repaint();
    });
    bench::report("list: request to first frame over HTTP", listEndToEnd, "ms", "-");
    const ApiResponse listReply = await(ApiClient::get(QStringLiteral("/api/vendor/leads/list")));
    const QByteArray listBody = cjson::dump(Json{{"reaction", 1}, {"data", *listReply.data}});
    const double listFromReply = bench::medianMs(5, [&] {
        const ApiResponse reply = ApiResponse::fromJson(*cjson::parse(listBody));
        std::vector<CrmLead> leads;
        for (const Json& row : cjson::list(reply.dataObject(), {"data"}, true))
            leads.push_back(CrmLead::fromJson(row));
        screen->leadList()->model()->setRecords(std::move(leads));
        h.window->repaint();
    });
    bench::report("list: reply received to first frame (median of 5)", listFromReply, "ms", "<= 50 ms");
    const bench::ScrollFigures list = bench::scrollPages(screen->leadList()->list()->cardView());
    bench::report("list: page down, median frame", list.medianMs, "ms", "< 16 ms");
    bench::report("list: page down, worst frame", list.worstMs, "ms", "< 16 ms");
    bench::report("resident memory with the leads loaded", bench::rssMb(), "MB", "<= 120 MB");

    // A campaign's executed log.
    auto* campaigns = h.mountAs(new CampaignsScreen, 1280, 720);
    h.waitForFace(campaigns, DataPage::Face::content, 30000);
    const int row = campaigns->model()->find([](const BroadcastCampaign& c) { return c.uid == QLatin1String("cmp_bulk000001"); });
    CampaignLogTab* executed = nullptr;
    const double logsEndToEnd = bench::elapsedMs([&] {
        campaigns->showCampaignLogsSheet(campaigns->model()->at(row));
        (void)QTest::qWaitFor([&] {
            executed = h.window->findChild<CampaignLogTab*>(QStringLiteral("executedLogs"));
            return executed && !executed->isLoading();
        }, 60000);
        h.window->repaint();
    });
    bench::report("executed log: open to first frame over HTTP", logsEndToEnd, "ms", "-");
    const ApiResponse logReply = await(ApiClient::get(QStringLiteral("/api/vendor/campaigns/executed-logs/cmp_bulk000001")));
    const QByteArray logBody = cjson::dump(Json{{"reaction", 1}, {"data", *logReply.data}});
    const double logsFromReply = bench::medianMs(5, [&] {
        const ApiResponse reply = ApiResponse::fromJson(*cjson::parse(logBody));
        std::vector<CampaignLogEntry> entries;
        for (const Json& r : cjson::list(reply.dataObject(), {"data"}, true))
            entries.push_back(CampaignLogEntry::fromJson(r));
        executed->model()->setRecords(std::move(entries));
        h.window->repaint();
    });
    bench::report("executed log: reply received to first frame (median of 5)", logsFromReply, "ms", "<= 50 ms");
    std::printf("executed log rows shown: %d\n", executed->model()->size());
    h.cleanup();
    return 0;
}
