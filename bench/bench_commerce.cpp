// The commerce catalogue with 10,000 products from the devserver's bulk mode, through the
// hub's own loader: the reply read into records, the reply to the first painted frame (table
// and cards), the longest event-loop block during a reload, scrolling, and the client's memory.
//   bench_commerce [rows]   (default 10000)
#include "core/api/ApiResponse.h"
#include "core/api/ReplyParser.h"
#include "features/commerce/CommerceRecords.h"
#include "features/commerce/CommerceScreen.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/ReadingPlace.h"
#include "shared/list/RecordList.h"

#include "ListBench.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Opens the hub on its Catalog tab and waits for `rows` products.
CommerceScreen* openCatalog(QWidget& window, int rows)
{
    auto* hub = new CommerceScreen(&window);
    bench::showPage(window, hub);
    hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
    return QTest::qWaitFor([&] { return hub->catalogueModel()->size() == rows; }, 60000) ? hub : nullptr;
}

// A page of a commerce list as the service sends it: every row, and their count.
Json listPage(const Json& all) { return Json{{"data", all}, {"total", qint64(all.size())}}; }

int clientOnly(char** argv, int rows)
{
    bench::adoptParentSession(argv);
    QWidget window;
    if (!openCatalog(window, rows))
        return 3;
    window.grab();
    return bench::printClientMemory();
}

