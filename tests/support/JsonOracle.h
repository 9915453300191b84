#pragma once
// The reference for cjson::parse: the JSON library's own parser behind the nesting pre-scan, as
// replies were read before the one-pass reader; and a comparison of trees that also tells apart
// what operator== does not (signed from unsigned numbers, 0.0 from -0.0, key order).
#include "core/json/Json.h"

#include <cstring>
#include <optional>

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

}  // namespace jsonoracle
