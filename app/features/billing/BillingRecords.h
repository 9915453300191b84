#pragma once
// The vendor's subscription records as the service sends them: held as JSON objects, read
// by the few helpers below so the screens, dialogs and tests read them one way.
#include "core/json/Json.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <optional>

namespace Billing {

inline const QString kDash = QStringLiteral("\u2014");

// The record of a reply: the object under "data" when there is one, else the data itself
// (an empty object when the data is no object).
Json recordOf(const Json& data);
// The invoice list of a reply in any of the shapes the service uses: a list, or an object with
// the list under "data" (preferred) or "invoices". Only objects are kept, in order.
Json invoicesOf(const Json& data);
// The plan list under the reply's "data" (objects only).
Json plansOf(const Json& data);

// One quota row of the usage card.
struct QuotaRow {
    const char* usedKey;
    const char* limitKey;
    QString label;
    QString icon;
    QColor colour;
};
const std::vector<QuotaRow>& quotaRows();

// A quota's bar and figures. Missing figures show "—" and an empty bar; a limit of 0 an empty
// bar and 0 remaining; a negative limit an empty bar and no remaining figure.
struct QuotaFigures {
    double fill = 0;
    QString text;
};
QuotaFigures quotaFigures(const std::optional<qint64>& used, const std::optional<qint64>& limit);

// A plan's price when it is a number or a finite decimal written as text.
std::optional<double> priceOf(const Json& plan);
// The price as written by the service ("—" when missing), for "₹<price>".
QString priceText(const Json& plan);
QString planName(const Json& plan, const QString& fallback);
// The identifier a plan is bought under: its own "uid" (numbers written as text), else the one
// its name gives; nothing when neither says which plan it is.
std::optional<QString> purchaseUid(const Json& plan);
inline const QString kNotPurchasable = QStringLiteral("This plan cannot be purchased right now.");

// The checkout's base, GST and total ("₹1499.00", "₹269.82", "₹1768.82"), "—" without a price.
struct CheckoutAmounts {
    QString base, gst, total;
};
CheckoutAmounts checkoutAmounts(const Json& plan);
// Why the plan's total cannot be paid (below zero, or too large to be a number); nothing when
// it can, or when there is no price to judge (the service prices the order then).
std::optional<QString> unpayableTotal(const Json& plan);

// Recipient details are configured when a UPI ID, an account number or instructions are there.
bool detailsConfigured(const Json& details);
// A detail's text when present (not blank), else empty.
QString detailText(const Json& details, const char* key);

// The body of an offline payment report.
Json offlinePayment(const QString& planUid, const QString& method, const QString& reference, const QDate& date,
                    const QString& remarks);
QString dateText(const QDate& date);

// Invoice texts shared by the subscription's tab and the billing history.
QString invoiceNumber(const Json& invoice, const QString& fallback);
bool isPaidStatus(const QString& upperStatus);
// The line under an invoice on the subscription's tab.
QString invoiceLine(const Json& invoice);

}  // namespace Billing
