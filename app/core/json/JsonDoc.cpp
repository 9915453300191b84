/*
 * Parses a reply into a flat list of nodes rather than a tree, and serves read-only Views into it.
 * DocReader reads the text once on the shared scanner, pushing one node for each value and each
 * key in document order. A container's node records where its subtree ends, its capped element
 * count and its own span of the reply. Text nodes point into the reply, or into the data's buffer
 * when they needed unescaping. The View accessors below follow the same rules as the Json
 * accessors of Json.h, so a record reads the same in either form.
 */
#include "core/json/JsonDoc.h"

#include "core/json/JsonScan.h"

#include <cstring>
#include <limits>
#include <optional>

namespace cjson {

using doc::Node;

namespace {

// Fills the document's value list in one pass; shares every rule of the text with the tree
// reader (scan::Scanner), so both accept the same texts.
class DocReader : public scan::Scanner
{
public:
    // The scanner writes unescaped texts into the document's buffer. That is why an escaped text's
    // offset is measured from the buffer.
    explicit DocReader(doc::Data& data) : Scanner(data.reply), m_data(data) { m_sink = &data.buffer; }

    bool read()
    {
        if (!skipMark())
            return false;
        // About one value per six bytes in the replies of long lists: mostly one allocation.
        m_data.nodes.reserve(size_t(m_end - m_p) / 6 + 4);
        skipSpace();
        return readValue(0) && atEnd();
    }

private:
    doc::Data& m_data;

    CJSON_SCAN_INLINE std::uint32_t push(doc::Kind kind) { return m_data.nodes.push(kind); }

    // A text or a key, written whole; an escaped one was unescaped at the buffer's end.
    CJSON_SCAN_INLINE std::uint32_t pushText(doc::Kind kind, std::uint32_t aux, std::string_view text, bool escaped)
    {
        // The offset is taken from the buffer's start for an unescaped copy, and from the reply's
        // start otherwise. kInBuffer tells textAt() which of the two bases to use.
        Node node;
        node.head = kind | (escaped ? doc::kInBuffer : 0u);
        node.aux = aux;
        node.text.offset = escaped ? std::uint32_t(text.data() - m_data.buffer.data())
                                   : std::uint32_t(reinterpret_cast<const unsigned char*>(text.data()) - m_begin);
        node.text.length = std::uint32_t(text.size());
        return m_data.nodes.push(node);
    }
    template <typename Field, typename Value>
    CJSON_SCAN_INLINE void pushNumber(doc::Kind kind, Field field, Value value)
    {
        Node node;
        node.head = kind;
        node.aux = 0;
        node.*field = value;
        m_data.nodes.push(node);
    }

    // A cheap number from the length and the two end bytes. Only its low 6 bits are used, choosing
    // one of the 64 bits of `seen`. Different keys can share a mark, for example "axb" and "ayb",
    // so a set bit only means a repeat is possible.
    static unsigned keyMark(std::string_view key)
    {
        return key.empty() ? 0 : unsigned(key.size()) * 7u + unsigned(key.front()) + unsigned(key.back()) * 3u;
    }

    std::string_view textAt(std::uint32_t at) const
    {
        const Node& node = m_data.nodes[at];
        // Serves both keys and texts. The flag set by pushText() chooses the base.
        const char* base = node.head & doc::kInBuffer ? m_data.buffer.data() : m_data.reply.constData();
        return std::string_view(base + node.text.offset, node.text.length);
    }

    // The index stores node positions and reads their texts on demand, so no key is copied.
    struct KeyText {
        const DocReader* reader;
        std::string_view operator()(size_t at) const { return reader->textAt(std::uint32_t(at)); }
    };
    using KeyIndex = scan::KeyIndex<KeyText>;

    // A text from its opening quote.
    CJSON_SCAN_INLINE bool readText()
    {
        ++m_p;
        std::string_view text;
        bool escaped = false;
        if (!readString(text, escaped))
            return false;
        pushText(doc::string, 0, text, escaped);
        return true;
    }

    // A value in a list or an object: texts, the most of them, without a call.
    CJSON_SCAN_INLINE bool readItem(int depth)
    {
        return m_p != m_end && *m_p == '"' ? readText() : readValue(depth);
    }

