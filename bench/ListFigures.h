#pragma once
// The figures every long list is held to, measured the same way for each:
//  - the reply's text read into the screen's records, as its repository reads it on the reader
//    thread (parse, records, the tree freed): aim <= 10 ms
//  - reply to first painted frame: that reading, the screen's own fill and a painted frame:
//    aim <= 30 ms
//  - the longest the event loop is held while the screen reloads through its own loader over
//    HTTP (the devserver answers from a thread of its own): aim <= 16 ms
//  - the worst frame while paging down the list: aim <= 16 ms
//  - the longest block while the window narrows to 700 px and widens back to 1280 px, the list
//    read halfway: aim <= 100 ms
//  - the client's resident memory with the list open, the devserver in another process:
//    aim <= 100 MB
#include "ListBench.h"
#include "core/api/ApiClient.h"
#include "core/api/ReplyParser.h"
#include "shared/list/ReadingPlace.h"
#include "shared/list/RecordList.h"
#include "shared/page/DataPage.h"
#include "ui/navigation/Navigator.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QListView>
#include <QTableView>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace bench {

// Waits, inside the event loop, for a task started here.
template <typename T>
T await(QCoro::Task<T> task, int timeoutMs = 120000)
{
    std::optional<T> out;
    [](QCoro::Task<T> t, std::optional<T>& o) -> QCoro::Task<> { o = co_await std::move(t); }(std::move(task), out);
    (void)QTest::qWaitFor([&] { return out.has_value(); }, timeoutMs);
    return std::move(*out);
}

// The body of the reply to a GET, as the service sends it: fetched through the client, its data
// written back inside an envelope.
inline QByteArray replyBodyOf(const QString& endpoint, const QueryParams& query = {})
{
    auto data = std::make_shared<Json>();
    const Converter keep = [data](Json d) {
        *data = std::move(d);
        return Json();
    };
    const ApiResponse reply = await(ApiClient::get(endpoint, query, keep));
    return replyBody(reply.success() ? std::move(*data) : Json());
}

// A window holding `page` on a navigator, as the shell shows a screen.
struct Mounted {
    std::unique_ptr<QWidget> window;
    QWidget* page = nullptr;
};
inline Mounted mount(QWidget* page, int width = 1280, int height = 720)
{
    Mounted m;
    m.window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new Navigator;
    layout->addWidget(navigator);
    Navigator::setRoot(navigator);
    m.window->resize(width, height);
    navigator->push(page);
    m.page = page;
    m.window->show();
    (void)QTest::qWaitForWindowExposed(m.window.get());
    return m;
}

// One list as its screen shows it.
template <typename Records>
struct ListSpec {
    QByteArray name;
    QString endpoint;  // the reply the list is read from
    QueryParams query;
    std::function<Records(Json& data)> read;  // the repository's reading of the reply's data
    // The same read in place from the reply's document, for a repository that reads so (set
    // this instead of `read`).
    std::function<Records(cjson::View data)> readInPlace = {};
    // A second reply the screen reads with the first, and how it adds to the records.
    QString secondEndpoint = {};
    std::function<void(Json& data, Records& records)> readSecond = {};
    std::function<void(cjson::View data, Records& records)> readSecondInPlace = {};
    std::function<QWidget*()> open;  // the screen (or the page that holds the list), mounted by mount()
    // The page is on screen with its rows (after a reload too).
    std::function<bool(QWidget* page)> loaded;
    std::function<void(QWidget* page, Records&& records)> fill;  // the screen's own fill
    std::function<void(QWidget* page)> reload;  // the screen's own reload, over HTTP
    std::function<QAbstractItemView*(QWidget* page)> view;
    // For a list inside the screen: brings it up and returns the widget the functions above take
    // (nullptr when it cannot); unset, the screen is that widget.
    std::function<QWidget*(QWidget* screen)> inside = {};
    // Drops the record shown at `row` from `records`: a reload whose rows changed, measured
    // halfway down (the record read gone, and one row gone above it). Unset, not measured.
    std::function<void(Records& records, int row)> drop = {};
};

// The view a record list shows at its width: its table when wide, else its cards.
inline QAbstractItemView* shownView(const RecordList* list)
{
    return list->showsTable() ? static_cast<QAbstractItemView*>(list->tableView()) : list->cardView();
}

