#pragma once
// The pieces of JSON text both readers share (the tree reader in Json.cpp and the document
// reader in JsonDoc.cpp), so they accept and refuse exactly the same texts: the library's own
// parser's rules (strict numbers, UTF-8 checked inside texts, escapes), except that half a
// surrogate pair written as an escape reads as U+FFFD where the library refuses the text.
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CJSON_SCAN_SSE2 1
#endif
#if defined(__GNUC__)
#define CJSON_SCAN_INLINE [[gnu::always_inline]] inline
#define CJSON_SCAN_OUTLINE [[gnu::noinline]]
#else
#define CJSON_SCAN_INLINE inline
#define CJSON_SCAN_OUTLINE
#endif

namespace cjson::scan {

// A number as read: a whole number that fits 64 bits keeps its kind, everything else is a real.
struct Number {
    enum Kind { unsignedWhole, signedWhole, real } kind = real;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double d = 0.0;
};

// An object of up to this many keys is searched key by key for a repeat; a larger one gets an
// index, so a reply of one huge object is read in time that grows with its keys, not their square.
inline constexpr size_t kIndexedKeysFrom = 32;

// The keys of one object by their text. `TextOf` gives the text of the key at a position; the
// positions stay valid while the reader's storage grows, views into it would not.
template <typename TextOf>
class KeyIndex
{
public:
    explicit KeyIndex(TextOf textOf) : m_keys(64, Hash{textOf}, Same{textOf}) {}
    // Adds the key at `at`; the position of the key with that text added before, or `at`.
    size_t add(size_t at) { return *m_keys.insert(at).first; }

private:
    struct Hash {
        TextOf textOf;
        size_t operator()(size_t at) const { return std::hash<std::string_view>{}(textOf(at)); }
    };
    struct Same {
        TextOf textOf;
        bool operator()(size_t a, size_t b) const { return textOf(a) == textOf(b); }
    };
    std::unordered_set<size_t, Hash, Same> m_keys;
};

class Scanner
{
public:
    explicit Scanner(QByteArrayView utf8)
        : m_begin(reinterpret_cast<const unsigned char*>(utf8.data())), m_p(m_begin), m_end(m_begin + utf8.size())
    {
    }

protected:
    const unsigned char* m_begin;
    const unsigned char* m_p;
    const unsigned char* m_end;
    doc::Bytes m_unescaped;
    // Where escaped texts are written: by default m_unescaped, one text at a time; a reader that
    // keeps its texts points this at its own buffer, and each text is appended there in place.
    doc::Bytes* m_sink = nullptr;

    // Past a UTF-8 mark at the start; false when the text starts with a broken one.
    bool skipMark()
    {
        if (m_p != m_end && *m_p == 0xEF) {
            if (m_end - m_p < 3 || m_p[1] != 0xBB || m_p[2] != 0xBF)
                return false;
            m_p += 3;
        }
        return true;
    }

    // At the end of the value: only white space, or a NUL byte where the library stops (the
    // depth limit still covers what follows it).
    bool atEnd()
    {
        skipSpace();
        if (m_p == m_end)
            return true;
        if (*m_p != '\0')
            return false;
        const auto* tail = reinterpret_cast<const char*>(m_p);
        return !nestsDeeperThan(QByteArrayView(tail, m_end - m_p), kMaxDepth);
    }

    CJSON_SCAN_INLINE void skipSpace()
    {
        // Every blank is at most ' ': most calls meet a byte above it and stop at one test.
        while (m_p != m_end && *m_p <= ' ' && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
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

    // From a member's opening quote past its colon; the key as readString() gives it.
    bool readKey(std::string_view& key, bool& escaped)
    {
        if (m_p == m_end || *m_p != '"')
            return false;
        ++m_p;
        return readString(key, escaped) && readColon();
    }

    // From past a key past its colon.
    bool readColon()
    {
        skipSpace();
        if (m_p == m_end || *m_p != ':')
            return false;
        ++m_p;
        skipSpace();
        return true;
    }

#if defined(CJSON_SCAN_SSE2)
    // A bit for each of the sixteen bytes that is not printable ASCII other than the quote and
    // the backslash: the signed compare marks the bytes below 0x20 and the non-ASCII ones
    // (negative as signed bytes) at once.
    CJSON_SCAN_INLINE static unsigned marksOf(__m128i v)
    {
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
        return unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space))));
    }
#endif

    // The first byte from `p` that is not printable ASCII other than the quote and the
    // backslash (most of a reply's texts are such runs), or m_end.
    CJSON_SCAN_INLINE const unsigned char* asciiRunEnd(const unsigned char* p) const
    {
#if defined(CJSON_SCAN_SSE2)
        while (m_end - p >= 16) {
            if (const unsigned mask = marksOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))))
                return p + std::countr_zero(mask);
            p += 16;
        }
