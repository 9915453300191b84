#include "core/json/Json.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace cjson {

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
class CjsonReader
{
public:
    explicit CjsonReader(QByteArrayView utf8)
        : m_p(reinterpret_cast<const unsigned char*>(utf8.data())), m_end(m_p + utf8.size())
    {
    }

    std::optional<Json> read()
    {
        if (m_p != m_end && *m_p == 0xEF) {
            if (m_end - m_p < 3 || m_p[1] != 0xBB || m_p[2] != 0xBF)
                return std::nullopt;
            m_p += 3;
        }
        Json value;
        skipSpace();
        if (!readValue(value, 0))
            return std::nullopt;
        skipSpace();
        if (m_p != m_end) {
            if (*m_p != '\0')
                return std::nullopt;
            // The library stops at a NUL byte; the depth limit still covered what follows it.
            const auto* tail = reinterpret_cast<const char*>(m_p);
            if (nestsDeeperThan(QByteArrayView(tail, m_end - m_p), kMaxDepth))
                return std::nullopt;
        }
        return value;
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
    std::vector<std::pair<std::string, Json>> m_members;
    std::vector<Json> m_elements;
    std::string m_unescaped;

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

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
            std::string text;
            if (!readString(text))
                return false;
            out = Json(std::move(text));
            return true;
        }
        case 't':
            out = true;
            return readWord("true");
        case 'f':
            out = false;
            return readWord("false");
        case 'n':
            out = nullptr;
            return readWord("null");
        default:
            return readNumber(out);
        }
    }

    bool readWord(std::string_view word)
    {
        if (size_t(m_end - m_p) < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0)
            return false;
        m_p += word.size();
        return true;
    }

    // Reads the items of an object or an array from its opener to past `closer`.
    template <typename ReadItem>
    bool readItems(char closer, ReadItem readItem)
    {
        ++m_p;
        skipSpace();
        if (m_p != m_end && *m_p == closer) {
            ++m_p;
            return true;
        }
        for (;;) {
            if (!readItem())
                return false;
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == closer) {
                ++m_p;
                return true;
            }
            if (*m_p != ',')
                return false;
            ++m_p;
            skipSpace();
        }
    }

    bool readMember(size_t base, int depth)
    {
        if (m_p == m_end || *m_p != '"')
            return false;
        ++m_p;
        std::string key;
        if (!readString(key))
            return false;
        skipSpace();
        if (m_p == m_end || *m_p != ':')
            return false;
        ++m_p;
        skipSpace();
        Json value;
        if (!readValue(value, depth))
            return false;
        size_t same = base;
        while (same < m_members.size() && m_members[same].first != key)
            ++same;
        if (same < m_members.size())
            m_members[same].second = std::move(value);
        else
            m_members.emplace_back(std::move(key), std::move(value));
        return true;
    }

    bool readObject(Json& out, int depth)
    {
        const size_t base = m_members.size();
        if (!readItems('}', [&] { return readMember(base, depth); }))
            return false;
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

    // Moves past plain characters of a text: printable ASCII other than the quote and the
    // backslash, and well-formed UTF-8 sequences. False on a malformed sequence.
    bool skipPlain()
    {
        while (m_p != m_end) {
            const unsigned char c = *m_p;
            if (c < 0x80) {
                if (c < 0x20 || c == '"' || c == '\\')
                    return true;
                ++m_p;
                continue;
            }
            // Well-formed sequences (RFC 3629): lead bytes, length, range of the second byte.
            struct Lead
            {
                unsigned char first, last;
                int length;
                unsigned char low, high;
            };
            static constexpr Lead leads[] = {{0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
                                             {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
                                             {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
                                             {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F}};
            const Lead* lead = std::find_if(std::begin(leads), std::end(leads),
                                            [c](const Lead& l) { return c >= l.first && c <= l.last; });
            if (lead == std::end(leads))
                return false;
            const int length = lead->length;
            const unsigned char low = lead->low, high = lead->high;
            if (m_end - m_p < length || m_p[1] < low || m_p[1] > high)
                return false;
            for (int i = 2; i < length; ++i)
                if (m_p[i] < 0x80 || m_p[i] > 0xBF)
                    return false;
            m_p += length;
        }
        return true;
    }

    int readHex4()
    {
        if (m_end - m_p < 4)
            return -1;
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = m_p[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else
                return -1;
            code = code * 16 + digit;
        }
        m_p += 4;
        return code;
    }

    bool readEscape(std::string& out)
    {
        if (m_p == m_end)
            return false;
        const unsigned char c = *m_p++;
        static constexpr std::string_view escaped = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
        if (const size_t at = escaped.find(char(c)); at != std::string_view::npos) {
            out += meant[at];
            return true;
        }
        if (c != 'u')
            return false;
        int code = readHex4();
        if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF))
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                return false;
            m_p += 2;
            const int low = readHex4();
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        const auto byte = [&out](unsigned v) { out += char(v); };
        if (code < 0x80) {
            byte(unsigned(code));
        } else if (code < 0x800) {
            byte(0xC0u | unsigned(code >> 6));
            byte(0x80u | unsigned(code & 0x3F));
        } else if (code < 0x10000) {
            byte(0xE0u | unsigned(code >> 12));
            byte(0x80u | unsigned((code >> 6) & 0x3F));
            byte(0x80u | unsigned(code & 0x3F));
        } else {
            byte(0xF0u | unsigned(code >> 18));
            byte(0x80u | unsigned((code >> 12) & 0x3F));
            byte(0x80u | unsigned((code >> 6) & 0x3F));
            byte(0x80u | unsigned(code & 0x3F));
        }
        return true;
    }

    // Reads a text after its opening quote.
    bool readString(std::string& out)
    {
        const unsigned char* start = m_p;
        if (!skipPlain() || m_p == m_end)
            return false;
        if (*m_p == '"') {
            // Most texts have no escapes: taken as they stand.
            out.assign(reinterpret_cast<const char*>(start), size_t(m_p - start));
            ++m_p;
            return true;
        }
        m_unescaped.assign(reinterpret_cast<const char*>(start), size_t(m_p - start));
        for (;;) {
            if (*m_p == '"')
                break;
            if (*m_p != '\\')
                return false;  // a control character
            ++m_p;
            if (!readEscape(m_unescaped))
                return false;
            start = m_p;
            if (!skipPlain() || m_p == m_end)
                return false;
            m_unescaped.append(reinterpret_cast<const char*>(start), size_t(m_p - start));
        }
        ++m_p;
        out = m_unescaped;
        return true;
    }

    bool skipDigits()
    {
        const unsigned char* start = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p != start;
    }

    bool readNumber(Json& out)
    {
        const unsigned char* start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        const unsigned char* digits = m_p;
        if (m_p == m_end || *m_p < '0' || *m_p > '9')
            return false;
        if (*m_p == '0')
            ++m_p;
        else
            skipDigits();
        const unsigned char* digitsEnd = m_p;
        bool fraction = false;
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            if (!skipDigits())
                return false;
            fraction = true;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!skipDigits())
                return false;
            fraction = true;
        }
        if (!fraction) {
            // Whole numbers are unsigned, negative ones signed; beyond 64 bits they become floats.
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (const unsigned char* d = digits; d != digitsEnd && fits; ++d)
                fits = !__builtin_mul_overflow(magnitude, 10u, &magnitude)
                       && !__builtin_add_overflow(magnitude, std::uint64_t(*d - '0'), &magnitude);
            if (fits && !negative) {
                out = Json::number_unsigned_t(magnitude);
                return true;
            }
            if (fits && magnitude <= std::uint64_t(1) << 63) {
                out = Json::number_integer_t(std::uint64_t(0) - magnitude);
                return true;
            }
        }
        // strtod, as the library reads floats, with the locale's decimal point.
        const size_t length = size_t(m_p - start);
        char shortText[64];
        std::string longText;
        char* text = shortText;
        if (length >= sizeof shortText) {
            longText.resize(length + 1);
            text = longText.data();
        }
        std::memcpy(text, start, length);
        text[length] = '\0';
        const lconv* locale = std::localeconv();
        const char point = locale && locale->decimal_point ? *locale->decimal_point : '.';
        if (point != '.')
            std::replace(text, text + length, '.', point);
        const double value = std::strtod(text, nullptr);
        if (!std::isfinite(value))
            return false;
        out = value;
        return true;
    }
};

}  // namespace

