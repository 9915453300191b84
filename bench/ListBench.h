#pragma once
// Helpers of the list benchmarks: each list screen measures the same things the same way.
//  - reply received -> parsed -> model filled -> first frame painted (ms)
//  - scrolling a page at a time: median and worst frame (ms)
//  - resident memory after the load (MB)
#include "BenchSession.h"
#include "core/auth/TokenManager.h"

#include <QAbstractItemView>
#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bench {

inline double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median of `runs` timings of `work` (after one warm-up run).
inline double medianMs(int runs, const std::function<void()>& work)
{
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(elapsedMs(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A line of /proc/self/status in MB: "VmRSS:" now, "VmHWM:" the peak so far.
inline double statusMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
inline double rssMb() { return statusMb("VmRSS:"); }
inline double peakRssMb() { return statusMb("VmHWM:"); }

struct ScrollFigures {
    double medianMs = 0;
    double worstMs = 0;
    int pages = 0;
};

// Pages down through `view` (at most `maxPages`), painting each page synchronously.
inline ScrollFigures scrollPages(QAbstractItemView* view, int maxPages = 300)
{
    std::vector<double> times;
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();  // pending relayouts belong to the resize, not to a scroll
    view->viewport()->repaint();
    for (int i = 0; i < maxPages && bar->value() < bar->maximum(); ++i)
        times.push_back(elapsedMs([&] {
            bar->setValue(bar->value() + bar->pageStep());
            view->viewport()->repaint();
        }));
    ScrollFigures out;
    out.pages = int(times.size());
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        out.medianMs = times[times.size() / 2];
        out.worstMs = times.back();
    }
    return out;
}

// True when `value` misses an aim written "<= 30", "< 20", ">= 2" or "> 1" (a unit may follow);
// any other aim ("informative") cannot be missed.
inline bool overAim(double value, const char* aim)
{
    const char* at = aim;
    while (*at == ' ')
        ++at;
    const bool below = *at == '<', above = *at == '>';
    if (!below && !above)
        return false;
    ++at;
    const bool orEqual = *at == '=';
    if (orEqual)
        ++at;
    char* end = nullptr;
    const double limit = std::strtod(at, &end);
    if (end == at)
        return false;
    if (below)
        return orEqual ? value > limit : value >= limit;
    return orEqual ? value < limit : value <= limit;
}

// A figure over its aim is marked OVER and added to the file BENCH_OVER_FILE names (scripts/bench
// lists them all at its end).
inline void noteOver(const char* line)
{
    if (const char* file = std::getenv("BENCH_OVER_FILE"); file && *file)
        if (std::FILE* out = std::fopen(file, "a")) {
            std::fprintf(out, "%s\n", line);
            std::fclose(out);
        }
}

// A measurement that could not be taken: printed, and counted as over its aim, since no figure
// is a failure, not a pass.
inline void reportMissing(const char* what, const char* fault)
{
    char line[512];
    std::snprintf(line, sizeof line, "%s: %s", what, fault);
    std::printf("%s\n", line);
    noteOver(line);
    std::fflush(stdout);
}

inline void report(const char* what, double value, const char* unit, const char* aim)
{
    char line[512];
    std::snprintf(line, sizeof line, "%-58s %9.2f %-3s (aim %s)", what, value, unit, aim);
    const bool over = overAim(value, aim);
    std::printf("%s%s\n", line, over ? "  OVER" : "");
    if (over)
        noteOver(line);
    std::fflush(stdout);
}

// A figure of the way a thing was built before, shown beside today's for comparison: no aim.
inline void reportBefore(const char* what, double value, const char* unit)
{
    std::printf("%-58s %9.2f %-3s (before; no aim)\n", what, value, unit);
    std::fflush(stdout);
}

// A figure that other figures are measured against (what a screen costs without the rows a
// case adds): no aim.
inline void reportReference(const char* what, double value, const char* unit)
{
    std::printf("%-58s %9.2f %-3s (reference; no aim)\n", what, value, unit);
    std::fflush(stdout);
}

// Runs `Server` on a thread of its own, so the time the service takes to answer is not
// counted as time the client keeps its event loop busy. `setUp` and `run` execute on that
// thread while the caller waits.
template <typename Server>
class ServerThread {
public:
    ServerThread()
    {
        _thread.start();
        _context.moveToThread(&_thread);
        run([this] { _server = std::make_unique<Server>(); });
    }
    ~ServerThread()
    {
        run([this] { _server.reset(); });
        _thread.quit();
        _thread.wait();
    }
    void run(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(&_context, work, Qt::BlockingQueuedConnection);
    }
    Server& server() { return *_server; }

private:
    QThread _thread;
    QObject _context;
    std::unique_ptr<Server> _server;
};

// The client's own memory, without the devserver's store in its process: this program runs
// again as `<program> --client-only <origin> <token> <user> [extra...]`, opens its screen alone
// against the devserver still serving here, and prints "rss peak" in MB.
struct ClientMemory {
    bool ran = false;
    double rss = 0;
    double peak = 0;
};
inline constexpr const char* kClientOnly = "--client-only";

inline ClientMemory clientAloneMemory(const QString& origin, const QString& token, const Json& user,
                                      const QStringList& extra = {})
{
    QProcess client;
    QEventLoop loop;
    QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&client, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);
    client.start(QCoreApplication::applicationFilePath(),
                 QStringList{QString::fromLatin1(kClientOnly), origin, token, cjson::dumpText(user)} + extra);
    // The loop, not waitForFinished: a devserver on this thread has to keep answering.
    loop.exec();
    ClientMemory memory;
    const QList<QByteArray> figures = client.readAllStandardOutput().trimmed().split(' ');
    memory.ran = client.state() == QProcess::NotRunning && client.exitCode() == 0 && figures.size() == 2;
    if (memory.ran) {
        memory.rss = figures[0].toDouble();
        memory.peak = figures[1].toDouble();
    }
    return memory;
}

// The same with the demo vendor's session, from a devserver serving on this thread.
inline ClientMemory clientAloneMemory(DevServer& server, const QStringList& extra = {})
{
    const QString login = QStringLiteral("vendor@corvani.test");
    return clientAloneMemory(server.origin(), server.issueToken(login), server.publicUser(*server.findUserByLogin(login)),
                             extra);
}

// In the client-only run: the extra arguments, or nothing when this is the measuring run.
inline std::optional<QStringList> clientOnlyArgs(int argc, char** argv)
{
    if (argc < 5 || qstrcmp(argv[1], kClientOnly) != 0)
        return std::nullopt;
    QStringList extra;
    for (int i = 5; i < argc; ++i)
        extra << QString::fromLocal8Bit(argv[i]);
    return extra;
}

// In the client-only run, once the application exists: the parent's devserver and session.
inline void adoptParentSession(char** argv)
{
    TestEnv::resetSession();
    TestEnv::writePreferences("{\"cv.cv_base_url\": \"" + QByteArray(argv[2]) + "\"}");
    TokenManager::saveSession(QString::fromUtf8(argv[3]), *cjson::parse(QByteArray(argv[4]))).waitForFinished();
}

inline int printClientMemory()
{
    std::printf("%.2f %.2f\n", rssMb(), peakRssMb());
    std::fflush(stdout);
    return 0;
}

// "<what>: RSS" against the aim, and the peak beside it.
inline void reportClientMemory(const QByteArray& what, const ClientMemory& memory, const char* aim)
{
    if (!memory.ran) {
        std::printf("%s: the client-only run failed\n", what.constData());
        return;
    }
    report(QByteArray(what + ": RSS").constData(), memory.rss, "MB", aim);
    report(QByteArray(what + ": peak RSS").constData(), memory.peak, "MB", "informative");
}

// Serves events until `done` holds or `timeoutMs` passes, never sleeping between passes: QTest's
// waits sleep up to 10 ms at a time, which a probe of the loop counts as a block of the screen.
inline bool serveUntil(const std::function<bool()>& done, int timeoutMs)
{
    QTimer heartbeat;  // wakes the wait when nothing else arrives
    heartbeat.start(1);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Serves events for `ms`, without sleeping.
inline void serveFor(int ms) { (void)serveUntil([] { return false; }, ms); }

// The longest the event loop goes without serving a 1 ms timer between start() and stop().
// Wait inside the window with serveUntil/serveFor, never QTest's waits.
class LoopBlockProbe {
public:
    LoopBlockProbe()
    {
        _probe.setInterval(1);
        QObject::connect(&_probe, &QTimer::timeout, [this] {
            if (_merging && _merging())
                return;  // the block goes on: see start()
            _worst = std::max(_worst, double(_gap.nsecsElapsed()) / 1e6);
            _gap.restart();
        });
    }
    // While `merging` holds, a tick does not end the block it falls in, so what comes before it
    // and after it count as one block.
    void start(std::function<bool()> merging = {})
    {
        _merging = std::move(merging);
        _worst = 0;
        _gap.start();
        _probe.start();
    }
    double stop()
    {
        _probe.stop();
        _merging = {};
        return _worst;
    }

private:
    QTimer _probe;
    QElapsedTimer _gap;
    std::function<bool()> _merging;
    double _worst = 0;
};

// The longest event-loop block from `work`, run at once, until the loop has served what it left
// for `settleMs` (the relayouts and paints it posted, the measurements they start).
inline double longestBlockMs(const std::function<void()>& work, int settleMs = 60)
{
    LoopBlockProbe probe;
    probe.start();
    work();
    serveFor(settleMs);
    return probe.stop();
}

// Delivers the posted events as the event loop's next pass does; among them the window's layout
// requests come first, then the update request that paints it (posted at a lower priority).
// A pass delivers only what was posted before it began and a relayout may post a paint of its
// own, so passes repeat while one still delivers either.
inline void deliverPostedFrame()
{
    struct FrameEvents : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::UpdateRequest)
                ++seen;
            return false;
        }
    } frameEvents;
    QCoreApplication::instance()->installEventFilter(&frameEvents);
    for (int pass = 0; pass < 4; ++pass) {
        const int before = frameEvents.seen;
        QCoreApplication::sendPostedEvents();
        if (frameEvents.seen == before)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&frameEvents);
}

