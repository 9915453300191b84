#pragma once
// The one dialog both conversations ask a template's placeholder values in.
#include "core/messaging/MessageTemplates.h"

#include <QString>
#include <functional>

class QWidget;

namespace TemplateParameters {

// What goes out: the values by placeholder (empty when the body has none) and the text the
// customer reads, the body with each filled placeholder replaced.
using Send = std::function<void(templates::Parameters parameters, QString filled)>;

// Asks over `parent` for every placeholder of `body`, "{{1}}" prefilled with `customerName`,
// and calls `send` once the dialog has closed; a body without placeholders is sent at once.
// Nothing is sent when the dialog is cancelled or `parent` goes first.
void ask(QWidget* parent, const QString& templateName, const QString& body, const QString& customerName, Send send);

}  // namespace TemplateParameters
