#include "features/crm/ContactsExchange.h"

#include <QVarLengthArray>
#include <optional>
#include <string>
#include <string_view>

namespace crm::exchange {

namespace {

// A spreadsheet reads a field past a leading CSV quote and blanks; only the export's "'" tells
// it the rest is text.
template <typename View>
qsizetype readFrom(View value)
{
    qsizetype i = 0;
    while (i < qsizetype(value.size()) && (value[i] == u' ' || value[i] == u'"'))
        ++i;
    return i;
}

// A value that a spreadsheet would run as a formula, or one that the import would take for a
// guarded field (a "'" before such a value), so that it reads back unchanged.
bool needsGuard(QStringView value)
{
    if (value.startsWith(u'\'') && needsGuard(value.sliced(1)))
        return true;
    value = value.sliced(readFrom(value));
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    if (first == u'=' || first == u'@' || first == u'\t' || first == u'\r')
        return true;
    if (first != u'+' && first != u'-')
        return false;
    for (qsizetype i = 1; i < value.size(); ++i)
        if (!value.at(i).isDigit() && value.at(i) != u' ')
            return true;
    return false;
}

// The same rule over UTF-8 text; only a sign followed by non-ASCII text needs decoding.
bool needsGuardUtf8(std::string_view whole)
{
    if (!whole.empty() && whole.front() == '\'' && needsGuardUtf8(whole.substr(1)))
        return true;
    const std::string_view value = whole.substr(size_t(readFrom(whole)));
    if (value.empty())
        return false;
    const char first = value.front();
    if (first == '=' || first == '@' || first == '\t' || first == '\r')
        return true;
    if (first != '+' && first != '-')
        return false;
    for (size_t i = 1; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x80)
            return needsGuard(QString::fromUtf8(value.data(), qsizetype(value.size())));
        if ((c < '0' || c > '9') && c != ' ')
            return true;
    }
    return false;
}

// Appends one export field: guarded when it needs it, and without the characters that would
// split its line or its columns.
void appendField(std::string& out, std::string_view value)
{
    if (needsGuardUtf8(value))
        out += '\'';
    const size_t from = out.size();
    out += value;
    for (size_t i = from; i < out.size(); ++i)
        if (out[i] == ',' || out[i] == '\r' || out[i] == '\n')
            out[i] = ' ';
}

// Texts as they are, numbers and booleans in text form; null, absent, objects and lists empty.
void appendValue(std::string& out, const Json& contact, const char* key)
{
    const auto it = contact.find(key);
    if (it == contact.end() || it->is_null())
        return;
    if (it->is_string()) {
        appendField(out, it->get_ref<const std::string&>());
        return;
    }
    const QByteArray text = cjson::toText(*it).toUtf8();
    appendField(out, std::string_view(text.constData(), size_t(text.size())));
}

// Takes back the "'" the export put before a guarded field.
QStringView unguarded(QStringView field)
{
    if (field.startsWith(QLatin1Char('\'')) && needsGuard(field.sliced(1)))
        return field.sliced(1);
    return field;
}

bool looksLikePhone(QStringView field)
{
    const qsizetype digit = field.startsWith(QLatin1Char('+')) ? 1 : 0;
    return field.size() > digit && field.at(digit) >= QLatin1Char('0') && field.at(digit) <= QLatin1Char('9');
}

std::string utf8(QStringView text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            const QByteArray bytes = text.toUtf8();
            return std::string(bytes.constData(), size_t(bytes.size()));
        }
        out += char(c.unicode());
    }
    return out;
}

Json contact(QStringView first, QStringView last, QStringView phone, QStringView email)
{
    Json c = Json::object();
    c["first_name"] = utf8(first);
    c["last_name"] = utf8(last);
    c["phone_number"] = utf8(phone);
    c["email"] = utf8(email);
    return c;
}

// A header's column names: "First Name" and "first_name" alike.
QString columnName(QStringView field) { return field.trimmed().toString().toLower().replace(QLatin1Char(' '), QLatin1Char('_')); }

// The first field of a header line: "first_name" of the hinted header, "uid" of the export's.
enum class Header { None, Hinted, Export };

Header headerKind(QStringView first)
{
    // Lowering never changes the length of a text that lowers to one of these.
    if (first.size() != 3 && first.size() != 10)
        return Header::None;
    const QString lower = first.toString().toLower();
    if (lower == QLatin1String("uid"))
        return Header::Export;
    return lower == QLatin1String("first_name") ? Header::Hinted : Header::None;
}

