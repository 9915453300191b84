#include "shared/controls/FocusOrigin.h"

#include "ui/theme/AppTheme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <optional>
#include <utility>

namespace {

constexpr char kByUser[] = "focusByUser";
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
            // A window opens showing the ring: a dialog on the button it opens on.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
                && static_cast<QWidget*>(watched)->windowType() != Qt::Popup)
                setRingShown(static_cast<QWidget*>(watched), true);
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType()) {
                // A focused push button in a dialog becomes its default, pressed by Return from
                // any field: never one that destroys something.
                if (auto* button = qobject_cast<QPushButton*>(watched); button && FocusOrigin::isDestructive(button)) {
                    button->setAutoDefault(false);
                    button->setDefault(false);
                }
                focusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
            }
            break;
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                focusOut(static_cast<QWidget*>(watched));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched->isWidgetType()) {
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
        QMetaObject::invokeMethod(this, [this] { _keyHandled = false; }, Qt::QueuedConnection);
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

    void focusIn(QWidget* widget, Qt::FocusReason reason)
    {
        const QPointer<QWidget> away = _away.take(widget->window());
        if (away == widget)
            return;
        // The program moved the focus while the window was in the background.
        if (away)
            forget(away);
        const bool byKey = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
        widget->setProperty(kByUser, reason == Qt::MouseFocusReason || (byKey && _keyHandled));
        showRing(widget, reason != Qt::MouseFocusReason && windowShowsRing(widget));
    }

    void focusOut(QWidget* widget)
    {
        // The focus went to another window or a popup while this one stays on screen (the next
        // focus is set before this event; a popup opening leaves it in place): coming back, the
        // focus is what it was.
        const QWidget* next = QApplication::focusWidget();
        const bool movedHere = next && next != widget && next->window() == widget->window();
        if (!movedHere && widget->window()->isVisible()) {
            _away.insert(widget->window(), widget);
            return;
        }
        forget(widget);
    }

    static void forget(QWidget* widget)
    {
        widget->setProperty(kByUser, QVariant());
        showRing(widget, false);
    }

    // A click on the control that already holds the focus makes it the user's choice.
    static void pressed(QWidget* widget)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != widget && !focus->isAncestorOf(widget)))
            return;
        focus->setProperty(kByUser, true);
    }

    bool _keyHandled = false;
    // Per window, the widget that held its focus when the focus went to another window or a popup.
    QHash<const QWidget*, QPointer<QWidget>> _away;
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

bool holdFocus(QWidget* button)
{
    if (!button->hasFocus())
        return false;
    button->window()->setFocus(Qt::OtherFocusReason);
    return true;
}

void returnFocus(QWidget* button, bool held)
{
    QWidget* now = button->window()->focusWidget();
    if (held && button->isEnabled() && button->isVisible() && (!now || now == button->window()))
        button->setFocus(Qt::OtherFocusReason);
}

bool holdFocusWhileDisabled(QWidget* button, bool& held)
{
    if (button->isEnabled() || !button->hasFocus())
        return false;
    held = holdFocus(button);
    return true;
}

void returnFocusOnEnabled(QWidget* button, const QEvent* change, bool& held)
{
    if (change->type() == QEvent::EnabledChange && button->isEnabled() && std::exchange(held, false))
        returnFocus(button, true);
}
