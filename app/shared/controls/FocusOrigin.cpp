#include "shared/controls/FocusOrigin.h"

#include "shared/controls/BusyButton.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/Switch.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/RecordKey.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QSlider>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <optional>
#include <utility>

namespace {

constexpr char kByUser[] = "focusByUser";
constexpr char kSendsRequest[] = "sendsRequest";
constexpr char kRing[] = "keyboardFocus";
constexpr char kRingName[] = "focusRing";
// On a window: a mouse press hid the ring there and no key has shown it since.
constexpr char kMouseLast[] = "focusRingHidden";

// The window whose ring a widget follows: a popup list follows the window it opened from.
QWidget* ringWindow(const QWidget* widget)
{
    QWidget* window = widget->window();
    if (window->windowType() == Qt::Popup && window->parentWidget())
        return window->parentWidget()->window();
    return window;
}

bool windowShowsRing(const QWidget* widget) { return !ringWindow(widget)->property(kMouseLast).toBool(); }

// The tone a style property names, if it names one.
std::optional<Palette::Tone> namedTone(const QVariant& key)
{
    Palette::Tone found;
    if (key.isValid() && Palette::toneNamed(key.toString(), &found))
        return found;
    return std::nullopt;
}

QColor accentAround(const QWidget* control) { return Looks::pageAccent(control); }

bool onDark(const QWidget* control)
{
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (w->property("backdrop").toString() == QLatin1String("dark"))
            return true;
    return false;
}

// Ink where it stands apart from the control; the accent where the control is dark or the ring
// marks a choice among light ones. Never the colour of the control's own edge or fill.
QColor ringColour(const QWidget* control)
{
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const bool checked = button && button->isChecked();
    if (const auto tint = namedTone(control->property("tint")))
        return tint->text;
    const QString fill = control->property("fill").toString();
    if (fill == QLatin1String("ink") || onDark(control))
        return accentAround(control);
    if (control->property("chip").toBool() || control->property("segment").toBool())
        return checked ? Palette::ink : accentAround(control);
    if (control->property("role").toString() == QLatin1String("link"))
        return accentAround(control);
    return Palette::ink;
}

// The control's corners as its style rounds them.
QPainterPath outline(const QWidget* control, const QRectF& r)
{
    const qreal half = r.height() / 2;
    qreal radius = Metrics::buttonRadius;
    qreal left = -1, right = -1;
    if (qobject_cast<const QToolButton*>(control))
        radius = control->property("tint").isValid() ? 14 : 8;
    if (control->property("chip").toBool() || control->property("rounded").toBool()
        || control->property("round").toBool() || control->property("swatch").isValid())
        radius = half;
    else if (control->property("tile").toBool() || control->property("tint").isValid())
        radius = Metrics::cardRadius;
    else if (control->property("fab").toBool())
        radius = 16;
    else if (control->property("role").toString() == QLatin1String("link"))
        radius = 4;
    else if (control->property("segment").toBool()) {
        const QString position = control->property("position").toString();
        left = position == QLatin1String("first") ? radius : 0;
        right = position == QLatin1String("last") ? radius : 0;
    }
    if (left < 0)
        left = right = radius;
    left = qMin(qMax(left - 1, 0.0), half);
    right = qMin(qMax(right - 1, 0.0), half);
    QPainterPath path;
    path.moveTo(r.left() + left, r.top());
    path.lineTo(r.right() - right, r.top());
    path.arcTo(QRectF(r.right() - 2 * right, r.top(), 2 * right, 2 * right), 90, -90);
    path.lineTo(r.right(), r.bottom() - right);
    path.arcTo(QRectF(r.right() - 2 * right, r.bottom() - 2 * right, 2 * right, 2 * right), 0, -90);
    path.lineTo(r.left() + left, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * left, 2 * left, 2 * left), 270, -90);
    path.lineTo(r.left(), r.top() + left);
    path.arcTo(QRectF(r.left(), r.top(), 2 * left, 2 * left), 180, -90);
    path.closeSubpath();
    return path;
}

