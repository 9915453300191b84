#pragma once
// The platform's one plan catalogue and each vendor's subscription, as every route reads and
// changes them: the vendor's billing pages, Home and the administrator's console report the
// same records, so what a checkout or an approved transfer changes shows everywhere.
#include <QDate>
#include <QHash>
#include <QTimeZone>
#include <utility>
#include <vector>

#include "devserver/DevServer.h"

namespace billing_routes {

// The plans on offer ("central"."plans"): the console prices them, vendors buy them.
Json& planCatalogue(DevServer& server);
const Json* planByUid(DevServer& server, const QString& uid);
// A plan as vendors are offered it: {"id", "uid", "name", "price", "features"}.
Json offeredPlan(const Json& plan);

// The vendor's subscription (workspace "subscription"), or nullptr when it never had a plan.
const Json* subscriptionOf(DevServer& server, qint64 vendorId);
// Every vendor's subscription by vendor id, in one pass over the workspaces.
QHash<qint64, const Json*> subscriptionsByVendor(DevServer& server);
// The last day of the subscription's period in the vendor's zone; invalid when it has none.
QDate expiryOf(const Json& subscription, const QTimeZone& zone);
// True when the subscription names a plan and its period has not ended in the vendor's zone.
bool isLive(const Json& subscription, const QTimeZone& zone);
// True when the subscription renews itself by the gateway's recurring mandate: live, not
// cancelled for its period's end, and its latest paid invoice paid through AutoPay.
bool renewsByMandate(DevServer& server, qint64 vendorId, const Json& subscription, const QTimeZone& zone);

// The vendor's subscription invoices, newest first (workspace "billing_invoices").
Json& invoicesOf(DevServer& server, qint64 vendorId);
// Every vendor's subscription invoices with the vendor's id: the platform's invoices.
std::vector<std::pair<qint64, const Json*>> platformInvoices(DevServer& server);

// Moves `vendorId`'s workspace to `plan` (one of the catalogue) for a month and leaves a paid
// invoice of `amount`, what was paid, in the vendor's billing history.
void activatePlan(DevServer& server, qint64 vendorId, const Json& plan, const Json& amount, const QString& orderId,
                  const QString& method);

// The plan on offer that an offline payment pays for: by its "plan_uid", else by its title.
const Json* planForPayment(DevServer& server, const Json& payment);

}  // namespace billing_routes
