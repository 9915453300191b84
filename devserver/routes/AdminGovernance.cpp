// The administrator's governance: app releases (the one release store the clients' update check
// reads, top-level "releases"), the review queue of the vendors' product submissions
// (top-level "product_submissions"), platform settings,
// inquiries, feedback, the activity log, backup and system status (all under "central"), and
// the shared queue of offline payments.
#include "devserver/routes/AdminStore.h"
#include "devserver/routes/RecordLinks.h"
#include "devserver/routes/RecordText.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace admin_routes {
namespace {

using GovReply = DevServer::Reply;
using GovRequest = DevServer::Request;

QString govText(const Json& v)
{
    // Integers become decimal text, so numeric ids and statuses compare with path or query text.
    // Floats, booleans and null become empty text.
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    return {};
}

Json& govObject(Json& parent, const char* key)
{
    // operator[] inserts the key when it is absent, and a non-object value is replaced, so the
    // returned reference always lives inside parent.
    Json& value = parent[key];
    if (!value.is_object())
        value = Json::object();
    return value;
}

GovReply releases(DevServer& server)
{
    Json rows = Json::array();
    // Releases are stored as an object keyed by platform, and entries that are not objects are
    // skipped. The key stands in for a missing platform field, and a missing status shows as
    // "published".
    for (const auto& [platform, r] : govObject(server.data(), "releases").items()) {
        if (!r.is_object())
            continue;
        rows.push_back(Json{{"platform", r.value("platform", platform)},
                            {"version", r.value("latest_version", Json())},
                            {"build_number", r.value("latest_version_code", Json())},
                            {"release_status", r.value("publication_status", "published")},
                            {"is_mandatory", r.value("is_mandatory", false)},
                            {"download_url", r.value("download_url", Json())}});
    }
    return GovReply::ok(Json{{"releases", rows}});
}

bool govDownloadAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // A host name such as "localhost" makes a null QHostAddress, which is why that name is
    // compared as text above.
    const QHostAddress host(url.host());
    return url.scheme() == QLatin1String("http")
        && (url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback()));
}

GovReply saveRelease(DevServer& server, const GovRequest& req)
{
    const Json body = req.body.is_object() ? req.body : Json::object();
    const QString platform = govText(body.value("platform", Json()));
    // The platform check is case-sensitive: "Android" is rejected.
    if (platform != QLatin1String("android") && platform != QLatin1String("windows"))
        return GovReply::fail(QStringLiteral("The platform must be android or windows."), 422);
    const QString version = govText(body.value("version", Json())).trimmed();
    if (version.isEmpty())
        return GovReply::fail(QStringLiteral("The version field is required."), 422);
    const Json build = body.value("build_number", Json());
    // The build number must be a JSON integer of at least 1; "5" (text) and 5.0 (a float) are both
    // rejected.
    if (!build.is_number_integer() || build.get<qint64>() < 1)
        return GovReply::fail(QStringLiteral("The build number must be a positive integer."), 422);
    const QString url = govText(body.value("download_url", Json())).trimmed();
    if (!govDownloadAddress(url))
        return GovReply::fail(QStringLiteral("The download URL must be an https address."), 422);
    // Either case of hex digit is accepted, because the value is stored lower-cased below.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QString sha = govText(body.value("sha256", Json()));
    if (!hex.match(sha).hasMatch())
        return GovReply::fail(QStringLiteral("The sha256 field must be 64 hexadecimal characters."), 422);
    // The platform's record keeps its other fields (name, minimum version, notes).
    Json record = server.release(platform).is_object() ? server.release(platform) : Json::object();
    // Only the fields set here are overwritten; other keys of the existing record stay as they
    // were.
    record["platform"] = platform.toStdString();
    record["latest_version"] = version.toStdString();
    record["latest_version_code"] = build;
    record["download_url"] = url.toStdString();
    record["sha256"] = sha.toLower().toStdString();
    const Json mandatory = body.value("is_mandatory", Json());
    // Only a JSON true makes the release mandatory; an absent value, "true" or 1 all give false.
    record["is_mandatory"] = mandatory.is_boolean() && mandatory.get<bool>();
    record["publication_status"] = "published";
    server.publishRelease(record);
    logActivity(server, "app_release.published", "app_release");
    return GovReply::ok(record, QStringLiteral("App release published."));
}

// The vendors' pending submissions, newest first (those without a time last). Every vendor's
// list reads the same records, so one identifier names one submission on every screen.
GovReply reviewQueue(DevServer& server)
{
    std::vector<const Json*> waiting;
    // Only submissions that are still pending enter the queue.
    for (const Json& submission : recordlinks::productSubmissions(server))
        if (recordlinks::isPendingSubmission(submission))
            waiting.push_back(&submission);
    // ISO-8601 texts: text order is time order, and an absent time sorts last.
    std::stable_sort(waiting.begin(), waiting.end(), [](const Json* a, const Json* b) {
        // A stable sort keeps store order among submissions with equal times.
        return recordtext::textOf(*a, "created_at") > recordtext::textOf(*b, "created_at");
    });
    Json rows = Json::array();
    for (const Json* submission : waiting)
        rows.push_back(recordlinks::queueItemOf(*submission));
    // All rows go out as a single page, with total equal to their count.
    return GovReply::ok(Json{{"data", Json{{"paginator", Json{{"data", rows}, {"total", rows.size()}}}}}});
}

