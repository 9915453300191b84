// The administrator's governance view with an activity log of 10,000 rows: the log reply read
// into records, reply to the Audit Logs tab's first painted frame, the longest event-loop block
// while a whole governance load (nine requests) is applied, scrolling, and the client's memory.
//   bench_admin_governance [rows]   (default 10000)
#include "core/api/ApiResponse.h"
#include "core/api/ReplyParser.h"
#include "devserver/routes/AdminStore.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"

#include "ListBench.h"

#include <QApplication>
#include <QListView>
#include <QTest>

namespace {

const QString kGovAdmin = QStringLiteral("admin@corvani.test");

AdminSystemGovernanceView* openGovernance(QWidget& window, int rows)
{
    auto* view = new AdminSystemGovernanceView(&window);
    bench::showPage(window, view);
    (void)QTest::qWaitFor([&] { return view->logModel()->size() >= rows; }, 60000);
    view->tabs()->setCurrentIndex(AdminSystemGovernanceView::auditTab);
    // The pages off screen are built a turn of the event loop apart after the load: a reload
    // measured from a settled view, as the list benchmarks measure theirs.
    (void)QTest::qWaitFor([&] { return view->pagesCurrent(); }, 60000);
    QTest::qWait(20);
    return view;
}

// The log reply's bytes read into records, as the reader thread does.
std::vector<AuditLogRecord> readLogs(const QByteArray& body)
{
    std::vector<AuditLogRecord> rows;
    const ViewReader read = [&rows](cjson::View data) { rows = auditLogsOf(data); };
    (void)parseReply(RawReply{200, HeaderList{{"Content-Type", "application/json"}}, body}, read);
    return rows;
}

int governanceClientOnly(char** argv, int rows)
{
    bench::adoptParentSession(argv);
    QWidget window;
    openGovernance(window, rows);
    window.grab();
    return bench::printClientMemory();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (const auto extra = bench::clientOnlyArgs(argc, argv)) {
        bench::prepareApp(app);
        return governanceClientOnly(argv, extra->value(0).toInt());
    }
    const int rows = bench::rowsArg(argc, argv);
    bench::ServerThread<DevServer> thread;
    QByteArray body;
    const bench::ThreadedStart start = bench::startThreaded(
        app, thread,
        [&](DevServer& server) {
            admin_routes::central(server)["activity_logs"] = Json::array();
            server.fillBulk(rows, QStringLiteral("audit-logs"));
            body = bench::replyBody(Json{{"logs", admin_routes::central(server)["activity_logs"]}});
        },
        kGovAdmin);
    if (!start.listening || start.token.isEmpty())
        return 1;

    const double parse = bench::medianMs(7, [&] { (void)readLogs(body); });

    QWidget window;
    AdminSystemGovernanceView* view = openGovernance(window, rows);
    if (view->logModel()->size() < rows)
        return 2;
    window.repaint();

    // From the reply's bytes to the first painted frame of the Audit Logs tab.
    const double firstFrame = bench::medianMs(7, [&] {
        view->logModel()->setRecords(readLogs(body));
        window.repaint();
    });

    // A whole governance load (nine requests, the log read on the reader thread, every tab
    // rebuilt) is what a reload measures here.
    std::printf("governance audit log of %d rows\n", view->logModel()->size());
    bench::reloadScrollAndReport(view, view->logList()->cardView(), parse, firstFrame, "longest event-loop block during a load (worst of 5)");
    delete view;
    bench::reportClientMemory("client alone, governance open",
                              bench::clientAloneMemory(thread.server().origin(), start.token, start.user, {QString::number(rows)}),
                              "<= 100 MB");
    return 0;
}
