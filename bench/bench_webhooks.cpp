// The webhook delivery log at 10,000 rows from the devserver's bulk mode: reply to first
// frame, a filter change, scrolling and peak memory.
#include "ListBench.h"
#include "core/api/ApiResponse.h"
#include "features/webhooks/WebhooksScreen.h"
#include "shared/controls/Chips.h"
#include "support/ScreenHarness.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>

namespace {
double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = qEnvironmentVariableIntValue("BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROWS") : 10000;
    ScreenHarness h;
    h.initTestCase();
    h.init();
    h.server.collection(1, "webhook_deliveries") = Json::array();
    h.server.fillBulk(rows, QStringLiteral("webhooks"));

    // Over real HTTP: request, devserver, reply, parse, classify, count, first frame.
    auto* page = h.mountAs(new WebhooksScreen, 1280, 720);
    const double endToEnd = bench::elapsedMs([&] {
        h.waitForFace(page, DataPage::Face::content, 30000);
        h.window->repaint();
    });

    // From the reply's bytes as the service sends them.
    const QByteArray body = cjson::dump(Json{{"reaction", 1},
                                             {"message", ""},
                                             {"data",
                                              {{"webhook_url", "https://hooks.corvani.test/v1/in/vnd_5f2c9a7e41"},
                                               {"signing_secret", std::string(48, 'k')},
                                               {"deliveries", h.server.collection(1, "webhook_deliveries")}}}});
    const double fromReply = bench::medianMs(5, [&] {
        const auto parsed = cjson::parse(body);
        const ApiResponse reply = ApiResponse::fromJson(*parsed, cjson::objectOrEmpty);
        page->_applyOverview(WebhooksOverview::fromJson(*reply.data));
        h.window->repaint();
    });

    // A chip pressed: the list refiltered and repainted.
    QPushButton* failed = page->findChild<QPushButton*>(QStringLiteral("chip_failed"));
    QPushButton* success = page->findChild<QPushButton*>(QStringLiteral("chip_success"));
    int flip = 0;
    const double filterChange = bench::medianMs(9, [&] {
        (flip++ % 2 ? success : failed)->click();
        h.window->repaint();
    });
    page->findChild<QPushButton*>(QStringLiteral("chip_all"))->click();
    const bench::ScrollFigures wide = bench::scrollPages(page->list()->cardView());
    h.resize(700);
    const bench::ScrollFigures narrow = bench::scrollPages(page->list()->cardView());

    std::printf("webhook delivery log of %d rows\n", page->model()->size());
    bench::report("request to first frame over HTTP", endToEnd, "ms", "-");
    bench::report("reply parsed, classified, counted, first frame (median of 5)", fromReply, "ms", "<= 60 ms");
    bench::report("filter chip changed and repainted (median of 9)", filterChange, "ms", "<= 16 ms");
    bench::report("1280 wide: page down, median frame", wide.medianMs, "ms", "< 16 ms");
    bench::report("1280 wide: page down, worst frame", wide.worstMs, "ms", "< 16 ms");
    bench::report("700 wide: page down, median frame", narrow.medianMs, "ms", "< 16 ms");
    bench::report("700 wide: page down, worst frame", narrow.worstMs, "ms", "< 16 ms");
    bench::report("peak resident memory", peakRssMb(), "MB", "<= 120 MB");
    h.cleanup();
    return 0;
}
