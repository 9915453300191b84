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

}  // namespace workspace_figures
