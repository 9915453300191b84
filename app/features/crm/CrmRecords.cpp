/*
 * Reads CRM records from JSON into the screen's value types. Each public helper takes either a
 * Json or a cjson::View and forwards to one template, so both forms read the same way. CrmContact
 * keeps its row's raw bytes in rowText and reads its list fields (uid, name, phone, avatar letter,
 * stage, up to three tag titles) through readFields; row() parses those bytes back. listOf reads a
 * whole list with one ListTexts table, so repeated stage and tag texts are shared across its rows.
 * Groups, tags, activities, channel links and custom fields are read from Json with fallbacks for
 * missing members.
 */
#include "features/crm/CrmRecords.h"

#include "shared/controls/Avatar.h"

#include "core/api/ApiEndpoints.h"
#include "core/json/RecordTexts.h"
#include "core/json/RepeatedTexts.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace crm {

namespace {
// Accepts only exactly "#RRGGBB". For example, "#1A2B3C" gives that colour with full alpha, while
// "1A2B3C", "#FFF" or a non-object tag give kDefaultTagColour.
template <typename Object>
QColor tagColourOf(const Object& tag)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString text = tag.is_object() ? textAt(tag, "bg_color") : QString();
    if (!hex.match(text).hasMatch())
        return kDefaultTagColour;
    return QColor::fromRgb(QRgb(0xFF000000u | text.mid(1).toUInt(nullptr, 16)));
}

// Strings, numbers and booleans read as text; null, arrays and objects give nullopt.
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
    // An array or object member also gives the fallback, since textOf has no text for it.
    const auto value = cjson::find(object, {key});
    return value ? textOf(*value).value_or(fallback) : fallback;
}

// As toUpper(), with ASCII texts (nearly every stage) changed in place without the case tables.
QString upperCased(QString text)
{
    // For example, "new_lead" becomes "NEW_LEAD" in place, with "_" untouched. A single non-ASCII
    // character sends the whole text through toUpper().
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
    // A missing or non-array member gives no chips. Object entries take their title and colour,
    // text-like entries take the default colour, and any other entry is skipped.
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
    // The fast path needs a non-space ASCII first character followed by an ASCII one (or nothing).
    // For example, "rahul" gives "R", while a leading space or a non-ASCII neighbour, which could
    // be a combining mark, goes to Avatar::initialOf with "#" as its fallback.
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
    // Serializes the Json and reads it back, so these fields come from the same reader as a list
    // row's.
    CrmContact c;
    c.setRow(row);
    return c;
}

CrmContact CrmContact::fromJson(cjson::View row)
{
    CrmContact c;
    c.rowText = cjson::RowBytes::within(row);
    c.readFields(row);
    return c;
}

// Parses the kept bytes again; a parse failure or non-object text gives an empty object.
Json CrmContact::row() const
{
    std::optional<Json> parsed = cjson::parse(rowText.bytes());
    return parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
}

void CrmContact::setRow(const Json& row)
{
    // The record's text is kept anyway: its fields are read from it as a reply's rows are.
    rowText = cjson::RowBytes::ofText(cjson::dump(row));
    const std::optional<cjson::Document> read = rowText.read();
    // Text that cannot be read leaves the fields as read from an empty View.
    readFields(read ? read->root() : cjson::View());
}

struct CrmContact::ListTexts {
    // One table per list for stage texts and one for tag titles, so equal texts across rows can be
    // shared.
    cjson::FewRepeatedTexts stages, tags;
};

namespace {
// A text-like value as `shape` makes it, shared through `table` when there is one.
template <typename Shape>
QString crmRepeatedText(cjson::View value, cjson::FewRepeatedTexts* table, Shape shape)
{
    // Only strings go through the table; numbers and booleans are converted and shaped again on
    // each call.
    if (table && value.is_string())
        return table->of(value, shape);
    return shape(cjson::toText(value));
}

// The shape for tag titles, which are kept as they are.
QString crmAsIs(QString text) { return text; }
}  // namespace

std::vector<CrmContact> CrmContact::listOf(cjson::View list)
{
    // A fresh table per call, so texts are shared within one list only.
    ListTexts repeats;
    return cjson::RowBytes::listOf<CrmContact>(list, [&repeats](cjson::View row, cjson::RowBytes bytes) {
        CrmContact c;
        c.rowText = std::move(bytes);
        cjson::prefetchAfter(row);
        c.readFields(row, &repeats);
        return c;
    });
}

namespace {
// The members a list row draws from, in the order of their keys below.
enum CrmRowKey { crmUid, crmFullName, crmPhone, crmLead, crmLeadStage, crmTags };
// The order must match CrmRowKey, since readFields indexes the members with those enum values.
constexpr std::string_view kCrmRowKeys[]{"uid", "full_name", "phone_number", "lead", "lead_stage", "tags"};
}  // namespace

