/*
 * Reads the governance service's replies into the rows and records the governance tabs show, and
 * turns form values back into request bodies. The GovernanceRead readers take the reply's data,
 * unwrap one level of "data" when it is an object, and move the wanted list or object out instead
 * of copying it. The members they read are left moved-from in that data. The Look types and free
 * functions turn single rows into card texts with fallback values, and the digest methods let
 * CardRows find two loads that show the same rows equal. releaseBody expects a draft that
 * checkDraft has accepted.
 */
#include "features/super_admin/governance/GovernanceRecords.h"

#include "core/api/BuildConfig.h"
#include "core/api/ResultFetch.h"
#include "core/json/RecordTexts.h"
#include "core/json/RepeatedTexts.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "shared/controls/ServiceText.h"

#include <QRegularExpression>
#include <QUrl>
#include <array>
#include <string_view>
#include <type_traits>
#include <variant>

namespace {

const QString kGovDot = QStringLiteral(" \u2022 ");

// A missing key reads as an empty string.
QString govText(const Json& object, const char* key)
{
    const Json* v = cjson::find(object, {key});
    return v ? cjson::toText(*v) : QString();
}

// The value of `key`, else that of `orKey`; null when neither is there.
Json govEither(const Json& object, const char* key, const char* orKey)
{
    if (const Json* v = cjson::find(object, {key}))
        return *v;
    if (const Json* v = cjson::find(object, {orKey}))
        return *v;
    return Json();
}

Json govValue(const Json& object, const char* key)
{
    const Json* v = cjson::find(object, {key});
    return v ? *v : Json();
}

// Only null takes the fallback: a key that is present but holds an empty string shows as empty.
// Combined with govValue or govEither, a missing "amount" becomes "0".
QString govTextOr(const Json& value, const QString& fallback)
{
    return value.is_null() ? fallback : cjson::toText(value);
}

QString govFormatted(const Json& object, const char* key)
{
    const Json* v = cjson::find(object, {key});
    // A missing key hands null to the formatter, the same as an unreadable value.
    return CorvaniTimezoneFormatter::formatDateTime(CorvaniTimezoneFormatter::fromJson(v ? *v : Json()));
}

// The data when it is an object, else null. The lists are taken out of the reply's data, which
// the reader drops: ten thousand rows are never copied.
Json* govData(Json& data) { return data.is_object() ? &data : nullptr; }

// The view's unwrap: the data, or its "data" member when that is an object.
Json* govUnwrap(Json& data)
{
    Json* object = govData(data);
    if (!object)
        return nullptr;
    // Example: {"data":{"releases":[]}} unwraps to the inner object, {"releases":[]} stays itself,
    // and {"data":[1]} also stays itself because its "data" is not an object.
    const auto inner = object->find("data");
    return inner != object->end() && inner->is_object() ? &*inner : object;
}

// The list under `key` of `object`, or null.
Json* govList(Json* object, const char* key)
{
    if (!object)
        return nullptr;
    const auto it = object->find(key);
    return it != object->end() && it->is_array() ? &*it : nullptr;
}

GovernanceRows govTakeList(Json* object, const char* key)
{
    Json* list = govList(object, key);
    // Moves the array's storage out, leaving the reply's member moved-from. A missing or non-array
    // member gives no rows.
    return list ? std::move(list->get_ref<Json::array_t&>()) : GovernanceRows{};
}

std::optional<Json> govTakeObject(Json* object, const char* key)
{
    if (!object)
        return std::nullopt;
    const auto it = object->find(key);
    // Moved, not copied, for the same reason as the lists; a non-object member reads as none.
    if (it != object->end() && it->is_object())
        return std::move(*it);
    return std::nullopt;
}

// The review queue's rows: a list under "data", or under its paginator's "data" or its "items".
Json* govReviewList(Json& reply)
{
    Json* data = govData(reply);
    if (!data)
        return nullptr;
    // Shapes read: {"data":[...]}, {"data":{"paginator":{"data":[...]}}} and
    // {"data":{"items":[...]}}. A paginator without a "data" list falls through to "items". This
    // reader does not use govUnwrap.
    const auto v = data->find("data");
    if (v == data->end())
        return nullptr;
    if (v->is_array())
        return &*v;
    if (!v->is_object())
        return nullptr;
    if (const auto paginator = v->find("paginator"); paginator != v->end() && paginator->is_object())
        if (Json* rows = govList(&*paginator, "data"))
            return rows;
    return govList(&*v, "items");
}

// Switches read 1, "1", "true" as on and 0, "0", "false" as off; anything else is `fallback`.
bool govSwitch(const Json& settings, const char* key, bool fallback)
{
    const auto v = settings.find(key);
    if (v == settings.end())
        return fallback;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number_integer()) {
        const std::optional<qint64> n = cjson::wholeValue(*v);
        // Integers other than 0 and 1 (e.g. 2), or ones wholeValue cannot give, keep the fallback.
        // A float such as 1.0 is not an integer and also keeps it.
        return n == 1 ? true : n == 0 ? false : fallback;
    }
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        // The comparison is case-sensitive: "TRUE" or "yes" reach the fallback.
        if (s == "1" || s == "true")
            return true;
        if (s == "0" || s == "false")
            return false;
    }
    return fallback;
}

}  // namespace

