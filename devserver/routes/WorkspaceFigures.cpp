/*
 * Counts a vendor's workspace figures by walking its stored collections. activitySince tallies
 * messages, broadcast outcomes, Instagram thread messages, orders with paid delivered sales, leads
 * and finished workflow runs inside a time window. countOf gives current totals of queued and
 * unread messages, contacts, active conversations, team members and workflows, and takes its
 * message total from activitySince with an empty cutoff. Every window test compares ISO-8601 UTC
 * texts from DevServer::isoTime, so the ordering of the text decides it.
 */
#include "devserver/routes/WorkspaceFigures.h"

#include "devserver/routes/RecordText.h"

#include <unordered_set>

namespace workspace_figures {
namespace {

using recordtext::textOf;

// Stored times share one ISO-8601 UTC form, so they order as texts.
bool since(const Json& record, const char* key, const std::string& cutoff)
{
    const std::string at = textOf(record, key);
    // Unlike within, a record without the time never counts here.
    return !at.empty() && at >= cutoff;
}

bool switchedOn(const Json& value)
{
    // Only true, 1 and "1" count as on; "true" as text, 0 and a missing value do not.
    return value == Json(true) || value == Json(1) || value == Json("1");
}

qint64 integerAt(const Json& record, const char* key)
{
    const auto it = record.find(key);
    // Only integer JSON numbers count; fractions, texts and missing keys give 0.
    return it != record.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

// Within the window: a cutoff of none, a record without that time, or one at or after it.
bool within(const Json& record, const char* key, const std::string& cutoff)
{
    const std::string at = textOf(record, key);
    return cutoff.empty() || at.empty() || at >= cutoff;
}

double amountAt(const Json& record, const char* key)
{
    const auto it = record.find(key);
    if (it == record.end())
        return 0;
    // Numbers are read directly and texts parsed, so "12.50" gives 12.5 and unparsable text gives
    // 0.
    return it->is_number() ? it->get<double>() : QString::fromStdString(textOf(record, key)).toDouble();
}

}  // namespace

Activity activitySince(DevServer& server, qint64 vendorId, const std::string& cutoff)
{
    Activity out;
    for (const Json& m : server.collection(vendorId, "messages"))
        out.whatsappMessages += within(m, "messaged_at", cutoff) ? 1 : 0;
    for (const Json& campaign : server.collection(vendorId, "campaigns")) {
        // Campaigns are placed in the window by "scheduled_at" when present, else by "created_at".
        if (!within(campaign, campaign.contains("scheduled_at") ? "scheduled_at" : "created_at", cutoff))
            continue;
        out.broadcastDelivered += integerAt(campaign, "delivered_count");
        out.broadcastFailed += integerAt(campaign, "failed_count");
        out.broadcastRead += integerAt(campaign, "read_count");
    }
    // Dispatched broadcasts join the message total: 10 messages plus a campaign with 40 delivered
    // and 2 failed give 52. Read counts are not added.
    out.whatsappMessages += out.broadcastDelivered + out.broadcastFailed;
    for (const Json& thread : server.collection(vendorId, "inbox_threads"))
        if (textOf(thread, "channel") == "instagram")
            for (const Json& m : thread.value("messages", Json::array()))
                out.instagramMessages += within(m, "timestamp", cutoff) ? 1 : 0;
    for (const Json& o : server.collection(vendorId, "commerce_orders")) {
        if (!within(o, "created_at", cutoff))
            continue;
        ++out.orders;
        // The order status is compared case-insensitively, while "payment_status" must be exactly
        // "paid".
        if (QString::fromStdString(textOf(o, "status")).toLower() == QLatin1String("delivered")
            && textOf(o, "payment_status") == "paid")
            out.sales += amountAt(o, "total_amount");
    }
    for (const Json& lead : server.collection(vendorId, "leads"))
        out.leads += within(lead, "created_at", cutoff) ? 1 : 0;
    for (const Json& run : server.collection(vendorId, "workflow_executions")) {
        const std::string status = textOf(run, "status");
        const bool succeeded = status == "completed" || status == "success";
        // Runs in any other status, such as queued, are skipped; failed runs count as runs but not
        // as completed ones.
        if (!within(run, "executed_at", cutoff) || (!succeeded && status != "failed"))
            continue;
        ++out.workflowRuns;
        out.workflowRunsCompleted += succeeded ? 1 : 0;
    }
    return out;
}

Figures countOf(DevServer& server, qint64 vendorId)
{
    Figures out;
    // Both cutoffs come from this one instant.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::string weekAgo = DevServer::isoTime(now.addDays(-7));
    const std::string dayAgo = DevServer::isoTime(now.addDays(-1));

    std::unordered_set<std::string> talking;  // contacts who wrote in the last day
    for (const Json& m : server.collection(vendorId, "messages")) {
        const std::string status = textOf(m, "status");
        // Both "queued" and "pending" count as waiting; campaigns add their queues below.
        if (status == "queued" || status == "pending")
            ++out.queuedMessages;
        if (m.value("is_incoming", false) && since(m, "messaged_at", dayAgo))
            talking.insert(textOf(m, "contact_uid"));
    }
    for (const Json& c : server.collection(vendorId, "contacts")) {
        ++out.contacts;
        if (since(c, "created_at", weekAgo))
            ++out.newContacts7d;
        out.unreadMessages += integerAt(c, "unread_count");
        // A contact counts once, whether through its own last message time or through an incoming
        // message of the last day.
        if (since(c, "last_customer_message_at", dayAgo) || talking.count(textOf(c, "uid")))
            ++out.activeConversations24h;
    }
    // WhatsApp conversations are the contacts'; the inbox's own threads are the other channels.
    for (const Json& t : server.collection(vendorId, "inbox_threads")) {
        // WhatsApp threads are skipped, since their conversations are already counted through
        // contacts.
        if (textOf(t, "channel") == "whatsapp")
            continue;
        out.unreadMessages += integerAt(t, "unread_count");
        if (since(t, "last_customer_message_at", dayAgo))
            ++out.activeConversations24h;
    }
    // Broadcasts are WhatsApp messages too: those dispatched and those still waiting.
    out.messages = activitySince(server, vendorId, {}).whatsappMessages;
    for (const Json& campaign : server.collection(vendorId, "campaigns"))
        out.queuedMessages += integerAt(campaign, "queue_count");
    out.members = qint64(server.collection(vendorId, "team_members").size());
    for (const Json& w : server.collection(vendorId, "workflows")) {
        ++out.workflows;
        if (switchedOn(w.value("is_active", Json())))
            ++out.activeWorkflows;
    }
    return out;
}

}  // namespace workspace_figures
