#pragma once
// What the administrator's routes share: the role check and the platform's stores.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

namespace admin_routes {

// The list under `key` of `object`, made a list when it is missing or of another kind.
inline Json& list(Json& object, const char* key)
{
    Json& value = object[key];
    if (!value.is_array())
        value = Json::array();
    return value;
}

// The platform's own records: plans, currencies, gateway, offline payments.
inline Json& central(DevServer& server)
{
    Json& value = server.data()["central"];
    if (!value.is_object())
        value = Json::object();
    return value;
}

// A vendor's status as the console counts it: 1 active, 2 and 3 pending, 4 suspended. Vendors
// that registered through the sign-up form carry it as a word.
inline int vendorStatus(const Json& vendor)
{
    const Json status = vendor.value("status", Json(1));
    if (status.is_number_integer())
        return status.get<int>();
    const std::string word = status.is_string() ? status.get<std::string>() : std::string();
    if (word == "active")
        return 1;
    if (word == "pending")
        return 2;
    if (word == "suspended")
        return 4;
    return 0;
}

// Writes the status in the kind the record already uses.
inline void setVendorStatus(Json& vendor, int status)
{
    if (vendor.value("status", Json()).is_string())
        vendor["status"] = status == 1 ? "active" : status == 4 ? "suspended" : "pending";
    else
        vendor["status"] = status;
}

// A route for the platform administrator only: anyone else signed in is refused with 403 (never
// 401, which would end the caller's session).
inline void adminRoute(DevServer& server, const char* method, const char* pattern, DevServer::Handler handler)
{
    server.route(method, QString::fromLatin1(pattern), true, [handler = std::move(handler)](const DevServer::Request& req) {
        const Json role = req.sessionUser ? req.sessionUser->value("role_id", Json()) : Json();
        if (!role.is_number_integer() || role.get<int>() != 1)
            return DevServer::Reply::fail(QStringLiteral("This area is for the platform administrator."), 403);
        return handler(req);
    });
}

// Every change an administrator makes goes to the console's activity log, newest first.
void logActivity(DevServer& server, const char* action, const char* entity);

// Active vendors whose subscription renews by the gateway's mandate.
int activeMandates(DevServer& server);

void fillVendors(DevServer& server, int rows);

// Governance: `rows` generated entries appended to the activity log ("central"."activity_logs").
void fillAuditLogs(DevServer& server, int rows);

}  // namespace admin_routes
