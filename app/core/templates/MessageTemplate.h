#pragma once
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/json/RowBytes.h"
#include "core/json/SearchText.h"

#include <QByteArray>

#include <QString>
#include <vector>

// One WhatsApp message template as the service lists it. The template browser and the
// campaign sheet read the same record with different keys and defaults, so both readings are
// here, next to the one placeholder rule they share. The conversation pickers keep their own.
struct MessageTemplate {
    // The record as JSON text, within its reply's text when read from a list: a list of
    // thousands holds a fraction of what their parsed trees would.
    cjson::RowBytes rowText;

    // The browser's card.
    QString cardName;      // "name", else "template_name", else "Template"
    QString cardLanguage;  // "language", else "en_US"
    QString cardBody;      // "body_text" only; the preview text when absent or empty
    QString cardCategory;  // "category", else "UTILITY"
    QString cardStatus;    // "status" as it came, else "APPROVED"

    // The browser's filters compare the raw values exactly: a missing key never matches.
    std::optional<QString> category;
    std::optional<QString> status;
    cjson::SearchText searchName;  // "name", empty when absent
    cjson::SearchText searchBody;  // "body_text"

    // The campaign sheet.
    QString uid;          // "_uid", else "uid", else empty
    QString sheetName;    // "template_name", else "name", else "Template"
    QString sheetLanguage;  // "language", else "en"
    QString sheetBody;    // "body_text", else "message", else "body", else empty

    static MessageTemplate fromJson(const Json& row);
    // The same, read in place from the reply's document, keeping the row's own bytes there.
    static MessageTemplate fromJson(cjson::View row);
    // The object elements of a list, in order; rows share the reply's text.
    static std::vector<MessageTemplate> listOf(cjson::View list);
    // The record as sent.
    Json row() const;

    // Passes the category and status filters ("ALL" lets everything through) and the
    // trimmed search text, matched without case in "name" or "body_text".
    bool passes(const QString& categoryFilter, const QString& statusFilter, const QString& search) const;
};
// What names a template across a list's reloads: its uid, else its name and language.
inline QString recordKey(const MessageTemplate& t)
{
    return t.uid.isEmpty() ? t.cardName + QLatin1Char('\x1f') + t.cardLanguage : t.uid;
}

namespace templates {

inline const QString kAll = QStringLiteral("ALL");
inline const QString kPreviewBody = QStringLiteral("Preview of approved WhatsApp Cloud template body format.");

// The placeholder numbers of a body in order of first appearance, each once. A placeholder is
// "{{" digits "}}" with nothing else inside; leading zeros do not count, and a number too
// large for 64 bits reads as 1.
std::vector<qint64> placeholders(const QString& body);

}  // namespace templates