// The verdict on one submission, in the words the vendor's list shows.
GovReply moderate(DevServer& server, const GovRequest& req)
{
    // The submission is matched against the <id> path segment.
    Json* submission = DevServer::findRecord(recordlinks::productSubmissions(server), "id", req.pathArgs.value(0));
    if (!submission)
        return GovReply::fail(QStringLiteral("Submission not found."), 404);
    // Only a pending submission takes a verdict, so a second verdict gets a 422 instead of
    // overwriting the first.
    if (!recordlinks::isPendingSubmission(*submission))
        return GovReply::fail(QStringLiteral("This submission has already been moderated."), 422);
    const QString action = req.body.is_object() ? govText(req.body.value("action", Json())) : QString();
    // Any action other than approve_new or reject, including a missing one, gets a 422 and leaves
    // the submission pending.
    if (action == QLatin1String("approve_new")) {
        (*submission)["review_status"] = "APPROVED";
        logActivity(server, "product_submission.approved", "product_submission");
        return GovReply::ok(nullptr, QStringLiteral("Submission approved and added to the master catalogue."));
    }
    if (action == QLatin1String("reject")) {
        (*submission)["review_status"] = "REJECTED";
        (*submission)["admin_feedback"] = req.body.value("feedback", Json(""));
        logActivity(server, "product_submission.rejected", "product_submission");
        return GovReply::ok(nullptr, QStringLiteral("Submission rejected."));
    }
    return GovReply::fail(QStringLiteral("Unknown moderation action."), 422);
}

// The shared queue as both of the console's readers know it: the payment form's keys and the
// governance queue's names for the reference and the time.
GovReply paymentQueue(DevServer& server, const GovRequest& req)
{
    // The status filter defaults to pending, and statuses are compared as text.
    const QString status = req.query.value(QStringLiteral("status"), QStringLiteral("pending"));
    Json out = Json::array();
    for (const Json& payment : list(central(server), "manual_payments")) {
        if (govText(payment.value("status", Json())) != status)
            continue;
        Json row = payment;
        // The aliases are added only when the target key is missing. row is a copy, so the stored
        // payment is left unchanged.
        if (!row.contains("transaction_reference") && row.contains("payment_reference"))
            row["transaction_reference"] = row["payment_reference"];
        if (!row.contains("created_at") && row.contains("submitted_at"))
            row["created_at"] = row["submitted_at"];
        out.push_back(row);
    }
    return GovReply::ok(Json{{"payments", out}});
}

// Only these keys are saved; every other body key is ignored.
const char* const kGovSettingKeys[] = {"site_name", "contact_email", "support_whatsapp", "timezone",
                                       "currency", "maintenance_mode", "registration_open"};

GovReply saveSettings(DevServer& server, const GovRequest& req)
{
    const Json body = req.body.is_object() ? req.body : Json::object();
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString contact = govText(body.value("contact_email", Json()));
    if (!contact.isEmpty() && !email.match(contact).hasMatch())
        return GovReply::fail(QStringLiteral("The contact email must be a valid email address."), 422);
    Json& settings = govObject(central(server), "platform_settings");
    for (const char* key : kGovSettingKeys)
        if (body.contains(key))
            settings[key] = body[key];
    logActivity(server, "platform_settings.updated", "platform_settings");
    return GovReply::ok(Json{{"settings", settings}}, QStringLiteral("Settings saved."));
}

GovReply updateInquiry(DevServer& server, const GovRequest& req)
{
    // The inquiry is matched by uid, taken from the <uid> path segment.
    Json* inquiry = DevServer::findRecord(list(central(server), "inquiries"), "uid", req.pathArgs.value(0));
    if (!inquiry)
        return GovReply::fail(QStringLiteral("Inquiry not found."), 404);
    const Json status = req.body.is_object() ? req.body.value("status", Json()) : Json();
    // Status 1 is labelled Open, 2 In Progress and 3 Resolved. admin_notes is replaced on every
    // update, with "" when absent.
    if (!status.is_number_integer() || status.get<int>() < 1 || status.get<int>() > 3)
        return GovReply::fail(QStringLiteral("The status must be 1, 2 or 3."), 422);
    (*inquiry)["status"] = status;
    (*inquiry)["status_label"] = status.get<int>() == 3 ? "Resolved" : status.get<int>() == 2 ? "In Progress" : "Open";
    (*inquiry)["admin_notes"] = req.body.value("admin_notes", Json(""));
    logActivity(server, "inquiry.updated", "inquiry");
    return GovReply::ok(*inquiry, QStringLiteral("Inquiry updated."));
}

