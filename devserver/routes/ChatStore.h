#pragma once
// The WhatsApp message store as other chat routes write to it: the unified inbox sends into
// the same messages the WhatsApp chat reads.
#include "devserver/DevServer.h"

namespace chatstore {

// The customer-care window of a contact: its own flag when it has one, else 24 hours from
// the customer's last message.
bool windowOpen(const Json& contact);
// Stores an outgoing message of `contact` with `fields` over the defaults and answers it.
Json& storeOutgoing(DevServer& server, const DevServer::Request& req, const Json& contact, Json fields);
// Stores a message `text` the customer `contact` of workspace `vendorId` wrote just now: unread,
// and it opens the contact's care window.
Json& storeIncoming(DevServer& server, qint64 vendorId, Json& contact, const std::string& text);

}  // namespace chatstore
