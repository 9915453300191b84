// Workspace settings: one record per workspace in the store's "settings". A saved zone also
// becomes the zone of the vendor and of its users, so the next sign-in carries it.
#include <QTimeZone>

#include "devserver/DevServer.h"
#include "devserver/Routes.h"

namespace settings_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// Only these keys are copied from a save request; a key the request lacks keeps its stored value,
// and any other request key is ignored.
constexpr const char* kKeys[] = {"timezone", "default_currency", "language", "notification_email",
    "notification_sound", "auto_assign_agents", "business_operating_hours"};

// Returns a reference into the workspace's "settings" collection, so writes through it persist.
// When the collection is empty or its first element is not an object, the whole array is replaced
// by one default record, so a read works before any save and save always has a record to write
// into.
Json& settingsOf(DevServer& server, const Request& req)
{
    Json& records = server.collection(req, "settings");
    if (records.empty() || !records.front().is_object())
        records = Json::array({Json{{"timezone", "Asia/Kolkata"}, {"default_currency", "INR"}, {"language", "en"},
            {"notification_email", "1"}, {"notification_sound", "1"}, {"auto_assign_agents", "0"},
            {"business_operating_hours", "09:00 - 18:00"}}});
    return records.front();
}

Reply read(DevServer& server, const Request& req)
{
    return Reply::ok(Json{{"settings", settingsOf(server, req)}});
}

Reply save(DevServer& server, const Request& req)
{
    const QString zone = req.text("timezone").trimmed();
    // The zone is required on every save, even one that only changes other keys. It is checked
    // before anything is written, so a rejected request leaves settings, vendor and users
    // unchanged.
    if (zone.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(zone.toUtf8()))
        return Reply::fail(QStringLiteral("The selected timezone is invalid."), 422);
    Json& stored = settingsOf(server, req);
    for (const char* key : kKeys)
        if (req.has(key))
            stored[key] = req.text(key).toStdString();
    // The trimmed zone goes to the caller's vendor record and to every user whose vendor_id equals
    // the vendor id as a JSON number.
    const qint64 vendorId = DevServer::vendorOf(req);
    if (Json* vendor = DevServer::findRecord(server.data()["vendors"], "id", QString::number(vendorId)))
        (*vendor)["timezone"] = zone.toStdString();
    for (Json& user : server.data()["users"])
        if (user.is_object() && user.value("vendor_id", Json()) == Json(vendorId))
            user["timezone"] = zone.toStdString();
    return Reply::ok(Json{{"settings", stored}}, QStringLiteral("Workspace settings saved successfully."));
}

}  // namespace
}  // namespace settings_routes

void registerSettingsRoutes(DevServer& server)
{
    using namespace settings_routes;
    server.route("GET", QStringLiteral("/api/vendor/settings"), true,
        [&server](const Request& req) { return read(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/settings/save"), true,
        [&server](const Request& req) { return save(server, req); });
}
