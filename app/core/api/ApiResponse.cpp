/*
 * Builds the ApiResponse envelope from a service reply held either as a Json tree or as a cjson
 * document view. The small overloads below give both forms the same calls, so the single template
 * envelopeOf reads the code and message for either. fromJson and fromView then differ only in what
 * they do with "data". A wrongly typed field throws std::runtime_error.
 */
#include "core/api/ApiResponse.h"

#include <limits>
#include <stdexcept>

namespace {
// A member present and not null: a pointer into a tree, or a view of a document.
const Json* present(const Json& object, const char* key) { return cjson::find(object, {key}); }
cjson::View present(cjson::View object, const char* key) { return cjson::find(object, {key}); }
const Json& valueOf(const Json* v) { return *v; }
cjson::View valueOf(cjson::View v) { return v; }
quint64 unsignedOf(const Json& v) { return v.get<quint64>(); }
quint64 unsignedOf(cjson::View v) { return v.wholeUnsigned(); }
qint64 signedOf(const Json& v) { return v.get<qint64>(); }
qint64 signedOf(cjson::View v) { return v.whole(); }
bool booleanOf(const Json& v) { return v.get<bool>(); }
bool booleanOf(cjson::View v) { return v.boolean(); }

QString textOf(const Json& value, const char* what)
{
    if (!value.is_string())
        throw std::runtime_error(std::string(what) + " is not a text");
    return QString::fromStdString(value.get_ref<const std::string&>());
}

QString textOf(cjson::View value, const char* what)
{
    if (!value.is_string())
        throw std::runtime_error(std::string(what) + " is not a text");
    return value.qtext();
}

// The reaction and message of an envelope, a tree or a document alike.
template <typename Object>
ApiResponse envelopeOf(const Object& object)
{
    if (!object.is_object())
        throw std::runtime_error("reply is not an object");
    ApiResponse r;
    // reaction is read first; reaction_code is used only when reaction is absent or null.
    if (const auto v = present(object, "reaction") ? present(object, "reaction") : present(object, "reaction_code")) {
        const auto& code = valueOf(v);
        if (!code.is_number_integer())
            throw std::runtime_error("reaction is not an integer");
        // A code that does not fit is neither success nor the end of the session.
        const bool fits = code.is_number_unsigned() ? unsignedOf(code) <= quint64(std::numeric_limits<int>::max())
                                                    : signedOf(code) >= std::numeric_limits<int>::min()
                                                          && signedOf(code) <= std::numeric_limits<int>::max();
        // For example, a reaction of 4294967296 fails the check and becomes 2, so an oversized
        // code cannot wrap into 1 or 9. A code that fits is within int, so the qint64 read here is
        // exact.
        r.reaction = fits ? int(signedOf(code)) : 2;
    } else {
        const auto s = present(object, "success");
        // With no reaction code, only a boolean true success gives 1. A "success" given as the
        // text "true", or no success at all, gives 2.
        r.reaction = (s && valueOf(s).is_boolean() && booleanOf(valueOf(s))) ? 1 : 2;
    }
    if (const auto m = present(object, "message") ? present(object, "message") : present(object, "msg"))
        r.message = textOf(valueOf(m), "message");
    const auto data = present(object, "data");
    // data.message is a fallback, used only when the top-level message is missing or empty.
    if (r.message.isEmpty() && data && valueOf(data).is_object()) {
        if (const auto inner = present(valueOf(data), "message"))
            r.message = textOf(valueOf(inner), "data.message");
    }
    return r;
}
}  // namespace

ApiResponse ApiResponse::fromJson(Json object, const Converter& fromJson)
{
    ApiResponse r = envelopeOf(object);
    const auto dataIt = object.find("data");
    // A null data counts as absent, so the converter is not called and r.data stays empty.
    Json* data = dataIt == object.end() || dataIt->is_null() ? nullptr : &*dataIt;
    if (data)
        r.data = fromJson ? fromJson(std::move(*data)) : std::move(*data);
    return r;
}

ApiResponse ApiResponse::fromView(cjson::View object, const ViewReader& read)
{
    ApiResponse r = envelopeOf(object);
    if (const cjson::View data = present(object, "data")) {
        if (read)
            read(data);
        // The reader has already consumed the data; a null Json records that data was there
        // without keeping it.
        r.data = Json();
    }
    return r;
}

const Json& ApiResponse::dataObject() const
{
    // A function-local static, so the returned reference outlives any response.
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
