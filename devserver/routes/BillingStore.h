#pragma once
// The vendor's subscription as other routes change it: a paid checkout and an offline payment
// the administrator approves both move the workspace to the plan paid for.
#include "devserver/DevServer.h"

namespace billing_routes {

// Moves `vendorId`'s workspace to `plan` (one of "billing_plans") for a month, with its quotas,
// and leaves a paid invoice in the vendor's billing history.
void activatePlan(DevServer& server, qint64 vendorId, const Json& plan, const QString& orderId, const QString& method);

// The plan on offer that an offline payment pays for: by its "plan_uid", else by its title.
const Json* planForPayment(DevServer& server, const Json& payment);

}  // namespace billing_routes
