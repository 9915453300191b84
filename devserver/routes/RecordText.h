#pragma once
// Reading stored records as text, for the routes that answer with names and fields.
#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace recordtext {

// The value at `key` as text: strings as they are, other values as JSON, absent or null empty.
inline std::string textOf(const nlohmann::ordered_json& record, const char* key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

inline QString qtext(const nlohmann::ordered_json& record, const char* key)
{
    return QString::fromStdString(textOf(record, key));
}

// "name", else the first and last names.
inline std::string displayName(const nlohmann::ordered_json& contact)
{
    if (const std::string name = textOf(contact, "name"); !name.empty())
        return name;
    const std::string first = textOf(contact, "first_name");
    const std::string last = textOf(contact, "last_name");
    return first.empty() || last.empty() ? first + last : first + ' ' + last;
}

}  // namespace recordtext
