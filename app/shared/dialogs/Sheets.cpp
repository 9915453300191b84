#include "shared/dialogs/Sheets.h"

#include "shared/controls/CorvaniButton.h"
#include "shared/controls/ElidedLabel.h"
#include "shared/controls/Icons.h"
#include "shared/controls/KeyboardHabits.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/ServiceText.h"
#include "shared/dialogs/OnScreen.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The close mark of a dialog's header or a sheet's title line.
QToolButton* closeMark(const QString& objectName, int iconSize)
{
    auto* close = new QToolButton;
    close->setObjectName(objectName);
    close->setIcon(Icons::icon(QStringLiteral("close"), Palette::muted, iconSize));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    return close;
}

QLabel* heading(const QString& title, const QString& objectName)
{
    QLabel* label = Labels::wrapped(title, QStringLiteral("title"));
    label->setObjectName(objectName);
    return label;
}

bool isField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QAbstractItemView*>(w);
}

// Whether Return submits the form `form` with the focus on `focus`: from a control the user can
// be in (a field, a choice), never from the form itself or a container the program parked the
// focus on when the control that held it went. A focused button takes Return as its own click.
bool submitsOnReturn(const QWidget* focus, const QWidget* form)
{
    return focus && focus != form && !qobject_cast<const QAbstractButton*>(focus) && (focus->focusPolicy() & Qt::TabFocus);
}
}  // namespace

// The error line's frame: as high as its wrapped text, or at most `room` pixels, then it scrolls
// so that a long refusal never takes the height its form's fields need.
class RefusalBox : public QScrollArea {
public:
    explicit RefusalBox(QLabel* label)
    {
        setObjectName(QStringLiteral("formErrorBox"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        setWidget(label);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The most it may take; a negative room lets it take its whole text.
    void setRoom(int room)
    {
        if (room == _room)
            return;
        _room = room;
        // Scrolled, it takes Tab focus: the keyboard reaches the rest of the text too.
        setFocusPolicy(_room >= 0 ? Qt::TabFocus : Qt::NoFocus);
        updateGeometry();
    }
    int room() const { return _room; }
    int wholeHeight(int width) const { return widget()->heightForWidth(width); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int whole = wholeHeight(width);
        if (_room < 0 || whole <= _room)
            return whole;
        return qMax(_room, fontMetrics().lineSpacing() * 2);
    }
    QSize sizeHint() const override { return {widget()->sizeHint().width(), heightForWidth(width())}; }
    // Its height at a width is the layout's to ask: the width it has before that says nothing.
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }

private:
    int _room = -1;
};

QWidget* firstField(QWidget* root)
{
    QWidget* first = nullptr;
    QPoint firstAt;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!isField(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(root))
            continue;
        const QPoint at = w->mapTo(root, QPoint());
        if (!first || at.y() < firstAt.y() || (at.y() == firstAt.y() && at.x() < firstAt.x())) {
            first = w;
            firstAt = at;
        }
    }
    return first;
}

// --- SubmitRow -------------------------------------------------------------------------------

SubmitRow::SubmitRow(const QString& submitLabel, const QString& cancelLabel, QWidget* parent)
    : QWidget(parent), _submit(new CorvaniButton(submitLabel, [this] { submit(); })), _cancel(new QPushButton(Mnemonics::escaped(cancelLabel))),
      _error(new ServiceLabel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    _error->setObjectName(QStringLiteral("formError"));
    _error->setProperty("role", QStringLiteral("error"));
    _errorBox = new RefusalBox(_error);
    _errorBox->hide();
    column->addWidget(_errorBox);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    _cancel->setMinimumHeight(50);
    _cancel->setVisible(!cancelLabel.isEmpty());
    _submit->setObjectName(QStringLiteral("submitButton"));
    _submit->setDefault(true);
    row->addWidget(_cancel, 1);
    row->addWidget(_submit, 2);
    column->addLayout(row);
    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (!_busy || _cancellableWhileBusy)
            emit cancelled();
    });
}

