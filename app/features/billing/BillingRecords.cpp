/*
 * Reads the service's loosely shaped billing replies and derives the texts that the billing
 * screens and dialogs show. The JSON readers check a value's type or presence before using it. On
 * bad data they fall back to an empty list or object, a dash, a caller's fallback or no value.
 * checkoutAmounts() and unpayableTotal() both start from priceOf() and add the same 18% GST, so
 * the total the checkout shows and the total it judges payable always agree.
 */
#include "features/billing/BillingRecords.h"

#include "shared/format/Money.h"
#include "ui/theme/AppTheme.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace Billing {
namespace {
// A JSON null counts as missing here, so a null "name" takes the fallback just as an absent one
// does.
bool present(const Json& object, const char* key)
{
    return object.is_object() && object.contains(key) && !object.at(key).is_null();
}

// Entries that are not objects are dropped and the order is kept. Input that is not an array
// yields an empty array.
Json objectsOnly(const Json& list)
{
    Json out = Json::array();
    if (list.is_array())
        for (const Json& e : list)
            if (e.is_object())
                out.push_back(e);
    return out;
}
}  // namespace

Json recordOf(const Json& data)
{
    if (!data.is_object())
        return Json::object();
    // Only one level is unwrapped: {"data":{"data":{}}} yields {"data":{}}. A "data" that is not
    // an object leaves the whole reply as the record.
    const auto inner = data.find("data");
    return inner != data.end() && inner->is_object() ? *inner : data;
}

Json invoicesOf(const Json& data)
{
    if (data.is_array())
        return objectsOnly(data);
    if (!data.is_object())
        return Json::array();
    // "data" is tried before "invoices". When "data" exists but is not an array, "invoices" is
    // still tried.
    for (const char* key : {"data", "invoices"})
        if (const auto it = data.find(key); it != data.end() && it->is_array())
            return objectsOnly(*it);
    return Json::array();
}

Json plansOf(const Json& data)
{
    // A missing or non-array "data" comes out of objectsOnly() as an empty list.
    return data.is_object() ? objectsOnly(data.value("data", Json())) : Json::array();
}

const std::vector<QuotaRow>& quotaRows()
{
    // Built once on the first call. C++ initialises a function-local static only once, even with
    // concurrent first calls.
    static const std::vector<QuotaRow> rows{
        {"contacts_used", "contacts_limit", QStringLiteral("CRM Contacts Stored"), QStringLiteral("users"), Palette::accent},
        {"messages_used", "messages_limit", QStringLiteral("WhatsApp Monthly Messages"), QStringLiteral("chat"), Palette::accent},
        {"agent_seats_used", "agent_seats_limit", QStringLiteral("Team Agent Seats"), QStringLiteral("headset"), Palette::info},
        {"ai_automations_used", "ai_automations_limit", QStringLiteral("AI Automation Workflows"), QStringLiteral("bot"),
         Palette::violet},
    };
    return rows;
}

QuotaFigures quotaFigures(const std::optional<qint64>& used, const std::optional<qint64>& limit)
{
    // When either figure is missing, the row shows an empty bar and the dash.
    if (!used || !limit)
        return {0, kDash};
    const qint64 u = *used;
    const qint64 l = *limit;
    QuotaFigures f;
    f.text = QStringLiteral("%1 / %2").arg(u).arg(l);
    // With a negative limit the text stays "used / limit", with no remaining figure and a zero
    // fill.
    if (l < 0)
        return f;
    // Example: used 30, limit 120 gives fill 0.25 and "30 / 120 (90 remaining)". Used 150, limit
    // 100 clamps the fill to 1 with 0 remaining. Limit 0 gives fill 0 and 0 remaining.
    f.fill = l >= 1 ? std::clamp(double(u) / double(l), 0.0, 1.0) : 0.0;
    // limit − used clamped to 0..limit, without the subtraction overflowing when used is negative
    f.text += QStringLiteral(" (%1 remaining)").arg(u <= 0 ? l : std::max(l - u, qint64(0)));
    return f;
}

