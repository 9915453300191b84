#pragma once
// The reference for cjson::parse: the JSON library's own parser behind the nesting pre-scan, as
// replies were read before the one-pass reader; and a comparison of trees that also tells apart
// what operator== does not (signed from unsigned numbers, 0.0 from -0.0, key order).
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace jsonoracle {

inline std::optional<Json> libraryParse(QByteArrayView utf8)
{
    if (cjson::nestsDeeperThan(utf8, cjson::kMaxDepth))
        return std::nullopt;
    Json value = Json::parse(utf8.begin(), utf8.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// `utf8` with each half of a surrogate pair written as an escape (`\ud800` alone) written as
// `\ufffd`: what the library reads from that is what cjson::parse reads from `utf8`.
inline QByteArray withHalvesReplaced(QByteArrayView utf8)
{
    const auto hex4 = [&](qsizetype at) {
        if (at + 6 > utf8.size() || utf8[at] != '\\' || utf8[at + 1] != 'u')
            return -1;
        const QByteArrayView digits = utf8.sliced(at + 2, 4);
        for (char c : digits)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return -1;
        return digits.toByteArray().toInt(nullptr, 16);
    };
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype at = 0; at < utf8.size();) {
        if (utf8[at] != '\\' || at + 1 == utf8.size()) {
            out += utf8[at++];
            continue;
        }
        const int code = hex4(at);
        const int next = hex4(at + 6);
        if (code >= 0xD800 && code <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            out += utf8.sliced(at, 12);
            at += 12;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            out += "\\ufffd";
            at += 6;
        } else {
            out += utf8.sliced(at, 2);
            at += 2;
        }
    }
    return out;
}

inline bool sameTree(const Json& a, const Json& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::object: {
        const auto& x = a.get_ref<const Json::object_t&>();
        const auto& y = b.get_ref<const Json::object_t&>();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !sameTree(i->second, j->second))
                return false;
        return true;
    }
    case Json::value_t::array: {
        const auto& x = a.get_ref<const Json::array_t&>();
        const auto& y = b.get_ref<const Json::array_t&>();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!sameTree(x[i], y[i]))
                return false;
        return true;
    }
    case Json::value_t::number_float: {
        const double x = a.get<double>(), y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
        return a == b;
    }
}

// Both readers refuse the text, or both give the same tree.
inline bool sameReading(const std::optional<Json>& a, const std::optional<Json>& b)
{
    return a.has_value() == b.has_value() && (!a || sameTree(*a, *b));
}

// The accessors read a member of a view exactly as of the tree it came from, for every key of
// every object in it (and a key it does not have).
inline bool sameAccessors(const Json& tree, cjson::View view)
{
    if (tree.is_array()) {
        if (view.size() != tree.size())
            return false;
        size_t i = 0;
        for (const cjson::View e : view)
            if (!sameAccessors(tree[i++], e))
                return false;
        return i == tree.size();
    }
    if (!tree.is_object())
        return true;
    std::vector<std::string> keys{"no such key"};
    for (const auto& [key, value] : tree.items())
        keys.push_back(key);
    for (const std::string& k : keys) {
        const char* key = k.c_str();
        if (cjson::str(tree, {key}, QStringLiteral("-")) != cjson::str(view, {key}, QStringLiteral("-"))
            || cjson::integer(tree, {key}) != cjson::integer(view, {key})
            || cjson::boolean(tree, {key}, true) != cjson::boolean(view, {key}, true)
            || cjson::listAt(tree, {key}).size() != cjson::listAt(view, {key}).size()
            || cjson::objectAt(tree, {key}).size() != cjson::objectAt(view, {key}).size()
            || !sameTree(cjson::objectAt(tree, {key}), cjson::objectAt(view, {key}).toJson())
            || !sameTree(cjson::unwrapData(tree), cjson::unwrapData(view).toJson()))
            return false;
        const double a = cjson::number(tree, {key}, -1.5), b = cjson::number(view, {key}, -1.5);
        if (std::memcmp(&a, &b, sizeof a) != 0 && !(a != a && b != b))
            return false;
        const Json* inner = cjson::find(tree, {key});
        if (bool(inner) != bool(cjson::find(view, {key})))
            return false;
        if (inner && (cjson::toText(*inner) != cjson::toText(cjson::find(view, {key}))
                      || !sameAccessors(*inner, cjson::find(view, {key}))))
            return false;
    }
    return true;
}

// The document reader reads `text` as the tree reader did (`tree`): both refuse it, or the
// document's values and accessors give what the tree gives.
inline bool documentReadsAs(const QByteArray& text, const std::optional<Json>& tree)
{
    const std::optional<cjson::Document> document = cjson::Document::parse(text);
    if (document.has_value() != tree.has_value())
        return false;
    return !tree || (sameTree(document->root().toJson(), *tree) && sameAccessors(*tree, document->root()));
}

}  // namespace jsonoracle