std::vector<Json> fromJsonArray(const QString& text)
{
    if (!text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return {};
    std::optional<Json> parsed = cjson::parse(text.toUtf8());
    if (!parsed || !parsed->is_array())
        return {};
    std::vector<Json> out;
    out.reserve(parsed->size());
    for (Json& element : *parsed) {
        if (!element.is_object())
            return {};
        out.push_back(std::move(element));
    }
    return out;
}

// Where a header line put the four fields; -1 for a column it did not name.
struct NamedColumns {
    qsizetype first = -1, last = -1, phone = -1, email = -1;
};

NamedColumns namedColumns(const QVarLengthArray<QStringView, 8>& header)
{
    NamedColumns named;
    // A name given twice is read from its last column.
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString name = columnName(header[i]);
        if (name == QLatin1String("first_name"))
            named.first = i;
        else if (name == QLatin1String("last_name"))
            named.last = i;
        else if (name == QLatin1String("phone_number"))
            named.phone = i;
        else if (name == QLatin1String("email"))
            named.email = i;
    }
    return named;
}

}  // namespace

QString exportText(const Json& contacts)
{
    std::string out = kExportHeader.toStdString() + '\n';
    if (!contacts.is_array())
        return QString::fromStdString(out);
    out.reserve(out.size() + contacts.size() * 96);
    for (const Json& c : contacts) {
        if (!c.is_object())
            continue;
        const auto phone = c.find("phone_number");
        const char* phoneKey = phone == c.end() || phone->is_null() ? "wa_id" : "phone_number";
        const char* keys[] = {"uid", "first_name", "last_name", phoneKey, "email", "created_at"};
        for (int i = 0; i < 6; ++i) {
            if (i)
                out += ',';
            appendValue(out, c, keys[i]);
        }
        out += '\n';
    }
    return QString::fromStdString(out);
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

    // Columns named by the export's header line, while its lines last.
    // A plain value and a flag: GCC 12 reads an optional's members here as maybe uninitialised.
    NamedColumns named;
    bool haveNamed = false;
    QVarLengthArray<QStringView, 8> fields;
    const QStringView all(text);
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = all.size();
        const QStringView line = all.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty())
            continue;
        fields.clear();
        for (qsizetype from = 0;;) {
            const qsizetype comma = line.indexOf(QLatin1Char(','), from);
            if (comma < 0) {
                fields.append(line.sliced(from).trimmed());
                break;
            }
            fields.append(line.sliced(from, comma - from).trimmed());
            from = comma + 1;
        }
        // Only the export's header names its columns; any other header is skipped and the
        // lines after it are read by position.
        if (const Header header = headerKind(fields.first()); header != Header::None) {
            haveNamed = header == Header::Export;
            named = haveNamed ? namedColumns(fields) : NamedColumns{};
            continue;
        }
        const auto at = [&](qsizetype i) { return i >= 0 && i < fields.size() ? fields[i] : QStringView(); };
        QStringView firstName, lastName, phone, email;
        if (haveNamed) {
            for (QStringView& f : fields)
                f = unguarded(f);
            firstName = at(named.first);
            lastName = at(named.last);
            phone = at(named.phone);
            email = at(named.email);
            if (phone.isEmpty())
                phone = firstName;
        } else {
            firstName = fields[0];
            QStringView found;
            if (fields.size() >= 3)
                found = fields[2];
            else if (fields.size() == 2 && looksLikePhone(fields[1]))
                found = fields[1];
            if (fields.size() >= 3 || (fields.size() == 2 && found.isEmpty()))
                lastName = fields[1];
            phone = found.isEmpty() ? firstName : found;
            email = at(3);
        }
        if (firstName.isEmpty() && phone.isEmpty())
            continue;
        result.contacts.push_back(contact(firstName, lastName, phone, email));
    }
    if (result.contacts.empty())
        result.error = QStringLiteral("No valid contacts could be parsed.");
    return result;
}

Json importBody(std::vector<Json> contacts)
{
    Json list = Json::array();
    list.get_ref<Json::array_t&>().reserve(contacts.size());
    for (Json& c : contacts)
        list.push_back(std::move(c));
    Json body = Json::object();
    body["contacts"] = std::move(list);
    return body;
}

}  // namespace crm::exchange
