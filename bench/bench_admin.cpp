// The administrator's vendor list with a reply of 10,000 vendors, as a service that ignores
// per_page would send it: the reply read into records, reply to first painted frame, the
// longest event-loop block during a reload, scrolling, and the client's memory with it open.
//   bench_admin [rows]   (default 10000)
#include "core/api/ApiResponse.h"
#include "core/api/ReplyParser.h"
#include "core/auth/TokenManager.h"
#include "devserver/routes/BillingStore.h"
#include "features/super_admin/AdminRepository.h"
#include "features/super_admin/AdminVendorsView.h"
#include "shared/list/RecordList.h"

#include "ListBench.h"

#include <QApplication>
#include <QListView>
#include <QTest>

namespace {

const QString kAdmin = QStringLiteral("admin@corvani.test");

// Every vendor, whatever the query asks for.
void serveAllVendors(DevServer& server)
{
    server.route("GET", QStringLiteral("/api/central/vendors"), true, [&server](const DevServer::Request&) {
        const QHash<qint64, const Json*> plans = billing_routes::subscriptionsByVendor(server);
        Json rows = Json::array();
        for (const Json& v : server.data()["vendors"]) {
            const Json* plan = plans.value(v.value("id", qint64(0)));
            rows.push_back(Json{{"uid", v.value("uid", Json())},
                                {"title", v.value("title", Json())},
                                {"status", v.value("status", Json())},
                                {"store_name", v.value("store_name", Json())},
                                {"plan_name", plan ? plan->value("plan_title", Json()) : Json()},
                                {"created_at", v.value("created_at", Json())}});
        }
        return DevServer::Reply::ok(Json{{"vendors", rows}});
    });
}

AdminVendorsView* openView(QWidget& window, int rows)
{
    auto* view = new AdminVendorsView(&window);
    bench::showPage(window, view);
    (void)QTest::qWaitFor([&] { return view->model()->size() >= rows; }, 60000);
    return view;
}

// The client alone in this process: the vendor list open and painted.
int clientOnly(char** argv, int rows)
{
    bench::adoptParentSession(argv);
    QWidget window;
    openView(window, rows);
    window.grab();
    return bench::printClientMemory();
}

int measure(QApplication& app, int rows)
{
    bench::prepareApp(app);
    bench::ServerThread<DevServer> thread;
    QString token;
    Json user;
    thread.run([&] {
        DevServer& server = thread.server();
        if (!server.listen())
            return;
        server.data()["vendors"] = Json::array();
        server.fillBulk(rows, QStringLiteral("vendors"));
        serveAllVendors(server);
        token = server.issueToken(kAdmin);
        user = server.publicUser(*server.findUserByLogin(kAdmin));
    });
    if (token.isEmpty())
        return 1;
    const QByteArray body = bench::serverReply(thread, [](DevServer& server) { return Json{{"vendors", server.data()["vendors"]}}; });
    TestEnv::resetSession();
    TestEnv::pointClientAt(thread.server());
    TokenManager::saveSession(token, user).waitForFinished();

    // The reply's bytes read into records, as the service client and the repository do.
    const HeaderList headers{{"Content-Type", "application/json"}};
    const auto readReply = [&] {
        std::vector<VendorAccount> rows;
        const ViewReader read = [&rows](cjson::View data) { rows = AdminRepository::readVendors(data); };
        (void)parseReply(RawReply{200, headers, body}, read);
        return rows;
    };
    const double parse = bench::medianMs(7, [&] { (void)readReply(); });

    QWidget window;
    AdminVendorsView* view = openView(window, rows);
    if (view->model()->size() < rows)
        return 2;

    // From the reply's bytes to the first painted frame of the list.
    const double firstFrame = bench::medianMs(7, [&] {
        view->model()->setRecords(readReply());
        window.repaint();
    });

    std::printf("administrator vendor list of %d rows\n", view->model()->size());
    bench::reloadScrollAndReport(view, view->list()->cardView(), parse, firstFrame, "longest event-loop block during a reload (worst of 5)");
    delete view;
    bench::reportClientMemory("client alone, vendor list open",
                              bench::clientAloneMemory(thread.server().origin(), token, user, {QString::number(rows)}),
                              "<= 100 MB");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmark(argc, argv, clientOnly, measure); }
