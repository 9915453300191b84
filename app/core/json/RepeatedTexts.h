#pragma once
#include "core/json/JsonDoc.h"

#include <QString>
#include <string_view>
#include <unordered_map>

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

// A text as cjson::str() reads the value it found, shared through `texts` when it is a text:
// `fallback` for a missing or null value, a list or an object.
inline QString strText(RepeatedTexts& texts, View value, const QString& fallback = {})
{
    if (!value || value.is_null() || value.is_object() || value.is_array())
        return fallback;
    return value.is_string() ? texts.of(value) : toText(value);
}

}  // namespace cjson
