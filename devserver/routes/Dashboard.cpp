// The Home page's workspace summary, counted from the workspace's records: the CRM's contacts,
// the inbox's conversations, the workflows, the WhatsApp account and the subscription, so Home
// agrees with every other page. The title comes from the vendor record, so a renamed vendor shows.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/BillingStore.h"
#include "devserver/routes/WorkspaceFigures.h"
#include "devserver/routes/WorkspaceTime.h"

namespace dashboard_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// Builds the Home summary for the request's vendor by merging the counts from
// workspace_figures::countOf with the vendor's title, a WhatsApp readiness block and a
// subscription block. whatsappOf reads only the first stored account and falls back to an empty
// object, so a workspace without one reports not ready with empty identifiers. subscriptionOf
// takes the record and its liveness from the billing store, judging liveness in the vendor's zone.
Json whatsappOf(DevServer& server, qint64 vendorId)
{
    const Json& accounts = server.collection(vendorId, "whatsapp_account");
    const Json account = !accounts.empty() && accounts.front().is_object() ? accounts.front() : Json::object();
    // Readiness needs is_ready to be true and token_expired to be anything but true, so a missing
    // token_expired does not block it.
    const bool ready = account.value("is_ready", false) == true && account.value("token_expired", false) != true;
    return Json{{"is_ready", ready},
                {"phone_number", account.value("phone_number", std::string())},
                {"phone_number_id", account.value("phone_number_id", std::string())},
                {"waba_id", account.value("waba_id", std::string())},
                {"webhook_verified", account.value("webhook_verified", ready)}};
}

Json subscriptionOf(DevServer& server, qint64 vendorId)
{
    const Json* sub = billing_routes::subscriptionOf(server, vendorId);
    // With no subscription the block carries only is_active false and no plan_title key at all.
    if (!sub)
        return Json{{"is_active", false}};
    return Json{{"plan_title", sub->value("plan_title", Json())},
                {"is_active", billing_routes::isLive(*sub, workspace_time::zoneOfVendor(server, vendorId))}};
}

Reply summary(DevServer& server, const Request& req)
{
    const qint64 vendorId = DevServer::vendorOf(req);
    const workspace_figures::Figures counted = workspace_figures::countOf(server, vendorId);
    Json out{{"vendor_id", vendorId}};
    // The vendor is matched by its id as text in the shared vendors list; when none matches,
    // vendor_title is left out rather than sent empty.
    if (Json* vendor = DevServer::findRecord(server.data()["vendors"], "id", QString::number(vendorId)))
        out["vendor_title"] = vendor->value("title", std::string());
    out["total_contacts"] = counted.contacts;
    out["new_contacts_7d"] = counted.newContacts7d;
    out["total_messages_processed"] = counted.messages;
    out["active_conversations_24h"] = counted.activeConversations24h;
    out["unread_messages_count"] = counted.unreadMessages;
    out["messages_in_queue"] = counted.queuedMessages;
    out["active_automations"] = counted.activeWorkflows;
    out["whatsapp"] = whatsappOf(server, vendorId);
    out["subscription"] = subscriptionOf(server, vendorId);
    return Reply::ok(std::move(out));
}

}  // namespace
}  // namespace dashboard_routes

void registerDashboardRoutes(DevServer& server)
{
    using namespace dashboard_routes;
    server.route("GET", QStringLiteral("/api/vendor/dashboard/summary"), true,
        [&server](const Request& req) { return summary(server, req); });
}
