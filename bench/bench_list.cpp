// The kit's list at 10,000 rows: what every list screen costs at the least.
#include "ListBench.h"
#include "core/api/ApiResponse.h"
#include "support/DemoListScreen.h"
#include "support/ScreenHarness.h"

#include <QApplication>
#include <QListView>
#include <QTableView>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // BENCH_ROWS is used only when positive; unset, zero, negative or unparsable values give
    // 10,000.
    const int rows = qEnvironmentVariableIntValue("BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROWS") : 10000;
    ScreenHarness h;
    // The harness's test hooks are called in the order a test run calls them.
    h.initTestCase();
    h.init();
    demo_list::serve(h.server, rows);

    // Over real HTTP: request, devserver, reply, parse, model, first frame.
    auto* page = h.mountAs(new DemoListScreen, 1280, 720);
    // Covers the wait for the content face (up to 30 s) and one full repaint.
    const double endToEnd = bench::elapsedMs([&] {
        h.waitForFace(page, DataPage::Face::content, 30000);
        h.window->repaint();
    });

    // From reply received: the body as the service sends it, read and shown.
    QByteArray body;
    {
        // The body is rebuilt from the records just loaded, with the same fields, so the parse
        // stage reads the same rows as the HTTP stage.
        Json list = Json::array();
        for (const DemoItem& item : page->model->records())
            list.push_back(Json{{"uid", item.uid.toStdString()}, {"name", item.name.toStdString()},
                                {"phone_number", item.phone.toStdString()}, {"unread_count", item.unread}});
        body = cjson::dump(Json{{"reaction", 1}, {"message", ""}, {"data", list}});
    }
    // Each of the 5 runs parses, converts and replaces the model's records, then repaints.
    const double fromReply = bench::medianMs(5, [&] {
        const auto parsed = cjson::parse(body);
        const ApiResponse reply = ApiResponse::fromJson(*parsed);
        auto result = readReply<std::vector<DemoItem>>(reply, QString(), [](const Json& data) {
            std::vector<DemoItem> out;
            out.reserve(data.size());
            for (const Json& row : data)
                out.push_back(DemoItem::fromJson(row));
            return out;
        });
        page->model->setRecords(result.take());
        h.window->repaint();
    });
    const bench::ScrollFigures table = bench::scrollPages(page->list->tableView());
    // The card view is scrolled after the window is narrowed to 700.
    h.resize(700);
    const bench::ScrollFigures cards = bench::scrollPages(page->list->cardView());

    std::printf("list of %d rows (kit demo list)\n", page->model->size());
    bench::report("request to first frame over HTTP", endToEnd, "ms", "-");
    bench::report("reply received to first frame (median of 5)", fromReply, "ms", "<= 50 ms");
    bench::report("table: page down, median frame", table.medianMs, "ms", "< 16 ms");
    bench::report("table: page down, worst frame", table.worstMs, "ms", "< 16 ms");
    bench::report("cards: page down, median frame", cards.medianMs, "ms", "< 16 ms");
    bench::report("cards: page down, worst frame", cards.worstMs, "ms", "< 16 ms");
    bench::report("resident memory after the load", bench::rssMb(), "MB", "-");
    h.cleanup();
    return 0;
}