void CrmContact::readFields(cjson::View row, ListTexts* repeats)
{
    const auto v = cjson::membersOf<kCrmRowKeys>(row);
    // The row's own texts share one block; stages and tag titles come from the list's table.
    cjson::RecordTexts texts(v, [&v](size_t k) { return k <= crmPhone && cjson::readsAsText(v[k]); });
    const auto textOr = [&texts](cjson::View value) { return cjson::readsAsText(value) ? texts.text(value) : QString(); };
    uid = textOr(v[crmUid]);
    fullName = textOr(v[crmFullName]);
    phone = textOr(v[crmPhone]);
    avatar = avatarLetter(fullName);
    // The lead's stage when it is text-like, else the row's own.
    cjson::View stageValue = v[crmLeadStage];
    // A text-like lead.stage wins over the row's own. For example, lead {"stage":"qualified"} with
    // lead_stage "new_lead" gives "QUALIFIED".
    if (v[crmLead].is_object())
        if (const cjson::View leadStage = v[crmLead].member("stage"); cjson::readsAsText(leadStage))
            stageValue = leadStage;
    stage = cjson::readsAsText(stageValue)
                ? crmRepeatedText(stageValue, repeats ? &repeats->stages : nullptr, upperCased)
                : QString();
    // The chips' texts only: a row draws no tag colours.
    rowTags.clear();
    cjson::FewRepeatedTexts* const tagTexts = repeats ? &repeats->tags : nullptr;
    // Keeps at most three titles. Entries that are neither objects nor text-like are skipped and
    // do not count, while an object whose title is not text counts as an empty title.
    if (const cjson::View tags = v[crmTags]; tags.is_array() && !tags.empty()) {
        rowTags.reserve(qsizetype(std::min<size_t>(tags.size(), 3)));
        for (const cjson::View e : tags) {
            if (rowTags.size() == 3)
                break;
            if (e.is_object()) {
                const cjson::View title = e.member("title");
                rowTags.append(cjson::readsAsText(title) ? crmRepeatedText(title, tagTexts, crmAsIs) : QString());
            } else if (cjson::readsAsText(e)) {
                rowTags.append(crmRepeatedText(e, tagTexts, crmAsIs));
            }
        }
    }
}

bool CrmContact::hasUsableUid() const { return !ApiEndpoints::segment(uid).isNull(); }

namespace {
std::optional<qint64> integerId(const Json& row)
{
    // Only an integer-typed id counts; "12" as a string or 12.5 gives nullopt.
    const auto it = row.is_object() ? row.find("id") : row.end();
    if (!row.is_object() || it == row.end() || !it->is_number_integer())
        return std::nullopt;
    return cjson::wholeValue(*it);
}
}  // namespace

ContactGroup ContactGroup::fromJson(const Json& row) { return {integerId(row), textAt(row, "title"), row}; }

ContactTag ContactTag::fromJson(const Json& row) { return {integerId(row), textAt(row, "title"), tagColour(row), row}; }

ContactActivity ContactActivity::fromJson(const Json& row)
{
    const auto ts = row.find("timestamp");
    // A missing timestamp is kept as a null Json.
    return {textAt(row, "title"), textAt(row, "description"), ts != row.end() ? *ts : Json()};
}

ChannelIdentityLink ChannelIdentityLink::fromJson(const Json& row)
{
    ChannelIdentityLink link;
    // A missing or non-text channel reads as "CHANNEL".
    link.channel = textAt(row, "channel", QStringLiteral("Channel")).toUpper();
    const auto id = row.find("channel_id");
    // A non-null channel_id wins even when it is not text-like (it then gives an empty account);
    // only a missing or null id falls back to channel_username.
    if (id != row.end() && !id->is_null())
        link.account = textOf(*id).value_or(QString());
    else
        link.account = textAt(row, "channel_username");
    return link;
}

QString figureText(const Json& object, const char* key)
{
    const Json* value = object.is_object() ? cjson::find(object, {key}) : nullptr;
    // A missing member or a non-object gives "0". A string is returned as it is, and any other
    // value as its JSON text; for example, 3.5 gives "3.5" and true gives "true".
    if (!value)
        return QStringLiteral("0");
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string&>());
    return QString::fromStdString(value->dump());
}

CustomField CustomField::fromJson(const Json& row)
{
    // Defaults to "Field" and "text" when the members are missing.
    return {cjson::str(row, {"input_name"}, QStringLiteral("Field")), cjson::str(row, {"input_type"}, QStringLiteral("text"))};
}

QString pipelineStatus(const Json& contact)
{
    // Reads only the top-level lead_stage, not lead.stage as readFields does. Anything without
    // text gives "ACTIVE CUSTOMER".
    const auto it = contact.is_object() ? contact.find("lead_stage") : contact.end();
    const auto text = contact.is_object() && it != contact.end() ? textOf(*it) : std::nullopt;
    return (text ? *text : QStringLiteral("Active Customer")).toUpper();
}

}  // namespace crm
