// The notifications centre with 10,000 rows: from the list reply's bytes to the first painted
// frame, a live row inserted at the top, a frame while scrolling, and the process's peak RSS.
#include "core/api/ApiResponse.h"
#include "core/notifications/LiveNotificationService.h"
#include "features/notifications/NotificationsRepository.h"
#include "features/notifications/NotificationsScreen.h"
#include "shared/list/RecordList.h"
#include "support/ScreenHarness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRows = 10000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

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

// The list reply exactly as the service sends it, newest first.
QByteArray listReplyBytes(DevServer& server)
{
    Json rows = Json::array();
    for (const Json& n : server.data()["notifications"])
        if (n.value("vendor_id", Json()) == Json(1))
            rows.insert(rows.begin(), n);
    return cjson::dump(Json{{"reaction", 1}, {"message", ""}, {"data", {{"notifications", std::move(rows)}}}});
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScreenHarness h;
    h.initTestCase();
    h.init();
    h.server.data()["notifications"] = Json::array();
    h.server.fillBulk(kRows, QStringLiteral("notifications"));
    const QByteArray bytes = listReplyBytes(h.server);

    std::vector<double> firstFrame, parseMs, readMs, showMs;
    NotificationsScreen* screen = nullptr;
    for (int round = 0; round < 7; ++round) {
        screen = new NotificationsScreen;
        h.mount(screen, 1280, 720);
        h.waitForFace(screen, DataPage::Face::content);
        QListView* view = screen->list()->cardView();
        QElapsedTimer timer;
        timer.start();
        const std::optional<Json> parsed = cjson::parse(bytes);
        const ApiResponse reply = ApiResponse::fromJson(*parsed, &cjson::objectOrEmpty);
        const qint64 parsedAt = timer.nsecsElapsed();
        Result<std::vector<NotificationRow>> rows = NotificationsRepository::readList(reply);
        const qint64 readAt = timer.nsecsElapsed();
        screen->applyLoaded(std::move(rows));
        view->viewport()->repaint();
        const qint64 paintedAt = timer.nsecsElapsed();
        firstFrame.push_back(double(paintedAt) / 1e6);
        parseMs.push_back(double(parsedAt) / 1e6);
        readMs.push_back(double(readAt - parsedAt) / 1e6);
        showMs.push_back(double(paintedAt - readAt) / 1e6);
        if (screen->model()->size() != kRows) {
            std::fprintf(stderr, "expected %d rows, got %d\n", kRows, screen->model()->size());
            return 1;
        }
    }

    std::vector<double> inserts;
    for (int i = 0; i < 200; ++i) {
        LiveNotificationEvent event;
        event.id = 1000000 + i;
        event.uid = QStringLiteral("ntf_bench_%1").arg(i);
        event.title = QStringLiteral("Live order #%1").arg(i);
        QElapsedTimer timer;
        timer.start();
        emit LiveNotificationService::instance()->incomingEventStream(event);
        inserts.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::vector<double> scrollFrames;
    QListView* view = screen->list()->cardView();
    QScrollBar* bar = view->verticalScrollBar();
    for (int step = 0; step < 200; ++step) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->maximum() * step / 200);
        view->viewport()->repaint();
        scrollFrames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::printf("notifications-first-frame-ms %.1f\n", median(firstFrame));
    std::printf("notifications-json-parse-ms %.1f\n", median(parseMs));
    std::printf("notifications-rows-read-ms %.1f\n", median(readMs));
    std::printf("notifications-model-and-paint-ms %.1f\n", median(showMs));
    std::printf("notifications-live-insert-ms %.3f\n", median(inserts));
    std::printf("notifications-scroll-frame-ms %.2f\n", median(scrollFrames));
    std::printf("notifications-peak-rss-mb %.1f\n", peakRssMb());
    h.cleanup();
    return 0;
}
