/*
 * Turns UTF-8 reply text into nlohmann ordered trees, and reads values out of those trees with
 * lenient keyed accessors. parse() builds the tree in one pass on the shared scanner. It keeps a
 * duplicate key's last value at the first key's place and stops at kMaxDepth. elementTexts() does
 * not build a tree: it walks text that parse() already accepted and slices out the bytes of each
 * element of one list. Every keyed accessor starts with find(), which returns the first present
 * non-null key. Each then converts that value by its own rule: integer() through integerValue(),
 * wholeValue() and wholeOf(), and identifier() through identifierText().
 */
#include "core/json/Json.h"
#include "core/json/JsonScan.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace cjson {

// Counts only brackets outside texts. Inside a text, a backslash skips the next byte, so an
// escaped quote does not end the text. Example: "[[1]]" with limit 1 reaches depth 2 at the second
// '[' and returns true at once, without reading the rest.
bool nestsDeeperThan(QByteArrayView utf8, int limit)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

namespace {

// Reads JSON text in one pass straight into the tree. It accepts and refuses exactly what the
// library's own parser does (a UTF-8 mark at the start, strict numbers, UTF-8 checked inside
// texts, the last of duplicate keys kept at the first one's place, a NUL byte ending the text),
// and refuses nesting beyond kMaxDepth while reading, so no separate pass over the text is
// needed. Members and elements gather on stacks shared by all levels, so every object and array
// is allocated once at its final size.
class CjsonReader : public scan::Scanner
{
public:
    using Scanner::Scanner;

    std::optional<Json> read()
    {
        // When skipMark() reports failure, the whole text is refused before any value is read.
        if (!skipMark())
            return std::nullopt;
        Json value;
        skipSpace();
        // The text must be exactly one value followed only by what atEnd() allows. For example, "1
        // 2" is refused even though "1" alone is valid.
        if (!readValue(value, 0) || !atEnd())
            return std::nullopt;
        return value;
    }

private:
    // Pending members of every open object share this stack. Each object owns the tail from its
    // own base. A nested object pushes above that base and erases its own tail before the outer
    // object continues.
    std::vector<std::pair<std::string, Json>> m_members;
    std::vector<Json> m_elements;

    // `depth` is the number of enclosing containers. A bracket met at depth kMaxDepth fails, so
    // with 64 the 65th nested bracket refuses the text.
    bool readValue(Json& out, int depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return depth < kMaxDepth && readObject(out, depth + 1);
        case '[':
            return depth < kMaxDepth && readArray(out, depth + 1);
        case '"': {
            ++m_p;
            std::string_view text;
            bool escaped = false;
            if (!readString(text, escaped))
                return false;
            out = Json(std::string(text));
            return true;
        }
        case 't':
            // The value is set before readWord() checks the rest of the word. If the word is
            // wrong, the whole parse returns nothing, so the value is never used.
            out = true;
            return readWord("true");
        case 'f':
            out = false;
            return readWord("false");
        case 'n':
            out = nullptr;
            return readWord("null");
        default: {
            scan::Number n;
            if (!readNumber(n))
                return false;
            // Whole numbers keep the scanner's kind (unsigned or signed) so that wholeValue() can
            // range-check them later. Only real numbers become doubles.
            if (n.kind == scan::Number::unsignedWhole)
                out = Json::number_unsigned_t(n.u);
            else if (n.kind == scan::Number::signedWhole)
                out = Json::number_integer_t(n.i);
            else
                out = n.d;
            return true;
        }
        }
    }

    // Lets the key index find names by position in m_members rather than store copies. It holds a
    // pointer to the vector, so positions stay usable when the vector reallocates.
    struct MemberKey {
        const std::vector<std::pair<std::string, Json>>* members;
        std::string_view operator()(size_t at) const { return (*members)[at].first; }
    };
    using MemberIndex = scan::KeyIndex<MemberKey>;

