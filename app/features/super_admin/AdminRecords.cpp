/*
 * Turns the administrator's JSON replies into the records the console shows: vendor rows, a
 * vendor's profile, platform plans, a plan's save body and a typed price. Vendor rows are read
 * either from an owned Json or from a cjson::View into a list reply, and both paths go through the
 * one template fieldsOf. Each row then keeps its record's bytes, so that createdText reads
 * "created_at" only when first asked. lookOfStatus maps the integer that statusOf yields to a
 * badge, a tone, an icon and the actions a card offers.
 */
#include "features/super_admin/AdminRecords.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "shared/format/Money.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// A vendor status: integers as they are, a whole number written as text as that number;
// anything else is no known status.
template <typename Object>
int statusOf(const Object& record)
{
    // A missing "status" reads as 1 (active). An integer counts only within 0..999999, so -3 or
    // 1200000 give -1, as does any value wholeValue cannot give as a qint64.
    const auto v = cjson::find(record, {"status"});
    if (!v)
        return 1;
    if (v->is_number_integer()) {
        const std::optional<qint64> n = cjson::wholeValue(*v);
        return n && *n >= 0 && *n <= 999999 ? int(*n) : -1;
    }
    // A string counts only if it is one to six digits: "42" gives 42, while "4.0", " 4" and
    // "1234567" all fall through to -1.
    if (v->is_string()) {
        // The anchors and the six-digit limit keep the text inside the range that integers are
        // held to, so toInt cannot overflow here.
        static const QRegularExpression whole(QStringLiteral("^[0-9]{1,6}$"));
        const QString text = cjson::toText(*v);
        if (whole.match(text).hasMatch())
            return text.toInt();
    }
    return -1;
}

}  // namespace

template <typename Object>
VendorAccount VendorAccount::fieldsOf(const Object& record, cjson::RepeatedTexts* plans)
{
    VendorAccount v;
    // A record that is no object keeps every default: "Unknown Vendor", status 1, "N/A" and plan
    // "Standard".
    if (!record.is_object())
        return v;
    v.uid = cjson::identifier(record, {"uid"});
    v.title = cjson::str(record, {"title"}, v.title);
    v.status = statusOf(record);
    v.storeName = cjson::str(record, {"store_name"}, v.storeName);
    // Only the View path can share plan names, and only when listOf passes `plans`. A plan_name
    // that is not a string falls through to the plain read below with its "Standard" default.
    if constexpr (std::is_same_v<Object, cjson::View>)
        if (const cjson::View plan = cjson::find(record, {"plan_name"}); plans && plan.is_string()) {
            v.planName = plans->of(plan);
            return v;
        }
    v.planName = cjson::str(record, {"plan_name"}, v.planName);
    return v;
}

VendorAccount VendorAccount::fromJson(const Json& record)
{
    VendorAccount v = fieldsOf(record, nullptr);
    // An owned Json has no reply to point into, so its row is kept as its dumped text.
    if (record.is_object())
        v._row = cjson::RowBytes::ofText(cjson::dump(record));
    return v;
}

VendorAccount VendorAccount::fromJson(cjson::View record)
{
    VendorAccount v = fieldsOf(record, nullptr);
    // A View keeps its row from within the reply that the list's rows share, rather than dumping
    // it to text.
    if (record.is_object())
        v._row = cjson::RowBytes::within(record);
    return v;
}

std::vector<VendorAccount> VendorAccount::listOf(cjson::View list)
{
    std::vector<VendorAccount> rows;
    if (!list.is_array())
        return rows;
    // A single RepeatedTexts serves the whole list, so a plan name that repeats down the list is
    // read once.
    cjson::RepeatedTexts plans;
    rows.reserve(list.size());
    for (const cjson::View record : list) {
        rows.push_back(fieldsOf(record, &plans));
        // An element that is no object keeps an empty row, and its createdText then formats an
        // empty date.
        if (record.is_object())
            rows.back()._row = cjson::RowBytes::within(record);
    }
    return rows;
}

const QString& VendorAccount::createdText() const
{
    // The text is cached in the mutable _created and never reset. If the row cannot be read, the
    // default DateValue is formatted.
    if (!_created) {
        CorvaniTimezoneFormatter::DateValue when;
        if (const std::optional<cjson::Document> row = _row.read())
            when = CorvaniTimezoneFormatter::fromJson(cjson::find(row->root(), {"created_at"}));
        _created = QStringLiteral("Created: ") + CorvaniTimezoneFormatter::formatDateDisplay(when);
    }
    return *_created;
}

