#pragma once
// The workspace's figures as the service counts them from its records: Home's telemetry and
// the subscription's quota usage read the same counts, so they always agree with the lists.
#include "devserver/DevServer.h"

namespace workspace_figures {

struct Figures {
    qint64 contacts = 0;  // the CRM's contacts
    qint64 newContacts7d = 0;  // of them, created in the last seven days
    qint64 messages = 0;  // WhatsApp messages sent and received, broadcasts included
    qint64 queuedMessages = 0;  // waiting to be sent, broadcasts included
    qint64 activeConversations24h = 0;  // inbox conversations whose customer wrote in the last day
    qint64 unreadMessages = 0;  // unread across the inbox's conversations
    qint64 members = 0;  // the team, each member on a seat
    qint64 workflows = 0;
    qint64 activeWorkflows = 0;
};

Figures countOf(DevServer& server, qint64 vendorId);

// What the workspace did since a time: the analytics' window and, over all time, Home's messages
// and the commerce dashboard's orders and sales.
struct Activity {
    qint64 whatsappMessages = 0;  // sent and received, broadcasts included
    qint64 instagramMessages = 0;
    qint64 orders = 0;
    double sales = 0;  // the amounts of the delivered orders that were paid
    qint64 leads = 0;
    qint64 broadcastDelivered = 0, broadcastFailed = 0, broadcastRead = 0;
    qint64 workflowRuns = 0, workflowRunsCompleted = 0;  // finished runs: succeeded or failed
};

// `cutoff` is an ISO-8601 UTC time, empty for all time; a record without its time counts.
Activity activitySince(DevServer& server, qint64 vendorId, const std::string& cutoff);

}  // namespace workspace_figures