    // A later duplicate gives its value to the first key of that name, at that key's place.
    bool readMember(size_t base, int depth, std::optional<MemberIndex>& index)
    {
        std::string_view name;
        bool escaped = false;
        if (!readKey(name, escaped))
            return false;
        std::string key(name);
        Json value;
        if (!readValue(value, depth))
            return false;
        // Until this object has kIndexedKeysFrom members, a repeat is found by a linear scan of
        // its tail. Example: {"a":1,"b":2,"a":3} finds "a" at base and ends as {"a":3,"b":2}.
        if (!index && m_members.size() - base < scan::kIndexedKeysFrom) {
            size_t same = base;
            while (same < m_members.size() && m_members[same].first != key)
                ++same;
            if (same < m_members.size())
                m_members[same].second = std::move(value);
            else
                m_members.emplace_back(std::move(key), std::move(value));
            return true;
        }
        // The index is built only once the threshold is reached, from this object's members so
        // far. Those are already distinct, so none of these adds finds a match.
        if (!index) {
            index.emplace(MemberKey{&m_members});
            for (size_t at = base; at < m_members.size(); ++at)
                index->add(at);
        }
        // The member is appended first so the index can read its name by position. add() returns
        // an earlier equal key's position, or this new one. On a match the value moves there and
        // the appended entry is dropped.
        m_members.emplace_back(std::move(key), std::move(value));
        const size_t same = index->add(m_members.size() - 1);
        if (same != m_members.size() - 1) {
            m_members[same].second = std::move(m_members.back().second);
            m_members.pop_back();
        }
        return true;
    }

    bool readObject(Json& out, int depth)
    {
        const size_t base = m_members.size();
        std::optional<MemberIndex> index;
        if (!readItems('}', [&] { return readMember(base, depth, index); }))
            return false;
        // The object is built only after its last member is read, so its member list is reserved
        // once at its final size. The shared stack is then cut back to where the enclosing object
        // left it.
        out = Json(Json::value_t::object);
        auto& members = out.get_ref<Json::object_t&>();
        members.reserve(m_members.size() - base);
        for (size_t i = base; i < m_members.size(); ++i)
            members.emplace_back(std::move(m_members[i].first), std::move(m_members[i].second));
        m_members.erase(m_members.begin() + qsizetype(base), m_members.end());
        return true;
    }

    bool readArray(Json& out, int depth)
    {
        // Works like readObject: elements gather above `base`, then move into the array in one
        // assign, and the tail is erased.
        const size_t base = m_elements.size();
        const auto readElement = [&] {
            Json value;
            if (!readValue(value, depth))
                return false;
            m_elements.push_back(std::move(value));
            return true;
        };
        if (!readItems(']', readElement))
            return false;
        out = Json(Json::value_t::array);
        out.get_ref<Json::array_t&>().assign(std::make_move_iterator(m_elements.begin() + qsizetype(base)),
                                             std::make_move_iterator(m_elements.end()));
        m_elements.erase(m_elements.begin() + qsizetype(base), m_elements.end());
        return true;
    }
};

}  // namespace

// A fresh reader for each call, so both stacks start empty.
std::optional<Json> parse(QByteArrayView utf8) { return CjsonReader(utf8).read(); }

namespace {

// Walks text that the reader has accepted, so it checks only what it needs to find its way.
class TextWalker
{
public:
    explicit TextWalker(QByteArrayView utf8) : m_p(utf8.data()), m_end(utf8.data() + utf8.size()) {}

    // Public so that elementTexts() can move the walk and test it directly.
    const char* m_p;
    const char* m_end;

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    // Past a text from its opening quote; `escaped` tells whether it holds a backslash.
    void skipString(bool* escaped = nullptr)
    {
        // Steps over the opening quote. On a backslash it takes the escaped byte as well, so \"
        // does not end the text. It stops at the end of the bytes if no closing quote is found.
        ++m_p;
        while (m_p != m_end && *m_p != '"') {
            if (*m_p == '\\') {
                if (escaped)
                    *escaped = true;
                ++m_p;
            }
            if (m_p != m_end)
                ++m_p;
        }
        if (m_p != m_end)
            ++m_p;
    }
    void skipValue()
    {
        if (m_p == m_end)
            return;
        if (*m_p == '"') {
            skipString();
            return;
        }
        // A number, true, false or null ends at the first separator or blank.
        if (*m_p != '{' && *m_p != '[') {
            while (m_p != m_end && *m_p != ',' && *m_p != '}' && *m_p != ']' && *m_p != ' ' && *m_p != '\n'
                   && *m_p != '\r' && *m_p != '\t')
                ++m_p;
            return;
        }
        // A container ends at its matching closer. Texts are skipped whole, so brackets inside
        // them are not counted. The walk stops just past the closer.
        int depth = 0;
        while (m_p != m_end) {
            const char c = *m_p;
            if (c == '"') {
                skipString();
                continue;
            }
            ++m_p;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return;
        }
    }
    // From an object's opener: where the value of the last member named `key` starts, or
    // nullptr. False when a key is written with escapes (it could spell `key`).
    bool lastMember(const char* key, const char** value)
    {
        *value = nullptr;
        // Keeps walking after a match, so `*value` ends at the last member of that name. That
        // agrees with parse(), which keeps the last duplicate's value.
        const std::string_view wanted(key);
        ++m_p;
        for (;;) {
            skipSpace();
            if (m_p == m_end || *m_p != '"')
                return true;  // "}" of an empty object
            const char* name = m_p + 1;
            bool escaped = false;
            skipString(&escaped);
            if (escaped)
                return false;
            const std::string_view found(name, size_t(m_p - 1 - name));
            skipSpace();
            // The text was accepted, so the colon is stepped over without being checked.
            ++m_p;  // ':'
            skipSpace();
            if (found == wanted)
                *value = m_p;
            skipValue();
            skipSpace();
            if (m_p == m_end || *m_p != ',')
                return true;
            ++m_p;
        }
    }
};

}  // namespace

