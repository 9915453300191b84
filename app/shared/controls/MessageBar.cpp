#include "shared/controls/MessageBar.h"
#include "shared/controls/FreePlace.h"

#include "shared/controls/Labels.h"
#include "shared/controls/ServiceText.h"
#include "ui/theme/AppTheme.h"

#include "shared/dialogs/OnScreen.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QDialog>
#include <QLayout>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

QColor MessageBar::colour(Tone tone)
{
    switch (tone) {
    case Tone::success: return Palette::accent;
    case Tone::confirm: return Palette::confirm;
    case Tone::danger: return Palette::danger;
    case Tone::standardRed: return Palette::standardRed;
    case Tone::dangerDark: return Palette::dangerDark;
    case Tone::info: return Palette::info;
    case Tone::warning: return Palette::warning;
    case Tone::plain: return Palette::ink;
    case Tone::snackbar: return Palette::snackbar;
    case Tone::night: return Palette::darkSurface;
    case Tone::grey: return Palette::grey;
    case Tone::amber: return Palette::amber;
    }
    return Palette::ink;
}

MessageBar* MessageBar::show(QWidget* anchor, const QString& text, Tone tone, int ms)
{
    return show(anchor, text, colour(tone), ms);
}

MessageBar* MessageBar::showSuccess(QWidget* anchor, const QString& text) { return show(anchor, text, Tone::confirm); }
MessageBar* MessageBar::showError(QWidget* anchor, const QString& text) { return show(anchor, text, Tone::danger); }

namespace {
// The modal dialog open over `host`, where the user is while it is open, or nullptr.
QWidget* dialogOver(QWidget* host)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!qobject_cast<QDialog*>(modal) || modal == host || !modal->isVisible())
        return nullptr;
    for (QWidget* under = modal->parentWidget(); under; under = under->window()->parentWidget())
        if (under->window() == host)
            return modal;
    return nullptr;
}

// The least a bar in a dialog shows before it scrolls: two lines and its padding.
constexpr int kBarPadding = 24;
}  // namespace

bool MessageBar::isRefusal(const QColor& background)
{
    for (Tone tone : {Tone::danger, Tone::standardRed, Tone::dangerDark, Tone::warning})
        if (background == colour(tone))
            return true;
    return false;
}

MessageBar* MessageBar::show(QWidget* anchor, const QString& text, const QColor& background, int ms)
{
    // A bar speaks for a page still shown: one replaced meanwhile (by the sign-in page, when the
    // service ended the session) would leave its words over the page that took its place.
    if (!anchor || !anchor->isVisible())
        return nullptr;
    QWidget* host = anchor->window();
    // Behind a modal dialog a refusal would go unseen, and the dialog's form is what it is about.
    if (isRefusal(background))
        if (QWidget* dialog = dialogOver(host))
            host = dialog;
    if (MessageBar* old = current(host))
        old->dismiss();
    return new MessageBar(host, text, background, ms);
}

MessageBar* MessageBar::current(const QWidget* anyWidget)
{
    if (!anyWidget)
        return nullptr;
    const QWidget* window = anyWidget->window();
    const auto bars = window->findChildren<MessageBar*>();
    for (auto it = bars.crbegin(); it != bars.crend(); ++it)
        if ((*it)->window() == window && !(*it)->isHidden())
            return *it;
    return nullptr;
}

MessageBar::MessageBar(QWidget* host, const QString& text, const QColor& background, int ms)
    : ServiceLabel(text, host), _background(background), _ms(ms)
{
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 12px 16px; "
                                 "font-weight: 500;")
                      .arg(AppTheme::hex(background)));
    host->installEventFilter(this);
    auto* column = qobject_cast<QDialog*>(host) ? qobject_cast<QBoxLayout*>(host->layout()) : nullptr;
    const bool waitsForTheUser = column && isRefusal(background);
    if (column) {
        _dialog = host;
        _dialogHeight = host->height();
        // A frame of its own in the column: a long text scrolls in it rather than push the
        // dialog's buttons off the screen.
        _box = new QScrollArea;
        _box->setObjectName(QStringLiteral("messageBarBox"));
        _box->setFrameShape(QFrame::NoFrame);
        _box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _box->setWidgetResizable(true);
        _box->setWidget(this);
        setAutoFillBackground(false);
        _box->viewport()->setAutoFillBackground(false);
        column->insertWidget(footIndex(column), _box);
        placeInDialog();
        // Taller by the bar: what the column held keeps its height and place, also in a dialog
        // held at its height (else its form would shrink and scroll its buttons out of sight).
        const int grown = _dialogHeight + _box->height() + qMax(0, column->spacing());
        _dialogMaximum = host->maximumHeight();
        if (grown > _dialogMaximum)
            host->setMaximumHeight(grown);
        // Laid out with the bar before the dialog grows: else the form would first take the
        // bar's height, scroll back by as much and keep that place once the bar is in.
        _box->show();
        column->activate();
        host->resize(host->width(), grown);
        keepOnScreen(host);
    } else {
        place();
        raise();
    }
    ServiceLabel::show();
    if (waitsForTheUser)
        qApp->installEventFilter(this);  // until the user acts in the dialog
    else
        QTimer::singleShot(ms, this, [this] { dismiss(); });
}

