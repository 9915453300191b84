#include "features/crm/CrmRecords.h"

#include "shared/controls/Avatar.h"

#include "core/api/ApiEndpoints.h"
#include "core/json/RepeatedTexts.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace crm {

namespace {
template <typename Object>
QColor tagColourOf(const Object& tag)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString text = tag.is_object() ? textAt(tag, "bg_color") : QString();
    if (!hex.match(text).hasMatch())
        return kDefaultTagColour;
    return QColor::fromRgb(QRgb(0xFF000000u | text.mid(1).toUInt(nullptr, 16)));
}

template <typename Value>
std::optional<QString> textOfValue(const Value& value)
{
    if (value.is_string() || value.is_number() || value.is_boolean())
        return cjson::toText(value);
    return std::nullopt;
}

// A null member reads as a missing one.
template <typename Object>
QString textAtKey(const Object& object, const char* key, const QString& fallback)
{
    const auto value = cjson::find(object, {key});
    return value ? textOf(*value).value_or(fallback) : fallback;
}

// As toUpper(), with ASCII texts (nearly every stage) changed in place without the case tables.
QString upperCased(QString text)
{
    const auto isAscii = [](QChar c) { return c.unicode() < 128; };
    if (!std::all_of(text.cbegin(), text.cend(), isAscii))
        return std::move(text).toUpper();
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return text;
}

template <typename Object>
std::vector<Chip> chipsOfList(const Object& contact, const char* key)
{
    std::vector<Chip> out;
    const auto list = cjson::find(contact, {key});
    if (!list || !list->is_array())
        return out;
    for (const auto& e : *list) {
        if (e.is_object())
            out.push_back({textAt(e, "title"), tagColour(e)});
        else if (const auto t = textOf(e))
            out.push_back({*t, kDefaultTagColour});
    }
    return out;
}
}  // namespace

QColor tagColour(const Json& tag) { return tagColourOf(tag); }
QColor tagColour(cjson::View tag) { return tagColourOf(tag); }

QString avatarLetter(const QString& name)
{
    // Most names start with an ASCII character followed by another: that character alone is the
    // first grapheme, so the letter comes from a table instead of a grapheme search.
    static const std::array<QString, 128> kAsciiLetters = [] {
        std::array<QString, 128> letters;
        for (char16_t c = 0; c < 128; ++c)
            letters[c] = QString(QChar(c)).toUpper();
        return letters;
    }();
    if (!name.isEmpty() && name[0].unicode() < 128 && !name[0].isSpace() && (name.size() == 1 || name[1].unicode() < 128))
        return kAsciiLetters[name[0].unicode()];
    return Avatar::initialOf(name, QStringLiteral("#"));
}

std::optional<QString> textOf(const Json& value) { return textOfValue(value); }
std::optional<QString> textOf(cjson::View value) { return textOfValue(value); }

QString textAt(const Json& object, const char* key, const QString& fallback) { return textAtKey(object, key, fallback); }
QString textAt(cjson::View object, const char* key, const QString& fallback) { return textAtKey(object, key, fallback); }

std::vector<Chip> chipsOf(const Json& contact, const char* key) { return chipsOfList(contact, key); }
std::vector<Chip> chipsOf(cjson::View contact, const char* key) { return chipsOfList(contact, key); }

CrmContact CrmContact::fromJson(const Json& row)
{
    CrmContact c;
    c.setRow(row);
    return c;
}

CrmContact CrmContact::fromJson(const Json& row, QByteArrayView text)
{
    CrmContact c;
    c.rowText = cjson::RowBytes::ofText(text.toByteArray());
    c.readFields(row);
    return c;
}

CrmContact CrmContact::fromJson(cjson::View row)
{
    CrmContact c;
    c.rowText = cjson::RowBytes::within(row);
    c.readFields(row);
    return c;
}

Json CrmContact::row() const
{
    std::optional<Json> parsed = cjson::parse(rowText.bytes());
    return parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
}

void CrmContact::setRow(const Json& row)
{
    rowText = cjson::RowBytes::ofText(cjson::dump(row));
    readFields(row);
}

struct CrmContact::ListTexts {
    cjson::RepeatedTexts stages, tags;
};

namespace {
// Values a row shows as text: texts, numbers and booleans.
template <typename Value>
bool crmShownAsText(const Value& value)
{
    return value.is_string() || value.is_number() || value.is_boolean();
}

// A text-like value as `shape` makes it, shared through `table` when there is one.
template <typename Value, typename Shape>
QString crmRepeatedText(const Value& value, cjson::RepeatedTexts* table, Shape shape)
{
    if constexpr (std::is_same_v<Value, cjson::View>)
        if (table && value.is_string())
            return table->of(value, shape);
    return shape(cjson::toText(value));
}

QString crmAsIs(QString text) { return text; }
}  // namespace

std::vector<CrmContact> CrmContact::listOf(cjson::View list)
{
    ListTexts repeats;
    return cjson::RowBytes::listOf<CrmContact>(list, [&repeats](cjson::View row, cjson::RowBytes bytes) {
        CrmContact c;
        c.rowText = std::move(bytes);
        c.readFields(row, &repeats);
        return c;
    });
}

