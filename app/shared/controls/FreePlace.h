#pragma once
#include <QRect>
#include <optional>

class QWidget;

// Where a note or a bar laid over a window stands without covering what the user acts on.
namespace FreePlace {

// What the user acts on: buttons, fields, drop-downs, sliders and tabs (a note over a list's
// text or a page's background is fine, one over its buttons is not).
bool isControl(const QWidget* widget);

// The part of `widget` shown inside `host`: clipped by every parent on the way (a scrolled
// page's viewport).
QRect shownIn(const QWidget* widget, const QWidget* host);

// The top between `highest` and `lowest` nearest `wanted`'s own at which `wanted` covers no
// control of `host` (`self` and what it holds aside); none when every such place covers one.
std::optional<int> top(QWidget* host, const QRect& wanted, int highest, int lowest, const QWidget* self);

}  // namespace FreePlace