namespace {

// The enumerators index the views membersOf returns, so their order must match kAuditKeys.
enum AuditKey { auAction, auEntityType, auIpAddress, auCreatedAt };
constexpr std::string_view kAuditKeys[]{"action", "entity_type", "ip_address", "created_at"};

// Fills a fresh row where it stands in its list.
void auRead(AuditLogRecord& r, cjson::View row, cjson::RepeatedTexts& repeats)
{
    const auto v = cjson::membersOf<kAuditKeys>(row);
    // The row's own texts share one block.
    const std::array<cjson::View, 2> own{v[auIpAddress], v[auCreatedAt]};
    cjson::RecordTexts texts(own);
    // Action and entity type are read through the list-wide repeats, while the IP and time use the
    // row's own block.
    r.action = cjson::strText(repeats, v[auAction]);
    r.entityType = cjson::strText(repeats, v[auEntityType]);
    r.ipAddress = cjson::strText(texts, v[auIpAddress]);
    // An absent created time leaves createdAt at its default.
    if (const cjson::View created = v[auCreatedAt]; cjson::present(created))
        r.createdAt = CorvaniTimezoneFormatter::fromJson(created, texts);
}

}  // namespace

AuditLogRecord AuditLogRecord::fromJson(cjson::View row)
{
    return cjson::recordInPlace<AuditLogRecord, cjson::RepeatedTexts>(row, auRead);
}

// The separator keeps fields apart, so "ab"+"c" and "a"+"bc" give different keys unless a field
// itself holds that character. An unset time adds nothing after the last separator.
QString recordKey(const AuditLogRecord& r)
{
    QString when;
    if (const auto* text = std::get_if<QString>(&r.createdAt))
        when = *text;
    else if (const auto* number = std::get_if<qint64>(&r.createdAt))
        when = QString::number(*number);
    else if (const auto* moment = std::get_if<QDateTime>(&r.createdAt))
        when = moment->toString(Qt::ISODateWithMs);
    const QChar unit(0x1f);
    return r.action + unit + r.entityType + unit + r.ipAddress + unit + when;
}

QString AuditLogRecord::title() const { return action + QStringLiteral(" (") + entityType + QLatin1Char(')'); }

QString AuditLogRecord::line() const
{
    return QStringLiteral("IP: ") + ipAddress + kGovDot + CorvaniTimezoneFormatter::formatDateTime(createdAt);
}

std::vector<AuditLogRecord> auditLogsOf(cjson::View data)
{
    const cjson::View inner = cjson::find(data, {"data"});
    // A "data" object is unwrapped once, otherwise the data itself is used; the rows are read from
    // its "logs" member.
    return cjson::recordsInPlace<AuditLogRecord, cjson::RepeatedTexts>((inner.is_object() ? inner : data).member("logs"),
                                                                      auRead);
}