// Controls the style draws that get the kit's ring as a child over them: styled buttons, tab
// rows (around the current tab), radio buttons and sliders. The platform's own focus frame is
// switched off for them in the style sheet.
bool takesRing(const QWidget* widget)
{
    return qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget)
        || qobject_cast<const QRadioButton*>(widget) || qobject_cast<const QTabBar*>(widget)
        || qobject_cast<const QSlider*>(widget);
}

// The ring's path inside `control`, whose whole area is `area`.
QPainterPath ringPath(const QWidget* control, const QRectF& area)
{
    if (const auto* tabs = qobject_cast<const QTabBar*>(control)) {
        QPainterPath path;
        if (tabs->currentIndex() >= 0)
            path.addRoundedRect(QRectF(tabs->tabRect(tabs->currentIndex())).adjusted(1, 1, -1, -1), 8, 8);
        return path;
    }
    if (qobject_cast<const QRadioButton*>(control) || qobject_cast<const QSlider*>(control)) {
        QPainterPath path;
        path.addRoundedRect(area, 8, 8);
        return path;
    }
    return outline(control, area);
}

// The ring over a control: a child covering it, drawn after it, that takes no input and leaves
// the control's size and style alone.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* control) : QWidget(control)
    {
        setObjectName(QLatin1String(kRingName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control->rect());
        control->installEventFilter(this);
        // The ring follows the current tab as the arrows move it.
        if (auto* tabs = qobject_cast<QTabBar*>(control))
            connect(tabs, &QTabBar::currentChanged, this, qOverload<>(&QWidget::update));
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (watched == parent() && event->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ringColour(parentWidget()), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ringPath(parentWidget(), QRectF(rect()).adjusted(1, 1, -1, -1)));
    }
};

void showRing(QWidget* widget, bool on)
{
    if (!qobject_cast<QAbstractButton*>(widget) && !takesRing(widget)) {
        widget->update();
        return;
    }
    // Styled controls get the drawn ring; controls that paint themselves ask showsRing().
    if (takesRing(widget)) {
        QWidget* ring = widget->findChild<QWidget*>(QLatin1String(kRingName), Qt::FindDirectChildrenOnly);
        if (on && !ring)
            new Ring(widget);
        else if (!on && ring)
            delete ring;
    }
    const QVariant was = widget->property(kRing);
    if (was.isValid() && was.toBool() == on)
        return;
    widget->setProperty(kRing, on);
    // Style rules may read the property; the theme reads it when it polishes the widget.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

bool movesRing(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Alt:
        return true;
    default:
        return key->modifiers() & Qt::AltModifier;
    }
}

// Set while a Place gives the focus back to where the user had it.
bool g_returning = false;

// Per item view the user has touched, the row the user last made current (by a key or a press),
// and its record: a reload that brings the same record back keeps it chosen, one that makes
// another row current (a neighbour of a record gone) does not.
struct ChosenRow {
    QPersistentModelIndex index;
    QString key;
};
QHash<const QAbstractItemView*, ChosenRow> g_chosenRows;

QString recordKeyOf(const QModelIndex& index) { return index.isValid() ? index.data(RecordKeyRole).toString() : QString(); }

ChosenRow chosenRow(const QModelIndex& index) { return {QPersistentModelIndex(index), recordKeyOf(index)}; }

// Whether `widget` is there to take the focus back.
bool usable(const QWidget* widget) { return widget && widget->isVisible() && widget->isEnabled(); }

bool inTitleBar(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const TitleBar*>(w))
            return true;
    return false;
}

// A list or page that may hold the focus the program passes on: shown, no control itself, and
// handing it to no control (a focus proxy) that the user did not choose.
bool holdsPassedFocus(QWidget* widget)
{
    if (!usable(widget) || inTitleBar(widget) || qobject_cast<QAbstractButton*>(widget) || FocusOrigin::changesState(widget))
        return false;
    QWidget* proxy = widget;
    while (proxy->focusProxy())
        proxy = proxy->focusProxy();
    return proxy == widget || (usable(proxy) && !inTitleBar(proxy) && !FocusOrigin::changesState(proxy));
}

// The control a window opens on instead of one that changes a record: its first other Tab stop
// outside the title bar, else the window itself.
QWidget* openingStop(QWidget* window)
{
    int guard = 0;
    for (QWidget* w = window->nextInFocusChain(); w && w != window && ++guard < 10000; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->window() == window && usable(w)
            && !inTitleBar(w) && !FocusOrigin::changesState(w))
            return w;
    return window;
}

