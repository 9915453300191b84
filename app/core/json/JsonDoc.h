#pragma once
// A read-only JSON document for long replies: one pass over the text fills a flat list of
// values (16 bytes each), texts point into the reply (or, when written with escapes, into one
// buffer of the document), so reading 10,000 rows allocates a few blocks, not a node per value.
// It accepts exactly what cjson::parse() accepts and reads the same values (key order, whole
// numbers vs reals, the last of duplicate keys at the first one's place). Records are read
// through View with the same cjson:: accessors as a tree.
#include "core/json/Json.h"

#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cjson {

namespace doc {
// Whether `n` bytes at `a` and `b` are the same, a word at a time (the last word may overlap the
// one before) rather than by a call to memcmp: keys and the texts rows repeat are short.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool sameBytes(const void* left, const void* right, size_t n)
{
    const auto* a = static_cast<const unsigned char*>(left);
    const auto* b = static_cast<const unsigned char*>(right);
    const auto word = [](const unsigned char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    const auto half = [](const unsigned char* p) {
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    };
    if (n >= 8) {
        for (size_t at = 0; at + 8 < n; at += 8)
            if (word(a + at) != word(b + at))
                return false;
        return word(a + n - 8) == word(b + n - 8);
    }
    if (n >= 4)
        return half(a) == half(b) && half(a + n - 4) == half(b + n - 4);
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

enum Kind : std::uint8_t { null, boolFalse, boolTrue, unsignedWhole, signedWhole, real, string, key, array, object };
// A text kept in the document's buffer rather than the reply; a key whose value a later
// duplicate took.
inline constexpr std::uint8_t kInBuffer = 0x40, kReplaced = 0x80, kKindMask = 0x3F;
inline constexpr std::uint32_t kCountMask = 0xFFFFFF;

struct Node {
    std::uint32_t head;  // kind | flags in the low byte, element or member count above it
    std::uint32_t aux;   // containers: index past their last value; keys: index of their value
    union {
        std::uint64_t u;
        std::int64_t i;
        double d;
        struct {
            std::uint32_t offset, length;
        } text;  // texts and keys; containers: their range in the reply
    };
    Kind kind() const { return Kind(head & kKindMask); }
    bool isContainer() const { return kind() == array || kind() == object; }
};

// The values in reading order. The reader appends without first clearing the room it takes:
// a reply of megabytes is written once, not twice.
class NodeList
{
public:
    const Node& operator[](std::uint32_t at) const { return m_nodes[at]; }
    Node& operator[](std::uint32_t at) { return m_nodes[at]; }
    const Node* data() const { return m_nodes.get(); }
    std::uint32_t size() const { return m_size; }
    void reserve(size_t count)
    {
        if (count > m_capacity)
            regrow(count);
    }
    // A new value of `kind`, its other fields zero.
    std::uint32_t push(Kind kind)
    {
        Node node;
        node.head = kind;
        node.aux = 0;
        node.u = 0;
        return push(node);
    }
    // `node` added whole, in one write.
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    std::uint32_t push(const Node& node)
    {
        if (m_size == m_capacity)
            regrow(m_capacity * 2 + 16);
        m_nodes[m_size] = node;
        return m_size++;
    }

private:
    std::unique_ptr<Node[]> m_nodes;
    std::uint32_t m_size = 0;
    size_t m_capacity = 0;
    void regrow(size_t count);
};

// Bytes that grow without being cleared first: the readers write unescaped texts straight into
// the room they take.
class Bytes
{
public:
    char* data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }
    void clear() { m_size = 0; }
    // Where `count` more bytes may be written past the end (moved by growing).
    char* room(size_t count)
    {
        if (m_capacity - m_size < count)
            regrow(count);
        return m_bytes.get() + m_size;
    }
    // The end after writing up to `end` from room().
    void setEnd(const char* end) { m_size = size_t(end - m_bytes.get()); }
    // Room at `at` (a position inside the bytes, with what precedes it kept) for `count`
    // bytes: the same position, or where it moved to.
    char* roomAt(char* at, size_t count)
    {
        if (size_t(m_bytes.get() + m_capacity - at) >= count)
            return at;
        setEnd(at);
        return room(count);
    }

private:
    std::unique_ptr<char[]> m_bytes;
    size_t m_size = 0, m_capacity = 0;
    void regrow(size_t count);
};

struct Data {
    QByteArray reply;  // kept (shared, not copied) for the texts that point into it
    Bytes buffer;
    NodeList nodes;

    std::string_view textOf(const Node& node) const
    {
        const char* base = node.head & kInBuffer ? buffer.data() : reply.constData();
        return std::string_view(base + node.text.offset, node.text.length);
    }
    // Index past the value at `at`.
    std::uint32_t pastValue(std::uint32_t at) const
    {
        const Node& node = nodes[at];
        return node.isContainer() ? node.aux : at + 1;
    }
};
}  // namespace doc

class View;

// One member of an object: its key and its value.
struct Member;

class View
{
public:
    View() = default;
    View(const doc::Data* data, std::uint32_t index) : m_data(data), m_index(index) {}

