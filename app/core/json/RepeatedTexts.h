#pragma once
#include "core/json/JsonDoc.h"

#include <QString>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cjson {

// Texts that repeat down a list read from one document (stages, kinds, tag titles): each is
// made once per list and its rows share it, so a list of 10,000 rows allocates a handful.
class RepeatedTexts
{
public:
    // The text of `value` (a text) as `shape` makes it from the value's QString: the same
    // QString for the same bytes. Views must come from one document that outlives this table.
    template <typename Shape>
    QString of(View value, Shape shape)
    {
        const std::string_view bytes = value.text();
        if (const auto it = m_texts.find(bytes); it != m_texts.end())
            return it->second;
        QString text = shape(value.qtext());
        if (m_texts.size() < kMost)
            m_texts.emplace(bytes, text);
        return text;
    }
    QString of(View value)
    {
        return of(value, [](QString text) { return text; });
    }

private:
    // Enough for any such set; a list of unlike texts stops adding there.
    static constexpr size_t kMost = 256;
    std::unordered_map<std::string_view, QString> m_texts;  // by their bytes in the document
};

// The same for the few texts nearly every row repeats (a stage, a category, a title): the first
// kFew are found by comparing their bytes, which costs less than hashing each row's text; the
// others go through a RepeatedTexts. `shape` makes the text from the value's QString, as there.
class FewRepeatedTexts
{
public:
    template <typename Shape>
    QString of(View value, Shape shape)
    {
        const std::string_view bytes = value.text();
        for (const auto& [known, text] : m_few)
            if (known.size() == bytes.size() && doc::sameBytes(known.data(), bytes.data(), known.size()))
                return text;
        QString text = m_more.of(value, shape);
        if (m_few.size() < kFew)
            m_few.emplace_back(bytes, text);
        return text;
    }
    QString of(View value)
    {
        return of(value, [](QString text) { return text; });
    }

private:
    static constexpr size_t kFew = 16;
    std::vector<std::pair<std::string_view, QString>> m_few;  // by their bytes in the document
    RepeatedTexts m_more;
};

// A text as cjson::str() reads the value it found, shared through `texts` when it is a text:
// `fallback` for a missing or null value, a list or an object.
template <typename Table>
    requires std::is_same_v<Table, RepeatedTexts> || std::is_same_v<Table, FewRepeatedTexts>
QString strText(Table& texts, View value, const QString& fallback = {})
{
    if (!readsAsText(value))
        return fallback;
    return value.is_string() ? texts.of(value) : toText(value);
}

}  // namespace cjson