// The longest event-loop block while a screen reloads: `begin` starts the reload, `applied`
// holds once its reply is on screen (and not before: `begin` makes it false).
// The block that matters is the apply and the first frame it brings, together. The apply posts
// the window's relayout and paint; the loop delivers them on its next pass, and a 1 ms timer
// due meanwhile may be served between the two, which would split the block in halves that each
// look short. So ticks served between the apply and its frame are not counted, and the frame is
// delivered here as the loop delivers it. Painting the window synchronously instead
// (repaint()) paints it once with its old layout and again after the posted relayout: a double
// paint the client never does.
// `framedMs`, when given, receives the time from the start to the frame.
inline double reloadBlockMs(const std::function<void()>& begin, const std::function<bool()>& applied,
                            int timeoutMs = 120000, double* framedMs = nullptr)
{
    LoopBlockProbe probe;
    bool framed = false;
    probe.start([&] { return !framed && applied(); });
    QElapsedTimer clock;
    clock.start();
    begin();
    (void)serveUntil(applied, timeoutMs);
    deliverPostedFrame();
    framed = true;
    if (framedMs)
        *framedMs = double(clock.nsecsElapsed()) / 1e6;
    serveFor(5);  // the next tick ends the block of the apply and its frame
    return probe.stop();
}

// `page` (a child of `window`) shown at 1280 x 720, its window exposed.
inline void showPage(QWidget& window, QWidget* page)
{
    window.resize(1280, 720);
    page->resize(window.size());
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
}