const GovernanceRows& rowsShown(const Result<GovernanceRows>& part)
{
    // The static empty vector gives callers a reference that stays valid while the part is failed.
    static const GovernanceRows none;
    return part ? part.value() : none;
}

namespace GovernanceRead {

GovernanceRows releases(Json& data) { return govTakeList(govUnwrap(data), "releases"); }

std::optional<Json> backup(Json& data)
{
    // The whole unwrapped object is the backup status and is moved out. An empty object, or data
    // that is not an object, reads as none.
    if (Json* backup = govUnwrap(data); backup && !backup->empty())
        return std::move(*backup);
    return std::nullopt;
}

std::optional<Json> system(Json& data) { return govTakeObject(govUnwrap(data), "system"); }
GovernanceRows feedback(Json& data) { return govTakeList(govUnwrap(data), "feedback"); }

InquiryRows inquiries(Json& data)
{
    Json* list = govList(govUnwrap(data), "inquiries");
    // Rows are keyed by their "uid" through cjson::identifier.
    return list ? InquiryRows::read(*list, [](const Json& row) { return cjson::identifier(row, {"uid"}); }) : InquiryRows{};
}

std::optional<Json> settings(Json& data) { return govTakeObject(govUnwrap(data), "settings"); }

SubmissionRows reviewQueue(Json& data)
{
    Json* list = govReviewList(data);
    return list ? SubmissionRows::read(*list, [](const Json& row) { return cjson::identifier(row, {"id", "_id"}); })
                : SubmissionRows{};
}

GovernanceRows payments(Json& data)
{
    // The unwrapped "payments" list wins. Otherwise a list directly under the outer "data" is
    // read, e.g. {"data":[...]}, which govUnwrap would not have unwrapped.
    if (Json* payments = govList(govUnwrap(data), "payments"))
        return std::move(payments->get_ref<Json::array_t&>());
    return govTakeList(govData(data), "data");
}

}  // namespace GovernanceRead

QString releaseTitle(const Json& release)
{
    // Example: platform "android", version "2.1", build_number 45 gives "ANDROID v2.1 (Build 45)".
    // Missing keys leave their pieces empty.
    return govText(release, "platform").toUpper() + QStringLiteral(" v") + govText(release, "version")
         + QStringLiteral(" (Build ") + govText(release, "build_number") + QLatin1Char(')');
}

QString releaseSubtitle(const Json& release)
{
    return QStringLiteral("Status: ") + govText(release, "release_status") + kGovDot + QStringLiteral("Mandatory: ")
         + govText(release, "is_mandatory");
}

SubmissionLook SubmissionLook::fromJson(const Json& row)
{
    SubmissionLook s;
    // "submitted_title" is preferred over "custom_title", falling back to "Custom Product", and
    // the result is capped as the card shows it.
    s.title = cappedServiceText(govTextOr(govEither(row, "submitted_title", "custom_title"), QStringLiteral("Custom Product")));
    const Json vendor = cjson::objectAt(row, {"vendor"});
    const Json product = cjson::objectAt(row, {"supplier_product"});
    const Json* nestedVendor = cjson::find(vendor, {"title"});
    // The nested vendor title wins over the flat "vendor_title"; the payment row below prefers the
    // flat one.
    s.vendor = govTextOr(nestedVendor ? *nestedVendor : govValue(row, "vendor_title"), QStringLiteral("Vendor"));
    s.brand = govTextOr(govValue(row, "submitted_brand"), QStringLiteral("Unbranded"));
    const Json* nestedSku = cjson::find(product, {"supplier_sku"});
    s.sku = govTextOr(nestedSku ? *nestedSku : govValue(row, "sku"), QStringLiteral("N/A"));
    const Json* nestedPrice = cjson::find(product, {"selling_price"});
    s.price = govTextOr(nestedPrice ? *nestedPrice : govValue(row, "selling_price"), QStringLiteral("0.00"));
    s.id = govEither(row, "id", "_id");  // read as a path takes it, by cjson::identifierText()
    return s;
}

