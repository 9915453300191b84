#include "features/crm/ContactsExchange.h"

#include <QHash>
#include <QRegularExpression>

namespace crm::exchange {

namespace {

// Texts as they are, numbers and booleans in text form; null, absent, objects and lists empty.
QString valueText(const Json& contact, const char* key)
{
    const auto it = contact.find(key);
    if (it == contact.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get_ref<const std::string&>());
    return cjson::toText(*it);
}

// A field that a spreadsheet would read as a formula.
bool needsGuard(const QString& value)
{
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    if (first == QLatin1Char('=') || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r'))
        return true;
    if (first != QLatin1Char('+') && first != QLatin1Char('-'))
        return false;
    for (qsizetype i = 1; i < value.size(); ++i)
        if (!value.at(i).isDigit() && value.at(i) != QLatin1Char(' '))
            return true;
    return false;
}

// Takes back the "'" the export put before a guarded field.
QString unguarded(const QString& field)
{
    if (field.startsWith(QLatin1Char('\'')) && needsGuard(field.mid(1)))
        return field.mid(1);
    return field;
}

bool looksLikePhone(const QString& field)
{
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]"));
    return phone.match(field).hasMatch();
}

Json contact(const QString& first, const QString& last, const QString& phone, const QString& email)
{
    Json c = Json::object();
    c["first_name"] = first.toStdString();
    c["last_name"] = last.toStdString();
    c["phone_number"] = phone.toStdString();
    c["email"] = email.toStdString();
    return c;
}

// A header's column names: "First Name" and "first_name" alike.
QString columnName(const QString& field) { return field.trimmed().toLower().replace(QLatin1Char(' '), QLatin1Char('_')); }

std::vector<Json> fromJsonArray(const QString& text)
{
    if (!text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return {};
    const std::optional<Json> parsed = cjson::parse(text.toUtf8());
    if (!parsed || !parsed->is_array())
        return {};
    std::vector<Json> out;
    for (const Json& element : *parsed) {
        if (!element.is_object())
            return {};
        out.push_back(element);
    }
    return out;
}

}  // namespace

QString exportField(const QString& value)
{
    QString field = value;
    const bool guard = needsGuard(field);
    for (QChar& c : field)
        if (c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return guard ? QLatin1Char('\'') + field : field;
}

QString exportText(const Json& contacts)
{
    QString out = kExportHeader + QLatin1Char('\n');
    if (!contacts.is_array())
        return out;
    out.reserve(out.size() + qsizetype(contacts.size()) * 96);
    for (const Json& c : contacts) {
        if (!c.is_object())
            continue;
        const auto phone = c.find("phone_number");
        const char* phoneKey = phone == c.end() || phone->is_null() ? "wa_id" : "phone_number";
        const QString fields[] = {valueText(c, "uid"), valueText(c, "first_name"), valueText(c, "last_name"),
                                  valueText(c, phoneKey), valueText(c, "email"), valueText(c, "created_at")};
        for (int i = 0; i < 6; ++i) {
            if (i)
                out += QLatin1Char(',');
            out += exportField(fields[i]);
        }
        out += QLatin1Char('\n');
    }
    return out;
}

ImportResult parseImport(const QString& pasted)
{
    ImportResult result;
    const QString text = pasted.trimmed();
    if (text.isEmpty()) {
        result.error = QStringLiteral("Please paste contact data to import.");
        return result;
    }
    result.contacts = fromJsonArray(text);
    if (!result.contacts.empty())
        return result;

    // Columns named by a header line, when there was one.
    QHash<QString, int> columns;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields = line.split(QLatin1Char(','));
        for (QString& f : fields)
            f = f.trimmed();
        const QString first = fields.first().toLower();
        if (first == QLatin1String("first_name") || first == QLatin1String("uid")) {
            columns.clear();
            for (int i = 0; i < fields.size(); ++i)
                columns.insert(columnName(fields[i]), i);
            continue;
        }
        for (QString& f : fields)
            f = unguarded(f);
        QString firstName, lastName, phone, email;
        if (!columns.isEmpty()) {
            const auto at = [&](const char* name) { return fields.value(columns.value(QString::fromLatin1(name), -1)); };
            firstName = at("first_name");
            lastName = at("last_name");
            phone = at("phone_number");
            email = at("email");
            if (phone.isEmpty())
                phone = firstName;
        } else {
            firstName = fields.value(0);
            QString found;
            if (fields.size() >= 3)
                found = fields[2];
            else if (fields.size() == 2 && looksLikePhone(fields[1]))
                found = fields[1];
            if (fields.size() >= 3 || (fields.size() == 2 && found.isEmpty()))
                lastName = fields[1];
            phone = found.isEmpty() ? firstName : found;
            email = fields.size() >= 4 ? fields[3] : QString();
        }
        if (firstName.isEmpty() && phone.isEmpty())
            continue;
        result.contacts.push_back(contact(firstName, lastName, phone, email));
    }
    if (result.contacts.empty())
        result.error = QStringLiteral("No valid contacts could be parsed.");
    return result;
}

Json importBody(const std::vector<Json>& contacts)
{
    Json list = Json::array();
    for (const Json& c : contacts)
        list.push_back(c);
    Json body = Json::object();
    body["contacts"] = std::move(list);
    return body;
}

}  // namespace crm::exchange
