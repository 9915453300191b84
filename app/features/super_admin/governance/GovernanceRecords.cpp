#include "features/super_admin/governance/GovernanceRecords.h"

#include "core/api/BuildConfig.h"
#include "core/api/ResultFetch.h"
#include "core/json/RecordTexts.h"
#include "core/json/RepeatedTexts.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <QRegularExpression>
#include <QUrl>
#include <array>
#include <string_view>

namespace {

const QString kGovDot = QStringLiteral(" \u2022 ");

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

QString govTextOr(const Json& value, const QString& fallback)
{
    return value.is_null() ? fallback : cjson::toText(value);
}

QString govFormatted(const Json& object, const char* key)
{
    const Json* v = cjson::find(object, {key});
    return CorvaniTimezoneFormatter::formatDateTime(CorvaniTimezoneFormatter::fromJson(v ? *v : Json()));
}

// The data of a successful reply when it is an object, else null. The lists are taken out of
// the replies, which the load drops: ten thousand rows are never copied.
Json* govData(ApiResponse& reply)
{
    return reply.success() && reply.data && reply.data->is_object() ? &*reply.data : nullptr;
}

// The view's unwrap: the data, or its "data" member when that is an object.
Json* govUnwrap(ApiResponse& reply)
{
    Json* data = govData(reply);
    if (!data)
        return nullptr;
    const auto inner = data->find("data");
    return inner != data->end() && inner->is_object() ? &*inner : data;
}

GovernanceRows govTakeList(Json* object, const char* key)
{
    if (!object)
        return {};
    const auto it = object->find(key);
    return it != object->end() && it->is_array() ? std::move(it->get_ref<Json::array_t&>()) : GovernanceRows{};
}

std::optional<Json> govTakeObject(Json* object, const char* key)
{
    if (!object)
        return std::nullopt;
    const auto it = object->find(key);
    if (it != object->end() && it->is_object())
        return std::move(*it);
    return std::nullopt;
}

GovernanceRows govReviewRows(ApiResponse& reply)
{
    Json* data = govData(reply);
    if (!data)
        return {};
    const auto v = data->find("data");
    if (v == data->end())
        return {};
    if (v->is_array())
        return std::move(v->get_ref<Json::array_t&>());
    if (!v->is_object())
        return {};
    if (const auto paginator = v->find("paginator"); paginator != v->end() && paginator->is_object()) {
        const auto rows = paginator->find("data");
        if (rows != paginator->end() && rows->is_array())
            return std::move(rows->get_ref<Json::array_t&>());
    }
    return govTakeList(&*v, "items");
}

GovernanceRows govPaymentRows(ApiResponse& reply)
{
    Json* m = govUnwrap(reply);
    if (m) {
        const auto payments = m->find("payments");
        if (payments != m->end() && payments->is_array())
            return std::move(payments->get_ref<Json::array_t&>());
    }
    return govTakeList(govData(reply), "data");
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
        return n == 1 ? true : n == 0 ? false : fallback;
    }
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        if (s == "1" || s == "true")
            return true;
        if (s == "0" || s == "false")
            return false;
    }
    return fallback;
}

}  // namespace

namespace {

enum AuditKey { auAction, auEntityType, auIpAddress, auCreatedAt };
constexpr std::string_view kAuditKeys[]{"action", "entity_type", "ip_address", "created_at"};

// Fills a fresh row where it stands in its list.
void auRead(AuditLogRecord& r, cjson::View row, cjson::RepeatedTexts& repeats)
{
    const auto v = cjson::membersOf<kAuditKeys>(row);
    // The row's own texts share one block.
    const std::array<cjson::View, 2> own{v[auIpAddress], v[auCreatedAt]};
    cjson::RecordTexts texts(own);
    r.action = cjson::strText(repeats, v[auAction]);
    r.entityType = cjson::strText(repeats, v[auEntityType]);
    r.ipAddress = cjson::strText(texts, v[auIpAddress]);
    if (const cjson::View created = v[auCreatedAt]; cjson::present(created))
        r.createdAt = CorvaniTimezoneFormatter::fromJson(created, texts);
}

}  // namespace

AuditLogRecord AuditLogRecord::fromJson(cjson::View row)
{
    return cjson::recordInPlace<AuditLogRecord, cjson::RepeatedTexts>(row, auRead);
}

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
    return cjson::recordsInPlace<AuditLogRecord, cjson::RepeatedTexts>((inner.is_object() ? inner : data).member("logs"),
                                                                      auRead);
}

