#include "core/api/ApiResponse.h"

#include <limits>
#include <stdexcept>

namespace {
const Json* present(const Json& object, const char* key)
{
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

QString textOf(const Json& value, const char* what)
{
    if (!value.is_string())
        throw std::runtime_error(std::string(what) + " is not a text");
    return QString::fromStdString(value.get_ref<const std::string&>());
}
}  // namespace

ApiResponse ApiResponse::fromJson(Json object, const Converter& fromJson)
{
    if (!object.is_object())
        throw std::runtime_error("reply is not an object");
    ApiResponse r;

    if (const Json* v = present(object, "reaction") ? present(object, "reaction") : present(object, "reaction_code")) {
        if (!v->is_number_integer())
            throw std::runtime_error("reaction is not an integer");
        // A code that does not fit is neither success nor the end of the session.
        const bool fits = v->is_number_unsigned() ? v->get<quint64>() <= quint64(std::numeric_limits<int>::max())
                                                  : v->get<qint64>() >= std::numeric_limits<int>::min()
                                                        && v->get<qint64>() <= std::numeric_limits<int>::max();
        r.reaction = fits ? v->get<int>() : 2;
    } else {
        const Json* s = present(object, "success");
        r.reaction = (s && s->is_boolean() && s->get<bool>()) ? 1 : 2;
    }

    if (const Json* m = present(object, "message") ? present(object, "message") : present(object, "msg"))
        r.message = textOf(*m, "message");
    const auto dataIt = object.find("data");
    Json* data = dataIt == object.end() || dataIt->is_null() ? nullptr : &*dataIt;
    if (r.message.isEmpty() && data && data->is_object()) {
        if (const Json* inner = present(*data, "message"))
            r.message = textOf(*inner, "data.message");
    }

    if (data)
        r.data = fromJson ? fromJson(std::move(*data)) : std::move(*data);
    return r;
}

const Json& ApiResponse::dataObject() const
{
    static const Json empty = Json::object();
    return data && data->is_object() ? *data : empty;
}

ApiResponse ApiResponse::error(const QString& message)
{
    ApiResponse r;
    r.reaction = 2;
    r.message = message;
    return r;
}