    bool readValue(int depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            // A container reached through readValue() has no model. Only list elements get one, in
            // readContainer().
            return depth < kMaxDepth && readContainer(doc::object, depth + 1);
        case '[':
            return depth < kMaxDepth && readContainer(doc::array, depth + 1);
        case '"':
            return readText();
        case 't':
            // As in the tree reader, the node is pushed before the word is checked. A failure
            // aborts the whole parse.
            push(doc::boolTrue);
            return readWord("true");
        case 'f':
            push(doc::boolFalse);
            return readWord("false");
        case 'n':
            push(doc::null);
            return readWord("null");
        default: {
            scan::Number n;
            if (!readNumber(n))
                return false;
            if (n.kind == scan::Number::unsignedWhole)
                pushNumber(doc::unsignedWhole, &Node::u, n.u);
            else if (n.kind == scan::Number::signedWhole)
                pushNumber(doc::signedWhole, &Node::i, n.i);
            else
                pushNumber(doc::real, &Node::d, n.d);
            return true;
        }
        }
    }

    // Whether the key at m_p (its opening quote) is written as the key at `at` was, without
    // escapes; then `name` is it and m_p is past its closing quote. Those bytes were checked
    // when that key was read, and hold no quote or backslash.
    CJSON_SCAN_INLINE bool matchKey(std::uint32_t at, std::string_view& name)
    {
        const Node& known = m_data.nodes[at];
        // Unescaped and replaced keys are never matched, so a match is always a raw byte span of
        // the reply. Example: model key "name" (length 4) needs quotes at m_p[0] and m_p[5] and
        // the bytes "name" between them.
        if (known.head & (doc::kInBuffer | doc::kReplaced))
            return false;
        const size_t length = known.text.length;
        if (size_t(m_end - m_p) < length + 2 || m_p[0] != '"' || m_p[length + 1] != '"'
            || !doc::sameBytes(m_p + 1, m_begin + known.text.offset, length))
            return false;
        name = std::string_view(reinterpret_cast<const char*>(m_p + 1), length);
        m_p += length + 2;
        return true;
    }

    // A key and its value; a key met before in the same object (the one whose value list starts
    // at `object`) gives the earlier one this value (the last wins at the first one's place) and
    // is itself passed over. `expected` is the key of the object before this one in its list
    // that this key likely repeats (`modelEnd` when there is none).
    bool readMember(std::uint32_t object, int depth, std::uint32_t& count, std::uint64_t& seen, std::uint32_t& expected,
                    std::uint32_t modelEnd, std::optional<KeyIndex>& index)
    {
        std::string_view name;
        bool escaped = false;
        // The keys of a list's records mostly come in the same order: while they do, each is
        // matched rather than scanned, and none can be a repeat (the model's keys are distinct).
        bool repeatable = false;
        if (expected != modelEnd && matchKey(expected, name)) {
            // Steps over the model key's value, nested contents included, to its next key. After
            // the model's last member this reaches modelEnd, which ends matching.
            expected = m_data.pastValue(expected + 1);
            if (!readColon())
                return false;
        } else {
            // Once a key breaks the model's order, matching stays off for the rest of this object.
            expected = modelEnd;
            repeatable = true;
            if (!readKey(name, escaped))
                return false;
        }
        // A key's aux is the index of its value node, which is pushed next.
        const std::uint32_t key = pushText(doc::key, m_data.nodes.size() + 1, name, escaped);
        // A key whose mark was never set cannot be a repeat: most objects skip the search.
        const std::uint64_t mark = std::uint64_t(1) << (keyMark(name) & 63);
        const bool maybeSeen = repeatable && (seen & mark);
        seen |= mark;
        if (!readItem(depth))
            return false;
        // The index is built only when a possible repeat appears and the object already has
        // kIndexedKeysFrom distinct keys. It is filled from the earlier key nodes, stepping from
        // key to key past each value and leaving replaced keys out.
        if (!index && maybeSeen && count >= scan::kIndexedKeysFrom) {
            index.emplace(KeyText{this});
            for (std::uint32_t at = object + 1; at != key; at = m_data.pastValue(at + 1))
                if (!(m_data.nodes[at].head & doc::kReplaced))
                    index->add(at);
        }
        std::uint32_t same = key;
        if (index) {
            same = std::uint32_t(index->add(key));
        } else if (maybeSeen) {
            const std::string_view keyText = textAt(key);
            for (std::uint32_t at = object + 1; at != key; at = m_data.pastValue(at + 1))
                if (!(m_data.nodes[at].head & doc::kReplaced) && textAt(at) == keyText) {
                    same = at;
                    break;
                }
        }
        // Example: in {"a":1,"a":2}, the first key's aux changes from its own value to the second
        // value's node. The second key stays in the list marked replaced, and the object's count
        // stays 1.
        if (same != key) {
            m_data.nodes[same].aux = key + 1;
            m_data.nodes[key].head |= doc::kReplaced;
            return true;
        }
        ++count;
        return true;
    }