// A benchmark's start: private folders, the theme, and the demo vendor signed in against
// `server`, which listens with `rows` generated records of `area` in place of the seeded ones of
// `collection`. False when the server cannot listen.
inline bool startWithBulk(QApplication& app, DevServer& server, const char* collection, const QString& area, int rows)
{
    prepareApp(app);
    if (!server.listen())
        return false;
    server.collection(1, collection) = Json::array();
    server.fillBulk(rows, area);
    return signInVendor(server);
}

// The body of a reply as the service sends it, its data built from the devserver's store on
// the devserver's own thread.
inline QByteArray serverReply(ServerThread<DevServer>& thread, const std::function<Json(DevServer&)>& data)
{
    QByteArray body;
    thread.run([&] { body = replyBody(data(thread.server())); });
    return body;
}

// The frame of a benchmark program of its own: the offscreen application, then either the run
// as the client alone that clientAloneMemory starts (`clientOnly(argv, rows)`, the application
// prepared) or the measuring run (`measure(app, rows)`, rows from the command line).
inline int runBenchmark(int argc, char** argv, const std::function<int(char** argv, int rows)>& clientOnly,
                        const std::function<int(QApplication& app, int rows)>& measure)
{
    useOffscreen();
    QApplication app(argc, argv);
    if (const auto extra = clientOnlyArgs(argc, argv)) {
        prepareApp(app);
        return clientOnly(argv, extra->value(0).toInt());
    }
    return measure(app, rowsArg(argc, argv));
}