quint64 SubmissionLook::digest(quint64 seed) const
{
    // The id's text is hashed too, so two rows with identical texts but different ids give
    // different digests.
    return qHashMulti(seed, title, vendor, brand, sku, price, cjson::identifierText(id));
}

OfflinePaymentLook OfflinePaymentLook::of(const Json& row)
{
    OfflinePaymentLook p;
    p.id = govEither(row, "id", "uid");
    const Json* nested = cjson::find(cjson::objectAt(row, {"vendor"}), {"title"});
    const Json* flat = cjson::find(row, {"vendor_title"});
    // The flat "vendor_title" is tried first, then the nested vendor's title, and only then the
    // "Workspace" fallback.
    p.workspace = flat ? cjson::toText(*flat) : nested ? cjson::toText(*nested) : QStringLiteral("Workspace");
    const Json* plan = cjson::find(row, {"plan_name", "plan_title", "plan"});
    p.plan = plan ? cjson::toText(*plan) : QStringLiteral("Plan");
    p.amount = govTextOr(govValue(row, "amount"), QStringLiteral("0"));
    p.currency = govTextOr(govValue(row, "currency"), QStringLiteral("INR"));
    p.reference = govTextOr(govEither(row, "transaction_reference", "ref"), QStringLiteral("N/A"));
    p.submitted = govFormatted(row, "created_at");
    return p;
}

PlatformSettingsForm PlatformSettingsForm::fromSettings(const Json& settings)
{
    PlatformSettingsForm f;
    // Each field keeps its fallback when the key is missing or null; the contact email and
    // WhatsApp fall back to BuildConfig values.
    f.siteName = govTextOr(govValue(settings, "site_name"), QStringLiteral("Corvani OS"));
    f.contactEmail = govTextOr(govValue(settings, "contact_email"), BuildConfig::supportEmail());
    f.supportWhatsapp = govTextOr(govValue(settings, "support_whatsapp"), BuildConfig::supportPhone());
    f.timezone = govTextOr(govValue(settings, "timezone"), QStringLiteral("Asia/Kolkata"));
    f.currency = govTextOr(govValue(settings, "currency"), QStringLiteral("INR"));
    // Maintenance defaults to off and registration to open when the switch is absent or
    // unreadable.
    f.maintenance = govSwitch(settings, "maintenance_mode", false);
    f.registration = govSwitch(settings, "registration_open", true);
    return f;
}

Json PlatformSettingsForm::body() const
{
    Json out = Json::object();
    // The three typed texts are trimmed, while timezone and currency are sent as held.
    out["site_name"] = cjson::toStd(siteName.trimmed());
    out["contact_email"] = cjson::toStd(contactEmail.trimmed());
    out["support_whatsapp"] = cjson::toStd(supportWhatsapp.trimmed());
    out["timezone"] = cjson::toStd(timezone);
    out["currency"] = cjson::toStd(currency);
    out["maintenance_mode"] = maintenance;
    out["registration_open"] = registration;
    return out;
}

namespace {
std::optional<qint64> govBuildNumber(const QString& text)
{
    // One to nine digits keeps the value below 10^9, within range, and rejects signs and decimals.
    // "0" or "000" matches but is refused by the n > 0 test.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const qint64 n = t.toLongLong();
    return n > 0 ? std::optional<qint64>(n) : std::nullopt;
}
}  // namespace

DraftProblem checkDraft(const ReleaseDraft& draft)
{
    if (!govBuildNumber(draft.buildNumber))
        return {QStringLiteral("build"), QStringLiteral("The build number must be a positive whole number.")};
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!hex.match(draft.sha256.trimmed()).hasMatch())
        return {QStringLiteral("sha256"), QStringLiteral("The SHA-256 must be 64 hexadecimal characters.")};
    // Both fields empty means the draft may be sent.
    return {};
}

