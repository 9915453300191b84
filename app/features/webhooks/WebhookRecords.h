#pragma once
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

// One event delivery of the workspace's webhook log, with what the page decides from it read
// once, so counting and filtering 10,000 rows only compares flags.
struct WebhookDelivery {
    QString idText;                   // the id's text form; empty when there is no id
    QString uidText;
    QString event;                    // empty when absent
    QString targetUrl;
    bool hasCreatedAt = false;        // false when absent or null
    CorvaniTimezoneFormatter::DateValue createdAt;
    std::optional<qint64> httpStatus; // 200 when absent; none when unreadable
    QString httpText;                 // the status as the service sent it, for the badge
    bool httpAbsent = true;
    QString deliveryStatus;           // as received
    QString word;                     // upper-cased delivery status
    qint64 attempts = 1;
    QString maxAttempts = QStringLiteral("5");
    QString payload = QStringLiteral("{}");
    QString responseBody;

    static WebhookDelivery fromJson(const Json& record);
    static WebhookDelivery fromJson(cjson::View record);

    bool hasId() const { return !idText.isEmpty(); }
    bool failedWord() const { return word == QLatin1String("FAILED"); }
    bool successWord() const { return word == QLatin1String("SUCCESS"); }
    // The status lies from 200 to 299 (200 when absent).
    bool httpSuccess() const { return httpStatus && *httpStatus >= 200 && *httpStatus <= 299; }
};
// What names each record across a list's reloads.
inline QString recordKey(const WebhookDelivery& d) { return d.uidText.isEmpty() ? d.idText : d.uidText; }

// How the page shows and counts one delivery at a moment (a retry in flight changes it).
struct DeliveryLook {
    enum class Badge { retrying, success, failure };
    Badge badge = Badge::success;
    QString badgeText;
    bool countsSuccessful = false;
    bool countsFailed = false;
    bool listedUnderSuccess = false;
    bool offersRetry = false;
};

DeliveryLook lookOf(const WebhookDelivery& delivery, const QSet<QString>& retriesInFlight);

struct WebhookCounters {
    int total = 0;
    int successful = 0;
    int failed = 0;
};
WebhookCounters countDeliveries(const std::vector<WebhookDelivery>& deliveries, const QSet<QString>& retriesInFlight);

// The chips of the log.
enum class DeliveryFilter { all, failed, success };
bool passes(const DeliveryLook& look, DeliveryFilter filter);

// What the page loads: the inbound endpoint, its signing secret and the log.
struct WebhooksOverview {
    QString endpoint;
    QString secret;
    std::vector<WebhookDelivery> deliveries;

    // A `data` that is not an object reads as an empty overview.
    static WebhooksOverview fromJson(const Json& data);
    static WebhooksOverview fromJson(cjson::View data);
};

// The secret as the page shows it while hidden: always the same number of bullets, so the
// mask says nothing about the secret's length.
QString maskedSecret();
