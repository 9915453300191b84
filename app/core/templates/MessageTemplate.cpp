#include "core/templates/MessageTemplate.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// One key of the row, read once: its text form when present (not null), and whether str()
// would show it (no object or list).
struct TemplateField {
    bool present = false;
    bool scalar = false;
    QString text;
};

template <typename Row>
TemplateField templateField(const Row& row, const char* key)
{
    TemplateField f;
    const auto value = cjson::find(row, {key});
    if (!value)
        return f;
    f.present = true;
    f.scalar = !value->is_object() && !value->is_array();
    f.text = cjson::toText(*value);
    return f;
}

// As str() reads the keys in order: the first present one's text, or `fallback` when there is
// none or it is an object or a list.
QString firstShown(std::initializer_list<const TemplateField*> fields, const QString& fallback)
{
    for (const TemplateField* f : fields)
        if (f->present)
            return f->scalar ? f->text : fallback;
    return fallback;
}

std::optional<QString> rawText(const TemplateField& f) { return f.present ? std::optional<QString>(f.text) : std::nullopt; }

// Each key is turned into text once; the readings that share it share the text.
template <typename Row>
void readShown(MessageTemplate& t, const Row& r)
{
    const TemplateField name = templateField(r, "name");
    const TemplateField templateName = templateField(r, "template_name");
    const TemplateField language = templateField(r, "language");
    const TemplateField bodyText = templateField(r, "body_text");
    const TemplateField category = templateField(r, "category");
    const TemplateField status = templateField(r, "status");
    t.cardName = firstShown({&name, &templateName}, QStringLiteral("Template"));
    t.cardLanguage = firstShown({&language}, QStringLiteral("en_US"));
    t.cardBody = firstShown({&bodyText}, {});
    if (t.cardBody.isEmpty())
        t.cardBody = templates::kPreviewBody;
    t.cardCategory = firstShown({&category}, QStringLiteral("UTILITY"));
    t.cardStatus = firstShown({&status}, QStringLiteral("APPROVED"));
    t.category = rawText(category);
    t.status = rawText(status);
    t.searchName = name.text;
    t.searchBody = bodyText.text;
    t.uid = cjson::str(r, {"_uid", "uid"});
    t.sheetName = firstShown({&templateName, &name}, QStringLiteral("Template"));
    t.sheetLanguage = firstShown({&language}, QStringLiteral("en"));
    t.sheetBody = bodyText.present ? firstShown({&bodyText}, {}) : cjson::str(r, {"message", "body"});
}

}  // namespace

MessageTemplate MessageTemplate::fromJson(const Json& row)
{
    MessageTemplate t;
    t.rowText = cjson::dump(row);
    readShown(t, row);
    return t;
}

MessageTemplate MessageTemplate::fromJson(cjson::View row)
{
    MessageTemplate t;
    t.rowText = row.source().toByteArray();
    readShown(t, row);
    return t;
}

Json MessageTemplate::row() const
{
    std::optional<Json> parsed = cjson::parse(rowText);
    return parsed ? std::move(*parsed) : Json();
}

bool MessageTemplate::passes(const QString& categoryFilter, const QString& statusFilter, const QString& search) const
{
    if (categoryFilter != templates::kAll && category != categoryFilter)
        return false;
    if (statusFilter != templates::kAll && status != statusFilter)
        return false;
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || searchName.contains(needle) || searchBody.contains(needle);
}

namespace templates {

std::vector<qint64> placeholders(const QString& body)
{
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([0-9]+)\\}\\}"));
    std::vector<qint64> out;
    for (auto it = pattern.globalMatch(body); it.hasNext();) {
        bool ok = false;
        qint64 n = it.next().capturedView(1).toLongLong(&ok);
        if (!ok)
            n = 1;  // too long for 64 bits
        if (std::find(out.begin(), out.end(), n) == out.end())
            out.push_back(n);
    }
    return out;
}

}  // namespace templates
