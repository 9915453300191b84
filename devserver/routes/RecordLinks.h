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

// The stage the CRM shows for the contact with that uid: its newest lead's, else its own
// "lead_stage"; empty when it has neither or is no contact of the CRM.
std::string stageOfContact(DevServer& server, qint64 vendorId, const QString& contactUid);
// After the board changed the leads: when the stage the CRM shows for the contact is no longer
// `before`, its timeline notes the move ("Moved to contacted."), so the two never disagree.
void noteStageChange(DevServer& server, qint64 vendorId, const QString& contactUid, const std::string& before);

// The CRM's contacts by uid.
QHash<QString, const Json*> contactsByUid(const Json& contacts);
// `lead` as the board answers it: a contact the CRM holds has the CRM's name and phone.
Json withContact(Json lead, const QHash<QString, const Json*>& contacts);

// The products vendors submitted for the master catalogue (all vendors): the vendor's own list
// and the console's queue read the same records, numbered in one sequence.
Json& productSubmissions(DevServer& server);
// A submission waits for the console while its review status ("review_status", else "status")
// reads "pending" (any case, any suffix: "Pending_Review").
bool isPendingSubmission(const Json& submission);
// A vendor's submission as the console's queue lists it.
Json queueItemOf(const Json& submission);

}  // namespace recordlinks
