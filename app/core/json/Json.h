#pragma once
// One reader for every JSON record the service sends: each accessor takes the alternative
// keys the backend uses and a default for a missing or null key, so screens never crash on
// a half-filled record.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

using Json = nlohmann::ordered_json;

namespace cjson {

inline std::string toStd(const QString& s) { return s.toStdString(); }
inline QString fromStd(const std::string& s) { return QString::fromStdString(s); }

// Deepest nesting of arrays and objects that parse() accepts. Copying, writing out and
// destroying a tree are recursive, so a hostile reply nested thousands of levels deep would
// overflow the stack (1 MB on the Windows main thread); nothing the service sends comes near.
inline constexpr int kMaxDepth = 64;
// True when the text nests arrays and objects deeper than `limit` (strings are skipped).
bool nestsDeeperThan(QByteArrayView utf8, int limit);
// Parses UTF-8 text; nothing when it is not JSON or nests deeper than kMaxDepth.
std::optional<Json> parse(QByteArrayView utf8);
// The text of each element of the list found by following `path` (object keys, the last of
// duplicate keys as parse() keeps it) from the top of `utf8`, which parse() has accepted.
// Nothing when the path does not lead to a list, or a key on it is written with escapes.
std::optional<std::vector<QByteArrayView>> elementTexts(QByteArrayView utf8, std::initializer_list<const char*> path);
// Compact text: no white space between tokens, non-ASCII written as it is.
QByteArray dump(const Json& value);
QString dumpText(const Json& value);

// The first key of `keys` whose value is present and not null, or nullptr.
const Json* find(const Json& object, std::initializer_list<const char*> keys);

// Text of the first present key: texts as they are, numbers and booleans in their text form.
QString str(const Json& object, std::initializer_list<const char*> keys, const QString& fallback = {});
// Any value as display text (texts unquoted, null as empty, other values as compact JSON).
QString toText(const Json& value);
// A real read as a whole number (its fraction dropped); nothing beyond the 64-bit range or NaN.
std::optional<qint64> wholeOf(double value);
// A JSON number as a whole number: integers within the 64-bit range, reals through wholeOf();
// nothing for any other value. Every feature reads counts, totals and codes through this or
// integer(), never through a cast of its own.
std::optional<qint64> wholeValue(const Json& value);
// A value as integer() reads the one it finds: whole numbers as wholeValue(), texts holding a
// whole number; nothing for a missing, null or any other value.
std::optional<qint64> integerValue(const Json* value);
inline std::optional<qint64> integerValue(const Json& value) { return integerValue(&value); }
// A text holding a whole number, blanks around it allowed.
std::optional<qint64> wholeText(const QString& text);
// Integers as they are, reals through wholeOf(), texts holding a whole number; else nothing.
std::optional<qint64> integer(const Json& object, std::initializer_list<const char*> keys);
qint64 integer(const Json& object, std::initializer_list<const char*> keys, qint64 fallback);
double number(const Json& object, std::initializer_list<const char*> keys, double fallback = 0.0);
// A record's identifier: a text as it is, a whole number in decimals (a real only when it is
// exactly one); an empty text for anything else (true, 1.5, a list), a record without one.
QString identifierText(const Json& value);
// The identifier under the first present key of `keys`, read by identifierText().
QString identifier(const Json& object, std::initializer_list<const char*> keys);
// Booleans, the numbers 0/1 and the texts "1"/"0"/"true"/"false" as the backend sends them.
bool boolean(const Json& object, std::initializer_list<const char*> keys, bool fallback = false);
// A JSON object under the key, or an empty object.
Json object(const Json& object, std::initializer_list<const char*> keys);
// A list under the key (its object elements only when `objectsOnly`), or an empty list.
Json list(const Json& object, std::initializer_list<const char*> keys, bool objectsOnly = false);
// The same read in place: the object or list itself, or an empty one that lives forever.
const Json& objectAt(const Json& object, std::initializer_list<const char*> keys);
const Json& listAt(const Json& object, std::initializer_list<const char*> keys);

// Unwraps the service's habit of nesting the payload once more under "data" (in place).
const Json& unwrapData(const Json& data);

// Reply converters for ApiClient; they take the data by value so a reply's tree is moved.
Json objectOrEmpty(Json data);
Json unwrapObjectOrEmpty(Json data);

}  // namespace cjson
