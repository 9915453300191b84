// Release checks and installer downloads.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

namespace releases_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// The platform's published release, or nullptr. Drafts stay hidden from clients.
const Json* publishedRelease(DevServer& server, const QString& platform)
{
    // Indexing the store this way inserts null when "releases" is absent, which the object check
    // below then turns into nullptr.
    const Json& releases = server.data()["releases"];
    if (!releases.is_object())
        return nullptr;
    const auto it = releases.find(platform.toStdString());
    if (it == releases.end() || !it->is_object())
        return nullptr;
    // A release without publication_status counts as published; any other value hides it.
    const auto status = it->find("publication_status");
    if (status != it->end() && *status != "published")
        return nullptr;
    return &*it;
}

qint64 releaseCode(const Json& release)
{
    // The keys are tried in order. An integer or string value answers, and a string that does not
    // parse gives 0. Any other type moves on to the next key.
    for (const char* key : {"latest_version_code", "version_code"}) {
        const auto it = release.find(key);
        if (it == release.end())
            continue;
        if (it->is_number_integer())
            return it->get<qint64>();
        if (it->is_string())
            return QString::fromStdString(it->get<std::string>()).toLongLong();
    }
    return 0;
}

Reply checkUpdate(DevServer& server, const Request& req)
{
    const QString platform = req.query.value(QStringLiteral("platform")).trimmed();
    if (platform.isEmpty())
        return Reply::fail(QStringLiteral("The platform field is required."), 422);
    bool codeOk = true;
    const QString codeText = req.query.value(QStringLiteral("version_code"));
    // An absent version_code reads as 0, and text that is not an integer is refused with 422.
    const qint64 current = codeText.isEmpty() ? 0 : codeText.toLongLong(&codeOk);
    if (!codeOk)
        return Reply::fail(QStringLiteral("The version code must be an integer."), 422);

    const Json* release = publishedRelease(server, platform);
    if (!release)
        return Reply::fail(QStringLiteral("No release has been published for this platform."), 404);
    // An absent version_code never reports an update. With version_code 41 and a release code of
    // 42, newer is true. Either way the body is the whole release.
    const bool newer = !codeText.isEmpty() && current < releaseCode(*release);
    return Reply::ok(*release,
        newer ? QStringLiteral("A new version is available.") : QStringLiteral("You are using the latest version."));
}

Reply latest(DevServer& server, const Request& req)
{
    const QString platform = req.query.value(QStringLiteral("platform")).trimmed();
    if (platform.isEmpty())
        return Reply::fail(QStringLiteral("The platform field is required."), 422);
    const Json* release = publishedRelease(server, platform);
    if (!release)
        return Reply::fail(QStringLiteral("No release has been published for this platform."), 404);
    return Reply::ok(*release);
}

}  // namespace
}  // namespace releases_routes

void registerReleaseRoutes(DevServer& server)
{
    using namespace releases_routes;
    server.route("GET", QStringLiteral("/api/app-releases/check-update"), false,
        [&server](const Request& req) { return checkUpdate(server, req); });
    server.route("GET", QStringLiteral("/api/app-releases/latest"), false,
        [&server](const Request& req) { return latest(server, req); });
    // The installer download is a plain GET without the service client's headers.
    server.route("GET", QStringLiteral("/download/app/<file>"), false, [&server](const Request& req) {
        // The file name comes from the path; when downloadFile finds nothing, the reply is a 404.
        const auto bytes = server.downloadFile(req.pathArgs.value(0));
        if (!bytes)
            return Reply::fail(QStringLiteral("Not found"), 404);
        Reply reply = Reply::bytes(*bytes, "application/octet-stream");
        // The requested file name goes into Content-Disposition, so the browser saves the download
        // under that name.
        reply.headers.append({"Content-Disposition", "attachment; filename=\"" + req.pathArgs.value(0).toUtf8() + '"'});
        return reply;
    });
}