QWidget* SubmitRow::errorBox() const { return _errorBox; }

void SubmitRow::setError(const QString& text)
{
    _error->setText(text);
    _errorBox->setRoom(-1);
    _errorBox->setVisible(!text.isEmpty());
}

void SubmitRow::submit()
{
    if (_busy)
        return;
    if (_validator) {
        const QString problem = _validator();
        setError(problem);
        if (!problem.isEmpty())
            return;
    }
    if (!_action) {
        emit succeeded();
        return;
    }
    run();
}

QCoro::Task<> SubmitRow::run()
{
    QPointer<SubmitRow> self(this);
    _busy = true;
    _submit->setLoading(true, _busyText);
    _cancel->setEnabled(_cancellableWhileBusy);
    const bool ok = co_await _action();
    if (!self)
        co_return;
    _busy = false;
    _submit->setLoading(false);
    _cancel->setEnabled(true);
    if (ok)
        emit succeeded();
}

// --- FormDialog ------------------------------------------------------------------------------

FormDialog::FormDialog(QWidget* parent, const QString& title, const QString& submitLabel, const QString& cancelLabel)
    : QDialog(parent), _header(new QHBoxLayout), _titles(new QVBoxLayout), _body(new QVBoxLayout),
      _row(new SubmitRow(submitLabel, cancelLabel))
{
    setCappedWindowTitle(this, title);
    setModal(true);
    setProperty("sheet", true);
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    _header->setSpacing(12);
    _titles->setSpacing(2);
    _titles->addWidget(heading(title, QStringLiteral("dialogTitle")));
    _header->addLayout(_titles, 1);
    column->addLayout(_header);
    _body->setSpacing(10);
    column->addLayout(_body, 1);
    column->addWidget(_row);
    connect(_row, &SubmitRow::succeeded, this, &QDialog::accept);
    connect(_row, &SubmitRow::cancelled, this, &FormDialog::reject);
}

void FormDialog::setHeaderIcon(const QString& icon, const QColor& ink, const QColor& fill)
{
    delete _headerIcon;
    if (fill.alpha() == 0) {
        _headerIcon = new QLabel;
        _headerIcon->setPixmap(Icons::pixmap(icon, ink, 24, devicePixelRatioF()));
    } else {
        _headerIcon = Icons::badge(icon, ink, fill, 44, 12);
    }
    _headerIcon->setObjectName(QStringLiteral("dialogIcon"));
    _header->insertWidget(0, _headerIcon, 0, Qt::AlignVCenter);
}

QLabel* FormDialog::setSubtitle(const QString& text)
{
    if (!_subtitle) {
        _subtitle = new ElidedLabel;
        _subtitle->setObjectName(QStringLiteral("dialogSubtitle"));
        _subtitle->setProperty("role", QStringLiteral("muted"));
        _titles->addWidget(_subtitle);
    }
    static_cast<ElidedLabel*>(_subtitle)->setText(text);
    return _subtitle;
}