GovReply optimize(DevServer& server)
{
    // A stored optimize_fails of true forces the 500 answer, and no log entry is written.
    if (central(server).value("optimize_fails", false))
        return GovReply::fail(QStringLiteral("Cache store is not writable."), 500);
    logActivity(server, "system.optimized", "system");
    return GovReply::ok(nullptr, QStringLiteral("Caches cleared."));
}

// This table and kGovEntities are indexed by the same i % 8, so each action pairs with the entity
// at the same position. Both need eight entries.
const char* const kGovActions[] = {"vendor.login", "product.updated", "order.status_changed", "plan.price_updated",
                                   "vendor.status_changed", "invoice.generated", "campaign.sent", "template.synced"};
const char* const kGovEntities[] = {"vendor", "product", "order", "plan", "vendor", "invoice", "campaign", "template"};

}  // namespace

void logActivity(DevServer& server, const char* action, const char* entity)
{
    Json& logs = list(central(server), "activity_logs");
    // Each entry is inserted at the front, so live entries come first; the id comes from nextId
    // over the list.
    logs.insert(logs.begin(), Json{{"id", DevServer::nextId(logs)},
                                   {"action", action},
                                   {"entity_type", entity},
                                   {"ip_address", "127.0.0.1"},
                                   {"created_at", DevServer::isoTime(QDateTime::currentDateTimeUtc())}});
}

void fillAuditLogs(DevServer& server, int rows)
{
    Json& logs = list(central(server), "activity_logs");
    qint64 id = DevServer::nextId(logs);
    const QDateTime seed = server.seedTime();
    // Reserving up front avoids repeated reallocation at the million-row limit that main allows.
    logs.get_ref<Json::array_t&>().reserve(logs.size() + size_t(std::max(rows, 0)));
    // Generated entries are appended after the existing ones, each 97 seconds older than the one
    // before, counting back from seedTime.
    for (int i = 0; i < rows; ++i, ++id)
        logs.push_back(Json{{"id", id},
                            {"action", kGovActions[i % 8]},
                            {"entity_type", kGovEntities[i % 8]},
                            {"ip_address", QStringLiteral("10.%1.%2.%3").arg(i / 65536 % 256).arg(i / 256 % 256).arg(i % 256).toStdString()},
                            {"created_at", DevServer::isoTime(seed.addSecs(-qint64(i) * 97))}});
}

void registerGovernanceRoutes(DevServer& server)
{
    // The key pointer is captured as is, so central_ must be given string literals or other text
    // that outlives the routes.
    const auto central_ = [&server](const char* key) {
        return [&server, key](const GovRequest&) { return GovReply::ok(Json{{key, list(central(server), key)}}); };
    };
    adminRoute(server, "GET", "/api/central/app-releases", [&server](const GovRequest&) { return releases(server); });
    adminRoute(server, "POST", "/api/central/app-releases/save", [&server](const GovRequest& r) { return saveRelease(server, r); });
    adminRoute(server, "GET", "/api/central/system/backup/status",
               [&server](const GovRequest&) { return GovReply::ok(central(server).value("backup_status", Json::object())); });
    adminRoute(server, "GET", "/api/central/system/status",
               [&server](const GovRequest&) { return GovReply::ok(Json{{"system", central(server).value("system", Json::object())}}); });
    adminRoute(server, "POST", "/api/central/system/optimize", [&server](const GovRequest&) { return optimize(server); });
    adminRoute(server, "GET", "/api/central/feedback", central_("feedback"));
    adminRoute(server, "GET", "/api/central/inquiries", central_("inquiries"));
    adminRoute(server, "POST", "/api/central/inquiry/update/<uid>", [&server](const GovRequest& r) { return updateInquiry(server, r); });
    adminRoute(server, "GET", "/api/central/activity-logs", [&server](const GovRequest&) {
        return GovReply::ok(Json{{"logs", list(central(server), "activity_logs")}});
    });
    adminRoute(server, "GET", "/api/central/settings", [&server](const GovRequest&) {
        return GovReply::ok(Json{{"settings", govObject(central(server), "platform_settings")}});
    });
    adminRoute(server, "POST", "/api/central/settings/save", [&server](const GovRequest& r) { return saveSettings(server, r); });
    adminRoute(server, "GET", "/api/central/review-queue", [&server](const GovRequest&) { return reviewQueue(server); });
    adminRoute(server, "POST", "/api/central/review-queue/<id>/moderate", [&server](const GovRequest& r) { return moderate(server, r); });
    adminRoute(server, "GET", "/api/central/manual-payments/queue", [&server](const GovRequest& r) { return paymentQueue(server, r); });
    // This registers the "audit-logs" filler that --audit-logs uses; the vendor-id argument is
    // ignored.
    server.registerBulkFiller(QStringLiteral("audit-logs"), [](DevServer& s, qint64, int rows) { fillAuditLogs(s, rows); });
}

}  // namespace admin_routes

// The global entry point that Routes.h declares, forwarding into the namespace.
void registerAdminGovernanceRoutes(DevServer& server) { admin_routes::registerGovernanceRoutes(server); }
