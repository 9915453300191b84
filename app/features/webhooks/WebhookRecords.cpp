/*
 * Reads the service's webhook deliveries into WebhookDelivery values, then decides from each one,
 * together with the ids whose retries are in flight, how the page badges, counts and filters it. A
 * single WhLogTexts serves every row of one reply, so texts that rows repeat are built once.
 * lookOf is the only place these decisions are made: countDeliveries and passes both act on its
 * flags. WebhooksOverview::fromJson also reads the endpoint and signing secret, and reads the
 * deliveries only when they form an array.
 */
#include "features/webhooks/WebhookRecords.h"

#include "core/json/RecordTexts.h"
#include "core/json/RepeatedTexts.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

// The enumerators index into what membersOf<kWebhookKeys> returns, so their order must match the
// key list below, entry for entry.
enum WebhookKey {
    whId, whUid, whEvent, whTargetUrl, whCreatedAt, whHttpStatus, whDeliveryStatus, whAttemptsCount, whMaxAttempts,
    whPayload, whResponseBody
};
constexpr std::string_view kWebhookKeys[]{"id",          "uid",           "event",          "target_url",
                                          "created_at",  "http_status",   "delivery_status", "attempts_count",
                                          "max_attempts", "payload",      "response_body"};

// The texts a log repeats from row to row (events, targets, statuses, response bodies, small
// numbers), made once per reply and shared by its rows. Each field keeps its own few: comparing
// a row's bytes with a handful of known ones costs less than hashing them.
class WhLogTexts
{
public:
    // Each field has its own small cache, and fieldCount sizes the array of caches.
    enum Field { event, target, status, response, other, fieldCount };

    // The value as cjson::toText() reads it, `fallback` when it is missing or null.
    QString text(Field field, cjson::View value, const QString& fallback = {})
    {
        // Missing or null values give `fallback` and are never cached.
        if (!cjson::present(value))
            return fallback;
        if (value.is_string())
            return m_repeated[field].of(value);
        // Integers go through number(), so a 200 arriving as a number shares its text with the 200
        // that readDelivery writes for an absent status.
        if (value.is_number_integer())
            return number(value.whole(), value);
        return cjson::toText(value);
    }
    QString upper(cjson::View value)
    {
        return value.is_string() ? m_upper.of(value, [](const QString& text) { return text.toUpper(); })
                                 : cjson::toText(value).toUpper();
    }
    // The number as QString::number writes it, `source` (its value) read as toText() reads it.
    QString number(qint64 n, cjson::View source = {})
    {
        // A value is not plain only when the source is unsigned and whole() reads it as negative;
        // such text comes from toText and is neither looked up nor stored.
        const bool plain = !source || !source.is_number_unsigned() || source.whole() >= 0;
        for (const auto& [known, text] : m_numbers)
            if (known == n && plain)
                return text;
        QString text = plain ? QString::number(n) : cjson::toText(source);
        // The cache holds at most 32 numbers and is searched linearly; after that, new numbers are
        // formatted on every call.
        if (plain && m_numbers.size() < 32)
            m_numbers.emplace_back(n, text);
        return text;
    }

private:
    std::array<cjson::FewRepeatedTexts, fieldCount> m_repeated;
    cjson::FewRepeatedTexts m_upper;
    std::vector<std::pair<qint64, QString>> m_numbers;
};

// Fills a fresh delivery where it stands in its list.
void whReadDelivery(WebhookDelivery& d, cjson::View record, WhLogTexts& log)
{
    const auto v = cjson::membersOf<kWebhookKeys>(record);
    // The texts of this row alone share one block; the ones rows repeat come from `log`.
    cjson::RecordTexts texts(v, [](size_t k) { return k == whId || k == whUid || k == whCreatedAt || k == whPayload; });
    d.idText = texts.text(v[whId]);
    d.uidText = texts.text(v[whUid]);
    d.event = log.text(WhLogTexts::event, v[whEvent]);
    d.targetUrl = log.text(WhLogTexts::target, v[whTargetUrl]);
    // hasCreatedAt stays false for a missing or null date, and createdAt is left default.
    if (const cjson::View created = v[whCreatedAt]; cjson::present(created)) {
        d.hasCreatedAt = true;
        d.createdAt = CorvaniTimezoneFormatter::fromJson(created, texts);
    }
    // When the field is present, httpStatus is empty for a float, an object, or a string
    // integerValue cannot read. For example, "abc" gives no status and httpText "abc", while "503"
    // gives 503 and "503".
    if (const cjson::View status = v[whHttpStatus]; cjson::present(status)) {
        d.httpAbsent = false;
        // An integer, or an integer written as text; anything else cannot be read.
        if (status.is_number_integer() || status.is_string())
            d.httpStatus = cjson::integerValue(status);
        d.httpText = d.httpStatus ? log.number(*d.httpStatus) : cjson::toText(status);
    } else {
        // When the field is absent, the delivery reads as a 200 but httpAbsent stays true, and
        // lookOf and the inspector use that flag.
        d.httpStatus = 200;
        d.httpText = log.number(200);
    }
    if (const cjson::View status = v[whDeliveryStatus]; cjson::present(status)) {
        d.deliveryStatus = log.text(WhLogTexts::status, status);
        d.word = log.upper(status);
    }
    // A missing or unreadable count reads as one attempt, and maxAttempts and payload keep the
    // struct's defaults when missing.
    d.attempts = cjson::integerValue(v[whAttemptsCount]).value_or(1);
    d.maxAttempts = log.text(WhLogTexts::other, v[whMaxAttempts], d.maxAttempts);
    d.payload = texts.text(v[whPayload], d.payload);
    d.responseBody = log.text(WhLogTexts::response, v[whResponseBody]);
}

}  // namespace

