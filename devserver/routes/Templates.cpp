// Templates: the sync with Meta, which approves the templates still pending review, and the
// bulk filler. The list itself is the WhatsApp area's "/api/vendor/templates" over the
// workspace's "templates".
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

namespace templates_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

Reply sync(DevServer& server, const Request& req)
{
    int approved = 0;
    // Every object template whose status is exactly "PENDING" becomes "APPROVED"; rejected and
    // already approved ones are left alone.
    for (Json& t : server.collection(req, "templates"))
        if (t.is_object() && t.value("status", Json()) == "PENDING") {
            t["status"] = "APPROVED";
            ++approved;
        }
    // With nothing approved the reply falls back to a plain sync message, so a count of zero never
    // appears in the text.
    return Reply::ok(Json::object(), approved ? QStringLiteral("%1 template(s) approved by Meta.").arg(approved)
                                              : QStringLiteral("Templates synced with Meta!"));
}

void fillTemplates(DevServer& server, qint64 vendorId, int rows)
{
    // Category and status are both picked by i % 3, so they always pair the same way: MARKETING
    // with APPROVED, UTILITY with PENDING, AUTHENTICATION with REJECTED.
    static const char* kCategories[] = {"MARKETING", "UTILITY", "AUTHENTICATION"};
    static const char* kStatuses[] = {"APPROVED", "PENDING", "REJECTED"};
    Json& templates = server.collection(vendorId, "templates");
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        // Language alternates by parity, so even rows such as row 0 are "hi" and odd rows are
        // "en_US". The body keeps two numbered placeholders for sendTemplate to fill.
        templates.push_back(Json{{"_uid", "tpl_bulk_" + n}, {"name", "bulk_template_" + n},
            {"language", i % 2 ? "en_US" : "hi"}, {"category", kCategories[i % 3]}, {"status", kStatuses[i % 3]},
            {"body_text", "Hello {{1}}, offer " + n + " on order {{2}} ends soon. Reply STOP to opt out."}});
    }
}

}  // namespace
}  // namespace templates_routes

void registerTemplateRoutes(DevServer& server)
{
    using namespace templates_routes;
    server.route("POST", QStringLiteral("/api/vendor/templates/sync"), true,
        [&server](const Request& req) { return sync(server, req); });
    // The filler is registered under "templates" and receives a vendor id and a row count.
    server.registerBulkFiller(QStringLiteral("templates"), fillTemplates);
}