    // An object or a list; an object's keys likely those of the object `model` (0: none).
    bool readContainer(doc::Kind kind, int depth, std::uint32_t model = 0)
    {
        // The container's node is pushed first, so its contents follow it in the list. Its fields
        // are filled in once they are known.
        const std::uint32_t at = push(kind);
        const std::uint32_t opener = std::uint32_t(m_p - m_begin);
        std::uint32_t count = 0;
        bool read;
        if (kind == doc::object) {
            std::uint64_t seen = 0;
            // `expected` starts at the model's first key. With no model, both values are 0, so
            // expected equals modelEnd from the start and no key is matched.
            const std::uint32_t modelEnd = model ? m_data.nodes[model].aux : 0;
            std::uint32_t expected = model ? model + 1 : 0;
            std::optional<KeyIndex> index;
            read = readItems('}', [&] { return readMember(at, depth, count, seen, expected, modelEnd, index); });
        } else {
            // The last element when it was an object: the model of the next one.
            std::uint32_t last = 0;
            read = readItems(']', [&] {
                ++count;
                // Depth is checked here because readValue() is bypassed. The object just read
                // becomes the model for the next element, so records with the same keys in the
                // same order are matched byte for byte.
                if (m_p != m_end && *m_p == '{') {
                    const std::uint32_t element = m_data.nodes.size();
                    if (depth >= kMaxDepth || !readContainer(doc::object, depth + 1, last))
                        return false;
                    last = element;
                    return true;
                }
                // A non-object element clears the model, so the next object starts unmatched.
                last = 0;
                return readItem(depth);
            });
        }
        if (!read)
            return false;
        Node& node = m_data.nodes[at];
        // The count goes in the head above bit 8, capped at kCountMask. aux points just past the
        // subtree, which is how pastValue() skips it. The span runs from the opener to just past
        // the closer.
        node.head |= std::min(count, doc::kCountMask) << 8;
        node.aux = std::uint32_t(m_data.nodes.size());
        node.text.offset = opener;
        node.text.length = std::uint32_t(m_p - m_begin) - opener;
        return true;
    }
};

// What objectAt() and listAt() give when there is no such value: an empty object and list.
const doc::Data& emptyValues()
{
    // Node 0 is an empty object and node 1 an empty list. Each aux is the index just past it, so
    // its first element position equals its end. The reply is empty, which is why source() checks
    // for this data.
    static const doc::Data data = [] {
        doc::Data d;
        d.nodes.push(doc::object);
        d.nodes[0].aux = 1;
        d.nodes.push(doc::array);
        d.nodes[1].aux = 2;
        return d;
    }();
    return data;
}

}  // namespace

void doc::Bytes::regrow(size_t count)
{
    // Grows to at least double the capacity and at least 256 bytes beyond what is needed. Example:
    // an empty buffer asked for 10 bytes gets 266.
    const size_t capacity = std::max(m_capacity * 2, m_size + count + 256);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (m_size)
        std::memcpy(grown.get(), m_bytes.get(), m_size);
    m_bytes = std::move(grown);
    m_capacity = capacity;
}

// Unlike Bytes::regrow(), `count` is the new capacity itself. memcpy is valid because Node is
// trivial.
void doc::NodeList::regrow(size_t count)
{
    // Default-initialised: the nodes are trivial, so nothing is written before the reader does.
    std::unique_ptr<Node[]> grown(new Node[count]);
    if (m_size)
        std::memcpy(grown.get(), m_nodes.get(), m_size * sizeof(Node));
    m_nodes = std::move(grown);
    m_capacity = count;
}