QToolButton* FormDialog::addCloseControl()
{
    if (_close)
        return _close;
    _close = closeMark(QStringLiteral("closeButton"), 18);
    _close->setAutoRaise(true);
    _close->setFixedSize(32, 32);
    connect(_close, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    _header->addWidget(_close, 0, Qt::AlignTop);
    return _close;
}

void FormDialog::setValidator(Validator validator) { _row->setValidator(std::move(validator)); }
void FormDialog::setAction(SubmitAction action) { _row->setAction(std::move(action)); }

bool FormDialog::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

// A window's layout keeps only its minimum size, which knows nothing of text wrapped at the
// window's width: a message shown after the dialog opened would take its lines from the fields.
// The dialog grows to what its content needs at its width instead, up to the screen's height,
// and moves up when it would run off the screen.
void FormDialog::fitHeight()
{
    if (!isVisible() || !layout() || !layout()->hasHeightForWidth())
        return;
    int needed = layout()->totalHeightForWidth(width());
    if (needed <= height())
        return;
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    RefusalBox* refusal = _row->_errorBox;
    if (screen.isValid() && needed > screen.height() && refusal->isVisible()) {
        // No more room on the screen: the refusal scrolls rather than take the fields' height.
        const int shown = refusal->heightForWidth(refusal->width());
        refusal->setRoom(qMax(0, shown - (needed - screen.height())));
        needed = layout()->totalHeightForWidth(width());
    }
    const int tallest = screen.isValid() ? qMin(needed, screen.height()) : needed;
    QRect frame = geometry();
    frame.setHeight(tallest);
    if (screen.isValid() && frame.bottom() > screen.bottom())
        frame.moveBottom(screen.bottom());
    setGeometry(frame);
}

void FormDialog::keyPressEvent(QKeyEvent* event)
{
    // Return submits from a field; a focused button gets its own click. From a container the
    // focus was parked on (the control that held it went), or the dialog itself, it does nothing:
    // the user is in no field and chose no button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !qobject_cast<QAbstractButton*>(focusWidget())) {
        if (submitsOnReturn(focusWidget(), this))
            _row->submit();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    keepOnScreen(this);
    if (focusWidget())
        return;  // the caller chose
    QWidget* field = _destructive ? nullptr : firstField(this);
    if (!field && _row->cancelButton()->isVisibleTo(this))
        field = _row->cancelButton();
    if (field)
        field->setFocus();
}

QCoro::Task<bool> FormDialog::outcome(QCoro::Task<Result<bool>> request)
{
    QPointer<FormDialog> self(this);
    const Result<bool> result = co_await std::move(request);
    if (!self || !isVisible())
        co_return false;
    if (!result) {
        _row->setError(result.message());
        co_return false;
    }
    co_return true;
}

void FormDialog::reject()
{
    if (_row->isBusy() && !_row->cancellableWhileBusy())
        return;  // the request's answer still belongs to this dialog
    QDialog::reject();
}

// --- BottomSheet -----------------------------------------------------------------------------

BottomSheet::BottomSheet(QWidget* anchor, const QString& title)
    : QWidget(anchor ? anchor->window() : nullptr), _panel(new QWidget(this)), _body(new QVBoxLayout)
{
    setObjectName(QStringLiteral("bottomSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    _panel->setObjectName(QStringLiteral("sheetPanel"));
    _panel->setProperty("sheet", true);
    _panel->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(_panel);
    column->setContentsMargins(24, 14, 24, 20);
    column->setSpacing(12);
    _handle = new QWidget;
    _handle->setObjectName(QStringLiteral("sheetHandle"));
    _handle->setFixedSize(40, 4);
    _handle->setProperty("sheetHandle", true);
    _handle->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(_handle, 0, Qt::AlignHCenter);
    _titleRow = new QHBoxLayout;
    if (!title.isEmpty())
        _titleRow->addWidget(heading(title, QStringLiteral("sheetTitle")), 1);
    column->addLayout(_titleRow);
    _body->setSpacing(10);
    column->addLayout(_body, 1);
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    // The page it was opened from has gone (a session ended, the page was left): nothing is left
    // for the sheet to act on.
    if (anchor && anchor != parentWidget())
        connect(anchor, &QObject::destroyed, this, [this] {
            if (isVisible()) {
                close();
                emit closed();
            }
        });
    hide();
}

QToolButton* BottomSheet::addCloseButton()
{
    QToolButton* close = closeMark(QStringLiteral("sheetClose"), 20);
    connect(close, &QToolButton::clicked, this, [this] { dismiss(); });
    if (_titleRow->isEmpty())
        _titleRow->addStretch(1);
    _titleRow->addWidget(close, 0, Qt::AlignTop);
    return close;
}

SubmitRow* BottomSheet::addSubmitRow(const QString& submitLabel, const QString& cancelLabel)
{
    if (_row)
        return _row;
    _row = new SubmitRow(submitLabel, cancelLabel);
    static_cast<QVBoxLayout*>(_panel->layout())->addWidget(_row);
    connect(_row, &SubmitRow::succeeded, this, [this] { close(); emit closed(); });
    connect(_row, &SubmitRow::cancelled, this, [this] { dismiss(); });
    return _row;
}

void BottomSheet::setMaximumPanelWidth(int width)
{
    _panelMaxWidth = width;
    place();
}

void BottomSheet::holdPlace()
{
    place();
    _heldHeight = _panel->height();
}

void BottomSheet::setDraggable(double lowest, double initial, double highest)
{
    _lowest = qBound(0.1, lowest, 1.0);
    _highest = qBound(_lowest, highest, 1.0);
    _fraction = qBound(_lowest, initial, _highest);
    _handle->setFocusPolicy(Qt::TabFocus);
    _handle->setCursor(Qt::SizeVerCursor);
    _handle->setAccessibleName(QStringLiteral("Sheet height"));
    _handle->setAccessibleDescription(QStringLiteral("Drag, or press Up and Down, to change the sheet's height"));
    _handle->installEventFilter(this);
    _panel->installEventFilter(this);
    place();
}

void BottomSheet::setHeightFraction(double fraction)
{
    if (!isDraggable())
        return;
    _fraction = qBound(_lowest, fraction, _highest);
    place();
}

void BottomSheet::open()
{
    if (!parentWidget())
        return;
    _opener = FocusOrigin::Place(QApplication::focusWidget());
    place();
    show();
    raise();
    // Focus the first field, else the sheet itself: Tab walks to its controls and Esc reaches
    // it, and no key acts at once on a button the user has not chosen.
    setFocus();
    if (QWidget* first = openingFocus())
        first->setFocus();
}

QList<QWidget*> BottomSheet::tabStops() const
{
    QList<QWidget*> stops;
    for (QWidget* w = _panel->nextInFocusChain(); w && w != _panel; w = w->nextInFocusChain()) {
        if (!_panel->isAncestorOf(w))
            continue;  // a widget added later sits at the end of the window's chain: go on
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(_panel) && !w->focusProxy())
            stops.append(w);
        if (stops.size() > 4096)
            break;
    }
    return stops;
}

QWidget* BottomSheet::openingFocus() const { return firstField(_panel); }

bool BottomSheet::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go round the panel's controls; the page behind is not theirs to reach.
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty()) {
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    QWidget* focus = window()->focusWidget();  // also while the window is not the active one
    int at = -1;
    for (int i = 0; i < stops.size(); ++i)
        if (stops[i] == focus || stops[i]->isAncestorOf(focus)) {
            at = i;
            break;
        }
    const int count = int(stops.size());
    const int to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : -1) + count) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void BottomSheet::showEvent(QShowEvent* event)
{
    // Also when the window comes back from being minimised: its children are shown again then.
    if (!_guarding) {
        _guarding = true;
        qApp->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

void BottomSheet::hideEvent(QHideEvent* event)
{
    if (_guarding) {
        _guarding = false;
        qApp->removeEventFilter(this);
    }
    // Closed with the focus in it (not hidden with its window): back to where it came from, or
    // the list or page that was around that, before Qt hands it to the next control.
    const QWidget* focus = window()->focusWidget();
    if (isHidden() && focus && isAncestorOf(focus))
        _opener.restore();
    QWidget::hideEvent(event);
}

bool BottomSheet::keepsFromPageBehind(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    if (!key && type != QEvent::Shortcut && type != QEvent::FocusIn)
        return false;
    if (!isVisible() || current(this) != this)
        return false;
    // The widget the event is for: a shortcut's or an action's is the widget it belongs to.
    QWidget* target = nullptr;
    if (watched->isWidgetType())
        target = static_cast<QWidget*>(watched);
    else if (type == QEvent::Shortcut)
        for (QObject* p = watched->parent(); p && !target; p = p->parent())
            target = p->isWidgetType() ? static_cast<QWidget*>(p) : nullptr;
    if (!target || target->window() != window())
        return false;
    if (target == this || isAncestorOf(target))
        // The keys that reload the page behind reload nothing while the sheet is over it.
        return type == QEvent::KeyPress && KeyboardHabits::isRefreshKey(static_cast<QKeyEvent*>(event));
    if (type == QEvent::FocusIn) {
        // Put there by the program or a click that got past: back into the sheet.
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<BottomSheet>(this)] {
                if (!self || !self->isVisible())
                    return;
                const QWidget* focus = QApplication::focusWidget();
                if (focus && focus->window() == self->window() && focus != self && !self->isAncestorOf(focus)) {
                    QWidget* first = self->openingFocus();
                    (first ? first : static_cast<QWidget*>(self))->setFocus(Qt::OtherFocusReason);
                }
            },
            Qt::QueuedConnection);
        return false;
    }
    if (type == QEvent::ShortcutOverride)
        static_cast<QKeyEvent*>(event)->accept();  // no shortcut of the page fires
    return true;
}


