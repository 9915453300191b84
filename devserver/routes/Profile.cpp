// The vendor's business profile ("vendor_profile" of the workspace): read and partial update.
// A logo address beginning with "@origin" is answered with the address the caller reached us
// at, so the seeded logo loads from this server without a session.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

#include <QRegularExpression>

namespace profile_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

Json& storedProfile(DevServer& server, const Request& req)
{
    Json& space = server.workspace(DevServer::vendorOf(req));
    if (!space["vendor_profile"].is_object())
        space["vendor_profile"] = Json::object();
    return space["vendor_profile"];
}

Reply read(DevServer& server, const Request& req)
{
    Json profile = storedProfile(server, req);
    const auto logo = profile.find("logo_url");
    if (logo != profile.end() && logo->is_string()) {
        const std::string url = logo->get<std::string>();
        const std::string mark = "@origin";
        if (url.rfind(mark, 0) == 0) {
            const QByteArray host = req.header("Host");
            *logo = "http://" + (host.isEmpty() ? std::string("127.0.0.1") : host.toStdString()) + url.substr(mark.size());
        }
    }
    return Reply::ok(Json{{"profile", profile}});
}

Reply update(DevServer& server, const Request& req)
{
    if (!req.body.is_object())
        return Reply::fail(QStringLiteral("Nothing to update."), 422);
    if (req.body.contains("title") && req.text("title").trimmed().isEmpty())
        return Reply::fail(QStringLiteral("The business name is required."), 422);
    static const QRegularExpression slug(QStringLiteral("^[a-z0-9-]*$"));
    if (req.body.contains("slug") && !slug.match(req.text("slug")).hasMatch())
        return Reply::fail(QStringLiteral("The slug may only contain lower-case letters, numbers and dashes."), 422);
    Json& profile = storedProfile(server, req);
    for (auto it = req.body.begin(); it != req.body.end(); ++it)
        profile[it.key()] = it.value();
    // The business name is the vendor's: Home's greeting and the console show the new one.
    if (req.body.contains("title"))
        if (Json* vendor = DevServer::findRecord(server.data()["vendors"], "id", QString::number(DevServer::vendorOf(req))))
            (*vendor)["title"] = req.text("title").trimmed().toStdString();
    return Reply::ok(Json::array(), QStringLiteral("Business profile updated successfully."));
}

}  // namespace
}  // namespace profile_routes

void registerProfileRoutes(DevServer& server)
{
    using namespace profile_routes;
    server.route("GET", QStringLiteral("/api/vendor/profile"), true, [&server](const Request& r) { return read(server, r); });
    server.route("POST", QStringLiteral("/api/vendor/profile/update"), true,
                 [&server](const Request& r) { return update(server, r); });
}
