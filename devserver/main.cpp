// devserver --port 8787 [--seed file.json] [--marker X] [--rows N [--area name]]
//           [--live-notifications N] [--fault name[@path-prefix]]...
// The local Corvani service for demos: --rows fills the demo workspace's lists with N generated
// records each, --live-notifications adds a notification every N seconds, and each --fault
// misbehaves on every matching request.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "DevServer.h"
#include "Routes.h"

// Parses the options and prepares the store in a fixed order: seed, then --rows, vendors, audit
// logs, live notifications, marker and faults. Only then does it listen. A bad option exits with 2
// before listening starts, and a failed listen exits with 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the Corvani service"));
    parser.addHelpOption();
    // The default "8787" means value(portOption) is never empty, so the parse below fails only on
    // text that is not a number.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default 8787)."),
        QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"), QStringLiteral("JSON seed file replacing the demo data."), QStringLiteral("file"));
    const QCommandLineOption markerOption(QStringLiteral("marker"),
        QStringLiteral("Request-marker value the client must send."), QStringLiteral("value"));
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
        QStringLiteral("Adds N generated records to every list of the demo workspace."), QStringLiteral("N"));
    const QCommandLineOption areaOption(QStringLiteral("area"),
        QStringLiteral("With --rows: fill only this area's lists."), QStringLiteral("name"));
    const QCommandLineOption liveOption(QStringLiteral("live-notifications"),
        QStringLiteral("Adds a notification to the demo workspace every N seconds (default 8)."), QStringLiteral("N"));
    const QCommandLineOption faultOption(QStringLiteral("fault"),
        QStringLiteral("Misbehave on every request under a path prefix: stall, html, html-500, json-list, json-500, "
                       "unauthorized, reaction-9, no-content, deep-json, huge-body, long-message, over-bound, cut-body, "
                       "broken-json, million-deep."),
        QStringLiteral("name[@prefix]"));
    const QCommandLineOption failGetsOption(QStringLiteral("fail-gets"),
        QStringLiteral("Answers every GET with the fault (names as for --fault); other methods work as usual."),
        QStringLiteral("name"));
    const QCommandLineOption vendorsOption(QStringLiteral("vendors"),
        QStringLiteral("Adds N generated vendors to the administrator's vendor directory."), QStringLiteral("N"));
    const QCommandLineOption auditLogsOption(QStringLiteral("audit-logs"),
        QStringLiteral("Adds N generated entries to the administrator's activity log."), QStringLiteral("N"));
    parser.addOptions({portOption, seedOption, markerOption, rowsOption, areaOption, liveOption, faultOption, failGetsOption, vendorsOption,
                       auditLogsOption});
    // process() answers --help and rejects unknown options itself, ending the program in both
    // cases.
    parser.process(app);

    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // toUInt accepts values above 65535, so the range is checked here; without the check, the
    // quint16 cast at listen would wrap 70000 to 4464.
    if (!portOk || port > 65535) {
        err << "devserver: invalid port " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    DevServer server;
    // The seed loads before any filler runs, so the generated records are added to whatever data
    // the seed leaves.
    if (parser.isSet(seedOption) && !server.loadSeed(parser.value(seedOption))) {
        err << "devserver: cannot read seed " << parser.value(seedOption) << Qt::endl;
        return 2;
    }
    if (parser.isSet(rowsOption)) {
        bool rowsOk = false;
        const int rows = parser.value(rowsOption).toInt(&rowsOk);
        if (!rowsOk || rows < 0 || rows > 1000000) {
            err << "devserver: --rows takes a number from 0 to 1000000" << Qt::endl;
            return 2;
        }
        // An unset --area reaches fillBulk as an empty string. A false return is reported as an
        // unknown area, together with the names fillBulk knows.
        if (!server.fillBulk(rows, parser.value(areaOption))) {
            err << "devserver: unknown area " << parser.value(areaOption) << "; areas: "
                << server.bulkAreas().join(QStringLiteral(", ")) << Qt::endl;
            return 2;
        }
    }
    if (parser.isSet(vendorsOption)) {
        bool vendorsOk = false;
        const int rows = parser.value(vendorsOption).toInt(&vendorsOk);
        if (!vendorsOk || rows < 0 || rows > 1000000) {
            err << "devserver: --vendors takes a number from 0 to 1000000" << Qt::endl;
            return 2;
        }
        // This uses the same filler mechanism as --rows with a fixed area name, so --area does not
        // apply here.
        server.fillBulk(rows, QStringLiteral("vendors"));
    }
    if (parser.isSet(auditLogsOption)) {
        bool logsOk = false;
        const int rows = parser.value(auditLogsOption).toInt(&logsOk);
        if (!logsOk || rows < 0 || rows > 1000000) {
            err << "devserver: --audit-logs takes a number from 0 to 1000000" << Qt::endl;
            return 2;
        }
        server.fillBulk(rows, QStringLiteral("audit-logs"));
    }
    if (parser.isSet(liveOption)) {
        bool secondsOk = false;
        const int seconds = parser.value(liveOption).toInt(&secondsOk);
        if (!secondsOk || seconds < 1) {
            err << "devserver: --live-notifications takes a number of seconds from 1" << Qt::endl;
            return 2;
        }
        // The interval is converted to milliseconds, so 8 seconds become 8000.
        startDemoNotifications(server, seconds * 1000);
    }
    if (parser.isSet(markerOption))
        server.setRequestMarker(parser.value(markerOption));
    for (const QString& faultArg : parser.values(faultOption)) {
        // "stall@/api/leads" splits at the first '@' into the fault "stall" and the prefix
        // "/api/leads". Without an '@', the prefix passed on is an empty QByteArray.
        const qsizetype at = faultArg.indexOf(QLatin1Char('@'));
        const auto fault = DevServer::faultNamed(at < 0 ? faultArg : faultArg.left(at));
        if (!fault) {
            err << "devserver: unknown fault " << faultArg << Qt::endl;
            return 2;
        }
        server.injectFault(*fault, at < 0 ? QByteArray() : faultArg.mid(at + 1).toUtf8(), -1);
    }
    if (parser.isSet(failGetsOption)) {
        const auto fault = DevServer::faultNamed(parser.value(failGetsOption));
        if (!fault) {
            err << "devserver: unknown fault " << parser.value(failGetsOption) << Qt::endl;
            return 2;
        }
        // Same lookup as --fault, but with no path prefix and limited to the GET method.
        server.injectFault(*fault, {}, -1, "GET");
    }
    // Listening comes last, so no request can arrive before every filler, marker and fault is in
    // place.
    if (!server.listen(quint16(port))) {
        err << "devserver: cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }

    QTextStream out(stdout);
    // Echoes each request to stdout as "GET /api/leads?page=2", or as "GET /api/leads" when the
    // raw query is empty. Nothing is printed if lastRequest() holds no value.
    QObject::connect(&server, &DevServer::requestReceived, &server, [&server, &out] {
        if (const auto r = server.lastRequest())
            out << r->method << ' ' << r->path << (r->rawQuery.isEmpty() ? "" : "?") << r->rawQuery << Qt::endl;
    });
    out << "devserver listening on " << server.origin() << Qt::endl;
    // The event loop serves requests and runs the live-notification timer until the application
    // quits.
    return app.exec();
}