#endif
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
            while (m_end - p >= 8) {
                std::uint64_t w;
                std::memcpy(&w, p, 8);
                // A byte's high bit is set for: non-ASCII, below 0x20, the quote, the backslash. A
                // borrow can only mark bytes above the first marked one, so the lowest mark is exact.
                const std::uint64_t quote = w ^ (ones * '"'), backslash = w ^ (ones * '\\');
                const std::uint64_t marks = (w | ((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote)
                                             | ((backslash - ones) & ~backslash))
                                            & highs;
                if (marks)
                    return p + std::countr_zero(marks) / 8;
                p += 8;
            }
        }
        while (p != m_end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
            ++p;
        return p;
    }

    void skipAsciiRun() { m_p = asciiRunEnd(m_p); }

    // Moves past plain characters of a text: printable ASCII other than the quote and the
    // backslash, and well-formed UTF-8 sequences. False on a malformed sequence.
    bool skipPlain()
    {
        while (m_p != m_end) {
            skipAsciiRun();
            if (m_p == m_end)
                break;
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

    static constexpr int kReplacement = 0xFFFD;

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

    // Writes the escape after a backslash at `w` (at most four bytes) and moves `w` past it.
    bool readEscape(char*& w)
    {
        if (m_p == m_end)
            return false;
        const unsigned char c = *m_p++;
        switch (c) {
        case '"': case '\\': case '/': *w++ = char(c); return true;
        case 'b': *w++ = '\b'; return true;
        case 'f': *w++ = '\f'; return true;
        case 'n': *w++ = '\n'; return true;
        case 'r': *w++ = '\r'; return true;
        case 't': *w++ = '\t'; return true;
        case 'u': break;
        default: return false;
        }
        int code = readHex4();
        if (code < 0)
            return false;
        // Half a pair reads as U+FFFD, as other readers keep such text: one bad record's text
        // must not cost the whole reply. What follows a lone high half is read on its own.
        if (code >= 0xDC00 && code <= 0xDFFF) {
            code = kReplacement;
        } else if (code >= 0xD800 && code <= 0xDBFF) {
            const unsigned char* next = m_p;
            int low = -1;
            if (m_end - m_p >= 2 && m_p[0] == '\\' && m_p[1] == 'u') {
                m_p += 2;
                low = readHex4();
            }
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
                m_p = next;
                code = kReplacement;
            }
        }
        const auto byte = [&w](unsigned v) { *w++ = char(v); };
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

    // Reads a text after its opening quote. `out` is the text as it stands in the input when it
    // has no escapes (`escaped` false), else the unescaped text at the end of the sink, valid
    // until the sink's next change.
    CJSON_SCAN_INLINE bool readString(std::string_view& out, bool& escaped)
    {
        const unsigned char* start = m_p;
        // Most texts are a run of plain ASCII up to their closing quote.
        const unsigned char* run = asciiRunEnd(start);
        if (run != m_end && *run == '"') {
            out = std::string_view(reinterpret_cast<const char*>(start), size_t(run - start));
            escaped = false;
            m_p = run + 1;
            return true;
        }
        m_p = run;
        return readStringAfter(start, out, escaped);
    }

    // The rest of readString() from m_p, the text having started at `start`.
    CJSON_SCAN_OUTLINE bool readStringAfter(const unsigned char* start, std::string_view& out, bool& escaped)
    {
        if (!skipPlain() || m_p == m_end)
            return false;
        if (*m_p == '"') {
            // Most texts have no escapes: taken as they stand.
            out = std::string_view(reinterpret_cast<const char*>(start), size_t(m_p - start));
            escaped = false;
            ++m_p;
            return true;
        }
        doc::Bytes& sink = m_sink ? *m_sink : m_unescaped;
        if (!m_sink)
            sink.clear();
        const size_t from = sink.size();
        // Room kept ahead of the writing: an escape takes at most four bytes, a plain run is
        // copied sixteen at a time.
        constexpr size_t kAhead = 32;
        size_t plain = size_t(m_p - start);
        char* w = sink.room(plain + kAhead);
        std::memcpy(w, start, plain);
        w += plain;
        for (;;) {
            // At a quote, a backslash, a control character or a non-ASCII byte.
            const unsigned char c = *m_p;
            if (c == '"')
                break;
            if (c == '\\') {
                ++m_p;
                w = sink.roomAt(w, kAhead);
                if (!readEscape(w))
                    return false;
#if defined(CJSON_SCAN_SSE2)
                // Escaped texts (JSON written inside a text) run on in plain ASCII to their next
                // escape: copied as they are checked, sixteen bytes at a time.
                bool marked = false;
                while (m_end - m_p >= 16) {
                    w = sink.roomAt(w, kAhead);
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v);
                    if (const unsigned mask = marksOf(v)) {
                        const int n = std::countr_zero(mask);
                        m_p += n;
                        w += n;
                        marked = true;
                        break;
                    }
                    m_p += 16;
                    w += 16;
                }
                if (marked)
                    continue;
#endif
            } else if (c < 0x80) {
                return false;  // a control character
            }
            // Byte by byte: UTF-8 sequences, and the last bytes of the reply.
            start = m_p;
            if (!skipPlain() || m_p == m_end)
                return false;
            plain = size_t(m_p - start);
            w = sink.roomAt(w, plain + kAhead);
            std::memcpy(w, start, plain);
            w += plain;
        }
        ++m_p;
        sink.setEnd(w);
        out = std::string_view(sink.data() + from, sink.size() - from);
        escaped = true;
        return true;
    }

    bool skipDigits()
    {
        const unsigned char* start = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p != start;
    }

    // A real of at most 19 digits and a small power of ten (most reals in replies: prices,
    // shares, samples): its digits and the power are exact doubles, so one multiplication or
    // division rounds it exactly as strtod does. Nothing for any other number.
    static std::optional<double> shortReal(const unsigned char* p, const unsigned char* end, bool negative)
    {
        static constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        std::uint64_t digits = 0;
        int count = 0, power = 0;
        for (; p != end && *p >= '0' && *p <= '9'; ++p, ++count)
            digits = digits * 10 + std::uint64_t(*p - '0');
        if (p != end && *p == '.')
            for (++p; p != end && *p >= '0' && *p <= '9'; ++p, ++count, --power)
                digits = digits * 10 + std::uint64_t(*p - '0');
        if (count > 19 || digits > (std::uint64_t(1) << 53))
            return std::nullopt;
        if (p != end) {  // an exponent: 'e' or 'E', a sign, digits
            ++p;
            const bool down = *p == '-';
            if (*p == '+' || *p == '-')
                ++p;
            int exponent = 0;
            for (; p != end; ++p)
                if ((exponent = exponent * 10 + (*p - '0')) > 22 + 19)
                    return std::nullopt;
            power += down ? -exponent : exponent;
        }
        if (power < -22 || power > 22)
            return std::nullopt;
        const double magnitude = power < 0 ? double(digits) / kExactTens[-power] : double(digits) * kExactTens[power];
        return negative ? -magnitude : magnitude;
    }

    bool readNumber(Number& out)
    {
        const unsigned char* start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        const unsigned char* digits = m_p;
        if (m_p == m_end || *m_p < '0' || *m_p > '9')
            return false;
        // The digits' value is taken as they are passed: wrong (wrapped) only beyond 19 digits,
        // where it is taken again with overflow checks.
        std::uint64_t magnitude = 0;
        if (*m_p == '0')
            ++m_p;
        else
            for (; m_p != m_end && unsigned(*m_p - '0') <= 9; ++m_p)
                magnitude = magnitude * 10 + std::uint64_t(*m_p - '0');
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
            // Whole numbers are unsigned, negative ones signed; beyond 64 bits they become reals.
            bool fits = true;
            if (digitsEnd - digits > 19) {  // at most 19 digits always fit 64 bits
                magnitude = 0;
                for (const unsigned char* d = digits; d != digitsEnd && fits; ++d)
                    fits = !__builtin_mul_overflow(magnitude, 10u, &magnitude)
                           && !__builtin_add_overflow(magnitude, std::uint64_t(*d - '0'), &magnitude);
            }
            if (fits && !negative) {
                out.kind = Number::unsignedWhole;
                out.u = magnitude;
                return true;
            }
            if (fits && magnitude <= std::uint64_t(1) << 63) {
                out.kind = Number::signedWhole;
                out.i = std::int64_t(std::uint64_t(0) - magnitude);
                return true;
            }
        }
        return readReal(start, digits, negative, out);
    }

    // The number from `start` to m_p as a real ('digits' past its sign): most through
    // shortReal(), the rest through strtod. Apart from readNumber(), which whole numbers leave
    // early and cheaply.
    CJSON_SCAN_OUTLINE bool readReal(const unsigned char* start, const unsigned char* digits, bool negative, Number& out)
    {
        if (const auto exact = shortReal(digits, m_p, negative)) {
            out.kind = Number::real;
            out.d = *exact;
            return true;
        }
        // strtod, as the library reads reals, with the locale's decimal point.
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
        out.kind = Number::real;
        out.d = value;
        return true;
    }
};

}  // namespace cjson::scan
