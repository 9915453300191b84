#pragma once
// Reading one record of a long list out of a document: the values of the keys it is read from
// found in one pass (membersOf), and its texts converted into one block of UTF-16 that its fields
// share (RecordTexts). A list of 10,000 records then walks each object once and allocates about
// one block per record instead of a block per field.
#include "core/json/JsonDoc.h"

#include <QString>
#include <QStringDecoder>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace cjson {

namespace detail {
// Writes UTF-8 as UTF-16 from `out` (never more units than bytes) and gives the end, or nothing
// at a malformed sequence. The document's texts are checked when read, so this only converts:
// QStringDecoder's general path takes several times as long per character.
inline char16_t* utf8ToUtf16(const unsigned char* p, const unsigned char* end, char16_t* out)
{
    while (p != end) {
#if defined(__SSE2__) || defined(_M_X64)
        // Sixteen ASCII bytes at a time, widened with zeros.
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (_mm_movemask_epi8(bytes))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            p += 16;
            out += 16;
        }
        // Then eight: most texts of a record (times, ids, names) are shorter than sixteen.
        if (end - p >= 8) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            if (!(_mm_movemask_epi8(bytes) & 0xFF)) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
                p += 8;
                out += 8;
                continue;
            }
        }
        if (p == end)
            break;
#endif
        const unsigned c = *p;
        if (c < 0x80) {
            *out++ = char16_t(c);
            ++p;
            continue;
        }
        const auto follows = [&](std::ptrdiff_t n) {
            if (end - p <= n)
                return false;
            for (std::ptrdiff_t i = 1; i <= n; ++i)
                if ((p[i] & 0xC0) != 0x80)
                    return false;
            return true;
        };
        if (c >= 0xC2 && c < 0xE0 && follows(1)) {
            *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c < 0xF0 && follows(2)) {
            const unsigned code = ((c & 0x0F) << 12) | (unsigned(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))
                return nullptr;
            *out++ = char16_t(code);
            p += 3;
        } else if (c >= 0xF0 && c < 0xF5 && follows(3)) {
            const unsigned code = ((c & 0x07) << 18) | (unsigned(p[1] & 0x3F) << 12) | (unsigned(p[2] & 0x3F) << 6)
                                  | (p[3] & 0x3F);
            if (code < 0x10000 || code > 0x10FFFF)
                return nullptr;
            *out++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            p += 4;
        } else {
            return nullptr;
        }
    }
    return out;
}
}  // namespace detail

// The values of the keys a record is read from (`Names`, in the order of the record's key enum),
// found in one pass over the object; a key missing from it reads as a missing view. Each lookup
// by name would walk the object's keys; here a key is compared only with the names of its length.
template <const auto& Names>
auto membersOf(View object)
{
    constexpr size_t kCount = std::size(Names);
    constexpr size_t kLongest = 24, kPerLength = 4;
    static constexpr auto byLength = [] {
        std::array<std::array<std::int8_t, kPerLength>, kLongest + 1> table{};
        for (auto& bucket : table)
            bucket.fill(-1);
        for (size_t k = 0; k < kCount; ++k) {
            auto& bucket = table.at(Names[k].size());
            size_t free = 0;
            while (bucket.at(free) >= 0)
                ++free;
            bucket.at(free) = std::int8_t(k);
        }
        return table;
    }();
    std::array<View, kCount> v{};
    for (const Member member : object.items()) {
        if (member.key.size() > kLongest || member.key.empty())
            continue;
        for (const std::int8_t k : byLength[member.key.size()]) {
            if (k < 0)
                break;
            const std::string_view name = Names[size_t(k)];
            if (name.front() == member.key.front() && doc::sameBytes(name.data(), member.key.data(), name.size())) {
                if (!v[size_t(k)])
                    v[size_t(k)] = member.value;
                break;
            }
        }
    }
    return v;
}

// The texts of one record converted into one block of UTF-16 that its fields share. A field
// shares the block the way copies of a QString share theirs, so changing one copies it first and
// the others keep their text; the block lives as long as any field does.
class RecordTexts
{
public:
    // A U+FEFF at the start of a text: dropped as QString::fromUtf8 (and so cjson::toText) drops
    // it, or kept where a text is shown as it was written (a chat message).
    enum class LeadingMark { dropped, kept };