    // False for the view of a missing value (a missing key, an empty document).
    explicit operator bool() const { return m_data != nullptr; }
    // As a pointer to a tree's value reads: find() gives a view where it gives a pointer.
    const View* operator->() const { return this; }
    View operator*() const { return *this; }

    bool is_null() const { return !m_data || kind() == doc::null; }
    bool is_boolean() const { return m_data && (kind() == doc::boolFalse || kind() == doc::boolTrue); }
    bool is_number() const { return m_data && kind() >= doc::unsignedWhole && kind() <= doc::real; }
    bool is_number_integer() const { return m_data && (kind() == doc::unsignedWhole || kind() == doc::signedWhole); }
    bool is_number_unsigned() const { return m_data && kind() == doc::unsignedWhole; }
    bool is_number_float() const { return m_data && kind() == doc::real; }
    bool is_string() const { return m_data && kind() == doc::string; }
    bool is_array() const { return m_data && kind() == doc::array; }
    bool is_object() const { return m_data && kind() == doc::object; }

    // Elements of a list, members of an object, else 0.
    size_t size() const;
    bool empty() const { return size() == 0; }

    // The value itself; a value of another kind reads as false, 0 or an empty text.
    bool boolean() const { return m_data && kind() == doc::boolTrue; }
    std::int64_t whole() const;  // whole numbers (unsigned ones wrapped as the library does), reals cut
    std::uint64_t wholeUnsigned() const;
    double real() const;
    std::string_view text() const
    {
        return is_string() ? m_data->textOf(node()) : std::string_view();
    }
    QString qtext() const;
    // As a tree's get<T>() reads a value of its kind, so code can be written once for both.
    template <typename T>
    T get() const
    {
        if constexpr (std::is_same_v<T, bool>)
            return boolean();
        else if constexpr (std::is_floating_point_v<T>)
            return T(real());
        else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>)
            return T(wholeUnsigned());
        else if constexpr (std::is_integral_v<T>)
            return T(whole());
        else
            return T(text());
    }

    // The value under `key` (null included), or a missing view when there is none.
    View member(std::string_view key) const
    {
        if (!is_object())
            return {};
        // Keys are compared by length first: most differ there.
        const doc::Node* nodes = m_data->nodes.data();
        for (std::uint32_t at = m_index + 1, end = node().aux; at != end; at = m_data->pastValue(at + 1)) {
            const doc::Node& k = nodes[at];
            if (k.text.length == key.size() && !(k.head & doc::kReplaced) && m_data->textOf(k) == key)
                return View(m_data, k.aux);
        }
        return {};
    }
    bool contains(std::string_view key) const { return bool(member(key)); }
    View operator[](std::string_view key) const { return member(key); }
    // The list's or object's own bytes in the reply.
    QByteArrayView source() const;
    // The whole text the document was read from, shared rather than copied (source() lies
    // within it); empty for a missing view.
    QByteArray documentBytes() const { return m_data ? m_data->reply : QByteArray(); }