// The same start with the devserver on a thread of its own: what it takes to answer is then not
// counted as time the client holds its event loop. Also returns the session it issued, so a
// second process can use it.
struct ThreadedStart {
    bool listening = false;
    QString token;
    Json user;
};
inline ThreadedStart startThreaded(QApplication& app, ServerThread<DevServer>& thread,
                                  const std::function<void(DevServer&)>& fill,
                                  const QString& email = QStringLiteral("vendor@corvani.test"))
{
    prepareApp(app);
    ThreadedStart start;
    thread.run([&] {
        DevServer& server = thread.server();
        start.listening = server.listen();
        fill(server);
        start.token = server.issueToken(email);
        start.user = server.publicUser(*server.findUserByLogin(email));
    });
    if (!start.listening || start.token.isEmpty())
        return start;
    TestEnv::resetSession();
    TestEnv::pointClientAt(thread.server());
    TokenManager::saveSession(start.token, start.user).waitForFinished();
    return start;
}

inline ThreadedStart startWithBulk(QApplication& app, ServerThread<DevServer>& thread, const char* collection,
                                   const QString& area, int rows)
{
    return startThreaded(app, thread, [&](DevServer& server) {
        server.collection(1, collection) = Json::array();
        server.fillBulk(rows, area);
    });
}

// The tail every page benchmark shares: five reloads over HTTP while a 1 ms timer watches the
// event loop, a scroll from top to bottom, and the figures printed against their aims.
template <typename Page>
void reloadScrollAndReport(Page* page, QAbstractItemView* list, double parseMs, double firstFrameMs,
                           const char* blockLabel)
{
    double block = 0;  // the worst of five reloads
    for (int round = 0; round < 5; ++round)
        block = std::max(block, reloadBlockMs([&] { page->reload(); }, [&] { return page->face() == Page::Face::content; }, 60000));
    const ScrollFigures scroll = scrollPages(list, 100000);
    report("reply parsed into records (median of 7)", parseMs, "ms", "<= 10 ms");
    report("reply to first painted frame (median of 7)", firstFrameMs, "ms", "<= 30 ms");
    report(blockLabel, block, "ms", "<= 16 ms");
    report("scroll top to bottom: median frame", scroll.medianMs, "ms", "< 16 ms");
    report("scroll top to bottom: worst frame", scroll.worstMs, "ms", "< 16 ms");
    std::printf("scrolled %d pages\n", scroll.pages);
}

}  // namespace bench
