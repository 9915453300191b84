// The unified inbox with 10,000 conversations from the devserver's bulk mode, and a thread of
// 10,000 messages: the reply read, the model loaded with the first frame painted, the memory
// held with them shown, scrolling a page at a time, and a reply sent into that thread (one
// row inserted, not a reload, and the frame that shows it).
//   bench_inbox [rows]   (default 10000)
#include "ListBench.h"
#include "core/api/ApiResponse.h"
#include "core/auth/TokenManager.h"
#include "devserver/DevServer.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "shared/messaging/MessageComposer.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "support/TestEnv.h"
#include "ui/theme/AppTheme.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace {
// A reply's body as the service sends it, around `data`.
QByteArray replyBody(Json data)
{
    return cjson::dump(Json{{"reaction", 1}, {"message", ""}, {"data", std::move(data)}});
}
}  // namespace

// The page as the shell shows it, loaded through the devserver; false when the list never
// filled.
bool openInbox(QWidget& window, UnifiedInboxScreen*& page, int rows, int timeoutMs)
{
    window.resize(1280, 720);
    page = new UnifiedInboxScreen(&window);
    page->resize(window.size());
    window.show();
    ConversationModel* model = page->conversationModel();
    return QTest::qWaitFor([&] { return model->size() >= rows && !page->isLoadingMessages(); }, timeoutMs);
}

// The client alone: the inbox with its conversations and the 10,000-message thread open, then
// its memory.
int inboxClientOnly(QApplication& app, char** argv, int rows)
{
    bench::prepareApp(app);
    bench::adoptParentSession(argv);
    QWidget window;
    UnifiedInboxScreen* page = nullptr;
    if (!openInbox(window, page, rows, 60000))
        return 3;
    ConversationModel* model = page->conversationModel();
    const int chat = model->find([](const inbox::Row& r) { return inbox::textOf(*r, "uid") == QLatin1String("ct_bulk_chat"); });
    if (chat < 0)
        return 4;
    page->selectConversation(model->at(chat));
    if (!QTest::qWaitFor([&] { return page->messageModel()->size() >= rows && !page->isLoadingCustomer(); }, 60000))
        return 5;
    QTest::qWait(400);
    return bench::printClientMemory();
}

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (const auto extra = bench::clientOnlyArgs(argc, argv))
        return inboxClientOnly(app, argv, extra->value(0).toInt());
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    DevServer server;
    if (!bench::startWithBulk(app, server, "inbox_threads", QStringLiteral("inbox"), rows))
        return 1;
    server.fillBulk(rows, QStringLiteral("whatsapp-messages"));

    QWidget window;
    UnifiedInboxScreen* page = nullptr;
    if (!openInbox(window, page, rows, 30000)) {
        std::fprintf(stderr, "the page never loaded %d conversations\n", rows);
        return 1;
    }
    ConversationModel* model = page->conversationModel();

    // The list: parse, then the model and the first frame.
    Json list = Json::array();
    for (const inbox::Row& row : model->records())
        list.push_back(*row);
    const QByteArray listBody = replyBody(Json{{"data", std::move(list)}, {"unread_totals", {{"whatsapp", 3}, {"instagram", 7}}}});
    ApiResponse reply;
    const double parseMs = bench::medianMs(7, [&] { reply = ApiResponse::fromJson(*cjson::parse(listBody), cjson::objectOrEmpty); });
    QListView* view = page->conversationList();
    const double frameMs = bench::medianMs(7, [&] {
        model->setRecords(inbox::rowsOf(*reply.data));
        view->viewport()->repaint();
    });
    bench::report("inbox-10k-reply-parsed-ms", parseMs, "ms", "<= 30");
    bench::report("inbox-10k-model-and-first-frame-ms", frameMs, "ms", "<= 50");
    bench::report("inbox-10k-rss-mb-devserver-in-process", bench::rssMb(), "MB", "informative");
    const bench::ScrollFigures listScroll = bench::scrollPages(view);
    bench::report("inbox-10k-scroll-page-median-ms", listScroll.medianMs, "ms", "<= 16");
    bench::report("inbox-10k-scroll-page-worst-ms", listScroll.worstMs, "ms", "<= 16");

    // The thread: 10,000 messages of one WhatsApp conversation.
    const int chat = model->find([](const inbox::Row& r) { return inbox::textOf(*r, "uid") == QLatin1String("ct_bulk_chat"); });
    if (chat < 0) {
        std::fprintf(stderr, "the bulk chat is not listed\n");
        return 1;
    }
    page->selectConversation(model->at(chat));
    MessageModel* messages = page->messageModel();
    if (!QTest::qWaitFor([&] { return messages->size() >= rows && !page->isLoadingCustomer(); }, 30000)) {
        std::fprintf(stderr, "the thread never loaded\n");
        return 1;
    }
    QTest::qWait(400);
    Json thread = Json::array();
    for (const Json& m : messages->records())
        thread.push_back(m);
    const QByteArray threadBody = replyBody(Json{{"data", std::move(thread)}});
    const double threadParseMs =
        bench::medianMs(5, [&] { reply = ApiResponse::fromJson(*cjson::parse(threadBody), cjson::objectOrEmpty); });
    QListView* threadView = page->messageList();
    const double threadFrameMs = bench::medianMs(5, [&] {
        messages->setRecords(inbox::objectsOf(*reply.data));
        threadView->scrollToBottom();
        threadView->viewport()->repaint();
    });
    bench::report("inbox-thread-10k-reply-parsed-ms", threadParseMs, "ms", "<= 30");
    bench::report("inbox-thread-10k-model-and-frame-at-end-ms", threadFrameMs, "ms", "<= 50");
    bench::report("inbox-thread-10k-rss-mb-devserver-in-process", bench::rssMb(), "MB", "informative");
    const bench::ScrollFigures threadScroll = bench::scrollPages(threadView);
    bench::report("inbox-thread-10k-scroll-page-median-ms", threadScroll.medianMs, "ms", "<= 16");
    bench::report("inbox-thread-10k-scroll-page-worst-ms", threadScroll.worstMs, "ms", "<= 16");

    // A reply into that thread: one real send, then the insertion with its frame alone.
    int inserted = 0;
    int resets = 0;
    QObject::connect(messages, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(messages, &QAbstractItemModel::modelReset, [&] { ++resets; });
    const int before = messages->size();
    page->composer()->setText(QStringLiteral("Packed and on its way"));
    page->sendMessage();
    if (!QTest::qWaitFor([&] { return messages->size() == before + 1 && !page->isSending(); }, 10000)) {
        std::fprintf(stderr, "the reply never reached the thread\n");
        return 1;
    }
    if (inserted != 1 || resets != 0) {
        std::fprintf(stderr, "a send changed the thread by %d inserts and %d resets\n", inserted, resets);
        return 1;
    }
    const Json outgoing = inbox::outgoingRow(*page->selectedConversation(), QStringLiteral("Packed and on its way"),
                                             QStringLiteral("text"), QStringLiteral("sent"), CorvaniTimezoneFormatter::now());
    const double sendFrameMs = bench::medianMs(9, [&] {
        messages->append(outgoing);
        threadView->scrollToBottom();
        threadView->viewport()->repaint();
    });
    bench::report("inbox-thread-10k-send-insert-and-frame-ms", sendFrameMs, "ms", "<= 16");

    bench::reportClientMemory("inbox-10k client alone, list and thread shown", bench::clientAloneMemory(server, {QString::number(rows)}), "<= 120");
    return 0;
}
