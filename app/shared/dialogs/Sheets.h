#pragma once
#include "core/api/Result.h"
#include "shared/controls/FocusOrigin.h"
#include "shared/controls/ServiceText.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class CorvaniButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class RefusalBox;

// What a dialog's or sheet's submit does: true closes it; false keeps it open with what the
// user typed (the failure has been shown by then, usually as an error line or a bar).
using SubmitAction = std::function<QCoro::Task<bool>()>;
// Checked before anything is sent: an error text, or empty when the form may be sent.
using Validator = std::function<QString()>;

// The bottom area of a dialog or sheet: the cancel and primary buttons, the inline error line,
// and the busy state while the request runs (buttons disabled, the primary shows its spinner,
// a second press sends nothing). The error line is capped and wraps within the row's width, a
// long word included, above the buttons.
class SubmitRow : public QWidget {
    Q_OBJECT
public:
    SubmitRow(const QString& submitLabel, const QString& cancelLabel, QWidget* parent = nullptr);
    CorvaniButton* submitButton() const { return _submit; }
    QPushButton* cancelButton() const { return _cancel; }
    QLabel* errorLabel() const { return _error; }
    // The frame the error line shows in: it scrolls when the screen leaves it too little room.
    QWidget* errorBox() const;
    void setError(const QString& text);
    bool isBusy() const { return _busy; }
    void setValidator(Validator validator) { _validator = std::move(validator); }
    void setAction(SubmitAction action) { _action = std::move(action); }
    // Cancel stays usable while the request runs: the dialog then closes and the request's
    // answer is the action's to drop.
    void setCancellableWhileBusy(bool on) { _cancellableWhileBusy = on; }
    bool cancellableWhileBusy() const { return _cancellableWhileBusy; }
    // Shown beside the submit button's spinner while the request runs ("Saving...").
    void setBusyText(const QString& text) { _busyText = text; }
    // Validates, then runs the action; what it answers goes to `done`.
    void submit();

signals:
    void succeeded();
    void cancelled();

private:
    friend class FormDialog;
    QCoro::Task<> run();
    CorvaniButton* _submit;
    QPushButton* _cancel;
    ServiceLabel* _error;
    RefusalBox* _errorBox;
    Validator _validator;
    SubmitAction _action;
    bool _busy = false;
    bool _cancellableWhileBusy = false;
    QString _busyText;
};

// The first field of `root` as it reads, top to bottom and left to right: a control that takes
// typing or a choice (not a button), enabled and shown; nullptr when there is none.
QWidget* firstField(QWidget* root);

// A modal dialog with a title, a body the caller fills, and a SubmitRow. Esc and Cancel close
// it (not while its request runs); Return submits from a field. It opens in its first field; one without a
// field (a question), or one whose action destroys something, opens on Cancel, so Return at
// once sends nothing. A focus the caller gave before showing it stays. It stays open with its
// input when the action fails. A message shown in it (a refusal under the form) makes it taller,
// never wider, so every field keeps its height.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    FormDialog(QWidget* parent, const QString& title, const QString& submitLabel,
               const QString& cancelLabel = QStringLiteral("Cancel"));
    QVBoxLayout* body() const { return _body; }
    SubmitRow* submitRow() const { return _row; }
    // The header's icon before the title: `ink` on a rounded square of `fill`, or bare when
    // `fill` is transparent.
    void setHeaderIcon(const QString& icon, const QColor& ink, const QColor& fill = Qt::transparent);
    // A grey line under the title, on one line (cut with an ellipsis).
    QLabel* setSubtitle(const QString& text);
    // A close control at the header's right. It closes the dialog also while its request runs
    // (the answer is then dropped by the request's own steps).
    QToolButton* addCloseControl();
    QToolButton* closeControl() const { return _close; }
    void setValidator(Validator validator);
    void setAction(SubmitAction action);
    // The action cannot be undone (a rejection with its reason): the dialog opens on Cancel.
    void setDestructive(bool destructive) { _destructive = destructive; }
    // Closes unless its request is running: the answer still belongs to this dialog.
    void reject() override;
    // An action's request awaited: true when it succeeded; a refusal's text goes to the error
    // line. False, showing nothing, when the dialog has closed or gone meanwhile.
    QCoro::Task<bool> outcome(QCoro::Task<Result<bool>> request);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitHeight();
    QHBoxLayout* _header;
    QVBoxLayout* _titles;
    QLabel* _headerIcon = nullptr;
    QLabel* _subtitle = nullptr;
    QToolButton* _close = nullptr;
    QVBoxLayout* _body;
    SubmitRow* _row;
    bool _destructive = false;
};

