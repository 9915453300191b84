/*
 * Asks for a template's placeholder values in a self-deleting FormDialog, with one line edit per
 * placeholder in the order placeholdersOf returns them. The dialog's action collects the trimmed
 * values, builds the filled text with templates::preview, and posts the send callback to the next
 * turn of the event loop, guarded by a QPointer on the parent.
 */
#include "shared/messaging/TemplateParameters.h"

#include "shared/controls/Labels.h"
#include "shared/dialogs/Sheets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace TemplateParameters {

void ask(QWidget* parent, const QString& templateName, const QString& body, const QString& customerName, Send send)
{
    const QStringList placeholders = templates::placeholdersOf(body);
    // Without placeholders, send runs synchronously inside ask, with empty parameters and the
    // unchanged body.
    if (placeholders.isEmpty()) {
        send({}, body);
        return;
    }
    auto* dialog = new FormDialog(parent, QStringLiteral("Template Parameters: ") + templateName,
                                  QStringLiteral("Send Template"));
    dialog->setObjectName(QStringLiteral("templateParameters"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QLabel* shown = Labels::wrapped(body);
    shown->setObjectName(QStringLiteral("templateBody"));
    shown->setProperty("quoted", true);
    dialog->body()->addWidget(shown);
    dialog->body()->addWidget(Labels::plain(QStringLiteral("Provide values for placeholders:"), QStringLiteral("value")));
    QList<QLineEdit*> fields;
    for (const QString& n : placeholders) {
        dialog->body()->addWidget(Labels::plain(QStringLiteral("Placeholder {{%1}}").arg(n), QStringLiteral("caption")));
        // Only placeholder "1" is prefilled with the customer name; the others start empty.
        auto* field = new QLineEdit(n == u"1" ? customerName : QString());
        field->setObjectName(QStringLiteral("placeholder_") + n);
        dialog->body()->addWidget(field);
        fields << field;
    }
    QPointer<QWidget> owner(parent);
    dialog->setAction([owner, fields, placeholders, body, send]() -> QCoro::Task<bool> {
        templates::Parameters parameters;
        QMap<QString, QString> values;
        for (qsizetype i = 0; i < placeholders.size(); ++i) {
            const QString value = fields[i]->text().trimmed();
            parameters.append({placeholders[i], value});
            values.insert(placeholders[i], value);
        }
        const QString filled = templates::preview(body, placeholders, values);
        // The dialog closes first; the send belongs to the page.
        QTimer::singleShot(0, owner, [owner, parameters, filled, send] {
            if (owner)
                send(parameters, filled);
        });
        co_return true;
    });
    dialog->open();
    // There is at least one field, because the empty case returned above.
    fields.first()->setFocus();
}

}  // namespace TemplateParameters