GovernanceState governanceStateOf(GovernanceReplies&& replies)
{
    GovernanceState s;
    s.releases = govTakeList(govUnwrap(replies.releases), "releases");
    if (Json* backup = govUnwrap(replies.backup); backup && !backup->empty())
        s.backup = std::move(*backup);
    s.system = govTakeObject(govUnwrap(replies.system), "system");
    s.feedback = govTakeList(govUnwrap(replies.feedback), "feedback");
    s.inquiries = govTakeList(govUnwrap(replies.inquiries), "inquiries");
    // An inbox that could not be read is no empty inbox.
    if (!replies.inquiries.success())
        s.inquiriesFailure = replies.inquiries.message.isEmpty() ? QStringLiteral("Unable to load inquiries.") : replies.inquiries.message;
    if (replies.logs.success() && replies.logRecords)
        s.logs = std::move(*replies.logRecords);
    s.settings = govTakeObject(govUnwrap(replies.settings), "settings");
    s.settingsAnswered = replies.settings.success();
    s.reviewQueue = govReviewRows(replies.reviewQueue);
    s.payments = govPaymentRows(replies.payments);
    return s;
}

QString releaseTitle(const Json& release)
{
    return govText(release, "platform").toUpper() + QStringLiteral(" v") + govText(release, "version")
         + QStringLiteral(" (Build ") + govText(release, "build_number") + QLatin1Char(')');
}

QString releaseSubtitle(const Json& release)
{
    return QStringLiteral("Status: ") + govText(release, "release_status") + kGovDot + QStringLiteral("Mandatory: ")
         + govText(release, "is_mandatory");
}

SubmissionLook SubmissionLook::of(const Json& row)
{
    SubmissionLook s;
    s.title = govTextOr(govEither(row, "submitted_title", "custom_title"), QStringLiteral("Custom Product"));
    const Json vendor = cjson::objectAt(row, {"vendor"});
    const Json product = cjson::objectAt(row, {"supplier_product"});
    const Json* nestedVendor = cjson::find(vendor, {"title"});
    s.vendor = govTextOr(nestedVendor ? *nestedVendor : govValue(row, "vendor_title"), QStringLiteral("Vendor"));
    s.brand = govTextOr(govValue(row, "submitted_brand"), QStringLiteral("Unbranded"));
    const Json* nestedSku = cjson::find(product, {"supplier_sku"});
    s.sku = govTextOr(nestedSku ? *nestedSku : govValue(row, "sku"), QStringLiteral("N/A"));
    const Json* nestedPrice = cjson::find(product, {"selling_price"});
    s.price = govTextOr(nestedPrice ? *nestedPrice : govValue(row, "selling_price"), QStringLiteral("0.00"));
    s.id = govEither(row, "id", "_id");  // read as a path takes it, by cjson::identifierText()
    return s;
}

OfflinePaymentLook OfflinePaymentLook::of(const Json& row)
{
    OfflinePaymentLook p;
    p.id = govEither(row, "id", "uid");
    const Json* nested = cjson::find(cjson::objectAt(row, {"vendor"}), {"title"});
    const Json* flat = cjson::find(row, {"vendor_title"});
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
    f.siteName = govTextOr(govValue(settings, "site_name"), QStringLiteral("Corvani OS"));
    f.contactEmail = govTextOr(govValue(settings, "contact_email"), BuildConfig::supportEmail());
    f.supportWhatsapp = govTextOr(govValue(settings, "support_whatsapp"), BuildConfig::supportPhone());
    f.timezone = govTextOr(govValue(settings, "timezone"), QStringLiteral("Asia/Kolkata"));
    f.currency = govTextOr(govValue(settings, "currency"), QStringLiteral("INR"));
    f.maintenance = govSwitch(settings, "maintenance_mode", false);
    f.registration = govSwitch(settings, "registration_open", true);
    return f;
}

Json PlatformSettingsForm::body() const
{
    Json out = Json::object();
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
    return {};
}

Json releaseBody(const ReleaseDraft& draft)
{
    Json out = Json::object();
    out["platform"] = cjson::toStd(draft.platform);
    out["version"] = cjson::toStd(draft.version.trimmed());
    out["build_number"] = govBuildNumber(draft.buildNumber).value_or(1);
    out["download_url"] = cjson::toStd(draft.downloadUrl.trimmed());
    out["is_mandatory"] = true;
    out["sha256"] = cjson::toStd(draft.sha256.trimmed().toLower());
    return out;
}

bool inquiryResolved(const Json& inquiry)
{
    const auto status = inquiry.find("status");
    return status != inquiry.end() && status->is_number_integer() && cjson::wholeValue(*status) == 3;
}

QString inquiryTitle(const Json& inquiry)
{
    return govText(inquiry, "name") + QStringLiteral(" \u2014 ") + govText(inquiry, "subject");
}

QString inquiryStatusLine(const Json& inquiry)
{
    return QStringLiteral("Status: ") + govText(inquiry, "status_label") + kGovDot + govFormatted(inquiry, "created_at");
}

BackupLook BackupLook::of(const std::optional<Json>& status)
{
    BackupLook b;
    if (!status)
        return b;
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
    s.laravelVersion = govText(*system, "laravel_version");
    s.phpVersion = govText(*system, "php_version");
    return s;
}

bool feedbackHelpful(const Json& row)
{
    const auto v = row.find("is_helpful");
    return v != row.end() && v->is_boolean() && v->get<bool>();
}

QString feedbackLine(const Json& row)
{
    return QStringLiteral("Platform: ") + govText(row, "platform") + kGovDot + govFormatted(row, "created_at");
}