std::optional<double> priceOf(const Json& plan)
{
    const Json price = plan.is_object() ? plan.value("price", Json()) : Json();
    // Starting from NaN means that a price that is neither a number nor a string (missing, null or
    // a bool) ends up non-finite and returns nothing.
    double value = NAN;
    if (price.is_number())
        value = price.get<double>();
    else if (price.is_string()) {
        bool ok = false;
        // The C locale parses "1499.50" with a dot whatever the user's locale is. Text that does
        // not parse, such as "1.499,50", returns nothing.
        value = QLocale::c().toDouble(cjson::toText(price).trimmed(), &ok);
        if (!ok)
            return std::nullopt;
    }
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString priceText(const Json& plan)
{
    if (!present(plan, "price"))
        return kDash;
    const QString text = Money::asReceived(plan.at("price")).trimmed();
    // A price that formats to whitespace only shows the dash, as a missing price does.
    return text.isEmpty() ? kDash : text;
}

QString planName(const Json& plan, const QString& fallback)
{
    return present(plan, "name") ? cjson::toText(plan.at("name")) : fallback;
}

std::optional<QString> purchaseUid(const Json& plan)
{
    if (present(plan, "uid")) {
        // A numeric uid becomes text. A blank uid falls through to matching the plan's name.
        const QString uid = cjson::toText(plan.at("uid")).trimmed();
        if (!uid.isEmpty())
            return uid;
    }
    // The match is a lowercase substring test, and the first listed word wins. "Growth Plus" gives
    // "plan_growth", and "Starter to Enterprise" gives "plan_starter".
    const QString name = planName(plan, {}).toLower();
    for (const char* word : {"starter", "growth", "enterprise"})
        if (name.contains(QLatin1String(word)))
            return QStringLiteral("plan_") + QLatin1String(word);
    return std::nullopt;
}

CheckoutAmounts checkoutAmounts(const Json& plan)
{
    const std::optional<double> base = priceOf(plan);
    if (!base)
        return {kDash, kDash, kDash};
    // Example: a base of 1000 gives GST 180 and a total of 1180, each formatted in INR. A base
    // near the largest double makes the sum infinite, which shows as a dash.
    const double gst = *base * 0.18;
    const auto shown = [](double amount) { return std::isfinite(amount) ? Money::withCurrency(amount, QStringLiteral("INR")) : kDash; };
    return {shown(*base), shown(gst), shown(*base + gst)};
}

std::optional<QString> unpayableTotal(const Json& plan)
{
    const std::optional<double> base = priceOf(plan);
    if (!base)
        return std::nullopt;
    const double total = *base + *base * 0.18;  // as checkoutAmounts() adds it
    if (!std::isfinite(total))
        return QStringLiteral("This plan's total is too large to be paid.");
    // A negative base gives a negative total and is refused. A zero total passes.
    if (total < 0)
        return QStringLiteral("This plan's total is below zero, so it cannot be paid.");
    return std::nullopt;
}

QString detailText(const Json& details, const char* key)
{
    if (!present(details, key))
        return {};
    const QString text = cjson::toText(details.at(key));
    // Whitespace-only text counts as absent. Text that is not blank is returned untrimmed.
    return text.trimmed().isEmpty() ? QString() : text;
}

bool detailsConfigured(const Json& details)
{
    // Non-blank text under any one of these four keys is enough.
    return std::ranges::any_of(std::initializer_list<const char*>{"upi_id", "account_number", "bank_instructions", "instructions"},
                               [&](const char* key) { return !detailText(details, key).isEmpty(); });
}

QString dateText(const QDate& date)
{
    // Zero-padded numeric fields, independent of locale. An invalid QDate reports zeros, so it
    // writes "0000-00-00".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

Json offlinePayment(const QString& planUid, const QString& method, const QString& reference, const QDate& date,
                    const QString& remarks)
{
    // The reference and the remarks are trimmed. The plan uid and the method are sent exactly as
    // given.
    return Json{{"plan_uid", cjson::toStd(planUid)},
                {"payment_method", cjson::toStd(method)},
                {"txn_reference", cjson::toStd(reference.trimmed())},
                {"txn_date", cjson::toStd(dateText(date))},
                {"remarks", cjson::toStd(remarks.trimmed())}};
}

QString invoiceNumber(const Json& invoice, const QString& fallback)
{
    // "invoice_number" wins. Otherwise the fallback is a pattern for the id: "Invoice #%1" with id
    // 42 gives "Invoice #42", and with no id the dash fills the pattern.
    if (present(invoice, "invoice_number"))
        return cjson::toText(invoice.at("invoice_number"));
    if (present(invoice, "id"))
        return fallback.isEmpty() ? cjson::toText(invoice.at("id")) : fallback.arg(cjson::toText(invoice.at("id")));
    return fallback.isEmpty() ? QStringLiteral("INV") : fallback.arg(kDash);
}

bool isPaidStatus(const QString& upperStatus)
{
    // The caller must uppercase first: a lowercase "paid" does not match.
    return upperStatus == QLatin1String("PAID") || upperStatus == QLatin1String("COMPLETED");
}

QString invoiceLine(const Json& invoice)
{
    QString line;
    if (present(invoice, "paid_at")) {
        const QString paid = cjson::toText(invoice.at("paid_at"));
        // Keeps the part before 'T', which is the date of an ISO timestamp. Text without a 'T' is
        // kept whole.
        line = QStringLiteral("Paid on ") + paid.section(QLatin1Char('T'), 0, 0);
    } else {
        line = present(invoice, "status") ? cjson::toText(invoice.at("status")).toUpper() : QStringLiteral("PENDING");
    }
    // Any method containing "autopay", in any case, appends the autopay tag.
    if (present(invoice, "payment_method")
        && cjson::toText(invoice.at("payment_method")).contains(QLatin1String("autopay"), Qt::CaseInsensitive))
        line += QStringLiteral(" \u2022 Cashfree AutoPay");
    return line;
}

}  // namespace Billing
