// A WhatsApp chat of 10,000 messages from the devserver: the reply read into records as the
// client reads it (aim <= 10 ms), reply to the first painted frame through the screen's own step
// (aim <= 30 ms), scrolling a page at a time (worst frame aim <= 16 ms), the longest block of
// the event loop while a background refresh brings the same 10,000 messages (aim <= 16 ms; the
// devserver answers from a thread of its own, so only the client's share counts), and the
// resident memory of the client alone in a process of its own: with the chat open (aim <= 100 MB)
// and after 100 refreshes (aim: within 5 MB of the RSS after the first).
#include "core/auth/TokenManager.h"
#include "devserver/DevServer.h"
#include "features/whatsapp/screens/WhatsAppChatScreen.h"
#include "support/TestEnv.h"
#include "ui/theme/AppTheme.h"

#include "ListBench.h"
#include "core/api/ReplyParser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotask.h>

namespace {

QWidget* openBulkChat(QWidget& window)
{
    window.resize(1280, 720);
    auto* page = new WhatsAppChatScreen(QStringLiteral("ct_bulk_chat"), QStringLiteral("Bulk Chat"),
                                        QStringLiteral("919800012345"), true, &window);
    page->resize(window.size());
    window.show();
    return page;
}

constexpr const char* kRefreshes = "refreshes";

// The client alone: the chat open with its messages, then its memory ("rss peak"); or, asked for
// its refreshes, the memory after the first background refresh and after 100 more
// ("after-100 after-first").
int chatClientOnly(char** argv, int rows, bool refreshes)
{
    bench::adoptParentSession(argv);
    WhatsAppChatScreen::setRefreshIntervalForTesting(std::chrono::hours(1));
    QWidget window;
    auto* page = static_cast<WhatsAppChatScreen*>(openBulkChat(window));
    if (!QTest::qWaitFor([&] { return page->messageModel()->size() == rows; }, 60000))
        return 3;
    QTest::qWait(400);
    if (!refreshes)
        return bench::printClientMemory();
    QCoro::waitFor(page->fetchMessages(true));
    QCoreApplication::processEvents();
    const double first = bench::rssMb();
    for (int i = 0; i < 100; ++i)
        QCoro::waitFor(page->fetchMessages(true));
    QCoreApplication::processEvents();
    std::printf("%.2f %.2f\n", bench::rssMb(), first);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setStyleSheet(AppTheme::lightTheme().styleSheet());
    TestEnv::isolateFolders();
    if (const auto extra = bench::clientOnlyArgs(argc, argv))
        return chatClientOnly(argv, 10000, extra->contains(QLatin1String(kRefreshes)));
    bench::ServerThread<DevServer> serverThread;
    DevServer& server = serverThread.server();
    constexpr int rows = 10000;
    bool listening = false;
    QString token;
    Json user;
    serverThread.run([&] {
        listening = server.listen();
        server.fillBulk(rows, QStringLiteral("whatsapp-messages"));
        token = server.issueToken(QStringLiteral("vendor@corvani.test"));
        user = server.publicUser(*server.findUserByLogin(QStringLiteral("vendor@corvani.test")));
    });
    if (!listening)
        return 1;
    TestEnv::resetSession();
    TestEnv::pointClientAt(server);
    TokenManager::saveSession(token, user).waitForFinished();
    WhatsAppChatScreen::setRefreshIntervalForTesting(std::chrono::hours(1));

    QWidget window;
    auto* page = static_cast<WhatsAppChatScreen*>(openBulkChat(window));
    if (!QTest::qWaitFor([&] { return page->messageModel()->size() == rows; }, 30000)) {
        std::fprintf(stderr, "the chat never loaded %d messages\n", rows);
        return 1;
    }
    QTest::qWait(400);

    // The reply's data as the service sends it.
    Json messages = Json::array();
    serverThread.run([&] {
        for (const Json& m : server.collection(1, "messages"))
            if (m.value("contact_uid", "") == "ct_bulk_chat")
                messages.push_back(m);
    });
    // The reply as the service sends it, read as the client reads it: in place from its document
    // on the reader thread, straight into records.
    const QByteArray body = bench::replyBody(Json{{"contact", {{"uid", "ct_bulk_chat"}, {"name", "Bulk Chat"}}}, {"messages", messages}});
    const HeaderList headers{{"Content-Type", "application/json"}};
    std::optional<ConversationChatData> parsed;
    const ViewReader read = [&parsed](cjson::View data) { parsed.emplace(ConversationChatData::fromJson(data)); };
    // For a profiler: only the reads, this many times.
    if (const int profileReads = qEnvironmentVariableIntValue("BENCH_PROFILE_READS")) {
        std::vector<double> times;
        for (int round = 0; round < profileReads; ++round) {
            parsed.reset();  // as in the measured rounds: the last records are freed outside the timing
            times.push_back(bench::elapsedMs([&] { (void)parseReply(RawReply{200, headers, body}, read); }));
        }
        std::sort(times.begin(), times.end());
        std::printf("read %.2f (least %.2f)\n", times[times.size() / 2], times.front());
        return 0;
    }
    std::vector<double> reads;
    for (int round = 0; round < 6; ++round) {
        parsed.reset();  // the last round's records are freed outside the timing, as the model frees them elsewhere
        reads.push_back(bench::elapsedMs([&] { (void)parseReply(RawReply{200, headers, body}, read); }));
    }
    reads.erase(reads.begin());  // the warm-up
    std::sort(reads.begin(), reads.end());
    bench::report("chat 10k: reply parsed into records (median of 5)", reads[reads.size() / 2], "ms", "<= 10");
    bench::report("  of which the text read into a document", bench::medianMs(5, [&] { (void)cjson::Document::parse(body); }),
                  "ms", "part");

    // Reply to first frame: the read, the screen's own step into an empty thread, a frame at the end.
    ChatListView* list = page->messageList();
    ChatMessageModel* model = page->messageModel();
    std::vector<double> frames;
    for (int round = 0; round < 5; ++round) {
        model->clear();
        list->viewport()->repaint();
        frames.push_back(bench::elapsedMs([&] {
            (void)parseReply(RawReply{200, headers, body}, read);
            page->applyChat(std::move(*parsed), false);
            list->doItemsLayout();
            list->scrollToBottom();
            list->viewport()->repaint();
        }));
    }
    std::sort(frames.begin(), frames.end());
    bench::report("chat 10k: reply to first painted frame", frames[frames.size() / 2], "ms", "<= 30");

    if (model->size() != rows) {
        std::fprintf(stderr, "the screen's fill left %d of %d messages\n", model->size(), rows);
        return 1;
    }
    // The list's scroll range follows its relayout, and the fill's glide to the end is over.
    QTest::qWait(600);
    const bench::ScrollFigures scroll = bench::scrollPages(list);
    bench::report("chat 10k: pages scrolled", scroll.pages, "", "all");
    bench::report("chat 10k: scroll a page, median frame", scroll.medianMs, "ms", "<= 16");
    bench::report("chat 10k: scroll a page, worst frame", scroll.worstMs, "ms", "<= 16");

    // The longest the event loop is held while a background refresh runs.
    bench::LoopBlockProbe probe;
    probe.start();
    QCoro::waitFor(page->fetchMessages(true));
    bench::report("chat 10k: background refresh, longest event-loop block", probe.stop(), "ms", "<= 16");

    bench::report("chat 10k: RSS with the chat open, devserver in process", bench::rssMb(), "MB", "informative");
    for (int i = 0; i < 100; ++i)
        QCoro::waitFor(page->fetchMessages(true));
    QCoreApplication::processEvents();
    bench::report("chat 10k: RSS after 100 refreshes, devserver in process", bench::rssMb(), "MB", "flat");
    bench::reportClientMemory("chat 10k: client alone, chat open",
                              bench::clientAloneMemory(server.origin(), token, user), "<= 100");
    // The same two figures of a run that refreshes: after 100 refreshes, and after the first.
    const bench::ClientMemory refreshed =
        bench::clientAloneMemory(server.origin(), token, user, {QString::fromLatin1(kRefreshes)});
    if (refreshed.ran) {
        bench::report("chat 10k: client alone, RSS after the first refresh", refreshed.peak, "MB", "informative");
        bench::report("chat 10k: client alone, RSS after 100 more refreshes", refreshed.rss, "MB", "informative");
        bench::report("chat 10k: client alone, growth over 100 refreshes", refreshed.rss - refreshed.peak, "MB", "<= 5");
    } else {
        std::printf("chat 10k: the client-only refresh run failed\n");
    }
    return 0;
}