void MessageBar::dismiss()
{
    // The form's scroll places as the user left them: between the bar leaving the column and the
    // dialog shrinking, the form is briefly taller by the bar and its scroll range shorter, which
    // would pull a form scrolled to its foot back by as much.
    QList<std::pair<QPointer<QScrollBar>, int>> scrolled;
    if (_dialog && _box)
        for (QAbstractScrollArea* area : _dialog->findChildren<QAbstractScrollArea*>())
            if (area != _box && area->window() == _dialog)
                scrolled.append({area->verticalScrollBar(), area->verticalScrollBar()->value()});
    if (_box)
        _box->hide();
    hide();
    giveBackHeight(scrolled);
    if (_box)
        _box->deleteLater();
    else
        deleteLater();
}

// Where the bar goes in a dialog's column: above a last row of buttons, else at the end.
int MessageBar::footIndex(QBoxLayout* column)
{
    const int last = column->count() - 1;
    QWidget* foot = last >= 0 ? column->itemAt(last)->widget() : nullptr;
    if (foot && !qobject_cast<QAbstractScrollArea*>(foot) && !foot->findChildren<QAbstractButton*>().isEmpty())
        return last;
    return column->count();
}

void MessageBar::giveBackHeight(const QList<std::pair<QPointer<QScrollBar>, int>>& scrolled)
{
    QPointer<QWidget> dialog = _dialog;
    const int before = _dialogHeight;
    const int maximum = _dialogMaximum;
    _dialog = nullptr;
    if (!dialog)
        return;
    // Once the column has let go of the bar: the dialog's least and greatest heights are its own
    // again.
    QTimer::singleShot(0, dialog, [dialog, before, maximum, scrolled] {
        if (!dialog)
            return;
        if (dialog->maximumHeight() > maximum)
            dialog->setMaximumHeight(maximum);
        if (dialog->isVisible() && dialog->height() > before) {
            if (dialog->layout())
                dialog->layout()->activate();
            dialog->resize(dialog->width(), qMax(before, dialog->minimumHeight()));
        }
        if (dialog->layout())
            dialog->layout()->activate();
        for (const auto& [bar, value] : scrolled)
            if (bar)
                bar->setValue(value);
    });
}

MessageBar::~MessageBar() { giveBackHeight(); }

// As wide as the dialog's column; as high as its wrapped text there, up to what the screen
// leaves beside the dialog (at most half of it), and it scrolls beyond that.
void MessageBar::placeInDialog()
{
    QWidget* host = _dialog;
    if (!host || !_box)
        return;
    const QMargins margins = host->layout()->contentsMargins();
    const int wide = qMax(fontMetrics().averageCharWidth() * 8, host->width() - margins.left() - margins.right());
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    const int whole = Labels::boxHeight(this, wide);
    int room = whole;
    if (const QScreen* screen = host->screen()) {
        const int height = screen->availableGeometry().height();
        const int spacing = qMax(0, host->layout()->spacing());
        const int least = fontMetrics().lineSpacing() * 2 + kBarPadding;
        room = qMax(least, qMin(height / 2, height - (host->frameGeometry().height() - host->height()) - _dialogHeight - spacing));
    }
    const bool scrolls = whole > room;
    _box->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Scrolled, it takes Tab focus: the keyboard reaches the rest of the text too.
    _box->setFocusPolicy(scrolls ? Qt::TabFocus : Qt::NoFocus);
    setFixedHeight(scrolls ? Labels::boxHeight(this, wide - _box->verticalScrollBar()->sizeHint().width()) : whole);
    _box->setFixedHeight(qMin(whole, room));
}

void MessageBar::place()
{
    QWidget* host = parentWidget();
    if (_dialog) {
        placeInDialog();
        return;
    }
    setFixedWidth(qMax(200, qMin(560, host->width() - 32)));
    // Measured with the bar's own style (padding included), which a bar placed before it is
    // first shown does not have yet.
    setFixedHeight(qMin(Labels::boxHeight(this, width()), qMax(fontMetrics().height(), host->height() - 48)));
    const int left = (host->width() - width()) / 2;
    move(freePlace(host, QRect(left, host->height() - 24 - height(), width(), height())));
}