VendorStatusLook lookOfStatus(int status)
{
    using Tone = VendorStatusLook::Tone;
    // Status 1 offers only suspend, 2 and 3 offer reject and approve, and 4 offers reactivate. Any
    // other value, including -1 for an unreadable status and 0, shows "PENDING APPROVAL" with no
    // status action.
    switch (status) {
    case 1: return {QStringLiteral("ACTIVE"), Tone::active, QStringLiteral("store"), true, false, false, false};
    case 2:
    case 3:
        return {QStringLiteral("PENDING APPROVAL"), Tone::pending, QStringLiteral("clock"), false, true, true, false};
    case 4: return {QStringLiteral("SUSPENDED"), Tone::suspended, QStringLiteral("lock"), false, false, false, true};
    default: return {QStringLiteral("PENDING APPROVAL"), Tone::pending, QStringLiteral("clock"), false, false, false, false};
    }
}

VendorProfile VendorProfile::fromJson(const Json& data)
{
    VendorProfile p;
    const Json vendor = cjson::object(data, {"vendor"});
    p.title = cjson::str(vendor, {"title"}, p.title);
    p.uid = cjson::identifier(vendor, {"uid"});
    const Json store = cjson::object(vendor, {"store"});
    p.storeName = cjson::str(store, {"name"}, p.storeName);
    p.storeSlug = cjson::str(store, {"slug"}, p.storeSlug);
    const Json* verified = cjson::find(store, {"is_verified"});
    // Only a JSON boolean true verifies the store; "true" as text or the number 1 leaves it false.
    p.verified = verified && verified->is_boolean() && verified->get<bool>();
    // Plan and expiry are set only when "active_subscription" is an object; otherwise
    // hasSubscription stays false.
    if (const Json* sub = cjson::find(vendor, {"active_subscription"}); sub && sub->is_object()) {
        p.hasSubscription = true;
        p.planTitle = cjson::str(*sub, {"plan_title"});
        p.expiresAt = cjson::str(*sub, {"expires_at"});
    }
    for (const Json& user : cjson::list(vendor, {"users"}, true))
        p.users.push_back({cjson::str(user, {"first_name"}), cjson::str(user, {"last_name"}), cjson::str(user, {"email"})});
    for (const Json& pay : cjson::list(vendor, {"recent_payments"}, true)) {
        // Payment fields other than status stay as raw Json, null when the key is absent, so
        // amount and currency keep their JSON type.
        auto value = [&](const char* key) {
            const Json* v = cjson::find(pay, {key});
            return v ? *v : Json();
        };
        p.payments.push_back({value("amount"), value("currency"), value("payment_method"), value("created_at"),
                              cjson::str(pay, {"status"})});
    }
    return p;
}

QString PlatformPlan::title() const { return cjson::str(raw, {"title"}, QStringLiteral("Plan")); }

QString PlatformPlan::currency() const { return cjson::str(raw, {"currency"}); }

bool PlatformPlan::hasId() const { return cjson::find(raw, {"plan_id"}) != nullptr; }

std::optional<Json> planSaveBody(const PlatformPlan& plan, double monthly, double annual)
{
    // A plan without "plan_id" gives no body, and the id goes back exactly as received.
    const Json* id = cjson::find(plan.raw, {"plan_id"});
    if (!id)
        return std::nullopt;
    Json body = Json::object();
    body["plan_id"] = *id;
    body["monthly_price"] = monthly;
    body["annual_price"] = annual;
    const QString currency = plan.currency();
    // A plan with no currency is saved as "INR".
    body["currency"] = cjson::toStd(currency.isEmpty() ? QStringLiteral("INR") : currency);
    return body;
}

PriceInput readPrice(const QString& text)
{
    // Text that typedAmount cannot read gets the "number" message, and a negative amount such as
    // -5 gets the "0 or more" message. A price of 0 is accepted.
    const std::optional<double> value = Money::typedAmount(text);
    if (!value)
        return {std::nullopt, QStringLiteral("Enter a price as a number.")};
    if (*value < 0)
        return {std::nullopt, QStringLiteral("Enter a price of 0 or more.")};
    return {value, {}};
}
