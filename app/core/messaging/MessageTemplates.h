#pragma once
// The workspace's synced WhatsApp message templates as the senders read them. Kept apart from
// any one screen: the WhatsApp chat and the inbox both pick templates from the same list.
#include "core/json/Json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace templates {

// The sender's reading of a template (name, uid, language and body), kept apart from the
// template browser's record, which reads its keys in another order.
struct MessageTemplate {
    QString name = QStringLiteral("Template");  // "name", else "template_name"
    std::optional<QString> uid;                 // "uid", else "_uid"
    QString language = QStringLiteral("en");
    QString body;                               // "body", else "body_text"; empty when absent
    bool hasBody = false;
    QString title;                              // "title", else the name spelt out in capitals
    QString category = QStringLiteral("UTILITY");

    static MessageTemplate fromJson(const Json& object);
    // What a list row shows under the title.
    QString rowBody() const;
    // The text the inbox shows and sends: the body, or its own greeting when there is none.
    QString inboxBody() const;
};

struct Listing {
    QList<MessageTemplate> templates;
    QString error;  // set when the list could not be had
};

// GET the template list; never throws, every failure is a message in `error` (`fallbackError`
// when the service gave none).
QCoro::Task<Listing> fetch(QString fallbackError = QStringLiteral("Unable to load approved WhatsApp templates from server."));

// The distinct digit strings n of "{{n}}" in `body`, as written ("01" and "1" are two), ordered
// by their value of any length; equal values by their written form.
QStringList placeholdersOf(const QString& body);

// A template's values by placeholder, in the order of `placeholdersOf`: the service reads the
// keys as the digits written in the body.
using Parameters = QList<QPair<QString, QString>>;

// The body with each placeholder replaced, in ascending order, by its trimmed value; an empty
// value leaves its placeholder standing. `values` is keyed by the placeholder's digits.
QString preview(const QString& body, const QStringList& placeholders, const QMap<QString, QString>& values);

}  // namespace templates