int measure(QApplication& app, int rows)
{
    bench::ServerThread<DevServer> thread;
    const bench::ThreadedStart start = bench::startWithBulk(app, thread, "commerce_products", QStringLiteral("commerce"), rows);
    if (!start.listening)
        return 1;

    // The reply as the service sends it (image addresses as the list serves them).
    const QByteArray body = bench::serverReply(thread, [](DevServer& server) { return listPage(server.collection(1, "commerce_products")); });

    // Read as the hub's repository reads it on its worker: parse, envelope, records.
    std::vector<double> parseMs;
    for (int round = 0; round < 7; ++round) {
        parseMs.push_back(bench::elapsedMs([&] {
            commerce::ListPage<commerce::Product> page;
            const ViewReader read = [&page](cjson::View data) { page = commerce::listPageOf<commerce::Product>(data); };
            (void)parseReply(RawReply{200, {{"Content-Type", "application/json"}}, body}, read);
        }));
    }

    QWidget window;
    CommerceScreen* hub = openCatalog(window, rows);
    if (!hub)
        return 2;
    // Records to the first painted frame, in the table and in the cards.
    std::vector<commerce::Product> records = hub->catalogueModel()->records();
    const auto firstFrame = [&](int width) {
        window.resize(width, 720);
        hub->resize(window.size());
        QCoreApplication::processEvents();
        std::vector<double> ms;
        for (int round = 0; round < 7; ++round) {
            std::vector<commerce::Product> copy = records;
            hub->catalogueModel()->clear();
            window.repaint();
            ms.push_back(bench::elapsedMs([&] {
                hub->catalogueModel()->setRecords(std::move(copy));
                hub->catalog()->showContent();
                window.repaint();
            }));
        }
        return median(ms);
    };
    const double tableFrame = firstFrame(1280);
    const bool table = hub->catalog()->list()->showsTable();
    const double cardFrame = firstFrame(700);
    const bool cards = !hub->catalog()->list()->showsTable();

    // The hub's reload (refresh) while a 1 ms probe measures how long the loop is held.
    window.resize(1280, 720);
    hub->resize(window.size());
    QCoreApplication::processEvents();
    const auto catalogueReload = [&](double* framedMs) {
        return bench::reloadBlockMs([&] { hub->_loadProducts(); },
                                    [&] { return hub->catalog()->face() == DataPage::Face::content; }, 60000, framedMs);
    };
    // For a profiler: only reloads of the catalogue.
    if (const int profileReloads = qEnvironmentVariableIntValue("BENCH_PROFILE_RELOADS")) {
        for (int round = 0; round < profileReloads; ++round)
            std::printf("reload block %.2f\n", catalogueReload(nullptr));
        return 0;
    }
    std::vector<double> blocks, reloads;
    for (int round = 0; round < 5; ++round) {
        double framed = 0;
        blocks.push_back(catalogueReload(&framed));
        reloads.push_back(framed);
    }

    const bench::ScrollFigures tableScroll = bench::scrollPages(hub->catalog()->list()->tableView());
    // A reload whose rows changed, read halfway down the table: a product gone above the one
    // read, and the one read gone (found again by record among all the rows).
    double droppedAbove = 0, droppedRead = 0;
    for (int round = 0; round < 3; ++round) {
        for (const bool readGone : {false, true}) {
            QTableView* table = hub->catalog()->list()->tableView();
            table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
            bench::serveFor(20);
            std::vector<commerce::Product> changed = records;
            const int row = readGone ? ReadingPlace::of(table).row : 0;
            if (row >= 0 && size_t(row) < changed.size())
                changed.erase(changed.begin() + row);
            const double ms = bench::longestBlockMs([&] { hub->catalogueModel()->setRecords(std::move(changed)); });
            (readGone ? droppedRead : droppedAbove) = std::max(readGone ? droppedRead : droppedAbove, ms);
        }
    }

    window.resize(700, 720);
    hub->resize(window.size());
    QCoreApplication::processEvents();
    const bench::ScrollFigures cardScroll = bench::scrollPages(hub->catalog()->list()->cardView());

    std::printf("commerce catalogue: %d products, reply %.2f MB; table shown %s, cards shown %s\n", rows,
                body.size() / 1048576.0, table ? "yes" : "no", cards ? "yes" : "no");
    bench::report("reply parsed into records (median of 7)", median(parseMs), "ms", "<= 15 ms");
    bench::report("table: records to first painted frame (median of 7)", tableFrame, "ms", "-");
    bench::report("cards: records to first painted frame (median of 7)", cardFrame, "ms", "-");
    bench::report("table: reply to first painted frame", median(parseMs) + tableFrame, "ms", "<= 30 ms");
    bench::report("cards: reply to first painted frame", median(parseMs) + cardFrame, "ms", "<= 30 ms");
    bench::report("reload through the devserver (median of 5)", median(reloads), "ms", "-");
    bench::report("longest event-loop block during a reload (worst of 5)", *std::max_element(blocks.begin(), blocks.end()),
                  "ms", "<= 16 ms");
    bench::report("table: page down, worst frame", tableScroll.worstMs, "ms", "<= 16 ms");
    bench::report("table: changed reload halfway down, a row gone above (worst of 3)", droppedAbove, "ms", "<= 16 ms");
    bench::report("table: changed reload halfway down, the row read gone (worst of 3)", droppedRead, "ms", "<= 16 ms");
    bench::report("cards: page down, worst frame", cardScroll.worstMs, "ms", "<= 16 ms");

    // The Orders tab over its own loader: 10,000 orders.
    const QByteArray ordersBody = bench::serverReply(thread, [rows](DevServer& server) {
        Json& all = server.collection(1, "commerce_orders");
        all.erase(all.begin(), all.end() - rows);  // the generated ones only
        return listPage(all);
    });
    std::vector<double> orderParseMs;
    // For a profiler: BENCH_PROFILE_READS=n reads the orders' reply n times and stops.
    const int orderReads = qMax(7, qEnvironmentVariableIntValue("BENCH_PROFILE_READS"));
    for (int round = 0; round < orderReads; ++round)
        orderParseMs.push_back(bench::elapsedMs([&] {
            commerce::ListPage<commerce::Order> page;
            const ViewReader read = [&page](cjson::View data) { page = commerce::listPageOf<commerce::Order>(data); };
            (void)parseReply(RawReply{200, {{"Content-Type", "application/json"}}, ordersBody}, read);
        }));
    if (qEnvironmentVariableIsSet("BENCH_PROFILE_READS")) {
        std::printf("orders read %.2f (least %.2f)\n", median(orderParseMs), *std::min_element(orderParseMs.begin(), orderParseMs.end()));
        return 0;
    }
    hub->tabs()->setCurrentIndex(CommerceScreen::ordersTab);
    (void)QTest::qWaitFor([&] { return hub->orderModel()->size() == rows; }, 60000);
    std::vector<commerce::Order> orders = hub->orderModel()->records();
    std::vector<double> orderFrame, orderBlocks;
    for (int round = 0; round < 7; ++round) {
        std::vector<commerce::Order> copy = orders;
        hub->orderModel()->clear();
        window.repaint();
        orderFrame.push_back(bench::elapsedMs([&] {
            hub->orderModel()->setRecords(std::move(copy));
            hub->tabPage(CommerceScreen::ordersTab)->showContent();
            window.repaint();
        }));
    }
    for (int round = 0; round < 5; ++round)
        orderBlocks.push_back(bench::reloadBlockMs(
            [&] { hub->_loadOrders(); },
            [&] { return hub->tabPage(CommerceScreen::ordersTab)->face() == DataPage::Face::content; }, 60000));
    const bench::ScrollFigures orderScroll = bench::scrollPages(hub->cardsTab(CommerceScreen::ordersTab)->list()->cardView());
    std::printf("commerce orders: %d orders, reply %.2f MB\n", hub->orderModel()->size(), ordersBody.size() / 1048576.0);
    bench::report("orders: reply parsed into records (median of 7)", median(orderParseMs), "ms", "<= 10 ms");
    bench::report("orders: reply to first painted frame", median(orderParseMs) + median(orderFrame), "ms", "<= 30 ms");
    bench::report("orders: longest event-loop block during a reload", *std::max_element(orderBlocks.begin(), orderBlocks.end()),
                  "ms", "<= 16 ms");
    bench::report("orders: page down, worst frame", orderScroll.worstMs, "ms", "<= 16 ms");
    delete hub;
    bench::reportClientMemory("client alone, catalogue open", bench::clientAloneMemory(start.token.isEmpty() ? QString() : thread.server().origin(), start.token, start.user, {QString::number(rows)}), "<= 100 MB");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmark(argc, argv, clientOnly, measure); }