// Example: from {"d":{"rows":[{"a":1}, 2]}} with path {"d","rows"} it gives `{"a":1}` and `2`,
// without the blanks around them. The views point into `utf8` and are only usable while those
// bytes live.
std::optional<std::vector<QByteArrayView>> elementTexts(QByteArrayView utf8, std::initializer_list<const char*> path)
{
    TextWalker walk(utf8);
    // Skips the three-byte UTF-8 mark that parse() also accepts.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        walk.m_p += 3;
    walk.skipSpace();
    for (const char* key : path) {
        if (walk.m_p == walk.m_end || *walk.m_p != '{')
            return std::nullopt;
        const char* value = nullptr;
        if (!walk.lastMember(key, &value) || !value)
            return std::nullopt;
        walk.m_p = value;
    }
    if (walk.m_p == walk.m_end || *walk.m_p != '[')
        return std::nullopt;
    std::vector<QByteArrayView> out;
    ++walk.m_p;
    for (;;) {
        walk.skipSpace();
        // An empty list "[]" gives an empty vector, not nothing.
        if (walk.m_p == walk.m_end || *walk.m_p == ']')
            return out;
        const char* start = walk.m_p;
        walk.skipValue();
        out.emplace_back(start, walk.m_p - start);
        walk.skipSpace();
        if (walk.m_p == walk.m_end || *walk.m_p != ',')
            return out;
        ++walk.m_p;
    }
}