// A screen that is one list on a data page: model() holds at least `rows` rows once loaded,
// list() shows them as cards, reload() loads again, and (where the records are the rows) the
// fill moves them into the model; otherwise set `fill` after.
// `read` takes the reply's data as a tree (Json&) or in place (cjson::View), as the repository does.
template <typename Screen, typename Records, typename Read>
ListSpec<Records> screenList(QByteArray name, QString endpoint, Read read, int rows)
{
    ListSpec<Records> setup;
    setup.name = std::move(name);
    setup.endpoint = std::move(endpoint);
    if constexpr (std::is_invocable_v<Read, cjson::View>)
        setup.readInPlace = std::move(read);
    else
        setup.read = std::move(read);
    setup.open = [] { return new Screen; };
    setup.loaded = [rows](QWidget* page) {
        auto* screen = static_cast<Screen*>(page);
        return screen->face() == DataPage::Face::content && screen->model()->size() >= rows;
    };
    setup.reload = [](QWidget* page) { static_cast<Screen*>(page)->reload(); };
    setup.view = [](QWidget* page) { return shownView(static_cast<Screen*>(page)->list()); };
    if constexpr (requires(Screen* s, Records r) { s->model()->setRecords(std::move(r)); })
        setup.fill = [](QWidget* page, Records&& records) { static_cast<Screen*>(page)->model()->setRecords(std::move(records)); };
    return setup;
}

