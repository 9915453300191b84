#include "core/templates/MessageTemplate.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

template <typename Row>
std::optional<QString> rawText(const Row& row, const char* key)
{
    const auto value = cjson::find(row, {key});
    if (!value)
        return std::nullopt;
    return cjson::toText(*value);
}

template <typename Row>
void readShown(MessageTemplate& t, const Row& r)
{
    t.cardName = cjson::str(r, {"name", "template_name"}, QStringLiteral("Template"));
    t.cardLanguage = cjson::str(r, {"language"}, QStringLiteral("en_US"));
    t.cardBody = cjson::str(r, {"body_text"});
    if (t.cardBody.isEmpty())
        t.cardBody = templates::kPreviewBody;
    t.cardCategory = cjson::str(r, {"category"}, QStringLiteral("UTILITY"));
    t.cardStatus = cjson::str(r, {"status"}, QStringLiteral("APPROVED"));
    t.category = rawText(r, "category");
    t.status = rawText(r, "status");
    t.searchName = rawText(r, "name").value_or(QString()).toLower();
    t.searchBody = rawText(r, "body_text").value_or(QString()).toLower();
    t.uid = cjson::str(r, {"_uid", "uid"});
    t.sheetName = cjson::str(r, {"template_name", "name"}, QStringLiteral("Template"));
    t.sheetLanguage = cjson::str(r, {"language"}, QStringLiteral("en"));
    t.sheetBody = cjson::str(r, {"body_text", "message", "body"});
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
