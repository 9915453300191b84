// The webhook delivery log at 10,000 deliveries, and a filter chip pressed on it.
#include "ListFigures.h"
#include "features/webhooks/WebhooksScreen.h"
#include "shared/list/RecordList.h"

#include <QApplication>
#include <QPushButton>

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();

    auto log = bench::screenList<WebhooksScreen, WebhooksOverview>(
        "webhook deliveries", QStringLiteral("/api/vendor/webhooks"), [](cjson::View data) { return WebhooksOverview::fromJson(data); },
        rows);
    log.fill = [](QWidget* page, WebhooksOverview&& overview) {
        static_cast<WebhooksScreen*>(page)->_applyOverview(std::move(overview));
    };
    log.view = [](QWidget* page) -> QAbstractItemView* {
        auto* screen = static_cast<WebhooksScreen*>(page);
        // A chip pressed refilters the list: measured here, once the list is loaded.
        QPushButton* failed = screen->findChild<QPushButton*>(QStringLiteral("chip_failed"));
        QPushButton* all = screen->findChild<QPushButton*>(QStringLiteral("chip_all"));
        if (failed && all) {
            int flip = 0;
            const double change = bench::medianMs(9, [&] {
                (flip++ % 2 ? all : failed)->click();
                screen->window()->repaint();
            });
            all->click();
            bench::report("webhook deliveries: filter chip changed and repainted (median of 9)", change, "ms", "<= 16 ms");
        }
        return bench::shownView(screen->list());
    };

    return bench::runLists(app, argc, argv, [rows](DevServer& server) {
        server.collection(1, "webhook_deliveries") = Json::array();
        server.fillBulk(rows, QStringLiteral("webhooks"));
    }, log);
}
