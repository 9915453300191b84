#pragma once
#include <QDialog>
#include <QString>

#include "ui/theme/AppTheme.h"
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

// A question the user answers before something happens. Every line is plain text: service or
// customer text that looks like markup is shown as typed (capped, wrapping inside a long word),
// and "&" in a button is a character.
// It opens on its safe answer when the action destroys something: Cancel holds the focus and is
// the default, so Return at once keeps things as they are; otherwise Return confirms. Esc
// cancels. Fill it by name:
//   Confirm::ask(this, {.title = "Delete product?", .message = name, .confirmText = "Delete",
//                       .destructive = true})
struct ConfirmSpec {
    QString title{};
    QString message{};
    QString informative{};  // a second, smaller paragraph; hidden when empty
    QString confirmText = QStringLiteral("Confirm");
    QString cancelText = QStringLiteral("Cancel");
    bool destructive = false;  // the confirm button in the theme's danger colour; opens on Cancel
    // The confirm button filled in this tone instead (e.g. confirm: an approval's green).
    std::optional<Palette::ToneName> confirmTone{};
};

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfirmDialog(const ConfirmSpec& question, QWidget* parent = nullptr);
    ~ConfirmDialog() override;

    QLabel* titleLabel() const { return _title; }
    QLabel* messageLabel() const { return _message; }
    QLabel* informativeLabel() const { return _informative; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }
    // The button that holds the focus when the dialog opens.
    QPushButton* startButton() const { return _safeStart ? _cancel : _confirm; }

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // Once: on confirm, cancel or close, or (false) when the dialog goes away unanswered.
    void answered(bool confirmed);

private:
    void answer(bool confirmed);
    bool _answered = false;
    QLabel* _title;
    QLabel* _message;
    QLabel* _informative;
    QPushButton* _confirm;
    QPushButton* _cancel;
    bool _safeStart;
};

namespace Confirm {
// Opens the dialog over `parent` (window-modal) and answers true when confirmed. The answer
// is false when cancelled, closed, or when `parent` goes away first.
QCoro::Task<bool> ask(QWidget* parent, ConfirmSpec question);
// The same with a callback, called once, and never after `parent` is gone.
ConfirmDialog* ask(QWidget* parent, const ConfirmSpec& question, std::function<void(bool confirmed)> answered);
}  // namespace Confirm