namespace {
// A heading of a page or a section (its title, a section's caption, a field's subtitle): what the
// user reads to find the controls under it.
bool isHeading(const QWidget* widget)
{
    static const QStringList kRoles{QStringLiteral("caption"), QStringLiteral("title"), QStringLiteral("subtitle"),
                                    QStringLiteral("heading"), QStringLiteral("headline"), QStringLiteral("value")};
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label && !label->text().isEmpty()
        && (kRoles.contains(label->property("role").toString()) || label->objectName() == QLatin1String("TitleBarText"));
}

// Where a heading's words are: a one-line label laid wider than them (a title beside the
// title bar's buttons) leaves the rest of its width free.
QRect wordsOf(const QLabel* label)
{
    const QRect box = label->contentsRect();
    if (label->wordWrap())
        return box;
    const int width = qMin(box.width(), label->fontMetrics().horizontalAdvance(label->text()));
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    const int left = align & Qt::AlignRight ? box.right() + 1 - width
                     : align & Qt::AlignHCenter ? box.left() + (box.width() - width) / 2
                                                : box.left();
    return QRect(left, box.top(), width, box.height());
}

// The words on a control's row that name it (a switch at the end of its title).
QList<const QLabel*> namesOf(const QWidget* control)
{
    QList<const QLabel*> names;
    const QWidget* row = control->parentWidget();
    const QString name = control->accessibleName();
    if (!row || name.isEmpty() || !qobject_cast<const QHBoxLayout*>(row->layout()))
        return names;
    for (const QLabel* label : row->findChildren<const QLabel*>())
        if (label->text() == name || label->buddy() == control)
            names << label;
    return names;
}

}  // namespace

// The place nearest to where `wanted` puts it at which the bar covers no control or heading of
// `host`: at the lowest top that has one, as near the middle as it can be there. When every place
// covers one (a page that is a column of controls with no gap the bar's height), the window's top,
// over the page's title rather than over what the user acts on.
QPoint MessageBar::freePlace(QWidget* host, const QRect& wanted) const
{
    QList<QRect> taken;
    for (QWidget* widget : host->findChildren<QWidget*>()) {
        if (widget == this || isAncestorOf(widget) || widget->window() != host || !widget->isVisibleTo(host)
            || !(FreePlace::isControl(widget) || isHeading(widget)))
            continue;
        // A control named on its row (a switch after its title and description) takes the row.
        const bool named = FreePlace::isControl(widget) && !namesOf(widget).isEmpty();
        QRect shown = FreePlace::shownIn(named ? widget->parentWidget() : widget, host);
        if (const auto* heading = FreePlace::isControl(widget) ? nullptr : qobject_cast<const QLabel*>(widget))
            shown &= wordsOf(heading).translated(heading->mapTo(host, QPoint()));
        if (shown.isValid())
            taken.append(shown);
    }
    const auto covers = [&taken, &wanted](int left, int top) {
        const QRect at(left, top, wanted.width(), wanted.height());
        return std::any_of(taken.cbegin(), taken.cend(), [&at](const QRect& c) { return c.intersects(at); });
    };
    constexpr int kGap = 8;
    const int lowest = qMax(0, wanted.top());
    const int minLeft = qMin(wanted.left(), 16);
    const int maxLeft = qMax(wanted.left(), host->width() - 16 - wanted.width());
    // Beside each taken place, left or right of it, or the middle.
    QList<int> lefts{wanted.left()};
    for (const QRect& c : std::as_const(taken))
        lefts << c.right() + 1 + kGap << c.left() - kGap - wanted.width();
    std::sort(lefts.begin(), lefts.end(), [&wanted](int a, int b) { return qAbs(a - wanted.left()) < qAbs(b - wanted.left()); });
    const auto freeLeft = [&](int top) -> std::optional<int> {
        for (int left : std::as_const(lefts))
            if (left >= minLeft && left <= maxLeft && !covers(left, top))
                return left;
        return std::nullopt;
    };
    if (!covers(wanted.left(), lowest))
        return {wanted.left(), lowest};
    // Just above or below a taken place, or the window's top.
    QList<int> tops{kGap};
    for (const QRect& c : std::as_const(taken))
        tops << c.top() - kGap - wanted.height() << c.bottom() + 1 + kGap;
    std::sort(tops.begin(), tops.end(), std::greater<>());
    for (int top : std::as_const(tops))
        if (top >= 0 && top <= lowest)
            if (const std::optional<int> left = freeLeft(top))
                return {*left, top};
    return {wanted.left(), kGap};
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == (_dialog ? _dialog.data() : parentWidget()))
        place();
    // A refusal in a dialog goes once the user acts there: a key other than one that moves the
    // focus or scrolls the bar, or a press outside the bar's frame.
    if (_dialog && !isHidden() && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const bool inBar = _box && (widget == _box || _box->isAncestorOf(widget));
        bool acts = widget->window() == _dialog && !inBar;
        if (acts && type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            acts = key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Shift && key != Qt::Key_Control
                && key != Qt::Key_Alt && key != Qt::Key_Meta;
        }
        if (acts) {
            qApp->removeEventFilter(this);
            dismiss();
        }
    }
    return ServiceLabel::eventFilter(watched, event);
}
