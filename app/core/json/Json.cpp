#include "core/json/Json.h"

namespace cjson {

bool nestsDeeperThan(QByteArrayView utf8, int limit)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::optional<Json> parse(QByteArrayView utf8)
{
    // Refused before a tree is built: nothing later needs to walk it with care.
    if (nestsDeeperThan(utf8, kMaxDepth))
        return std::nullopt;
    Json value = Json::parse(utf8.begin(), utf8.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray dump(const Json& value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString dumpText(const Json& value) { return QString::fromUtf8(dump(value)); }

const Json* find(const Json& object, std::initializer_list<const char*> keys)
{
    if (!object.is_object())
        return nullptr;
    for (const char* key : keys) {
        auto it = object.find(key);
        if (it != object.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

QString toText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    if (value.is_null())
        return {};
    return dumpText(value);
}

QString str(const Json& object, std::initializer_list<const char*> keys, const QString& fallback)
{
    const Json* v = find(object, keys);
    if (!v || v->is_object() || v->is_array())
        return fallback;
    return toText(*v);
}

std::optional<qint64> integer(const Json& object, std::initializer_list<const char*> keys)
{
    const Json* v = find(object, keys);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number_float())
        return qint64(v->get<double>());
    if (v->is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(v->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

qint64 integer(const Json& object, std::initializer_list<const char*> keys, qint64 fallback)
{
    return integer(object, keys).value_or(fallback);
}

double number(const Json& object, std::initializer_list<const char*> keys, double fallback)
{
    const Json* v = find(object, keys);
    if (!v)
        return fallback;
    if (v->is_number())
        return v->get<double>();
    if (v->is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return fallback;
}

bool boolean(const Json& object, std::initializer_list<const char*> keys, bool fallback)
{
    const Json* v = find(object, keys);
    if (!v)
        return fallback;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() != 0.0;
    if (v->is_string()) {
        const QString s = QString::fromStdString(v->get<std::string>()).trimmed().toLower();
        if (s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes"))
            return true;
        if (s == QLatin1String("0") || s == QLatin1String("false") || s == QLatin1String("no") || s.isEmpty())
            return false;
    }
    return fallback;
}

Json object(const Json& obj, std::initializer_list<const char*> keys)
{
    const Json* v = find(obj, keys);
    return v && v->is_object() ? *v : Json::object();
}

Json list(const Json& obj, std::initializer_list<const char*> keys, bool objectsOnly)
{
    const Json* v = find(obj, keys);
    if (!v || !v->is_array())
        return Json::array();
    if (!objectsOnly)
        return *v;
    Json out = Json::array();
    for (const auto& e : *v)
        if (e.is_object())
            out.push_back(e);
    return out;
}

Json unwrapData(const Json& data)
{
    if (data.is_object()) {
        auto it = data.find("data");
        if (it != data.end() && (it->is_object() || it->is_array()))
            return *it;
    }
    return data;
}

Json objectOrEmpty(Json data) { return data.is_object() ? std::move(data) : Json::object(); }

Json unwrapObjectOrEmpty(Json data)
{
    if (data.is_object()) {
        auto it = data.find("data");
        if (it != data.end() && it->is_object())
            return std::move(*it);
    }
    return objectOrEmpty(std::move(data));
}

}  // namespace cjson