    // Room for the texts and whole numbers among `values`, and `extraUnits` more (for joined()).
    template <size_t N>
    explicit RecordTexts(const std::array<View, N>& values, LeadingMark mark = LeadingMark::dropped,
                         qsizetype extraUnits = 0)
        : m_keepMark(mark == LeadingMark::kept)
    {
        qsizetype units = extraUnits;
        for (const View& value : values)
            units += roomFor(value);
        reserve(units);
    }
    // Room for the texts and whole numbers among `values` that `wanted` names.
    template <size_t N, typename Wanted>
    RecordTexts(const std::array<View, N>& values, Wanted wanted)
    {
        qsizetype units = 0;
        for (size_t k = 0; k < N; ++k)
            if (wanted(k))
                units += roomFor(values[k]);
        reserve(units);
    }

    // The value as cjson::toText() reads it when present and not null, else nothing; texts and
    // whole numbers are written into the block.
    std::optional<QString> optional(View value)
    {
        if (!present(value))
            return std::nullopt;
        if (value.is_string()) {
            std::string_view utf8 = value.text();
            const bool marked = utf8.size() >= 3 && utf8.compare(0, 3, "\xEF\xBB\xBF") == 0;
            if (marked && !m_keepMark)
                utf8.remove_prefix(3);
            const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
            if (utf8.empty())
                return toText(value);
            if (bytes.size() + 1 > m_end - m_next)
                return m_keepMark ? keptMarkDecoder().decode(bytes) : toText(value);
            char16_t* const start = m_next;
            const auto* first = reinterpret_cast<const unsigned char*>(utf8.data());
            m_next = detail::utf8ToUtf16(first, first + utf8.size(), start);
            if (!m_next) {  // not UTF-8: read as QString::fromUtf8 reads it
                m_next = start;
                if (!m_keepMark)
                    return toText(value);
                m_next = reinterpret_cast<char16_t*>(keptMarkDecoder().appendToBuffer(reinterpret_cast<QChar*>(start), bytes));
            }
            return close(start);
        }
        if (value.is_number_integer() && m_end - m_next >= kWholeRoom) {
            char16_t* const start = m_next;
            writeWhole(value);
            return close(start);
        }
        return toText(value);
    }
    QString text(View value, const QString& fallback = {}) { return optional(value).value_or(fallback); }

    // `first`, the text this block wrote last, followed by `parts` as one text of the block in its
    // place: a label joined from a record's fields ("<name> (<phone>)") without a block of its
    // own. A part is characters, or a value read as strText() reads it (missing, null, a list or
    // an object add nothing). A text of its own when `first` was not the last written or the
    // room is short. `first` is given up: no copy of it may be kept, as its end mark is written over.
    template <typename... Parts>
    QString joined(QString&& first, const Parts&... parts)
    {
        const QString taken = std::move(first);
        const auto* const at = reinterpret_cast<const char16_t*>(taken.constData());
        if (taken.isSharedWith(m_block) && !taken.isEmpty()
            && at + taken.size() + 1 == m_next) {
            char16_t* const start = m_next - taken.size() - 1;
            char16_t* const was = m_next;
            m_next = start + taken.size();  // over the end mark
            if ((append(parts) && ...))
                return close(start);
            *(start + taken.size()) = u'\0';
            m_next = was;
        }
        QString out = taken;
        (appendTo(out, parts), ...);
        return out;
    }

private:
    // Appends to the open text at m_next (no end mark); false when the room is short.
    bool append(QStringView chars)
    {
        if (chars.size() + 1 > m_end - m_next)
            return false;
        std::memcpy(m_next, chars.utf16(), size_t(chars.size()) * sizeof(char16_t));
        m_next += chars.size();
        return true;
    }
    bool append(View value)
    {
        if (!readsAsText(value))
            return true;
        char16_t* const start = m_next;
        const QString text = this->text(value);
        // Written in place (then its end mark is dropped), or elsewhere (then copied).
        if (text.isSharedWith(m_block) && text.constData() == reinterpret_cast<QChar*>(start)) {
            m_next = start + text.size();
            return true;
        }
        return append(QStringView(text));
    }
    void appendTo(QString& out, QStringView chars) { out += chars; }
    void appendTo(QString& out, View value)
    {
        if (readsAsText(value))
            out += text(value);
    }

