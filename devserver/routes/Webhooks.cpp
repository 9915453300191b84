// Webhooks: the workspace's inbound endpoint and signing secret, its delivery log
// (collection "webhook_deliveries"), retries and test pings. Nothing is ever sent anywhere:
// pings answer from a fixed table of latencies.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

#include <QCryptographicHash>
#include <QUrl>

namespace webhooks_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

QString vendorUid(const Request& req)
{
    // The literal "vendor" is used when there is no session user, its "vendor" is not an object,
    // or that object has no uid, so all such callers share one URL and secret.
    const Json vendor = req.sessionUser ? req.sessionUser->value("vendor", Json()) : Json();
    return vendor.is_object() ? QString::fromStdString(vendor.value("uid", std::string("vendor")))
                              : QStringLiteral("vendor");
}

// 48 characters, the same for a workspace every time the server runs.
std::string signingSecret(const QString& uid)
{
    // A SHA-256 digest of a fixed prefix plus the uid is deterministic. Its 32 bytes encode to 43
    // unpadded base64url characters, which are cut to 42; the 6-character "whsec_" prefix brings
    // the total to 48.
    const QByteArray digest = QCryptographicHash::hash("corvani-webhook-secret:" + uid.toUtf8(), QCryptographicHash::Sha256);
    return "whsec_" + digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).left(42).toStdString();
}

Reply overview(DevServer& server, const Request& req)
{
    const QString uid = vendorUid(req);
    // URL and secret depend only on the uid; the delivery log is returned whole, without paging or
    // sorting.
    return Reply::ok(Json{{"webhook_url", "https://hooks.corvani.test/v1/in/" + uid.toStdString()},
                          {"signing_secret", signingSecret(uid)},
                          {"deliveries", server.collection(req, "webhook_deliveries")}});
}

bool isTwoHundred(const Json& status)
{
    if (status.is_null())
        return true;  // the client reads a missing status as 200
    // Only integers from 200 to 299 pass; a string status such as "200", or any other JSON type,
    // counts as not successful.
    return status.is_number_integer() && status.get<qint64>() >= 200 && status.get<qint64>() <= 299;
}

Reply retry(DevServer& server, const Request& req)
{
    const QString id = req.pathArgs.value(0);
    Json& log = server.collection(req, "webhook_deliveries");
    // The path value is tried as an id first and then as a uid, so both "7" and "whd_100007" can
    // name a generated delivery.
    Json* delivery = DevServer::findRecord(log, "id", id);
    if (!delivery)
        delivery = DevServer::findRecord(log, "uid", id);
    if (!delivery)
        return Reply::fail(QStringLiteral("Delivery not found."), 404);
    const std::string word = delivery->value("delivery_status", std::string());
    // A delivery is refused only when its status reads as 2xx (a missing status included) and its
    // delivery_status is not FAILED in any letter case. So a FAILED record with no http_status, or
    // a RETRYING one with 503, can be retried, while a SUCCESS with 200 cannot.
    if (isTwoHundred(delivery->value("http_status", Json())) && QString::fromStdString(word).toUpper() != QLatin1String("FAILED"))
        return Reply::fail(QStringLiteral("Only failed deliveries can be retried."), 422);
    (*delivery)["delivery_status"] = "RETRYING";
    (*delivery)["attempts_count"] = delivery->value("attempts_count", 1) + 1;
    // Nothing is dispatched: the record is only marked RETRYING and its attempts_count raised by
    // one, with a missing count read as 1.
    return Reply::ok(nullptr, QStringLiteral("Webhook re-dispatch scheduled successfully."));
}