QByteArray dump(const Json& value)
{
    // Indent -1 writes compact text, and false keeps non-ASCII as it is. The replace handler
    // writes invalid UTF-8 in texts as U+FFFD instead of throwing.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString dumpText(const Json& value) { return QString::fromUtf8(dump(value)); }

const Json* find(const Json& object, std::initializer_list<const char*> keys)
{
    if (!object.is_object())
        return nullptr;
    for (const char* key : keys) {
        auto it = object.find(key);
        // A null value is passed over so the next alternative key is tried. Example: keys
        // {"uid","id"} on {"uid":null,"id":7} find 7.
        if (it != object.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

QString toText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    if (value.is_null())
        return {};
    return dumpText(value);
}

QString str(const Json& object, std::initializer_list<const char*> keys, const QString& fallback)
{
    const Json* v = find(object, keys);
    // Objects and lists give the fallback rather than their JSON. Numbers and booleans go through
    // toText(), so 12 reads "12" and true reads "true".
    if (!v || v->is_object() || v->is_array())
        return fallback;
    return toText(*v);
}

std::optional<qint64> wholeOf(double value)
{
    // -2^63 is exact as a double; 2^63 is the first value past the range. NaN fails both.
    constexpr double low = -9223372036854775808.0;
    // `-low` is 2^63. Both comparisons fail for NaN. The cast truncates toward zero, so -2.7
    // becomes -2.
    if (!(value >= low && value < -low))
        return std::nullopt;
    return qint64(value);
}

std::optional<qint64> wholeValue(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        // An unsigned value of 2^63 or more gives nothing rather than wrapping to a negative
        // number.
        return n <= std::uint64_t(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(n)) : std::nullopt;
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return wholeOf(value.get<double>());
    return std::nullopt;
}

std::optional<qint64> wholeText(const QString& text)
{
    bool ok = false;
    // toLongLong() refuses fractions, so "12.0" gives nothing. Blanks around the text are trimmed
    // first, so " 42 " gives 42.
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<qint64> integerValue(const Json* v)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_string())
        return wholeText(QString::fromStdString(v->get_ref<const std::string&>()));
    return wholeValue(*v);
}

std::optional<qint64> integer(const Json& object, std::initializer_list<const char*> keys)
{
    return integerValue(find(object, keys));
}

qint64 integer(const Json& object, std::initializer_list<const char*> keys, qint64 fallback)
{
    return integer(object, keys).value_or(fallback);
}

// Booleans are not integers in nlohmann, so true gives an empty text. A real counts only when it
// round-trips exactly: 7.0 gives "7", and 7.5 gives empty.
QString identifierText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    if (value.is_number_integer())
        return toText(value);
    if (value.is_number_float()) {
        const double real = value.get<double>();
        if (const std::optional<qint64> whole = wholeOf(real); whole && double(*whole) == real)
            return QString::number(*whole);
    }
    return {};
}

QString identifier(const Json& object, std::initializer_list<const char*> keys)
{
    const Json* v = find(object, keys);
    return v ? identifierText(*v) : QString();
}

double number(const Json& object, std::initializer_list<const char*> keys, double fallback)
{
    const Json* v = find(object, keys);
    if (!v)
        return fallback;
    if (v->is_number())
        return v->get<double>();
    // A text holding a number is read after trimming, so " 3.5 " gives 3.5. Text that is not a
    // number, and booleans, give the fallback.
    if (v->is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return fallback;
}

bool boolean(const Json& object, std::initializer_list<const char*> keys, bool fallback)
{
    const Json* v = find(object, keys);
    if (!v)
        return fallback;
    if (v->is_boolean())
        return v->get<bool>();
    // Any nonzero number is true, so 0.5 reads as true.
    if (v->is_number())
        return v->get<double>() != 0.0;
    if (v->is_string()) {
        const QString s = QString::fromStdString(v->get<std::string>()).trimmed().toLower();
        if (s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes"))
            return true;
        // Texts are compared after trimming and lowering, and an empty text reads as false. Other
        // texts, such as "maybe", give the fallback, as do lists and objects.
        if (s == QLatin1String("0") || s == QLatin1String("false") || s == QLatin1String("no") || s.isEmpty())
            return false;
    }
    return fallback;
}

Json object(const Json& obj, std::initializer_list<const char*> keys) { return objectAt(obj, keys); }

Json list(const Json& obj, std::initializer_list<const char*> keys, bool objectsOnly)
{
    const Json& all = listAt(obj, keys);
    if (!objectsOnly)
        return all;
    // Each object element is copied into a new array. Other elements are left out.
    Json out = Json::array();
    for (const auto& e : all)
        if (e.is_object())
            out.push_back(e);
    return out;
}

const Json& objectAt(const Json& obj, std::initializer_list<const char*> keys)
{
    // Built once on the first call and shared by every miss, so the returned reference stays
    // usable after the call.
    static const Json empty = Json::object();
    const Json* v = find(obj, keys);
    return v && v->is_object() ? *v : empty;
}

const Json& listAt(const Json& obj, std::initializer_list<const char*> keys)
{
    static const Json empty = Json::array();
    const Json* v = find(obj, keys);
    return v && v->is_array() ? *v : empty;
}

const Json& unwrapData(const Json& data)
{
    if (data.is_object()) {
        auto it = data.find("data");
        // Only an object or a list under "data" is taken. {"data":null} or {"data":"x"} gives the
        // outer object unchanged.
        if (it != data.end() && (it->is_object() || it->is_array()))
            return *it;
    }
    return data;
}

Json objectOrEmpty(Json data) { return data.is_object() ? std::move(data) : Json::object(); }

Json unwrapObjectOrEmpty(Json data)
{
    if (data.is_object()) {
        auto it = data.find("data");
        // Unlike unwrapData(), a list under "data" is not taken, so {"data":[1]} gives the outer
        // object itself. The inner object is moved out of the copy this function owns.
        if (it != data.end() && it->is_object())
            return std::move(*it);
    }
    return objectOrEmpty(std::move(data));
}

}  // namespace cjson