std::optional<Json> parse(QByteArrayView utf8) { return CjsonReader(utf8).read(); }

namespace {

// Walks text that the reader has accepted, so it checks only what it needs to find its way.
class TextWalker
{
public:
    explicit TextWalker(QByteArrayView utf8) : m_p(utf8.data()), m_end(utf8.data() + utf8.size()) {}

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
        if (*m_p != '{' && *m_p != '[') {
            while (m_p != m_end && *m_p != ',' && *m_p != '}' && *m_p != ']' && *m_p != ' ' && *m_p != '\n'
                   && *m_p != '\r' && *m_p != '\t')
                ++m_p;
            return;
        }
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

std::optional<std::vector<QByteArrayView>> elementTexts(QByteArrayView utf8, std::initializer_list<const char*> path)
{
    TextWalker walk(utf8);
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
    if (!v || v->is_object() || v->is_array())
        return fallback;
    return toText(*v);
}

std::optional<qint64> wholeOf(double value)
{
    // -2^63 is exact as a double; 2^63 is the first value past the range. NaN fails both.
    constexpr double low = -9223372036854775808.0;
    if (!(value >= low && value < -low))
        return std::nullopt;
    return qint64(value);
}

std::optional<qint64> integer(const Json& object, std::initializer_list<const char*> keys)
{
    const Json* v = find(object, keys);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number_float())
        return wholeOf(v->get<double>());
    if (v->is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(v->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

qint64 integer(const Json& object, std::initializer_list<const char*> keys, qint64 fallback)
{
    return integer(object, keys).value_or(fallback);
}

double number(const Json& object, std::initializer_list<const char*> keys, double fallback)
{
    const Json* v = find(object, keys);
    if (!v)
        return fallback;
    if (v->is_number())
        return v->get<double>();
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
    if (v->is_number())
        return v->get<double>() != 0.0;
    if (v->is_string()) {
        const QString s = QString::fromStdString(v->get<std::string>()).trimmed().toLower();
        if (s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes"))
            return true;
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
    Json out = Json::array();
    for (const auto& e : all)
        if (e.is_object())
            out.push_back(e);
    return out;
}

const Json& objectAt(const Json& obj, std::initializer_list<const char*> keys)
{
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
        if (it != data.end() && it->is_object())
            return std::move(*it);
    }
    return objectOrEmpty(std::move(data));
}

}  // namespace cjson
