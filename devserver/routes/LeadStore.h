#pragma once
// The lead pipeline's store for the parts of the devserver that capture leads themselves (the
// live demo): a lead lands where the create route puts it.
#include "devserver/DevServer.h"

namespace leadstore {

// Stores `lead` (already valid) at the top of the workspace's pipeline with a new uid, its
// creation time and no follow-ups, and answers the stored record.
const Json& storeLead(DevServer& server, qint64 vendorId, Json lead);

}  // namespace leadstore
