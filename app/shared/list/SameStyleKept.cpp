/*
 * Filters style-change events on the lists it was given: a style change that leaves a list's font
 * equal to the one recorded here at construction is swallowed, so the list never sees it. Every
 * other event passes on.
 */
#include "shared/list/SameStyleKept.h"

#include <QEvent>
#include <QWidget>

SameStyleKept::SameStyleKept(std::initializer_list<QWidget*> lists)
{
    for (QWidget* list : lists)
        if (list) {
            _fonts.append({list, list->font()});
            list->installEventFilter(this);
        }
}

SameStyleKept::~SameStyleKept()
{
    for (const auto& [list, font] : std::as_const(_fonts))
        if (list)
            list->removeEventFilter(this);
}

bool SameStyleKept::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::StyleChange)
        return false;
    for (const auto& [list, font] : std::as_const(_fonts))
        if (list == watched)
            return list->font() == font;
    return false;
}