// The scroll positions around `widget`, put back once a focus move the program made has settled:
// a scroll area brings the control the focus went to into view.
void keepScrolled(QWidget* widget)
{
    QList<std::pair<QPointer<QScrollBar>, int>> bars;
    for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
                bars.append({bar, bar->value()});
    if (bars.isEmpty())
        return;
    QMetaObject::invokeMethod(
        qApp,
        [bars] {
            for (const auto& [bar, value] : bars)
                if (bar)
                    bar->setValue(value);
        },
        Qt::QueuedConnection);
}

class FocusWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // A scroll area of cards or a form shows no focus of its own: Tab passes through it
            // to its controls, and it scrolls to each.
            if (auto* area = qobject_cast<QScrollArea*>(watched); area && (area->focusPolicy() & Qt::TabFocus))
                area->setFocusPolicy(Qt::NoFocus);
            break;
        case QEvent::KeyPress:
            keyHandled();
            _keyLast = true;
            if (const int key = static_cast<QKeyEvent*>(event)->key(); key == Qt::Key_Tab || key == Qt::Key_Backtab)
                _tabHandled = true;
            if (watched->isWidgetType())
                watchRows(static_cast<QWidget*>(watched));
            if (watched->isWidgetType() && movesRing(static_cast<QKeyEvent*>(event)))
                setRingShown(static_cast<QWidget*>(watched), true);
            break;
        case QEvent::ShortcutOverride:
            keyHandled();
            break;
        case QEvent::Shortcut:
            keyHandled();
            if (QWidget* focus = QApplication::focusWidget())
                setRingShown(focus, true);
            break;
        case QEvent::Show:
            if (!watched->isWidgetType())
                break;
            if (auto* widget = static_cast<QWidget*>(watched); widget->isWindow()) {
                // A window opened from the keyboard shows the ring (a dialog on the button it
                // opens on); one opened by a click shows it once the keyboard is used in it.
                if (widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip && !event->spontaneous()) {
                    setRingShown(widget, _keyLast);
                    _opening.insert(widget);
                    watchWindow(widget);
                }
            } else {
                comesBack(widget);
            }
            break;
        case QEvent::EnabledChange:
            if (watched->isWidgetType())
                comesBack(static_cast<QWidget*>(watched));
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType()) {
                // A focused push button in a dialog becomes its default, pressed by Return from
                // any field: never one that destroys something.
                if (auto* button = qobject_cast<QPushButton*>(watched); button && FocusOrigin::isDestructive(button)) {
                    button->setAutoDefault(false);
                    button->setDefault(false);
                }
                watchRows(static_cast<QWidget*>(watched));
                if (focusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason()))
                    return true;
            }
            break;
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                focusOut(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            _keyLast = false;
            mouseHandled();
            if (watched->isWidgetType()) {
                watchRows(static_cast<QWidget*>(watched));
                pressedRow(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event)->position().toPoint());
                setRingShown(static_cast<QWidget*>(watched), false);
                pressed(static_cast<QWidget*>(watched));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Tab and shortcuts move the focus while a key is handled; a hidden page hands its focus
    // on with the same reason, and that is the program's doing.
    void keyHandled()
    {
        if (std::exchange(_keyHandled, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                _keyHandled = false;
                _tabHandled = false;
            },
            Qt::QueuedConnection);
    }

    void mouseHandled()
    {
        if (std::exchange(_mouseHandled, true))
            return;
        QMetaObject::invokeMethod(this, [this] { _mouseHandled = false; }, Qt::QueuedConnection);
    }

    // Qt hands the focus of a control being hidden on with the reason Tab: that is the program's
    // doing unless the key being handled is Tab itself.
    Qt::FocusReason ownReason(Qt::FocusReason reason) const
    {
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !_tabHandled)
            return Qt::OtherFocusReason;
        return reason;
    }

    // The item view that `widget` is or whose viewport it is: its current row is followed from
    // now on, before the key or press that may move it is handled.
    void watchRows(QWidget* widget)
    {
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        if (!view && widget->parentWidget())
            view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
        if (!view || (view != widget && view->viewport() != widget))
            return;
        QItemSelectionModel* selection = view->selectionModel();
        if (!selection || selection->property("rowsWatched").toBool())
            return;
        selection->setProperty("rowsWatched", true);
        const QPointer<QAbstractItemView> guard(view);
        connect(selection, &QItemSelectionModel::currentChanged, this, [this, guard](const QModelIndex& current) {
            if (!guard)
                return;
            if (_keyHandled || _mouseHandled) {
                g_chosenRows.insert(guard.data(), chosenRow(current));
                return;
            }
            // The program's move: a reload putting the chosen record back (through an empty
            // current on the way) keeps it; any other row is the program's choice.
            ChosenRow& chosen = g_chosenRows[guard.data()];
            if (!current.isValid() || (!chosen.key.isEmpty() && recordKeyOf(current) == chosen.key))
                chosen.index = QPersistentModelIndex(current);
            else
                chosen = {};
        });
        connect(view, &QObject::destroyed, this, [view] { g_chosenRows.remove(view); });
        // The row current before the user first touched the view is the program's.
        g_chosenRows.insert(view, ChosenRow{});
    }

    static void setRingShown(QWidget* inWindow, bool shown)
    {
        QWidget* window = ringWindow(inWindow);
        if (windowShowsRing(window) == shown)
            return;
        window->setProperty(kMouseLast, shown ? QVariant() : QVariant(true));
        QWidget* focus = window->focusWidget();
        if (focus && focus->hasFocus())
            showRing(focus, shown);
    }

    // The focus about to come into `widget`, put there by Qt or the program: somewhere the user did
    // not choose when what held the window's focus has gone, or when a window opens on a control
    // that changes a record. Then it goes where the policy says, and true drops this event.
    bool passedOn(QWidget* widget, Qt::FocusReason reason)
    {
        QWidget* window = widget->window();
        // A dialog sends its own window a focus of its own before the window system gives it one.
        if (widget == window)
            return false;
        const bool opening = _opening.remove(window);
        if (_redirecting || (reason != Qt::ActiveWindowFocusReason && reason != Qt::OtherFocusReason && !opening))
            return false;
        const FocusOrigin::Place was = _places.value(window);
        QWidget* to = nullptr;
        if (reason == Qt::OtherFocusReason && !opening) {
            // The program (a page stack turning to its next face, a list rebuilt) moves the focus
            // to a control that changes a record, or passes on the focus of a control that went
            // to a title bar's button: the list or page around it takes it instead. Only the
            // user's own place is given back as it was.
            const bool wentAway = !was.isEmpty() && !usable(was.control());
            if (!g_returning && was.control() != widget
                && (FocusOrigin::changesState(widget) || (wentAway && inTitleBar(widget))))
                to = FocusOrigin::Place(widget).around();
        } else if (!was.isEmpty() && was.control() != widget && !usable(was.control()))
            to = was.target();
        else if (opening && reason != Qt::MouseFocusReason && !(_keyHandled && reason != Qt::ActiveWindowFocusReason)
                 && FocusOrigin::changesState(widget))
            to = openingStop(window);
        if (!to || to == widget)
            return false;
        if (was.control() && !usable(was.control()))
            _held.insert(window, {was.control(), to});
        redirect(to);
        return true;
    }

    bool focusIn(QWidget* widget, Qt::FocusReason reason)
    {
        reason = ownReason(reason);
        if (passedOn(widget, reason))
            return true;
        QWidget* window = widget->window();
        watchWindow(window);
        if (auto held = _held.find(window); held != _held.end() && held->parkedOn != widget && held->control != widget)
            _held.erase(held);
        _places.insert(window, FocusOrigin::Place(widget));
        const QPointer<QWidget> away = _away.take(window);
        if (away == widget)
            return false;
        // The program moved the focus while the window was in the background.
        if (away)
            forget(away);
        const bool byKey = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
        widget->setProperty(kByUser, reason == Qt::MouseFocusReason || (byKey && _keyHandled));
        showRing(widget, reason != Qt::MouseFocusReason && windowShowsRing(widget));
        return false;
    }

    void focusOut(QWidget* widget, Qt::FocusReason reason)
    {
        // The focus went to another window or a popup while this one stays on screen (the next
        // focus is set before this event; a popup opening leaves it in place): coming back, the
        // focus is what it was.
        QWidget* next = QApplication::focusWidget();
        const bool movedHere = next && next != widget && next->window() == widget->window();
        const bool toNothing = next == nullptr && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (!movedHere && !toNothing && widget->window()->isVisible()) {
            _away.insert(widget->window(), widget);
            return;
        }
        forget(widget);
        if (!_redirecting && (next == nullptr || movedHere))
            passOn(widget, reason, next);
    }

    // `widget` lost the focus to `next` (nullptr: to nothing). Hidden or disabled, Qt handed it to
    // the next control of the chain or dropped it; deleted, it went nowhere.
    void passOn(QWidget* widget, Qt::FocusReason reason, QWidget* next)
    {
        QWidget* window = widget->window();
        const bool gone = !widget->isVisible() || !widget->isEnabled();
        if (gone && (next == nullptr || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            QWidget* to = FocusOrigin::Place(widget).target();
            if (!to || to == next)
                return;
            _held.insert(window, {widget, to});
            keepScrolled(widget);
            redirect(to);
        } else if (next == nullptr && reason == Qt::OtherFocusReason) {
            // Maybe being deleted: once that is done, the window's focus goes where its place says.
            QMetaObject::invokeMethod(
                this, [this, window = QPointer<QWidget>(window)] { settle(window); }, Qt::QueuedConnection);
        }
    }

    void settle(QWidget* window)
    {
        if (!window || !window->isVisible() || usable(window->focusWidget()))
            return;
        const FocusOrigin::Place place = _places.value(window);
        if (place.isEmpty() || usable(place.control()))
            return;  // taken away on purpose
        QWidget* to = place.target();
        if (!to)
            return;
        if (place.control())
            _held.insert(window, {place.control(), to});
        redirect(to);
    }

    // `widget` is shown or enabled again: the focus passed on from it comes back to it, unless
    // the user has put it elsewhere meanwhile.
    void comesBack(QWidget* widget)
    {
        if (_held.isEmpty() || !usable(widget))
            return;
        for (auto it = _held.begin(); it != _held.end(); ++it) {
            if (it->control != widget)
                continue;
            const bool untouched = it->parkedOn && widget->window()->focusWidget() == it->parkedOn;
            _held.erase(it);
            if (untouched)
                redirect(widget);
            return;
        }
    }

    void redirect(QWidget* to)
    {
        const bool was = std::exchange(_redirecting, true);
        to->setFocus(Qt::OtherFocusReason);
        _redirecting = was;
    }

    void watchWindow(QWidget* window)
    {
        if (_watched.contains(window))
            return;
        _watched.insert(window);
        connect(window, &QObject::destroyed, this, [this, window] {
            _places.remove(window);
            _held.remove(window);
            _opening.remove(window);
            _away.remove(window);
            _watched.remove(window);
        });
    }

    static void forget(QWidget* widget)
    {
        widget->setProperty(kByUser, QVariant());
        showRing(widget, false);
    }

    // A click on the control that already holds the focus makes it the user's choice.
    void pressed(QWidget* widget)
    {
        // A click into a window in the background gives the window's focus to what was clicked
        // before the window system makes the window active (without a window manager, only once
        // the press is handled): that is the window's place, not where its focus was before.
        if (QWidget* window = widget->window(); !window->isActiveWindow()) {
            QWidget* chosen = window->focusWidget();
            if (chosen && (chosen == widget || chosen->isAncestorOf(widget) || widget->focusProxy() == chosen)) {
                _places.insert(window, FocusOrigin::Place(chosen));
                _held.remove(window);
                _away.remove(window);
                chosen->setProperty(kByUser, true);
            }
        }
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != widget && !focus->isAncestorOf(widget)))
            return;
        focus->setProperty(kByUser, true);
    }

    // A press on a view's row chooses it, also the one already current.
    static void pressedRow(QWidget* widget, QPoint at)
    {
        auto* view = widget->parentWidget() ? qobject_cast<QAbstractItemView*>(widget->parentWidget()) : nullptr;
        if (!view || view->viewport() != widget)
            return;
        if (const QModelIndex index = view->indexAt(at); index.isValid())
            g_chosenRows.insert(view, chosenRow(index));
    }

    bool _keyHandled = false;
    bool _tabHandled = false;  // the key being handled is Tab or Shift+Tab
    bool _mouseHandled = false;
    bool _keyLast = false;  // the last key or mouse press was a key
    bool _redirecting = false;
    // Per window, the widget that held its focus when the focus went to another window or a popup.
    QHash<const QWidget*, QPointer<QWidget>> _away;
    // Per window, where its focus is, to find a place for it when that goes.
    QHash<const QWidget*, FocusOrigin::Place> _places;
    // Per window, the control whose focus the program passed on, and where it was parked.
    struct Held {
        QPointer<QWidget> control;
        QPointer<QWidget> parkedOn;
    };
    QHash<const QWidget*, Held> _held;
    QSet<const QWidget*> _opening;  // shown, and no focus has come in yet
    QSet<const QWidget*> _watched;
};

}  // namespace

