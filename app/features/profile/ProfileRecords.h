#pragma once
#include "core/json/Json.h"

#include <QString>
#include <QStringList>
#include <optional>

// The business profile and the plan figures of the profile page. The profile is kept as the
// service sent it; these read it.
namespace profile {

// A present, non-null value as text (texts as they are, other values in compact form).
std::optional<QString> textOf(const Json& record, const char* key);
QString textOr(const Json& record, const char* key, const QString& fallback);

// Address, city, state and country, the empty ones dropped (blanks are not empty here),
// joined with ", "; "Location not specified" when nothing but blanks is left.
QString locationOf(const Json& profile);

// The subscription record of a status reply's data: its inner "data" object when there is
// one, else the data itself.
Json subscriptionOf(const Json& data);

struct QuotaFigures {
    qint64 used = 0;
    qint64 limit = 1;
    double ratio = 0.0;  // used / limit clamped to 0..1; 0 for a limit below 1
    bool critical = false;  // above 0.9
};
// A quota pair under "quotas": numbers truncated, integer texts parsed, anything else 0 for
// the used value and 1 for the limit; absent values take the given defaults.
QuotaFigures quotaOf(const Json& quotas, const char* usedKey, const char* limitKey, qint64 defaultUsed,
                     qint64 defaultLimit);

// The twelve keys the edit dialog writes, in its order.
const QStringList& editedKeys();

}  // namespace profile
