/*
 * Helpers that read fields from the profile and subscription JSON kept by the profile page. They
 * return fallbacks rather than throwing. Text reads go through textOf, which the fallback and
 * location helpers build on. quotaOf turns a quotas object into display figures.
 */
#include "features/profile/ProfileRecords.h"

#include <cmath>

namespace profile {

std::optional<QString> textOf(const Json& record, const char* key)
{
    // A record that is not an object, such as null or an array, reads as absent for every key.
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return std::nullopt;
    return cjson::toText(*it);
}

QString textOr(const Json& record, const char* key, const QString& fallback)
{
    return textOf(record, key).value_or(fallback);
}

QString locationOf(const Json& profile)
{
    QStringList parts;
    for (const char* key : {"address", "city", "state", "country"}) {
        const QString part = textOr(profile, key, {});
        if (!part.isEmpty())
            parts << part;
    }
    const QString joined = parts.join(QStringLiteral(", "));
    // Example: city "Pune" and country "India" with the others missing gives "Pune, India". Blank
    // parts such as " " are kept, so input that is all blanks is caught by trimming the joined
    // text.
    return joined.trimmed().isEmpty() ? QStringLiteral("Location not specified") : joined;
}

Json subscriptionOf(const Json& data)
{
    if (!data.is_object())
        return Json::object();
    const auto inner = data.find("data");
    // A "data" value that is not an object is ignored, and the outer object is returned whole.
    if (inner != data.end() && inner->is_object())
        return *inner;
    return data;
}

namespace {
// A number truncated, an integer text parsed, else `failed`; `absent` when missing.
qint64 figureOf(const Json& quotas, const char* key, qint64 absent, qint64 failed)
{
    const auto it = quotas.find(key);
    if (it == quotas.end() || it->is_null())
        return absent;
    return cjson::integerValue(*it).value_or(failed);
}
}  // namespace

QuotaFigures quotaOf(const Json& quotas, const char* usedKey, const char* limitKey, qint64 defaultUsed,
                     qint64 defaultLimit)
{
    QuotaFigures q;
    const Json none = Json::object();
    // Quotas that are not an object read like an empty object, so both figures take their
    // defaults.
    const Json& source = quotas.is_object() ? quotas : none;
    q.used = figureOf(source, usedKey, defaultUsed, 0);
    // An unreadable limit becomes 1 rather than 0, which keeps the ratio defined.
    q.limit = figureOf(source, limitKey, defaultLimit, 1);
    // A limit below 1 gives a ratio of 0. Example: 950 used of 1000 gives 0.95, which is above 0.9
    // and so critical.
    q.ratio = q.limit >= 1 ? std::clamp(double(q.used) / double(q.limit), 0.0, 1.0) : 0.0;
    q.critical = q.ratio > 0.9;
    return q;
}

const QStringList& editedKeys()
{
    static const QStringList keys{"title",       "slug",    "email",   "phone",           "address", "city",
                                  "state",       "country", "postal_code", "description", "website", "operating_hours"};
    return keys;
}

}  // namespace profile