// The reply's text read by `read` as the client's reader does it: the time, and the records.
template <typename Records>
double readReplyMs(const ListSpec<Records>& setup, const QByteArray& body, const QByteArray& second,
                   std::optional<Records>* keep = nullptr)
{
    const HeaderList headers{{"Content-Type", "application/json"}};
    std::optional<Records> records;
    const Converter convert = [&](Json data) {
        records.emplace(setup.read(data));
        return Json();
    };
    const ViewReader readInPlace = [&](cjson::View data) { records.emplace(setup.readInPlace(data)); };
    const Converter convertSecond = [&](Json data) {
        if (records)
            setup.readSecond(data, *records);
        return Json();
    };
    const ViewReader readSecondInPlace = [&](cjson::View data) {
        if (records)
            setup.readSecondInPlace(data, *records);
    };
    const double ms = elapsedMs([&] {
        if (setup.readInPlace)
            (void)parseReply(RawReply{200, headers, body}, readInPlace);
        else
            (void)parseReply(RawReply{200, headers, body}, convert);
        if (setup.readSecondInPlace)
            (void)parseReply(RawReply{200, headers, second}, readSecondInPlace);
        else if (setup.readSecond)
            (void)parseReply(RawReply{200, headers, second}, convertSecond);
    });
    if (keep)
        *keep = std::move(records);
    return ms;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Opens the list and waits for its rows: the page, or nullptr when it never loads.
template <typename Records>
QWidget* openList(const ListSpec<Records>& setup, Mounted& mounted)
{
    mounted = mount(setup.open());
    QWidget* page = setup.inside ? setup.inside(mounted.page) : mounted.page;
    if (!page || !QTest::qWaitFor([&] { return setup.loaded(page); }, 120000))
        return nullptr;
    mounted.window->repaint();
    return page;
}

// Measures one list and prints its figures. `memoryArgs` run this program again as the
// client alone (see clientAloneMemory); empty skips the memory figure.
template <typename Records>
void measureList(const ListSpec<Records>& setup, Mounted& mounted, const std::function<ClientMemory()>& memory)
{
    QWidget* page = openList(setup, mounted);
    if (!page) {
        reportMissing(setup.name.constData(), "the list did not load");
        return;
    }
    const QByteArray body = replyBodyOf(setup.endpoint, setup.query);
    const QByteArray second =
        setup.readSecond || setup.readSecondInPlace ? replyBodyOf(setup.secondEndpoint) : QByteArray();

    std::vector<double> reads, frames, blocks, documents;
    // For a profiler: only reloads, or only scrolling passes (their worst frames printed).
    const int profileReloads = qEnvironmentVariableIntValue("BENCH_PROFILE_RELOADS");
    const int profileScrolls = qEnvironmentVariableIntValue("BENCH_PROFILE_SCROLLS");
    // Or only readings of the reply into records, their median printed.
    if (const int profileReads = qEnvironmentVariableIntValue("BENCH_PROFILE_READS")) {
        for (int round = 0; round < profileReads; ++round)
            reads.push_back(readReplyMs(setup, body, second));
        std::printf("read %.2f (least %.2f)\n", median(reads), *std::min_element(reads.begin(), reads.end()));
        return;
    }
    if (profileReloads || profileScrolls) {
        for (int round = 0; round < profileReloads; ++round)
            (void)reloadBlockMs([&] { setup.reload(page); }, [&] { return setup.loaded(page); });
        for (int round = 0; round < profileScrolls; ++round)
            std::printf("scroll %.2f\n", scrollPages(setup.view(page)).worstMs);
        return;
    }
    for (int round = 0; round < 5; ++round) {
        documents.push_back(elapsedMs([&] { (void)cjson::Document::parse(body); }));
        std::optional<Records> records;
        reads.push_back(readReplyMs(setup, body, second, &records));
        records.reset();
        frames.push_back(elapsedMs([&] {
            std::optional<Records> fresh;
            (void)readReplyMs(setup, body, second, &fresh);
            setup.fill(page, std::move(*fresh));
            mounted.window->repaint();
        }));
    }
    for (int round = 0; round < 5; ++round) {
        QTest::qWait(20);
        blocks.push_back(reloadBlockMs([&] { setup.reload(page); }, [&] { return setup.loaded(page); }));
    }
    const ScrollFigures scroll = scrollPages(setup.view(page));
    // Halfway down, the window narrower and wider again: cards change height with the width.
    QAbstractItemView* shown = setup.view(page);
    shown->verticalScrollBar()->setValue(shown->verticalScrollBar()->maximum() / 2);
    serveFor(20);
    double resize = 0;
    for (const int width : {700, 1280})
        resize = std::max(resize, longestBlockMs([&] { mounted.window->resize(width, mounted.window->height()); }));

    // A reload whose rows changed, read halfway down: its fill and frame. The place read is
    // found again by record, among all the rows when the record itself is gone.
    double droppedAbove = 0, droppedRead = 0;
    if (setup.drop && setup.fill) {
        for (int round = 0; round < 3; ++round) {
            for (const bool readGone : {false, true}) {
                shown = setup.view(page);
                shown->verticalScrollBar()->setValue(shown->verticalScrollBar()->maximum() / 2);
                serveFor(20);
                std::optional<Records> fresh;
                (void)readReplyMs(setup, body, second, &fresh);
                setup.drop(*fresh, readGone ? ReadingPlace::of(shown).row : 0);
                const double ms = longestBlockMs([&] { setup.fill(page, std::move(*fresh)); });
                (readGone ? droppedRead : droppedAbove) = std::max(readGone ? droppedRead : droppedAbove, ms);
            }
        }
    }

    const QByteArray n = setup.name + ": ";
    report(n + "reply parsed into records (median of 5)", median(reads), "ms", "<= 10 ms");
    report(n + "  of it the text read into a document alone", median(documents), "ms", "informative");
    report(n + "reply to first painted frame (median of 5)", median(frames), "ms", "<= 30 ms");
    report(n + "longest event-loop block in a reload (median of 5)", median(blocks), "ms", "<= 16 ms");
    report(n + "  the same, worst of the 5 reloads", *std::max_element(blocks.begin(), blocks.end()), "ms", "informative");
    report(n + "worst scroll frame", scroll.worstMs, "ms", "<= 16 ms");
    report(n + "resize to 700 px and back, longest block", resize, "ms", "<= 100 ms");
    if (setup.drop && setup.fill) {
        report(n + "changed reload halfway down, a row gone above: fill and frame (worst of 3)", droppedAbove, "ms", "<= 16 ms");
        report(n + "changed reload halfway down, the row read gone: fill and frame (worst of 3)", droppedRead, "ms", "<= 16 ms");
    }
    if (memory)
        reportClientMemory(n + "client alone with the list open", memory(), "<= 100 MB");
}

// The child run of clientAloneMemory for `setup`: opens the list against the parent's devserver
// and prints the memory.
template <typename Records>
int printListMemory(const ListSpec<Records>& setup, char** argv)
{
    adoptParentSession(argv);
    Mounted mounted;
    if (!openList(setup, mounted))
        return 3;
    mounted.window->grab();
    return printClientMemory();
}

// The rows asked for in BENCH_ROWS, else 10,000.
inline int rowsFromEnv()
{
    const int rows = qEnvironmentVariableIntValue("BENCH_ROWS");
    return rows > 0 ? rows : 10000;
}

// A benchmark program of one or more lists. Run plainly, it serves the devserver from a thread
// of its own, filled by `fill`, and measures each list; run as the client alone (by
// clientAloneMemory) it opens the list named by its index and prints its memory.
template <typename... Records>
int runLists(QApplication& app, int argc, char** argv, const std::function<void(DevServer&)>& fill,
             const ListSpec<Records>&... setups)
{
    if (const auto extra = clientOnlyArgs(argc, argv)) {
        prepareApp(app);
        const int wanted = extra->value(0).toInt();
        int index = 0, status = 4;
        ((index++ == wanted ? (status = printListMemory(setups, argv)) : 0), ...);
        return status;
    }
    ServerThread<DevServer> server;
    const ThreadedStart start = startThreaded(app, server, fill);
    if (!start.listening || start.token.isEmpty())
        return 1;
    int index = 0;
    Mounted mounted;
    const auto one = [&](const auto& setup) {
        const QString which = QString::number(index++);
        measureList(setup, mounted, [&] {
            return clientAloneMemory(server.server().origin(), start.token, start.user, {which});
        });
    };
    (one(setups), ...);
    mounted = {};
    return 0;
}

}  // namespace bench
