// The unified inbox with 10,000 conversations from the devserver's bulk mode, and a thread of
// 10,000 messages: each read as the repository reads it, filled by the screen's own step with
// its first frame, reloaded through the screen's own loader, scrolled; then a reply sent into
// that thread (one row inserted, not a reload, and the frame that shows it).
#include "ListFigures.h"
#include "core/api/ApiEndpoints.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/inbox/InboxRepository.h"
#include "features/inbox/InboxRules.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "shared/messaging/MessageComposer.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>

namespace {

// The uid that the thread spec looks for among the loaded conversations; if no row carries it,
// `inside` returns nullptr and the thread is not measured.
const QString kBulkChat = QStringLiteral("ct_bulk_chat");

// Unchecked cast: every page handed to these lambdas comes from an `open` that creates a
// UnifiedInboxScreen.
UnifiedInboxScreen* inboxOf(QWidget* page) { return static_cast<UnifiedInboxScreen*>(page); }

// The list: loaded once its rows are (re)placed and the screen is no longer loading.
bench::ListSpec<inbox::ConversationList> conversationList(int rows)
{
    bench::ListSpec<inbox::ConversationList> list;
    list.name = "inbox conversations";
    list.endpoint = QStringLiteral("/api/vendor/chat/unified-conversations");
    list.query = {{QStringLiteral("channel"), QStringLiteral("all")}, {QStringLiteral("folder"), QStringLiteral("primary")}};
    list.readInPlace = InboxRepository::readConversations;
    list.open = [] { return new UnifiedInboxScreen; };
    // Shared by `loaded` and `reload` through the pointer, so both copies see one flag. It starts
    // true, so the first load counts without waiting for a reset.
    auto replaced = std::make_shared<bool>(true);
    list.loaded = [rows, replaced](QWidget* page) {
        UnifiedInboxScreen* screen = inboxOf(page);
        // The count uses `>=` rather than `==`, so rows beyond the bulk count do not keep the wait
        // going. Both loading flags must be off, so a thread load started by the list does not end
        // up inside the list's figure.
        return *replaced && !screen->isLoadingConversations() && !screen->isLoadingMessages()
            && screen->conversationModel()->size() >= rows;
    };
    list.fill = [](QWidget* page, inbox::ConversationList&& records) { inboxOf(page)->applyConversations(std::move(records)); };
    list.reload = [replaced](QWidget* page) {
        UnifiedInboxScreen* screen = inboxOf(page);
        *replaced = false;
        QObject::connect(screen->conversationModel(), &QAbstractItemModel::modelReset, screen, [replaced] { *replaced = true; },
                         Qt::SingleShotConnection);
        screen->reload();
    };
    list.view = [](QWidget* page) -> QAbstractItemView* { return inboxOf(page)->conversationList(); };
    return list;
}

// The thread of the bulk chat, selected in the list.
bench::ListSpec<std::vector<inbox::Message>> thread(int rows)
{
    bench::ListSpec<std::vector<inbox::Message>> list;
    list.name = "inbox thread";
    // The thread is the bulk chat on the WhatsApp channel, matching the "whatsapp-messages" bulk
    // fill in main.
    list.endpoint = ApiEndpoints::unifiedMessages(QStringLiteral("whatsapp"), kBulkChat);
    list.readInPlace = InboxRepository::readMessages;
    list.open = [] { return new UnifiedInboxScreen; };
    list.inside = [rows](QWidget* page) -> QWidget* {
        UnifiedInboxScreen* screen = inboxOf(page);
        ConversationModel* model = screen->conversationModel();
        // Waits up to 120 s for the list to hold the bulk conversations with no message load
        // running; it gives up with nullptr.
        if (!QTest::qWaitFor([&] { return model->size() >= rows && !screen->isLoadingMessages(); }, 120000))
            return nullptr;
        const int chat = model->find([](const inbox::Row& r) { return r->uid.text == kBulkChat; });
        if (chat < 0)
            return nullptr;
        // Selecting the row starts the thread load that `loaded` then waits on.
        screen->selectConversation(model->at(chat));
        return screen;
    };
    // Loaded once the thread has glided to its end, as the screen shows a loaded thread.
    list.loaded = [rows](QWidget* page) {
        UnifiedInboxScreen* screen = inboxOf(page);
        const QScrollBar* bar = screen->messageList()->verticalScrollBar();
        // `maximum() > 0` needs a scroll range, so a thread too short to scroll never counts as
        // loaded. `value() == maximum()` needs the view to rest at the bottom.
        return !screen->isLoadingMessages() && !screen->isLoadingCustomer() && screen->messageModel()->size() >= rows
            && bar->maximum() > 0 && bar->value() == bar->maximum();
    };
    list.fill = [](QWidget* page, std::vector<inbox::Message>&& records) {
        UnifiedInboxScreen* screen = inboxOf(page);
        // After filling, the view is scrolled to the bottom so the bottom condition in `loaded`
        // holds for the filled thread as well.
        screen->applyThread(screen->selectedConversation(), std::move(records));
        screen->messageList()->scrollToBottom();
    };
    // Reselecting the already selected conversation makes the screen fetch its thread again.
    list.reload = [](QWidget* page) { inboxOf(page)->selectConversation(inboxOf(page)->selectedConversation()); };
    list.view = [](QWidget* page) -> QAbstractItemView* { return inboxOf(page)->messageList(); };
    return list;
}

// A reply into the open thread: one real send, then the insertion with its frame alone.
int measureSend(UnifiedInboxScreen* page)
{
    MessageModel* messages = page->messageModel();
    QListView* view = page->messageList();
    int inserted = 0;
    int resets = 0;
    // Counts how the model changes during the send. The check below accepts exactly one insert and
    // no reset.
    QObject::connect(messages, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(messages, &QAbstractItemModel::modelReset, [&] { ++resets; });
    const int before = messages->size();
    page->composer()->setText(QStringLiteral("Packed and on its way"));
    page->sendMessage();
    // Waits up to 10 s for exactly one new row and for sending to finish; status 1 otherwise.
    if (!QTest::qWaitFor([&] { return messages->size() == before + 1 && !page->isSending(); }, 10000)) {
        std::fprintf(stderr, "the reply never reached the thread\n");
        return 1;
    }
    if (inserted != 1 || resets != 0) {
        std::fprintf(stderr, "a send changed the thread by %d inserts and %d resets\n", inserted, resets);
        return 1;
    }
    // Built once, outside the timed step, so the median covers only the append, the scroll and the
    // repaint.
    const inbox::Message outgoing = inbox::outgoingRow(*page->selectedConversation(), QStringLiteral("Packed and on its way"),
                                                       QStringLiteral("text"), QStringLiteral("sent"),
                                                       CorvaniTimezoneFormatter::now());
    // Median of 9 runs. Each run appends another copy, so the thread grows by 9 rows during the
    // measurement.
    const double ms = bench::medianMs(9, [&] {
        messages->append(outgoing);
        view->scrollToBottom();
        view->viewport()->repaint();
    });
    bench::report("inbox thread: a reply inserted and its frame", ms, "ms", "<= 16 ms");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();
    const auto list = conversationList(rows);
    const auto messages = thread(rows);
    // With client-only arguments no server is started. The first extra argument selects which
    // list's memory to print: 0 for the conversations, anything else for the thread. This matches
    // the "0" and "1" passed by `memory` below.
    if (const auto extra = bench::clientOnlyArgs(argc, argv)) {
        bench::prepareApp(app);
        return extra->value(0).toInt() == 0 ? bench::printListMemory(list, argv) : bench::printListMemory(messages, argv);
    }
    bench::ServerThread<DevServer> server;
    const bench::ThreadedStart start = bench::startThreaded(app, server, [rows](DevServer& s) {
        // The stored inbox threads are emptied, so the list holds only generated conversations.
        s.collection(1, "inbox_threads") = Json::array();
        s.fillBulk(rows, QStringLiteral("inbox"));
        s.fillBulk(rows, QStringLiteral("whatsapp-messages"));
    });
    if (!start.listening || start.token.isEmpty())
        return 1;
    // For "0" or "1", yields a callable that measures the client's memory alone with that
    // argument.
    const auto memory = [&](const char* which) {
        return [&server, &start, which] {
            return bench::clientAloneMemory(server.server().origin(), start.token, start.user, {QLatin1String(which)});
        };
    };
    bench::Mounted mounted;
    // Both lists share one Mounted. After the thread is measured, its page is the inbox with the
    // bulk thread open, which measureSend relies on.
    bench::measureList(list, mounted, memory("0"));
    bench::measureList(messages, mounted, memory("1"));
    const int status = measureSend(inboxOf(mounted.page));
    // Releases the mounted page before the server and the application go out of scope.
    mounted = {};
    return status;
}
