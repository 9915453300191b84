#pragma once
#include <QMargins>
#include <QScrollArea>  // complete: callers add the returned area to layouts as a widget

class QLayout;
class QWidget;

// Layout pieces the pages share.
namespace Layouts {

// `column` in a frameless scroll area, at most `maxWidth` wide and centred on wide windows, so
// forms and cards keep a readable line length; `margins` around it inside the scrolled canvas
// (`scroll->widget()`).
QScrollArea* scrollColumn(QWidget* column, int maxWidth = 880, const QMargins& margins = QMargins(16, 16, 16, 16));

// Empties a layout that is rebuilt from new data: its widgets are hidden at once and deleted
// later (one may be sending the signal that rebuilds it), nested layouts go with them.
void clear(QLayout* layout);

}  // namespace Layouts
