#pragma once
#include <QList>
#include <QPointer>

class QAbstractItemView;
class QEvent;
class QWidget;

// Where the focus a widget holds came from, and whether it shows its ring. Installed once on
// the application.
//
// The ring follows the keyboard, as the desktop does: a window opened from the keyboard shows it
// (a dialog on the button it opens on), one opened by a click shows it once the keyboard is used
// in it (Tab, an arrow key, Alt or a shortcut), and a mouse press in a window hides it until the
// keyboard moves again, also where the program then moves the focus itself. Buttons draw the ring
// over their own edge and never change size for it; a control that paints itself asks
// showsRing(). The property "keyboardFocus" is true on the button that shows it, for style rules
// that add to the ring. Tab rows, radio buttons and sliders get the same ring; scroll areas, which
// cannot show the focus, are no Tab stops.
//
// The program never puts the focus on a control the user did not choose. When what holds it is
// hidden, disabled or deleted, or a window comes back to the front and what held its focus has
// gone, Qt would hand it to the next control of the window's chain (a title bar's button, the
// next row's Delete): instead it goes to the nearest list or page around that control that is
// still shown, and back to the control itself when it comes back before the user moved it (a
// button busy with its request). A window opens on a control that changes or deletes nothing.
namespace FocusOrigin {
void install();
// Whether `widget` holds the focus (itself or a part of it) and the user gave it: a click, Tab
// or a shortcut, not a dialog opening on it or a page moving it there.
bool chosenByUser(const QWidget* widget);
// Whether `widget` holds the focus and its window shows the keyboard's ring.
bool showsRing(const QWidget* widget);

// Whether `widget` is marked as one that destroys or removes something ("destructive"): it never
// takes the focus nor Return unasked.
bool isDestructive(const QWidget* widget);
// Whether pressing `widget` sends a request: the kit's loading buttons (CorvaniButton,
// BusyButton) and any button the action helper has shown busy.
bool sendsRequest(const QWidget* widget);
void markSendsRequest(QWidget* widget);
// Whether pressing or toggling `widget` at once changes or deletes a record: a destructive
// control, a switch, one that sends a request, or one marked "changesState". No window or sheet
// opens on one, and no focus the program moves or passes on lands on one.
bool changesState(const QWidget* widget);
// Whether `view`'s current row is the one the user last moved to or pressed, and still holds
// the record it held then, also after a reload that kept that record current. A row the program
// made current otherwise (the neighbour of a record gone, a first row) is not: a view's own key
// that changes its row's record acts only on a record the user chose.
bool rowChosenByUser(const QAbstractItemView* view);

// Where the focus was: a control and the lists and pages around it, to give the focus back to.
class Place {
public:
    Place() = default;
    explicit Place(QWidget* control);
    QWidget* control() const { return _chain.isEmpty() ? nullptr : _chain.first().data(); }
    bool isEmpty() const { return _chain.isEmpty(); }
    // The control while it is there to take the focus; else the nearest list or page around it
    // that is still shown and enabled, never a title bar nor a control. nullptr when none is left.
    QWidget* target() const;
    // The nearest list or page around the control that is still shown and enabled.
    QWidget* around() const;
    // Gives the focus to target(); false when there is none.
    bool restore() const;

private:
    QList<QPointer<QWidget>> _chain;  // the control, then its parents up to its window
};
// Controls made after their window was built go to the end of its Tab order: this puts
// `controls`, in their order, where `group` (their parent) sits in it.
void chainInPlace(QWidget* group, const QList<QWidget*>& controls);
}  // namespace FocusOrigin