namespace FocusOrigin {

void install()
{
    static QPointer<FocusWatch> watch;
    if (watch || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    watch = new FocusWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

bool chosenByUser(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    if (!widget || !focus || (focus != widget && !widget->isAncestorOf(focus)))
        return false;
    return focus->property(kByUser).toBool();
}

bool showsRing(const QWidget* widget)
{
    return widget && widget->hasFocus() && widget->property(kRing).toBool();
}

bool isDestructive(const QWidget* widget)
{
    if (!widget)
        return false;
    if (widget->property("destructive").toBool())
        return true;
    const QString danger = Palette::toneKey(Palette::ToneName::danger);
    return widget->property("fill").toString() == danger || widget->property("outline").toString() == danger;
}

bool sendsRequest(const QWidget* widget)
{
    // The kit's buttons that show a request in flight exist to send one; a button the action
    // helper has shown busy once has sent one.
    return widget
        && (qobject_cast<const CorvaniButton*>(widget) || qobject_cast<const BusyButton*>(widget)
            || widget->property(kSendsRequest).toBool());
}

void markSendsRequest(QWidget* widget)
{
    if (widget)
        widget->setProperty(kSendsRequest, true);
}

bool changesState(const QWidget* widget)
{
    return widget
        && (isDestructive(widget) || qobject_cast<const Switch*>(widget) || sendsRequest(widget)
            || widget->property("changesState").toBool());
}

bool rowChosenByUser(const QAbstractItemView* view)
{
    if (!view || !view->currentIndex().isValid())
        return false;
    const auto chosen = g_chosenRows.constFind(view);
    if (chosen == g_chosenRows.cend())
        return false;
    const QModelIndex current = view->currentIndex();
    if (chosen->index.isValid() && QModelIndex(chosen->index) == current)
        return true;
    return !chosen->key.isEmpty() && recordKeyOf(current) == chosen->key;
}

Place::Place(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget()) {
        _chain.append(w);
        if (w->isWindow())
            break;
    }
}

QWidget* Place::target() const
{
    if (QWidget* control = this->control(); usable(control))
        return control;
    return around();
}

QWidget* Place::around() const
{
    for (qsizetype i = 1; i < _chain.size(); ++i)
        if (QWidget* around = _chain[i]; around && holdsPassedFocus(around))
            return around;
    return nullptr;
}

bool Place::restore() const
{
    QWidget* to = target();
    if (to) {
        const bool was = std::exchange(g_returning, true);
        to->setFocus(Qt::OtherFocusReason);
        g_returning = was;
    }
    return to != nullptr;
}

void chainInPlace(QWidget* group, const QList<QWidget*>& controls)
{
    if (controls.isEmpty())
        return;
    // The last control before the group that Tab stops at, outside the group.
    QWidget* before = nullptr;
    for (QWidget* w = group->previousInFocusChain(); w && w != group; w = w->previousInFocusChain())
        if (!group->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->isWindow()) {
            before = w;
            break;
        }
    for (QWidget* control : controls) {
        if (before)
            QWidget::setTabOrder(before, control);
        before = control;
    }
}

}  // namespace FocusOrigin
