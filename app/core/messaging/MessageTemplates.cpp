/*
 * Reads the service's template list into MessageTemplate records and works on template bodies.
 * fetch asks for the list and turns each object element of the reply's "data" array into a record
 * through fromJson. placeholdersOf finds the distinct "{{n}}" digit strings of a body in order of
 * value, and preview puts trimmed values in place of the placeholders it is given.
 */
#include "core/messaging/MessageTemplates.h"

#include "core/api/ApiClient.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// A key's value as text: nothing for an absent key or a null, a string's own characters, and any
// other value (a number, an object) as its dump() text.
std::optional<QString> textAt(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// The alternative key is read only when the first key is absent or null, so an empty string under
// the first key still wins.
std::optional<QString> firstOf(const Json& object, const char* key, const char* alternative)
{
    if (auto value = textAt(object, key))
        return value;
    return textAt(object, alternative);
}

}  // namespace

templates::MessageTemplate templates::MessageTemplate::fromJson(const Json& object)
{
    MessageTemplate t;
    if (!object.is_object())
        return t;
    if (auto name = firstOf(object, "name", "template_name"))
        t.name = *name;
    // uid stays empty (nullopt) when neither key holds a value, unlike the texts below that keep
    // their defaults.
    t.uid = firstOf(object, "uid", "_uid");
    if (auto language = textAt(object, "language"))
        t.language = *language;
    // hasBody is set even for an empty string, so rowBody and inboxBody give their greetings only
    // when no body key holds a value.
    if (auto body = firstOf(object, "body", "body_text")) {
        t.body = *body;
        t.hasBody = true;
    }
    if (auto title = textAt(object, "title"))
        t.title = *title;
    else
        t.title = QString(t.name).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
    if (auto category = textAt(object, "category"))
        t.category = *category;
    return t;
}

QString templates::MessageTemplate::rowBody() const
{
    return hasBody ? body : QStringLiteral("Hello {{1}}, we are contacting you regarding your request.");
}

QString templates::MessageTemplate::inboxBody() const
{
    return hasBody ? body : QStringLiteral("Hello {{1}}, we are following up on your request.");
}

namespace templates {

QCoro::Task<Listing> fetch(QString fallbackError)
{
    // A reply whose data is not an object becomes an empty object, so a success without a "data"
    // list yields no templates and no error.
    const Converter keepObject = [](Json data) { return data.is_object() ? std::move(data) : Json::object(); };
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/templates"), {}, keepObject);
    Listing out;
    if (!reply.success() || !reply.data) {
        out.error = reply.message.isEmpty() ? fallbackError : reply.message;
        co_return out;
    }
    const auto list = reply.data->find("data");
    if (list != reply.data->end() && list->is_array())
        for (const Json& element : *list)
            if (element.is_object())
                out.templates << MessageTemplate::fromJson(element);
    co_return out;
}

QStringList placeholdersOf(const QString& body)
{
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([0-9]+)\\}\\}"));
    QStringList found;
    // Duplicates are dropped by their written form: "{{1}}" twice is kept once, while "1" and "01"
    // are both kept.
    for (const QRegularExpressionMatch& m : pattern.globalMatch(body))
        if (!found.contains(m.captured(1)))
            found << m.captured(1);
    // Ordered by value; without their leading zeros, digit strings compare as numbers by length
    // first. Equal values keep one order by the written form.
    const auto value = [](const QString& digits) {
        // Leading zeros are stripped but the last digit is kept, so "007" reads as "7" and "000"
        // as "0".
        qsizetype zeros = 0;
        while (zeros + 1 < digits.size() && digits[zeros] == u'0')
            ++zeros;
        return QStringView(digits).mid(zeros);
    };
    // For example, "10", "02" and "2" have the values "10", "2" and "2". A shorter value sorts
    // first, so "10" is last; "2" and "02" tie on value, and the shorter written form goes first,
    // giving "2", "02", "10".
    std::sort(found.begin(), found.end(), [&](const QString& a, const QString& b) {
        const QStringView x = value(a), y = value(b);
        if (x.size() != y.size())
            return x.size() < y.size();
        if (x != y)
            return x < y;
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return found;
}

QString preview(const QString& body, const QStringList& placeholders, const QMap<QString, QString>& values)
{
    QString text = body;
    for (const QString& n : placeholders) {
        // Every occurrence of "{{n}}" is replaced. A value that is empty after trimming leaves its
        // placeholder in the text.
        const QString value = values.value(n).trimmed();
        if (!value.isEmpty())
            text.replace(QStringLiteral("{{") + n + QStringLiteral("}}"), value);
    }
    return text;
}

}  // namespace templates
