// The WhatsApp centre with 10,000 conversations from the devserver's bulk mode, each with a
// picture the devserver draws: both replies read as the service client reads them, the screen's
// own fill with the first frame painted, a reload over HTTP, the client's memory alone, and
// paging down while the pictures arrive.
//   BENCH_ROWS=n bench_whatsappcenter   (default 10000)
#include "ListFigures.h"
#include "core/messaging/WhatsAppService.h"
#include "features/whatsapp/screens/WhatsAppCenterScreen.h"

#include <QListView>
#include <QScrollBar>

namespace {

// Page by page, letting the pictures of each page arrive before the next one.
void waScrollWithPictures(QAbstractItemView* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> frames;
    for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i) {
        frames.push_back(bench::elapsedMs([&] {
            bar->setValue(bar->value() + bar->pageStep());
            view->viewport()->repaint();
        }));
        QTest::qWait(5);
        frames.push_back(bench::elapsedMs([&] { view->viewport()->repaint(); }));  // with what arrived
    }
    std::sort(frames.begin(), frames.end());
    bench::report("whatsapp centre: pages with pictures arriving, median frame", frames.empty() ? 0 : frames[frames.size() / 2],
                  "ms", "<= 16 ms");
    bench::report("whatsapp centre: pages with pictures arriving, worst frame", frames.empty() ? 0 : frames.back(), "ms",
                  "<= 16 ms");
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();

    using Rows = QList<WhatsAppConversation>;
    auto centre = bench::screenList<WhatsAppCenterScreen, Rows>(
        "whatsapp centre", QStringLiteral("/api/vendor/chat/conversations"),
        [](cjson::View data) { return WhatsAppService::conversationsOf(data); }, rows);
    // The account's reply is read beside the list's on every load.
    centre.secondEndpoint = QStringLiteral("/api/vendor/whatsapp/account-info");
    centre.readSecondInPlace = [](cjson::View data, Rows&) { (void)WhatsAppAccountInfo::fromJson(data); };
    centre.fill = [](QWidget* page, Rows&& conversations) {
        static_cast<WhatsAppCenterScreen*>(page)->applyConversations(std::move(conversations));
    };
    centre.view = [](QWidget* page) -> QAbstractItemView* {
        QAbstractItemView* view = bench::shownView(static_cast<WhatsAppCenterScreen*>(page)->list());
        waScrollWithPictures(view);
        return view;
    };

    return bench::runLists(app, argc, argv, [rows](DevServer& server) {
        server.collection(1, "contacts") = Json::array();
        server.collection(1, "messages") = Json::array();
        server.fillBulk(rows, QStringLiteral("whatsapp"));
        // Every row has a picture of its own, drawn by the devserver.
        int n = 0;
        for (Json& contact : server.collection(1, "contacts"))
            contact["avatar_url"] =
                QStringLiteral("%1/v1/create-qr-code/?size=96x96&data=avatar-%2").arg(server.origin()).arg(n++).toStdString();
    }, centre);
}
