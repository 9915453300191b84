#pragma once
// Records that other areas show copies of: a contact's stage follows its leads on the board,
// a lead's contact reads as the CRM holds it, and the console's review queue holds the
// vendors' own pending submissions. Each answer derives its copy from the one stored record,
// so no two screens can disagree about it.
#include "devserver/DevServer.h"

#include <QHash>

namespace recordlinks {

// The newest lead of each contact on the board, by contact uid.
QHash<QString, const Json*> newestLeads(const Json& leads);
// `contact` as the CRM answers it: with a lead on the board, "lead" names the newest one and
// "lead_stage" is its stage; without one, no "lead" (its own "lead_stage" stays).
Json withLead(Json contact, const QHash<QString, const Json*>& newest);

// The CRM's contacts by uid.
QHash<QString, const Json*> contactsByUid(const Json& contacts);
// `lead` as the board answers it: a contact the CRM holds has the CRM's name and phone.
Json withContact(Json lead, const QHash<QString, const Json*>& contacts);

// The products vendors submitted for the master catalogue (all vendors, oldest first): the
// vendor's own list and the console's queue read the same records.
Json& productSubmissions(DevServer& server);
// A submission waits for the console while its review status reads "pending" (any case, any
// suffix: "Pending_Review").
bool isPendingSubmission(const Json& submission);
// A vendor's submission as the console's queue lists it.
Json queueItemOf(const Json& submission);

}  // namespace recordlinks