void BottomSheet::focusFirstField()
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus && isField(focus) && _panel->isAncestorOf(focus))
        return;
    if (QWidget* field = firstField(_panel))
        field->setFocus();
}

bool BottomSheet::dismiss()
{
    if (_row && _row->isBusy())
        return false;
    close();
    emit closed();
    return true;
}

BottomSheet* BottomSheet::current(const QWidget* anyWidget)
{
    if (!anyWidget)
        return nullptr;
    const auto sheets = anyWidget->window()->findChildren<BottomSheet*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = sheets.crbegin(); it != sheets.crend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}

void BottomSheet::place()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    setGeometry(host->rect());
    const int width = qMin(_panelMaxWidth, host->width());
    _panel->setFixedWidth(width);
    const int limit = int(host->height() * 0.9);
    const int height = isDraggable() ? qRound(host->height() * _fraction)
        : _heldHeight > 0           ? qMin(_heldHeight, limit)
                                    : qMin(_panel->sizeHint().height(), limit);
    _panel->setFixedHeight(height);
    _panel->move((host->width() - width) / 2, host->height() - height);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (_guarding && keepsFromPageBehind(watched, event))
        return true;
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (isDraggable() && watched == _panel && handleDrag(event))
        return true;
    if (isDraggable() && watched == _handle && event->type() == QEvent::KeyPress
        && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// A press on the panel's top strip (the handle and the margin around it) drags the panel;
// presses below it stay with the body.
bool BottomSheet::handleDrag(QEvent* event)
{
    QWidget* host = parentWidget();
    const QEvent::Type type = event->type();
    if (!host || host->height() <= 0
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || mouse->position().y() > _handle->geometry().bottom() + 12)
            return false;
        _dragFromY = int(mouse->scenePosition().y());
        _dragFromFraction = _fraction;
        return true;
    case QEvent::MouseMove:
        if (_dragFromY < 0)
            return false;
        setHeightFraction(_dragFromFraction + double(_dragFromY - mouse->scenePosition().y()) / host->height());
        return true;
    case QEvent::MouseButtonRelease:
        if (_dragFromY < 0)
            return false;
        _dragFromY = -1;
        return true;
    default:
        return false;
    }
}

bool BottomSheet::handleKey(QKeyEvent* event)
{
    constexpr double kStep = 0.05;
    switch (event->key()) {
    case Qt::Key_Up: setHeightFraction(_fraction + kStep); return true;
    case Qt::Key_Down: setHeightFraction(_fraction - kStep); return true;
    case Qt::Key_PageUp:
    case Qt::Key_End: setHeightFraction(_highest); return true;
    case Qt::Key_PageDown:
    case Qt::Key_Home: setHeightFraction(_lowest); return true;
    default: return false;
    }
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    if (_dismissible && !_panel->geometry().contains(event->position().toPoint())) {
        dismiss();
        return;
    }
    QWidget::mousePressEvent(event);
}

void BottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (_dismissible)
            dismiss();
        return;  // Esc never leaks to the page under the sheet
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _row
        && !qobject_cast<QAbstractButton*>(focusWidget())) {
        if (submitsOnReturn(focusWidget(), this))
            _row->submit();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(15, 23, 42, 110));  // the dimmed page
}
