// The WhatsApp centre with 10,000 conversations from the devserver's bulk mode, each with a
// picture the devserver draws: both replies read, the model loaded with the first frame
// painted, the memory held, and scrolling a page at a time while the pictures arrive.
//   bench_whatsappcenter [rows]   (default 10000)
#include "BenchSession.h"
#include "ListBench.h"
#include "core/api/ApiResponse.h"
#include "features/whatsapp/screens/WhatsAppCenterScreen.h"
#include "core/messaging/WhatsAppService.h"
#include "shared/list/RecordList.h"

#include <QListView>
#include <QScrollBar>
#include <QTest>

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    bench::prepareApp(app);
    const int rows = bench::rowsArg(argc, argv);
    DevServer server;
    server.collection(1, "contacts") = Json::array();
    server.collection(1, "messages") = Json::array();
    server.fillBulk(rows, QStringLiteral("whatsapp"));
    if (!server.listen())
        return 1;
    // Every row has a picture of its own, drawn by the devserver.
    int n = 0;
    for (Json& contact : server.collection(1, "contacts"))
        contact["avatar_url"] = QStringLiteral("%1/v1/create-qr-code/?size=96x96&data=avatar-%2").arg(server.origin()).arg(n++).toStdString();
    if (!bench::signInVendor(server))
        return 1;

    QWidget window;
    window.resize(1280, 720);
    auto* page = new WhatsAppCenterScreen(&window);
    page->resize(window.size());
    window.show();
    WaConversationModel* model = page->model();
    if (!QTest::qWaitFor([&] { return model->size() >= rows && page->face() == DataPage::Face::content; }, 60000)) {
        std::fprintf(stderr, "the centre never loaded %d conversations\n", rows);
        return 1;
    }

    // Both replies as the service sends them, read into records.
    Json list = Json::array();
    for (const WhatsAppConversation& c : model->records())
        list.push_back(Json{{"uid", c.uid.toStdString()}, {"name", c.name.toStdString()},
                            {"phone_number", c.phoneNumber.toStdString()},
                            {"avatar_url", c.avatarUrl.value_or(QString()).toStdString()},
                            {"unread_count", c.unreadCount}, {"last_message", c.lastMessage.toStdString()},
                            {"last_message_time", c.lastMessageTime.value_or(QString()).toStdString()},
                            {"is_window_open", c.isWindowOpen}});
    const QByteArray listBody = bench::replyBody(Json{{"conversations", std::move(list)}});
    const QByteArray infoBody = bench::replyBody(Json{{"is_ready", true}, {"phone_number", "+91 98123 45670"},
                                                     {"token_expired", false}, {"unread_count", 1234}});
    QList<WhatsAppConversation> rowsRead;
    const double parseMs = bench::medianMs(7, [&] {
        const ApiResponse listReply = ApiResponse::fromJson(*cjson::parse(listBody));
        rowsRead = WhatsAppService::conversationsOf(*listReply.data);
        const ApiResponse infoReply = ApiResponse::fromJson(*cjson::parse(infoBody));
        (void)WhatsAppAccountInfo::fromJson(*infoReply.data);
    });
    QListView* view = page->list()->cardView();
    const double frameMs = bench::medianMs(7, [&] {
        model->setRecords(std::vector<WhatsAppConversation>(rowsRead.begin(), rowsRead.end()));
        view->viewport()->repaint();
    });
    bench::report("whatsapp-center-10k-replies-parsed-ms", parseMs, "ms", "<= 30");
    bench::report("whatsapp-center-10k-model-and-first-frame-ms", frameMs, "ms", "<= 50");
    bench::report("whatsapp-center-10k-rss-mb", bench::rssMb(), "MB", "<= 120");

    // Page by page, letting the pictures of each page arrive before the next one.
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
    bench::report("whatsapp-center-10k-scroll-frame-median-ms", frames.empty() ? 0 : frames[frames.size() / 2], "ms", "<= 16");
    bench::report("whatsapp-center-10k-scroll-frame-worst-ms", frames.empty() ? 0 : frames.back(), "ms", "<= 16");
    bench::report("whatsapp-center-10k-rss-after-scroll-mb", bench::rssMb(), "MB", "<= 120");
    return 0;
}
