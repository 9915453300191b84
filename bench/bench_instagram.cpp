// The DM Inbox with 10,000 conversations from the devserver: the reply parsed, the model
// loaded and the list's first frame painted (aim <= 50 ms), and the peak RSS (aim <= 120 MB).
#include "core/api/ApiResponse.h"
#include "features/instagram/InstagramScreen.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"

#include "ListBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTest>
#include <algorithm>
#include <cstdio>


int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    constexpr int rows = 10000;
    DevServer server;
    if (!bench::startWithBulk(app, server, "instagram_conversations", QStringLiteral("instagram"), rows))
        return 1;

    // The page as a user opens it, with its DM tab shown, loaded through the devserver.
    QWidget window;
    window.resize(1280, 720);
    auto* page = new InstagramScreen(&window);
    page->resize(window.size());
    window.show();
    page->tabs()->setCurrentIndex(1);
    if (!QTest::qWaitFor([&] { return page->conversationModel()->size() == rows; }, 20000)) {
        std::fprintf(stderr, "the page never loaded %d conversations\n", rows);
        return 1;
    }

    // The reply's body as the service sends it.
    const QByteArray body = cjson::dump(Json{{"reaction", 1}, {"message", ""},
        {"data", {{"data", server.collection(1, "instagram_conversations")}}}});
    QListView* view = page->conversationList()->cardView();
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
        page->conversationModel()->clear();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        const ApiResponse reply = ApiResponse::fromJson(*cjson::parse(body), cjson::objectOrEmpty);
        page->conversationModel()->setRecords(conversationsFromJson(*reply.data));
        view->viewport()->repaint();  // the first frame of the list
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Scrolling to the end paints the far rows too.
        view->scrollToBottom();
        view->viewport()->repaint();
    }
    std::sort(runs.begin(), runs.end());
    std::printf("ig-dm-10k-first-frame-ms %.1f (median of %zu; aim <= 50)\n", runs[runs.size() / 2], runs.size());
    std::printf("ig-dm-10k-peak-rss-mb %.1f (aim <= 120)\n", bench::peakRssMb());
    return 0;
}
