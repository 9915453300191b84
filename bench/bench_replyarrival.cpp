// A long reply arriving while the window waits: 10,000 rows of 1,000-character texts (about
// 10 MB) sent by the devserver from a thread of its own, while a 1 ms timer on the window's
// thread measures the longest the event loop is held (aim <= 16 ms each). The reply is read both
// ways a screen asks for one: into records by its repository's reader, and as the reply's data
// with the usual converter. Each
//  - one reply, kept by the screen;
//  - a superseded reload: two overlapping replies, the screen drops the first unread;
//  - a reply that arrives after its account signed out.
// Beside them, for reference, the same reply read on the window's thread.
#include "ListBench.h"
#include "core/api/ApiClient.h"
#include "core/api/ReplyParser.h"
#include "core/api/ResultFetch.h"

#include <QApplication>

namespace {

constexpr int kTextLength = 1000;
const char* const kPath = "/api/bench/long-rows";

struct Row {
    QString id;
    QString text;
    static Row fromJson(const Json& row) { return {cjson::str(row, {"uid"}), cjson::str(row, {"text"})}; }
};

QByteArray longRowsReply(int rows)
{
    std::string text;
    while (text.size() < size_t(kTextLength))
        text += "We would like a quote for 40 cartons, delivered monthly. ";
    text.resize(kTextLength);
    Json list = Json::array();
    for (int i = 0; i < rows; ++i)
        list.push_back(Json{{"uid", "row_" + std::to_string(i)}, {"text", text}});
    return bench::replyBody(Json{{"data", std::move(list)}});
}

// The rows as a screen receives them: records read by its repository's reader, or (`asData`)
// the reply's data with the usual converter, the screen keeping the list it holds.
QCoro::Task<Result<std::vector<Row>>> loadRows(bool asData)
{
    if (!asData)
        co_return co_await fetchResult<std::vector<Row>>(QString::fromLatin1(kPath), {}, QStringLiteral("Failed"),
                                                          [](Json& data) { return recordsUnder<Row>(data); });
    ApiResponse reply = co_await ApiClient::get(QString::fromLatin1(kPath), {}, cjson::objectOrEmpty);
    if (!reply.success() || !reply.data)
        co_return Result<std::vector<Row>>::failure(reply.message);
    const Json& list = cjson::listAt(*reply.data, {"data"});
    co_return Result<std::vector<Row>>::success(std::vector<Row>(size_t(list.size())));
}

// The longest block while `requests` loads start together and all end; the records of the last
// are kept (the screen's), the others dropped as they come. `signOutMidway` signs the account
// out while the replies are on their way. False in `ok` when a load failed that should not have,
// or they did not all end.
double arrivalBlockMs(bool asData, int requests, int rows, bool signOutMidway, bool* ok)
{
    int ended = 0;
    int kept = 0;
    bool failedUnexpectedly = false;
    bench::LoopBlockProbe probe;
    probe.start();
    for (int i = 0; i < requests; ++i) {
        const bool last = i == requests - 1;
        [](bool data, bool keep, bool mayFail, int* endedCount, int* keptRows, bool* unexpected) -> QCoro::Task<> {
            Result<std::vector<Row>> result = co_await loadRows(data);
            if (!result.ok() && !mayFail)
                *unexpected = true;
            if (keep && result.ok())
                *keptRows = int(result.value().size());
            ++*endedCount;
        }(asData, last, signOutMidway, &ended, &kept, &failedUnexpectedly);
    }
    if (signOutMidway) {
        bench::serveFor(2);  // the reply is on its way
        TokenManager::clearSession();
    }
    const bool done = bench::serveUntil([&] { return ended == requests; }, 120000);
    bench::serveFor(20);
    const double worst = probe.stop();
    *ok = done && !failedUnexpectedly && (signOutMidway || kept == rows);
    return worst;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsArg(argc, argv);
    bench::ServerThread<DevServer> thread;
    const QByteArray body = longRowsReply(rows);
    const bench::ThreadedStart start = bench::startThreaded(app, thread, [&](DevServer& server) {
        server.route("GET", QString::fromLatin1(kPath), true,
                     [body](const DevServer::Request&) { return DevServer::Reply::bytes(body, "application/json"); });
    });
    if (!start.listening || start.token.isEmpty()) {
        bench::reportMissing("reply arrival", "the devserver did not start");
        return 1;
    }
    std::printf("reply arrival: %d rows of %d characters, %.1f MB\n", rows, kTextLength, double(body.size()) / 1e6);

    const auto signIn = [&] { TokenManager::saveSession(start.token, start.user).waitForFinished(); };
    bool allOk = true;
    for (const bool asData : {false, true}) {
        bool ok = false;
        (void)arrivalBlockMs(asData, 1, rows, false, &ok);  // warm-up: connections, the reader thread
        double one = 0, superseded = 0, signedOut = 0;
        allOk = allOk && ok;
        for (int round = 0; round < 3; ++round) {
            one = std::max(one, arrivalBlockMs(asData, 1, rows, false, &ok));
            allOk = allOk && ok;
            superseded = std::max(superseded, arrivalBlockMs(asData, 2, rows, false, &ok));
            allOk = allOk && ok;
            signedOut = std::max(signedOut, arrivalBlockMs(asData, 1, rows, true, &ok));
            allOk = allOk && ok;
            signIn();
        }
        std::printf("%s\n", asData ? "read as the reply's data:" : "read into records by the repository:");
        bench::report("  longest block while the reply arrives (worst of 3)", one, "ms", "<= 16 ms");
        bench::report("  superseded reload, first reply dropped (worst of 3)", superseded, "ms", "<= 16 ms");
        bench::report("  reply after its account signed out (worst of 3)", signedOut, "ms", "<= 16 ms");
    }
    if (!allOk)
        bench::reportMissing("reply arrival", "a load did not end as it should");

    // The reply read on the window's thread, as the client did with every reply it was not told
    // to read on a worker.
    const HeaderList headers{{"Content-Type", "application/json"}};
    const double here = bench::medianMs(3, [&] {
        std::vector<Row> records;
        (void)parseReply(RawReply{200, headers, body}, [&records](Json data) {
            records = recordsUnder<Row>(data);
            return Json();
        });
    });

    bench::reportReference("the same reply read on the window's thread (median of 3)", here, "ms");
    return 0;
}
