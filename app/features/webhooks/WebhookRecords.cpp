#include "features/webhooks/WebhookRecords.h"

namespace {

template <typename Object>
QString textOf(const Object& record, const char* key)
{
    const auto v = cjson::find(record, {key});
    return v ? cjson::toText(*v) : QString();
}

// An integer, or an integer written as text; anything else cannot be read.
template <typename Value>
std::optional<qint64> wholeNumber(const Value& v)
{
    if (v.is_number_integer())
        return v.template get<qint64>();
    if (v.is_string()) {
        bool ok = false;
        const qint64 n = cjson::toText(v).trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

template <typename Object>
WebhookDelivery deliveryOf(const Object& record)
{
    WebhookDelivery d;
    if (const auto id = cjson::find(record, {"id"}))
        d.idText = cjson::toText(*id);
    if (const auto uid = cjson::find(record, {"uid"}))
        d.uidText = cjson::toText(*uid);
    d.event = textOf(record, "event");
    d.targetUrl = textOf(record, "target_url");
    if (const auto created = cjson::find(record, {"created_at"})) {
        d.hasCreatedAt = true;
        d.createdAt = CorvaniTimezoneFormatter::fromJson(*created);
    }
    if (const auto status = cjson::find(record, {"http_status"})) {
        d.httpAbsent = false;
        d.httpStatus = wholeNumber(*status);
        d.httpText = d.httpStatus ? QString::number(*d.httpStatus) : cjson::toText(*status);
    } else {
        d.httpStatus = 200;
        d.httpText = QStringLiteral("200");
    }
    d.deliveryStatus = textOf(record, "delivery_status");
    d.word = d.deliveryStatus.toUpper();
    d.attempts = cjson::integer(record, {"attempts_count"}, 1);
    if (const auto max = cjson::find(record, {"max_attempts"}))
        d.maxAttempts = cjson::toText(*max);
    if (const auto payload = cjson::find(record, {"payload"}))
        d.payload = cjson::toText(*payload);
    d.responseBody = textOf(record, "response_body");
    return d;
}

template <typename Object>
WebhooksOverview overviewOf(const Object& data)
{
    WebhooksOverview o;
    if (!data.is_object())
        return o;
    o.endpoint = textOf(data, "webhook_url");
    o.secret = textOf(data, "signing_secret");
    // Read in place: 10,000 records are not copied once more on the way.
    const auto list = cjson::find(data, {"deliveries"});
    if (!list || !list->is_array())
        return o;
    o.deliveries.reserve(list->size());
    for (const auto& record : *list)
        if (record.is_object())
            o.deliveries.push_back(deliveryOf(record));
    return o;
}

}  // namespace

WebhookDelivery WebhookDelivery::fromJson(const Json& record) { return deliveryOf(record); }
WebhookDelivery WebhookDelivery::fromJson(cjson::View record) { return deliveryOf(record); }

DeliveryLook lookOf(const WebhookDelivery& d, const QSet<QString>& retriesInFlight)
{
    DeliveryLook look;
    const bool retrying = d.word == QLatin1String("RETRYING") || (d.hasId() && retriesInFlight.contains(d.idText));
    // Nothing that failed or is being retried passes for a success.
    const bool notSettledOk = retrying || d.failedWord();
    const bool unreadable = !d.httpStatus;
    const bool answeredOk = d.httpSuccess() || (unreadable && d.successWord());

    look.countsSuccessful = !notSettledOk && (d.successWord() || (d.httpStatus && *d.httpStatus == 200));
    look.countsFailed = d.failedWord() || (d.httpStatus && *d.httpStatus >= 400) || (unreadable && !d.successWord());
    look.listedUnderSuccess = !notSettledOk && (d.successWord() || d.httpSuccess());

    if (retrying) {
        look.badge = DeliveryLook::Badge::retrying;
        look.badgeText = QStringLiteral("RETRY");
        return look;
    }
    const bool green = answeredOk && !d.failedWord();
    look.badge = green ? DeliveryLook::Badge::success : DeliveryLook::Badge::failure;
    look.badgeText = d.httpAbsent && d.failedWord() ? QStringLiteral("FAILED") : d.httpText;
    look.offersRetry = !green && d.hasId();
    return look;
}

WebhookCounters countDeliveries(const std::vector<WebhookDelivery>& deliveries, const QSet<QString>& retriesInFlight)
{
    WebhookCounters c;
    c.total = int(deliveries.size());
    for (const WebhookDelivery& d : deliveries) {
        const DeliveryLook look = lookOf(d, retriesInFlight);
        c.successful += look.countsSuccessful ? 1 : 0;
        c.failed += look.countsFailed ? 1 : 0;
    }
    return c;
}

bool passes(const DeliveryLook& look, DeliveryFilter filter)
{
    switch (filter) {
    case DeliveryFilter::all: return true;
    case DeliveryFilter::failed: return look.countsFailed;
    case DeliveryFilter::success: return look.listedUnderSuccess;
    }
    return true;
}

WebhooksOverview WebhooksOverview::fromJson(const Json& data) { return overviewOf(data); }
WebhooksOverview WebhooksOverview::fromJson(cjson::View data) { return overviewOf(data); }

QString maskedSecret() { return QString(24, QChar(0x2022)); }