Json releaseBody(const ReleaseDraft& draft)
{
    Json out = Json::object();
    out["platform"] = cjson::toStd(draft.platform);
    out["version"] = cjson::toStd(draft.version.trimmed());
    // The fallback of 1 is only reached for a draft that checkDraft would refuse.
    out["build_number"] = govBuildNumber(draft.buildNumber).value_or(1);
    out["download_url"] = cjson::toStd(draft.downloadUrl.trimmed());
    // Every release is published as mandatory, whatever the draft holds.
    out["is_mandatory"] = true;
    // The hash is sent trimmed and lowercased, so "ABCD…" and "abcd…" give the same body.
    out["sha256"] = cjson::toStd(draft.sha256.trimmed().toLower());
    return out;
}

InquiryLook InquiryLook::fromJson(const Json& row)
{
    InquiryLook q;
    // Missing name and subject still give the " — " joiner.
    q.title = cappedServiceText(govText(row, "name") + QStringLiteral(" \u2014 ") + govText(row, "subject"));
    q.message = cappedServiceText(cjson::str(row, {"message"}), kMaxMessageBodyChars);
    q.statusLabel = govText(row, "status_label");
    q.createdAt = CorvaniTimezoneFormatter::fromJson(govValue(row, "created_at"));
    const auto status = row.find("status");
    // Only the integer 3 counts as resolved; the string "3" or a float does not.
    q.resolved = status != row.end() && status->is_number_integer() && cjson::wholeValue(*status) == 3;
    return q;
}

QString InquiryLook::statusLine() const
{
    return QStringLiteral("Status: ") + statusLabel + kGovDot + CorvaniTimezoneFormatter::formatDateTime(createdAt);
}

quint64 InquiryLook::digest(quint64 seed) const
{
    // Each alternative hashes with its own tag (0, 1 or 2), so an unset time and the other
    // alternatives do not collide by value alone. The UTC offset is included, so one instant at
    // two offsets differs.
    const size_t time = std::visit(
        [](const auto& v) -> size_t {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return 0;
            else if constexpr (std::is_same_v<V, QDateTime>)
                return qHashMulti(1, v.toMSecsSinceEpoch(), v.offsetFromUtc());
            else
                return qHashMulti(2, v);
        },
        createdAt);
    return qHashMulti(seed, title, message, statusLabel, time, resolved);
}

BackupLook BackupLook::of(const std::optional<Json>& status)
{
    BackupLook b;
    if (!status)
        return b;
    // The fallback is the field's own default, so a missing or null key keeps "sqlite", "30" or
    // "0".
    b.engine = govTextOr(govValue(*status, "database_engine"), b.engine);
    b.retentionDays = govTextOr(govValue(*status, "backup_retention_days"), b.retentionDays);
    b.storageMb = govTextOr(govValue(*status, "storage_usage_mb"), b.storageMb);
    return b;
}

SystemLook SystemLook::of(const std::optional<Json>& system)
{
    SystemLook s;
    if (!system)
        return s;
    s.productName = govTextOr(govValue(*system, "product_name"), s.productName);
    s.productVersion = govTextOr(govValue(*system, "product_version"), s.productVersion);
    // These two versions have no default and read empty when missing.
    s.laravelVersion = govText(*system, "laravel_version");
    s.phpVersion = govText(*system, "php_version");
    return s;
}

bool feedbackHelpful(const Json& row)
{
    // A missing key, a string "true" or the number 1 all read as not helpful.
    const auto v = row.find("is_helpful");
    return v != row.end() && v->is_boolean() && v->get<bool>();
}

QString feedbackLine(const Json& row)
{
    // The time is formatted from "created_at", and an unreadable one is formatted like a missing
    // one.
    return QStringLiteral("Platform: ") + govText(row, "platform") + kGovDot + govFormatted(row, "created_at");
}