// A panel that rises from the bottom of the window over a dimmed page. Esc or a click outside
// closes it unless it is not dismissible; while its request runs it stays. The caller fills
// body(); a sheet with a form adds a SubmitRow with addSubmitRow(). While it is open it is
// modal: Tab and Shift+Tab cycle through its controls, the focus cannot be put on the page
// behind, and no key or shortcut reaches that page. It closes with the page it was opened from.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    BottomSheet(QWidget* anchor, const QString& title = {});
    QVBoxLayout* body() const { return _body; }
    SubmitRow* addSubmitRow(const QString& submitLabel, const QString& cancelLabel = QStringLiteral("Cancel"));
    SubmitRow* submitRow() const { return _row; }
    // A close button at the end of the title's line; it dismisses the sheet.
    QToolButton* addCloseButton();
    void setDismissible(bool dismissible) { _dismissible = dismissible; }
    void setMaximumPanelWidth(int width);
    // The panel takes `initial` of the window's height and is dragged by its handle between
    // `lowest` and `highest` (fractions); its body gets what the height leaves. The handle takes
    // Tab focus: Up and Down move it a step, Page Up and Page Down to either end.
    void setDraggable(double lowest, double initial, double highest);
    bool isDraggable() const { return _highest > 0; }
    // The panel's height as a fraction of the window's (while draggable).
    double heightFraction() const { return _fraction; }
    void setHeightFraction(double fraction);
    QWidget* handle() const { return _handle; }
    QWidget* panel() const { return _panel; }
    // From now on the panel keeps its top and height while the user works in the sheet: what its
    // content adds or drops scrolls inside it (the sheet's body holds a scroll area). A new window
    // size places it afresh, within the window.
    void holdPlace();
    bool holdsPlace() const { return _heldHeight > 0; }
    // Shows the sheet with the focus in its first field, else on the sheet itself (Tab then
    // reaches its controls).
    void open();
    // The focus to the first field of a form built after the sheet opened, unless the user has
    // already put it in a field.
    void focusFirstField();
    // Closes unless a request is running; true when it closed.
    bool dismiss();
    // The open sheet over `anyWidget`'s window, or nullptr.
    static BottomSheet* current(const QWidget* anyWidget);

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    // The controls Tab visits in the panel, in focus-chain order.
    QList<QWidget*> tabStops() const;
    // The field the sheet opens in; nullptr when it has none (it then opens on itself).
    QWidget* openingFocus() const;
    // An event the page behind would take while the sheet is open: a key, a shortcut or the focus.
    bool keepsFromPageBehind(QObject* watched, QEvent* event);
    bool handleDrag(QEvent* event);
    bool handleKey(QKeyEvent* event);
    QWidget* _panel;
    QWidget* _handle = nullptr;
    double _lowest = 0;
    double _highest = 0;
    double _fraction = 0;
    int _dragFromY = -1;  // the press's window y while dragging, else -1
    double _dragFromFraction = 0;
    QHBoxLayout* _titleRow = nullptr;
    QVBoxLayout* _body;
    SubmitRow* _row = nullptr;
    FocusOrigin::Place _opener;  // where the focus was when it opened
    bool _guarding = false;  // the application's events pass through eventFilter
    bool _dismissible = true;
    int _panelMaxWidth = 640;
    int _heldHeight = 0;  // the panel's height once held, else 0
};
