#pragma once
#include <QString>

class QAction;
class QWidget;

// Tooltips whose text is shown exactly as written: Qt renders a tooltip that looks like markup
// as rich text, so service or customer text goes through here. The text is capped like a
// label's (cappedServiceText).
namespace Tooltips {
// The tooltip form of `text`: rich text that shows the capped `text` as typed (an empty text
// stays empty).
QString plainForm(const QString& text);
void setPlain(QWidget* widget, const QString& text);
void setPlain(QAction* action, const QString& text);
}  // namespace Tooltips
