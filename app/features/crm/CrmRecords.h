#pragma once
#include "ui/theme/AppTheme.h"
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/json/RowBytes.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Records of the CRM as the service sends them. A contact keeps its whole row (the profile
// reads keys of its own) beside what its list row draws, read once so painting 10,000 rows
// never touches JSON.
namespace crm {

// Teal, the colour of a tag without a readable colour of its own.
inline const QColor kDefaultTagColour = Palette::teal;

// "#RRGGBB" as an opaque colour; anything else is the default teal.
QColor tagColour(const Json& tag);
QColor tagColour(cjson::View tag);
// The first whole grapheme of `name` upper-cased; "#" when there is none.
QString avatarLetter(const QString& name);
// Text of a value where text belongs: texts as they are, numbers and booleans in text form;
// nothing for null, objects and lists.
std::optional<QString> textOf(const Json& value);
std::optional<QString> textOf(cjson::View value);
// The key's value as text, or `fallback` when absent or not text-like.
QString textAt(const Json& object, const char* key, const QString& fallback = {});
QString textAt(cjson::View object, const char* key, const QString& fallback = {});

// One tag or group as embedded in a contact: its title (an object's "title", or the element
// itself as text) and, for tags, its colour.
struct Chip {
    QString text;
    QColor colour;
};
// The chips of a contact's "tags" or "groups" list; elements that cannot be shown are skipped.
std::vector<Chip> chipsOf(const Json& contact, const char* key);
std::vector<Chip> chipsOf(cjson::View contact, const char* key);

struct CrmContact {
    QString uid;            // empty when missing or not text-like
    QString fullName;       // "full_name", empty when absent or not text
    QString phone;          // "phone_number"
    QString stage;          // the row's stage badge, upper-cased; empty for none
    QStringList rowTags;    // the first three tags' texts
    QString avatar;
    // The record as JSON text: a list of thousands holds a fraction of what their parsed trees
    // would, and only an opened profile reads one back. Read from a reply, it is the row's range
    // of the reply's text, which the list's rows share.
    cjson::RowBytes rowText;

    static CrmContact fromJson(const Json& row);
    // The same, read in place from the reply's document: its text is the row's range there.
    static CrmContact fromJson(cjson::View row);
    // The contacts of the object elements of `list`, in order; texts that repeat down the list
    // (stages, tag titles) are read once and shared by the rows.
    static std::vector<CrmContact> listOf(cjson::View list);
    // The record as sent (an empty object if it was not one).
    Json row() const;
    // Keeps `row` as the record and re-reads the drawn fields from it.
    void setRow(const Json& row);
    // A uid that can be one path segment; without it the profile sends nothing.
    bool hasUsableUid() const;

private:
    struct ListTexts;
    void readFields(cjson::View row, ListTexts* repeats = nullptr);
};

struct ContactGroup {
    std::optional<qint64> id;  // only an integer id can filter
    QString title;
    Json row;
    static ContactGroup fromJson(const Json& row);
};

struct ContactTag {
    std::optional<qint64> id;
    QString title;
    QColor colour;
    Json row;
    static ContactTag fromJson(const Json& row);
};

// What names each record across a list's reloads.
inline QString recordKey(const CrmContact& c) { return c.uid; }
inline QString recordKey(const ContactGroup& g) { return g.id ? QString::number(*g.id) : g.title; }
inline QString recordKey(const ContactTag& t) { return t.id ? QString::number(*t.id) : t.title; }

struct ContactActivity {
    QString title;
    QString description;
    Json timestamp;
    static ContactActivity fromJson(const Json& row);
};

struct ChannelIdentityLink {
    QString channel;   // upper-cased, "CHANNEL" when absent
    QString account;   // "channel_id", else "channel_username", else empty
    bool isInstagram() const { return channel.contains(QLatin1String("INSTA")); }
    static ChannelIdentityLink fromJson(const Json& row);
};

// A figure or count as received: integers in digits, reals in their shortest form ("1500.0"
// stays), texts unchanged; "0" when missing or null.
QString figureText(const Json& object, const char* key);

// One custom-field definition.
struct CustomField {
    QString name;  // "input_name", else "Field"
    QString type;  // "input_type", else "text"
    static CustomField fromJson(const Json& row);
};
// A field is named by its input name.
inline QString recordKey(const CustomField& f) { return f.name; }

// The analytics figures: each object is absent when its request gave none.
struct CrmFigures {
    std::optional<Json> segments;
    std::optional<Json> dashboard;
};

// The profile's stage badge: "lead_stage" upper-cased, or "ACTIVE CUSTOMER".
QString pipelineStatus(const Json& contact);

}  // namespace crm