WebhookDelivery WebhookDelivery::fromJson(const Json& record) { return cjson::readAsDocument<WebhookDelivery>(record); }
WebhookDelivery WebhookDelivery::fromJson(cjson::View record)
{
    WebhookDelivery d;
    WhLogTexts log;
    whReadDelivery(d, record, log);
    return d;
}

DeliveryLook lookOf(const WebhookDelivery& d, const QSet<QString>& retriesInFlight)
{
    DeliveryLook look;
    // A row is retrying when the service says so or when its id is in the in-flight set, which
    // lets a click show the spinner before any reply.
    const bool retrying = d.word == QLatin1String("RETRYING") || (d.hasId() && retriesInFlight.contains(d.idText));
    // Nothing that failed or is being retried passes for a success.
    const bool notSettledOk = retrying || d.failedWord();
    const bool unreadable = !d.httpStatus;
    const bool answeredOk = d.httpSuccess() || (unreadable && d.successWord());

    // The two counts do not exclude each other. Word SUCCESS with status 500 counts in both, and a
    // 302 with no status word counts in neither, so successful plus failed can differ from total.
    look.countsSuccessful = !notSettledOk && (d.successWord() || (d.httpStatus && *d.httpStatus == 200));
    look.countsFailed = d.failedWord() || (d.httpStatus && *d.httpStatus >= 400) || (unreadable && !d.successWord());
    // Any 2xx status lists a row under Success. A 204 listed there still isn't counted as
    // successful unless its word is SUCCESS.
    look.listedUnderSuccess = !notSettledOk && (d.successWord() || d.httpSuccess());

    // Returning early leaves offersRetry false, so a card whose retry is in flight offers no
    // second retry.
    if (retrying) {
        look.badge = DeliveryLook::Badge::retrying;
        look.badgeText = QStringLiteral("RETRY");
        return look;
    }
    const bool green = answeredOk && !d.failedWord();
    look.badge = green ? DeliveryLook::Badge::success : DeliveryLook::Badge::failure;
    // "FAILED" shows only when the service sent no HTTP status and the word is FAILED; otherwise
    // the badge repeats httpText.
    look.badgeText = d.httpAbsent && d.failedWord() ? QStringLiteral("FAILED") : d.httpText;
    look.offersRetry = !green && d.hasId();
    return look;
}

WebhookCounters countDeliveries(const std::vector<WebhookDelivery>& deliveries, const QSet<QString>& retriesInFlight)
{
    WebhookCounters c;
    // total counts every delivery, including rows that neither counter takes.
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
    // Reached only for a value outside the enum's three cases, which then passes.
    return true;
}

WebhooksOverview WebhooksOverview::fromJson(const Json& data) { return cjson::readAsDocument<WebhooksOverview>(data); }
WebhooksOverview WebhooksOverview::fromJson(cjson::View data)
{
    WebhooksOverview o;
    if (!data.is_object())
        return o;
    o.endpoint = cjson::toText(cjson::find(data, {"webhook_url"}));
    o.secret = cjson::toText(cjson::find(data, {"signing_secret"}));
    const cjson::View list = cjson::find(data, {"deliveries"});
    // Without a deliveries array, the endpoint and secret read above are still returned.
    if (!list.is_array())
        return o;
    WhLogTexts log;
    o.deliveries.reserve(list.size());
    for (const cjson::View record : list)
        if (record.is_object())
            whReadDelivery(o.deliveries.emplace_back(), record, log);
    return o;
}

// 24 bullet characters, whatever the secret is.
QString maskedSecret() { return QString(24, QChar(0x2022)); }