namespace {
// The members a list row draws from, missing (or null) ones empty: a view of a document, or a
// pointer into a tree.
template <typename Value>
struct CrmRowParts {
    Value uid{}, fullName{}, phone{}, lead{}, leadStage{}, tags{};
};

CrmRowParts<const Json*> crmPartsOf(const Json& row)
{
    return {cjson::find(row, {"uid"}), cjson::find(row, {"full_name"}), cjson::find(row, {"phone_number"}),
            cjson::find(row, {"lead"}), cjson::find(row, {"lead_stage"}), cjson::find(row, {"tags"})};
}

// One pass over the row's members rather than a search per member (a repeated key reads as its
// last value, as find() does).
CrmRowParts<cjson::View> crmPartsOf(cjson::View row)
{
    CrmRowParts<cjson::View> parts;
    for (const cjson::Member m : row.items()) {
        if (m.value.is_null())
            continue;
        const std::string_view key = m.key;
        if (key == "uid")
            parts.uid = m.value;
        else if (key == "full_name")
            parts.fullName = m.value;
        else if (key == "phone_number")
            parts.phone = m.value;
        else if (key == "lead")
            parts.lead = m.value;
        else if (key == "lead_stage")
            parts.leadStage = m.value;
        else if (key == "tags")
            parts.tags = m.value;
    }
    return parts;
}

template <typename Value>
QString crmTextOr(const Value& value)
{
    return value ? textOf(*value).value_or(QString()) : QString();
}
}  // namespace

template <typename Row>
void CrmContact::readFields(const Row& row, ListTexts* repeats)
{
    const auto parts = crmPartsOf(row);
    uid = crmTextOr(parts.uid);
    fullName = crmTextOr(parts.fullName);
    phone = crmTextOr(parts.phone);
    avatar = avatarLetter(fullName);
    // The lead's stage when it is text-like, else the row's own.
    auto stageValue = parts.leadStage;
    if (parts.lead && parts.lead->is_object())
        if (const auto leadStage = cjson::find(*parts.lead, {"stage"}); leadStage && crmShownAsText(*leadStage))
            stageValue = leadStage;
    stage = stageValue && crmShownAsText(*stageValue)
                ? crmRepeatedText(*stageValue, repeats ? &repeats->stages : nullptr, upperCased)
                : QString();
    // The chips' texts only: a row draws no tag colours.
    rowTags.clear();
    cjson::RepeatedTexts* const tagTexts = repeats ? &repeats->tags : nullptr;
    if (parts.tags && parts.tags->is_array()) {
        for (const auto& e : *parts.tags) {
            if (rowTags.size() == 3)
                break;
            if (e.is_object()) {
                const auto title = cjson::find(e, {"title"});
                rowTags.append(title && crmShownAsText(*title) ? crmRepeatedText(*title, tagTexts, crmAsIs) : QString());
            } else if (crmShownAsText(e)) {
                rowTags.append(crmRepeatedText(e, tagTexts, crmAsIs));
            }
        }
    }
}

bool CrmContact::hasUsableUid() const { return !ApiEndpoints::segment(uid).isNull(); }

namespace {
std::optional<qint64> integerId(const Json& row)
{
    const auto it = row.is_object() ? row.find("id") : row.end();
    if (!row.is_object() || it == row.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}
}  // namespace

ContactGroup ContactGroup::fromJson(const Json& row) { return {integerId(row), textAt(row, "title"), row}; }

ContactTag ContactTag::fromJson(const Json& row) { return {integerId(row), textAt(row, "title"), tagColour(row), row}; }

ContactActivity ContactActivity::fromJson(const Json& row)
{
    const auto ts = row.find("timestamp");
    return {textAt(row, "title"), textAt(row, "description"), ts != row.end() ? *ts : Json()};
}

ChannelIdentityLink ChannelIdentityLink::fromJson(const Json& row)
{
    ChannelIdentityLink link;
    link.channel = textAt(row, "channel", QStringLiteral("Channel")).toUpper();
    const auto id = row.find("channel_id");
    if (id != row.end() && !id->is_null())
        link.account = textOf(*id).value_or(QString());
    else
        link.account = textAt(row, "channel_username");
    return link;
}

QString figureText(const Json& object, const char* key)
{
    const Json* value = object.is_object() ? cjson::find(object, {key}) : nullptr;
    if (!value)
        return QStringLiteral("0");
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string&>());
    return QString::fromStdString(value->dump());
}

CustomField CustomField::fromJson(const Json& row)
{
    return {cjson::str(row, {"input_name"}, QStringLiteral("Field")), cjson::str(row, {"input_type"}, QStringLiteral("text"))};
}

QString pipelineStatus(const Json& contact)
{
    const auto it = contact.is_object() ? contact.find("lead_stage") : contact.end();
    const auto text = contact.is_object() && it != contact.end() ? textOf(*it) : std::nullopt;
    return (text ? *text : QStringLiteral("Active Customer")).toUpper();
}

}  // namespace crm
