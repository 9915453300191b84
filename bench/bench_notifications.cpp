// The notifications centre at 10,000 rows, and a live row arriving at the top of it.
#include "ListFigures.h"
#include "core/notifications/LiveNotificationService.h"
#include "features/notifications/NotificationsRepository.h"
#include "features/notifications/NotificationsScreen.h"
#include "shared/list/RecordList.h"

#include <QApplication>

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();

    // Starts from the shared screen spec; `fill` and `view` are replaced below.
    auto centre = bench::screenList<NotificationsScreen, NotificationList>(
        "notifications", QStringLiteral("/api/vendor/notifications/list"),
        &NotificationsRepository::listOf, rows);
    // Records go through the screen's own `applyLoaded`, wrapped as a successful result.
    centre.fill = [](QWidget* page, NotificationList&& records) {
        static_cast<NotificationsScreen*>(page)->applyLoaded(Result<NotificationList>::success(std::move(records)));
    };
    // `view` is asked for once the list is loaded. The live inserts are timed here, against the
    // full list, before the view is returned for scrolling.
    centre.view = [](QWidget* page) -> QAbstractItemView* {
        auto* screen = static_cast<NotificationsScreen*>(page);
        // Live rows arrive at the top of the loaded list: measured here, once it is loaded.
        std::vector<double> inserts;
        for (int i = 0; i < 200; ++i) {
            LiveNotificationEvent event;
            event.id = 1000000 + i;
            event.uid = QStringLiteral("ntf_bench_%1").arg(i);
            event.title = QStringLiteral("Live order #%1").arg(i);
            // Each event has its own id and uid. The time covers only the signal's emit and
            // whatever it runs before returning.
            inserts.push_back(bench::elapsedMs([&] { emit LiveNotificationService::instance()->incomingEventStream(event); }));
        }
        bench::report("notifications: a live row at the top (median of 200)", bench::median(inserts), "ms", "<= 1 ms");
        return bench::shownView(screen->list());
    };

    return bench::runLists(app, argc, argv, [rows](DevServer& server) {
        // The stored notifications are emptied, so the centre holds only the bulk rows.
        server.data()["notifications"] = Json::array();
        server.fillBulk(rows, QStringLiteral("notifications"));
    }, centre);
}