Reply testPing(const Request& req)
{
    // The target must parse in strict mode, use http or https in any case, and name a host;
    // otherwise the reply is 422.
    const QString target = req.text("target_url").trimmed();
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return Reply::fail(QStringLiteral("Enter a valid http or https URL."), 422);
    // Any host ending in ".invalid" is answered with 502, as if the target did not respond.
    if (url.host().toLower().endsWith(QLatin1String(".invalid")))
        return Reply::fail(QStringLiteral("Target did not respond."), 502);
    static const int kLatencies[] = {38, 46, 52, 61, 74, 88, 103, 127};
    // The latency is chosen by hashing the host with seed 0, modulo the table's eight entries, so
    // one host gets the same value each time it is pinged.
    const int latency = kLatencies[qHash(url.host(), 0) % (sizeof kLatencies / sizeof *kLatencies)];
    return Reply::ok(Json{{"data", {{"status", 200}, {"latency_ms", latency}}}}, QStringLiteral("Ping delivered."));
}

const char* const kEvents[] = {"order.paid", "lead.created", "message.received", "order.shipped", "contact.updated",
                               "payment.failed", "message.delivered", "campaign.completed", "followup.due",
                               "invoice.generated"};

// Generated deliveries: mostly delivered, some failing, a few being retried.
void fillDeliveries(DevServer& server, qint64 vendorId, int rows)
{
    // Ids continue from the log's nextId, and each uid is the id plus 100000, so id 7 gives
    // "whd_100007". created_at steps back 37 seconds per row from seedTime.
    Json& log = server.collection(vendorId, "webhook_deliveries");
    qint64 id = DevServer::nextId(log);
    const QDateTime now = server.seedTime();
    for (int i = 0; i < rows; ++i, ++id) {
        // kEvents has ten entries, so events repeat every ten rows.
        const char* event = kEvents[i % 10];
        Json d{{"id", id}, {"uid", "whd_" + std::to_string(100000 + id)}, {"event", event},
               {"target_url", "https://erp.sunrise-organics.test/hooks/corvani"},
               {"created_at", DevServer::isoTime(now.addSecs(-qint64(i) * 37))}};
        // In each block of 20 rows: kinds 0 to 12 succeed (kind 5 with 201). Kinds 13 to 16 fail
        // after 5 attempts, with 404 for 13 and 500 for the rest. Kind 17 fails after 3 attempts
        // with no http_status. Kinds 18 and 19 are retrying with 503.
        const int kind = i % 20;
        if (kind < 13) {
            d["http_status"] = kind == 5 ? 201 : 200;
            d["delivery_status"] = "SUCCESS";
            d["attempts_count"] = 1;
        } else if (kind < 17) {
            d["http_status"] = kind == 13 ? 404 : 500;
            d["delivery_status"] = "FAILED";
            d["attempts_count"] = 5;
        } else if (kind == 17) {
            // With no http_status, isTwoHundred reads this row as 2xx, so retry accepts it only
            // because of the FAILED word.
            d["delivery_status"] = "FAILED";
            d["attempts_count"] = 3;
        } else {
            d["http_status"] = 503;
            d["delivery_status"] = "RETRYING";
            d["attempts_count"] = 2;
        }
        d["max_attempts"] = 5;
        // The payload is JSON text stored as a string, carrying the event name and the row's id as
        // its sequence.
        d["payload"] = std::string("{\"event\":\"") + event + "\",\"sequence\":" + std::to_string(id) + "}";
        // Every kind from 13 up, failing or retrying, carries the same error body.
        d["response_body"] = kind < 13 ? "{\"ok\":true}" : "upstream error";
        log.push_back(std::move(d));
    }
}

}  // namespace
}  // namespace webhooks_routes

void registerWebhookRoutes(DevServer& server)
{
    using namespace webhooks_routes;
    server.route("GET", QStringLiteral("/api/vendor/webhooks"), true,
                 [&server](const Request& req) { return overview(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/webhooks/retry/<id>"), true,
                 [&server](const Request& req) { return retry(server, req); });
    // The ping never touches stored data, so its handler takes no server.
    server.route("POST", QStringLiteral("/api/vendor/webhooks/test"), true, [](const Request& req) { return testPing(req); });
    server.registerBulkFiller(QStringLiteral("webhooks"), fillDeliveries);
}