std::optional<Document> Document::parse(QByteArray utf8)
{
    // Node offsets and lengths are 32-bit, so a text of 2^32-1 bytes or more is refused.
    if (size_t(utf8.size()) >= std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;  // offsets are 32 bits; replies are limited far below that
    auto data = std::make_unique<doc::Data>();
    // The reply is moved into the heap-held data before reading. Text offsets then point into
    // bytes the document owns, and their address does not change when the Document is moved.
    data->reply = std::move(utf8);
    if (!DocReader(*data).read())
        return std::nullopt;
    Document document;
    document.m_data = std::move(data);
    return document;
}

size_t View::size() const
{
    if (!is_array() && !is_object())
        return 0;
    // A count below the cap is exact. At the cap, the elements or members are counted by walking
    // them.
    const std::uint32_t count = node().head >> 8;
    if (count < doc::kCountMask)
        return count;
    size_t n = 0;
    if (is_array())
        for (auto it = begin(); it != end(); ++it)
            ++n;
    else
        for (auto it = items().begin(); it != items().end(); ++it)
            ++n;
    return n;
}

std::int64_t View::whole() const
{
    if (!m_data)
        return 0;
    switch (kind()) {
    case doc::unsignedWhole:
        return std::int64_t(node().u);
    case doc::signedWhole:
        return node().i;
    case doc::real:
        // Reals are truncated by wholeOf(). Out-of-range or NaN values, and non-numbers, give 0.
        return wholeOf(node().d).value_or(0);
    default:
        return 0;
    }
}

std::uint64_t View::wholeUnsigned() const
{
    // Unsigned values keep their full range here. Any other value goes through whole(), so a
    // signed -1 comes back as 2^64-1.
    return m_data && kind() == doc::unsignedWhole ? node().u : std::uint64_t(whole());
}

double View::real() const
{
    if (!m_data)
        return 0.0;
    switch (kind()) {
    case doc::unsignedWhole:
        return double(node().u);
    case doc::signedWhole:
        return double(node().i);
    case doc::real:
        return node().d;
    default:
        return 0.0;
    }
}

QString View::qtext() const
{
    const std::string_view t = text();
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

QByteArrayView View::source() const
{
    // The bytes of a list or object exactly as received. Scalars and the shared empty values have
    // none.
    if ((!is_array() && !is_object()) || m_data == &emptyValues())
        return {};
    return QByteArrayView(m_data->reply.constData() + node().text.offset, node().text.length);
}

View::ElementIterator& View::ElementIterator::operator++()
{
    // pastValue() steps over the whole current element, nested contents included, to the next one.
    m_index = m_data->pastValue(m_index);
    return *this;
}

View::ElementIterator View::begin() const
{
    // An array's first element is the node right after it, and its end is the index in aux.
    return is_array() ? ElementIterator(m_data, m_index + 1) : ElementIterator();
}

View::ElementIterator View::end() const { return is_array() ? ElementIterator(m_data, node().aux) : ElementIterator(); }

// Rebuilds a tree recursively, reserving each container at size(). A key node is never a value, so
// it falls through to null.
Json View::toJson() const
{
    if (!m_data)
        return Json();
    switch (kind()) {
    case doc::null:
        return Json();
    case doc::boolFalse:
        return false;
    case doc::boolTrue:
        return true;
    case doc::unsignedWhole:
        return Json::number_unsigned_t(node().u);
    case doc::signedWhole:
        return Json::number_integer_t(node().i);
    case doc::real:
        return node().d;
    case doc::string:
        return Json(std::string(text()));
    case doc::array: {
        Json out(Json::value_t::array);
        auto& elements = out.get_ref<Json::array_t&>();
        elements.reserve(size());
        for (const View e : *this)
            elements.push_back(e.toJson());
        return out;
    }
    case doc::object: {
        Json out(Json::value_t::object);
        auto& members = out.get_ref<Json::object_t&>();
        members.reserve(size());
        for (const Member m : items())
            members.emplace_back(std::string(m.key), m.value.toJson());
        return out;
    }
    case doc::key:
        break;
    }
    return Json();
}

View find(View object, std::initializer_list<const char*> keys)
{
    if (!object.is_object())
        return {};
    for (const char* key : keys) {
        const View v = object.member(key);
        if (v && !v.is_null())
            return v;
    }
    return {};
}

QString toText(View value)
{
    if (value.is_string())
        return value.qtext();
    if (value.is_null())
        return {};
    // Booleans and whole numbers are written directly, without building a tree. Reals go through
    // toJson() and are written as dump() writes them.
    if (value.is_boolean())
        return value.boolean() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_number_unsigned())
        return QString::number(value.wholeUnsigned());
    if (value.is_number_integer())
        return QString::number(value.whole());
    return dumpText(value.toJson());
}

QString str(View object, std::initializer_list<const char*> keys, const QString& fallback)
{
    const View v = find(object, keys);
    if (!v || v.is_object() || v.is_array())
        return fallback;
    return toText(v);
}

std::optional<qint64> integer(View object, std::initializer_list<const char*> keys)
{
    return integerValue(find(object, keys));
}

std::optional<qint64> wholeValue(View v)
{
    // The check is done on wholeUnsigned(), so values of 2^63 and above give nothing rather than a
    // wrapped whole().
    if (v.is_number_unsigned())
        return v.wholeUnsigned() <= std::uint64_t(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(v.whole())
                                                                                       : std::nullopt;
    if (v.is_number_integer())
        return v.whole();
    if (v.is_number_float())
        return wholeOf(v.real());
    return std::nullopt;
}

std::optional<qint64> integerValue(View v)
{
    // A text is read by wholeText(), so " 42 " gives 42 and "4.2" gives nothing.
    if (v.is_string())
        return wholeText(v.qtext());
    return wholeValue(v);
}

qint64 integer(View object, std::initializer_list<const char*> keys, qint64 fallback)
{
    return integer(object, keys).value_or(fallback);
}

QString identifierText(View value)
{
    if (value.is_string())
        return value.qtext();
    if (value.is_number_integer())
        return toText(value);
    // Same rule as the Json form: a real counts only when it is exactly a whole number.
    if (value.is_number_float()) {
        const double real = value.real();
        if (const std::optional<qint64> whole = wholeOf(real); whole && double(*whole) == real)
            return QString::number(*whole);
    }
    return {};
}

QString identifier(View object, std::initializer_list<const char*> keys) { return identifierText(find(object, keys)); }

double number(View object, std::initializer_list<const char*> keys, double fallback)
{
    const View v = find(object, keys);
    if (!v)
        return fallback;
    if (v.is_number())
        return v.real();
    if (v.is_string()) {
        bool ok = false;
        const double d = v.qtext().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return fallback;
}

bool boolean(View object, std::initializer_list<const char*> keys, bool fallback)
{
    const View v = find(object, keys);
    if (!v)
        return fallback;
    if (v.is_boolean())
        return v.boolean();
    if (v.is_number())
        return v.real() != 0.0;
    if (v.is_string()) {
        const QString s = v.qtext().trimmed().toLower();
        if (s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes"))
            return true;
        if (s == QLatin1String("0") || s == QLatin1String("false") || s == QLatin1String("no") || s.isEmpty())
            return false;
    }
    return fallback;
}

View objectAt(View object, std::initializer_list<const char*> keys)
{
    const View v = find(object, keys);
    // Misses fall back to the shared empty data: index 0 is its empty object, and index 1 its
    // empty list.
    return v.is_object() ? v : View(&emptyValues(), 0);
}

View listAt(View object, std::initializer_list<const char*> keys)
{
    const View v = find(object, keys);
    return v.is_array() ? v : View(&emptyValues(), 1);
}

View unwrapData(View data)
{
    if (data.is_object()) {
        const View inner = data.member("data");
        // As with the Json form, only an object or a list under "data" is taken.
        if (inner.is_object() || inner.is_array())
            return inner;
    }
    return data;
}

// Goes through a tree, so the text is exactly what dump(Json) writes.
QByteArray dump(View value) { return dump(value.toJson()); }

}  // namespace cjson
