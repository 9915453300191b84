// The webhook delivery log at 10,000 deliveries, a filter chip pressed on it, and the payload
// inspector opened on a delivery whose payload is 131,072 characters of base64 (aim <= 100 ms).
#include "ListFigures.h"
#include "features/webhooks/WebhooksScreen.h"
#include "shared/list/RecordList.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

namespace {
// The payload length sought by the inspector step and cut to by the seeding below; 131,072 base64
// characters encode exactly 98,304 bytes (131,072 / 4 × 3).
constexpr int kLongPayload = 131072;
}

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
            // Odd-numbered runs press the failed chip and even-numbered runs press the all chip,
            // so the nine timed runs alternate: failed, all, failed, and so on, ending on failed.
            int flip = 0;
            const double change = bench::medianMs(9, [&] {
                (flip++ % 2 ? all : failed)->click();
                screen->window()->repaint();
            });
            // Puts the full list back after the last timed press, so the payload lookup and the
            // view returned below see every delivery.
            all->click();
            bench::report("webhook deliveries: filter chip changed and repainted (median of 9)", change, "ms", "<= 16 ms");
        }
        // The delivery with the long payload: opened, painted and closed.
        const int longRow = screen->model()->find([](const WebhookDelivery& d) { return d.payload.size() >= kLongPayload; });
        if (longRow >= 0) {
            const double open = bench::medianMs(5, [&] {
                screen->_inspectPayload(longRow);
                // The dialog is found by its object name; it is deleted each run so the next run's
                // lookup finds the newly opened one rather than a stale one.
                if (auto* inspector = screen->findChild<QDialog*>(QStringLiteral("payloadInspector"))) {
                    (void)inspector->grab();
                    delete inspector;
                }
            });
            bench::report("payload inspector, 131,072 chars of base64: opened and painted", open, "ms", "<= 100");
        }
        return bench::shownView(screen->list());
    };

    return bench::runLists(app, argc, argv, [rows](DevServer& server) {
        // Emptied first so only the bulk rows are in the collection.
        server.collection(1, "webhook_deliveries") = Json::array();
        server.fillBulk(rows, QStringLiteral("webhooks"));
        Json& deliveries = server.collection(1, "webhook_deliveries");
        // Guards the access to the first delivery when no rows were seeded.
        if (!deliveries.empty()) {
            QByteArray bytes;
            // Builds raw bytes until there are 98,304 of them; their base64 is 131,072 characters,
            // and `left` keeps exactly that many.
            for (int i = 0; bytes.size() < kLongPayload * 3 / 4; ++i)
                bytes.append(char(i * 131 % 251));
            deliveries[0]["payload"] = bytes.toBase64().left(kLongPayload).toStdString();
        }
    }, log);
}
