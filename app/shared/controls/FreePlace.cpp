/*
 * Finds a place for an overlay rectangle in a window where it covers no widget the user acts on.
 * isControl decides what counts as such a widget, and shownIn clips each one to the part that is
 * visible in the host. top collects the visible parts that share columns with the wanted
 * rectangle, tries a short list of candidate tops, and keeps the free one nearest the asked-for
 * top.
 */
#include "shared/controls/FreePlace.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

bool FreePlace::isControl(const QWidget* widget)
{
    // Every button kind (check and radio included), field, drop-down, spin box, slider and tab row
    // counts; text areas are decided below by their read-only state.
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget))
        return true;
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    return false;
}

QRect FreePlace::shownIn(const QWidget* widget, const QWidget* host)
{
    QRect shown(widget->mapTo(host, QPoint()), widget->size());
    // Intersecting with each ancestor up to host removes what a scrolled viewport hides; a widget
    // scrolled fully out of view gives an empty rectangle.
    for (const QWidget* p = widget->parentWidget(); p && p != host; p = p->parentWidget())
        shown &= QRect(p->mapTo(host, QPoint()), p->size());
    return shown;
}

std::optional<int> FreePlace::top(QWidget* host, const QRect& wanted, int highest, int lowest, const QWidget* self)
{
    QList<QRect> controls;
    for (QWidget* widget : host->findChildren<QWidget*>()) {
        // Skips the overlay and what it holds, widgets of other windows, hidden widgets and
        // anything that is not a control.
        if (widget == self || (self && self->isAncestorOf(widget)) || widget->window() != host
            || !widget->isVisibleTo(host) || !isControl(widget))
            continue;
        const QRect shown = shownIn(widget, host);
        // Only controls overlapping wanted's columns can be covered, since top only moves the
        // rectangle up or down.
        if (shown.isValid() && shown.left() < wanted.right() && shown.right() > wanted.left())
            controls.append(shown);
    }
    const auto covers = [&controls, &wanted](int top) {
        const QRect at(wanted.left(), top, wanted.width(), wanted.height());
        return std::any_of(controls.cbegin(), controls.cend(), [&at](const QRect& c) { return c.intersects(at); });
    };
    // Where it was asked for, else just above or below a control, or at either end (over a
    // title, say) when the window is a column of controls with no gap its height.
    constexpr int kGap = 8;
    // std::max keeps the clamp range valid when lowest is above highest.
    QList<int> tops{std::clamp(wanted.top(), highest, std::max(highest, lowest)), highest + kGap, highest, lowest};
    for (const QRect& c : controls)
        tops << c.top() - kGap - wanted.height() << c.bottom() + 1 + kGap;
    std::optional<int> best;
    // Example: highest 0, lowest 400, wanted top 100 and height 30, one control spanning y 90 to
    // 120. Candidate 100 covers it. Candidate 52 (90 - 8 - 30) is 48 away and candidate 129 (120 +
    // 1 + 8) is 29 away, so 129 is chosen. On a tie the earlier candidate stays.
    for (int top : tops)
        if (top >= highest && top <= lowest && !covers(top)
            && (!best || std::abs(top - wanted.top()) < std::abs(*best - wanted.top())))
            best = top;
    return best;
}