    // The longest whole number: a sign and 20 digits, and the end mark.
    static constexpr qsizetype kWholeRoom = 22;

    static QStringDecoder keptMarkDecoder()
    {
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    }
    static qsizetype roomFor(const View& value)
    {
        // UTF-8 never takes fewer bytes than UTF-16 units; one more for the end mark.
        if (value.is_string())
            return qsizetype(value.text().size()) + 1;
        return value.is_number_integer() ? kWholeRoom : 0;
    }
    void reserve(qsizetype units)
    {
        if (units == 0)
            return;
        m_block = QString(units, Qt::Uninitialized);
        m_next = reinterpret_cast<char16_t*>(m_block.data());
        m_end = m_next + units;
    }
    // As QString::number() writes it.
    void writeWhole(View value)
    {
        const bool negative = !value.is_number_unsigned() && value.whole() < 0;
        std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(value.whole()) : value.wholeUnsigned();
        char16_t digits[20];
        int count = 0;
        do {
            digits[count++] = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (negative)
            *m_next++ = u'-';
        while (count)
            *m_next++ = digits[--count];
    }
    // The text written from `start` as a QString sharing the block.
    QString close(char16_t* start)
    {
        const qsizetype length = m_next - start;
        *m_next++ = u'\0';  // each text ends in a zero, as a QString's own buffer does (utf16() relies on it)
        QString::DataPointer& block = m_block.data_ptr();
        block.d_ptr()->ref();
        return QString(QString::DataPointer(block.d_ptr(), start, length));
    }

    bool m_keepMark = false;
    QString m_block;
    char16_t* m_next = nullptr;
    char16_t* m_end = nullptr;
};

// A record read from a tree as its reader reads the tree's text from a document, for callers
// that hold a tree: one reading for both.
template <typename Record>
Record readAsDocument(const Json& value)
{
    const std::optional<Document> document = Document::parse(dump(value));
    return Record::fromJson(document ? document->root() : View());
}

// Asks for the reply's text a little past `row` (the rows after it) to be brought into the cache
// while `row` is read: records are read from a document whose text has left the cache by then,
// and a list reads its rows in order.
inline void prefetchAfter(View row)
{
#if defined(__SSE2__) || defined(_M_X64)
    const QByteArrayView text = row.source();
    if (text.isEmpty())
        return;
    // About two rows ahead, nine lines: prefetching never faults, past the reply's end included.
    const char* const end = text.data() + text.size();
    for (qsizetype at = 1024; at < 1600; at += 64)
        _mm_prefetch(end + at, _MM_HINT_T0);
#else
    (void)row;
#endif
}

// A text as cjson::str() reads the value it found, written into `texts`: `fallback` for a
// missing or null value, a list or an object.
inline QString strText(RecordTexts& texts, View value, const QString& fallback = {})
{
    return readsAsText(value) ? texts.text(value) : fallback;
}

// The object elements of `list` as records, in order, each filled where it stands in the
// vector: read(record, row, shared), `shared` being what the rows of one list share (texts
// they repeat), made once per list.
template <typename Record, typename Shared, typename Read>
std::vector<Record> recordsInPlace(View list, Read read)
{
    std::vector<Record> out;
    if (!list.is_array())
        return out;
    Shared shared;
    out.reserve(list.size());
    for (const View row : list)
        if (row.is_object())
            read(out.emplace_back(), row, shared);
    return out;
}

// One record read as recordsInPlace() reads a row.
template <typename Record, typename Shared, typename Read>
Record recordInPlace(View row, Read read)
{
    Record record;
    Shared shared;
    read(record, row, shared);
    return record;
}

}  // namespace cjson
