/*
 * Turns a JSON row into a MessageTemplate with fields for both its card and its sheet, and filters
 * templates for the list. tkRead reads each key once into a TemplateField. Name, template name,
 * bodies and uid come from the row's own text block, while language, category and status come from
 * the shared repeats table. Every shown field is then filled by firstShown with its fallback.
 * fromJson and listOf differ only in how the row's bytes are kept for row(). placeholders lists
 * the numbered slots in a body.
 */
#include "core/templates/MessageTemplate.h"

#include "core/json/RecordTexts.h"
#include "core/json/RepeatedTexts.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>

namespace {

// Indexes into kTemplateKeys, so the two lists must stay in the same order.
enum TemplateKey { tkName, tkTemplateName, tkLanguage, tkBodyText, tkCategory, tkStatus, tkUidMark, tkUid, tkMessage, tkBody };
constexpr std::string_view kTemplateKeys[]{"name",   "template_name", "language", "body_text", "category",
                                           "status", "_uid",          "uid",      "message",   "body"};

// One key of the row, read once: its text form when present (not null), and whether str()
// would show it (no object or list). The readings that show the same key share its text.
struct TemplateField {
    bool present = false;
    bool scalar = false;
    QString text;
};

template <typename Texts>
TemplateField tkField(cjson::View value, Texts& texts)
{
    if (!cjson::present(value))
        return {};
    // With the repeats table only strings go through it; other scalars are converted directly.
    if constexpr (std::is_same_v<Texts, cjson::RepeatedTexts>)
        return {true, cjson::readsAsText(value), value.is_string() ? texts.of(value) : cjson::toText(value)};
    else
        return {true, cjson::readsAsText(value), texts.text(value)};
}

// As str() reads the keys in order: the first present one's text, or `fallback` when there is
// none or it is an object or a list.
QString firstShown(std::initializer_list<const TemplateField*> fields, const QString& fallback)
{
    // The first present field decides even when it cannot be shown: a name that is an object gives
    // the fallback, not the template name.
    for (const TemplateField* f : fields)
        if (f->present)
            return f->scalar ? f->text : fallback;
    return fallback;
}

// Category and status keep a missing key apart from an empty text, and passes relies on that
// difference.
std::optional<QString> rawText(const TemplateField& f) { return f.present ? std::optional<QString>(f.text) : std::nullopt; }

// Fills a fresh template where it stands in its list.
void tkRead(MessageTemplate& t, cjson::View r, cjson::RepeatedTexts& repeats)
{
    static const QString kTemplate = QStringLiteral("Template"), kEnUs = QStringLiteral("en_US"),
                         kEn = QStringLiteral("en"), kUtility = QStringLiteral("UTILITY"),
                         kApproved = QStringLiteral("APPROVED");
    const auto v = cjson::membersOf<kTemplateKeys>(r);
    // The row's own texts share one block; a body the row lacks is read from "message" or "body".
    const cjson::View uid = cjson::present(v[tkUidMark]) ? v[tkUidMark] : v[tkUid];
    const bool hasBody = cjson::present(v[tkBodyText]);
    // The alternative body is looked at only when "body_text" is missing: "message" first, then
    // "body".
    const cjson::View otherBody = hasBody ? cjson::View() : cjson::present(v[tkMessage]) ? v[tkMessage] : v[tkBody];
    const std::array<cjson::View, 5> own{v[tkName], v[tkTemplateName], v[tkBodyText], uid, otherBody};
    cjson::RecordTexts texts(own);
    const TemplateField name = tkField(v[tkName], texts);
    const TemplateField templateName = tkField(v[tkTemplateName], texts);
    const TemplateField bodyText = tkField(v[tkBodyText], texts);
    const TemplateField language = tkField(v[tkLanguage], repeats);
    const TemplateField category = tkField(v[tkCategory], repeats);
    const TemplateField status = tkField(v[tkStatus], repeats);
    t.cardName = firstShown({&name, &templateName}, kTemplate);
    t.cardLanguage = firstShown({&language}, kEnUs);
    t.cardBody = firstShown({&bodyText}, {});
    // An empty or missing body shows the preview body on the card instead.
    if (t.cardBody.isEmpty())
        t.cardBody = templates::kPreviewBody;
    t.cardCategory = firstShown({&category}, kUtility);
    t.cardStatus = firstShown({&status}, kApproved);
    t.category = rawText(category);
    t.status = rawText(status);
    t.searchName = name.text;
    t.searchBody = bodyText.text;
    const TemplateField uidField = tkField(uid, texts);
    t.uid = firstShown({&uidField}, {});
    // The sheet prefers the template name and falls back to "en"; the card prefers the name and
    // falls back to "en_US".
    t.sheetName = firstShown({&templateName, &name}, kTemplate);
    t.sheetLanguage = firstShown({&language}, kEn);
    const TemplateField other = tkField(otherBody, texts);
    // A "body_text" that is present but is an object leaves the sheet body empty rather than
    // trying "message".
    t.sheetBody = firstShown({hasBody ? &bodyText : &other}, {});
}

}  // namespace

MessageTemplate MessageTemplate::fromJson(const Json& row) { return cjson::readAsDocument<MessageTemplate>(row); }

MessageTemplate MessageTemplate::fromJson(cjson::View row)
{
    return cjson::recordInPlace<MessageTemplate, cjson::RepeatedTexts>(
        row, [](MessageTemplate& t, cjson::View r, cjson::RepeatedTexts& repeats) {
            t.rowText = cjson::RowBytes::of(r);
            tkRead(t, r, repeats);
        });
}

std::vector<MessageTemplate> MessageTemplate::listOf(cjson::View list)
{
    return cjson::recordsInPlace<MessageTemplate, cjson::RepeatedTexts>(
        list, [](MessageTemplate& t, cjson::View row, cjson::RepeatedTexts& repeats) {
            t.rowText = cjson::RowBytes::within(row);  // shares the reply's text
            tkRead(t, row, repeats);
        });
}

Json MessageTemplate::row() const
{
    const std::optional<cjson::Document> parsed = rowText.read();
    // When the stored text cannot be read back, an empty Json is returned.
    return parsed ? parsed->root().toJson() : Json();
}

bool MessageTemplate::passes(const QString& categoryFilter, const QString& statusFilter, const QString& search) const
{
    // A template without a category never matches a specific filter, because an empty optional
    // differs from every text.
    if (categoryFilter != templates::kAll && category != categoryFilter)
        return false;
    if (statusFilter != templates::kAll && status != statusFilter)
        return false;
    // A search that is blank after trimming passes every template.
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
        // Leading zeros fold into one number: "{{01}}" and "{{1}}" both give 1.
        qint64 n = it.next().capturedView(1).toLongLong(&ok);
        if (!ok)
            n = 1;  // too long for 64 bits
        // Each number is kept once, in order of first appearance: "{{2}} {{1}} {{2}}" gives 2, 1.
        if (std::find(out.begin(), out.end(), n) == out.end())
            out.push_back(n);
    }
    return out;
}

}  // namespace templates