    // The elements of a list (an empty range for any other value).
    class ElementIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = View;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = View;
        ElementIterator() = default;
        ElementIterator(const doc::Data* data, std::uint32_t index) : m_data(data), m_index(index) {}
        View operator*() const { return View(m_data, m_index); }
        ElementIterator& operator++();
        ElementIterator operator++(int)
        {
            ElementIterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const ElementIterator& other) const { return m_index == other.m_index; }

    private:
        const doc::Data* m_data = nullptr;
        std::uint32_t m_index = 0;
    };
    ElementIterator begin() const;
    ElementIterator end() const;

    // The members of an object in their order (an empty range for any other value).
    class MemberIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Member;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Member;
        MemberIterator() = default;
        MemberIterator(const doc::Data* data, std::uint32_t index, std::uint32_t end)
            : m_data(data), m_index(index), m_end(end)
        {
            skipReplaced();
        }
        inline Member operator*() const;
        MemberIterator& operator++()
        {
            m_index = m_data->pastValue(m_index + 1);
            skipReplaced();
            return *this;
        }
        bool operator==(const MemberIterator& other) const { return m_index == other.m_index; }

    private:
        const doc::Data* m_data = nullptr;
        std::uint32_t m_index = 0, m_end = 0;
        void skipReplaced()
        {
            while (m_index != m_end && (m_data->nodes[m_index].head & doc::kReplaced))
                m_index = m_data->pastValue(m_index + 1);
        }
    };
    struct Members {
        MemberIterator first, last;
        MemberIterator begin() const { return first; }
        MemberIterator end() const { return last; }
    };
    Members items() const
    {
        if (!is_object())
            return {};
        return {MemberIterator(m_data, m_index + 1, node().aux), MemberIterator(m_data, node().aux, node().aux)};
    }

    // The value as a tree (null for a missing view).
    Json toJson() const;

private:
    const doc::Data* m_data = nullptr;
    std::uint32_t m_index = 0;

    const doc::Node& node() const { return m_data->nodes[m_index]; }
    doc::Kind kind() const { return node().kind(); }
    friend class Document;
};

struct Member {
    std::string_view key;
    View value;
};

inline Member View::MemberIterator::operator*() const
{
    const doc::Node& key = m_data->nodes[m_index];
    return {m_data->textOf(key), View(m_data, key.aux)};
}

class Document
{
public:
    Document() = default;
    // Reads `utf8` (kept, shared rather than copied); nothing when parse() would refuse it.
    static std::optional<Document> parse(QByteArray utf8);
    // The top value, or a missing view for an empty document.
    View root() const { return m_data ? View(m_data.get(), 0) : View(); }

private:
    std::unique_ptr<doc::Data> m_data;  // on the heap, so views stay valid when the document moves
};

// A value there and not null (a missing view reads as null).
inline bool present(View value) { return !value.is_null(); }
// A value that reads as one text: a text, a number or a boolean; not a missing or null value, a
// list or an object.
inline bool readsAsText(View value) { return present(value) && !value.is_object() && !value.is_array(); }

// The accessors of Json.h for a view, with the same readings.
View find(View object, std::initializer_list<const char*> keys);
QString str(View object, std::initializer_list<const char*> keys, const QString& fallback = {});
QString toText(View value);
std::optional<qint64> integer(View object, std::initializer_list<const char*> keys);
// A value as integer() reads the one it finds (a missing or null value: nothing).
std::optional<qint64> integerValue(View value);
// A number as wholeValue() reads a tree's.
std::optional<qint64> wholeValue(View value);
qint64 integer(View object, std::initializer_list<const char*> keys, qint64 fallback);
double number(View object, std::initializer_list<const char*> keys, double fallback = 0.0);
QString identifierText(View value);
QString identifier(View object, std::initializer_list<const char*> keys);
bool boolean(View object, std::initializer_list<const char*> keys, bool fallback = false);
// The object or list under the key, else a missing view (which reads as empty).
View objectAt(View object, std::initializer_list<const char*> keys);
View listAt(View object, std::initializer_list<const char*> keys);
View unwrapData(View data);
QByteArray dump(View value);
// A value as a tree, for code written for trees (a tree's value as it is).
inline const Json& treeOf(const Json& value) { return value; }
inline Json treeOf(View value) { return value.toJson(); }

}  // namespace cjson
