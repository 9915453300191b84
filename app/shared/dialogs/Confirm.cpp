/*
 * Builds ConfirmDialog from a ConfirmSpec and reports one answer through answer(). Both the
 * finished signal and the destructor call answer(), and the _answered flag lets only the first
 * call emit. Both forms of Confirm::ask open the dialog through openOver, which makes it delete
 * itself on close. The callback form listens to finished with the parent as context. The coroutine
 * form waits on a local relay object for the answered signal.
 */
#include "shared/dialogs/Confirm.h"

#include "shared/controls/Mnemonics.h"
#include "shared/controls/ServiceText.h"
#include "shared/dialogs/OnScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

ConfirmDialog::ConfirmDialog(const ConfirmSpec& question, QWidget* parent)
    : QDialog(parent),
      _title(new ServiceLabel(question.title)),
      _message(new ServiceLabel(question.message)),
      _informative(new ServiceLabel(question.informative)),
      _confirm(new QPushButton(Mnemonics::escaped(question.confirmText))),
      _cancel(new QPushButton(Mnemonics::escaped(question.cancelText))), _safeStart(question.destructive)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setProperty("dialog", true);
    setProperty("sheet", true);  // the theme's dialog surface
    setCappedWindowTitle(this, question.title);
    setModal(true);
    setMinimumWidth(360);
    setMaximumWidth(520);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(12);
    _title->setProperty("role", QStringLiteral("title"));
    _informative->setProperty("role", QStringLiteral("muted"));
    _title->setObjectName(QStringLiteral("confirmTitle"));
    _message->setObjectName(QStringLiteral("confirmMessage"));
    _informative->setObjectName(QStringLiteral("confirmInformative"));
    // A label with empty text is hidden, so it leaves no gap in the column.
    for (QLabel* label : {_title, _message, _informative}) {
        label->setVisible(!label->text().isEmpty());
        column->addWidget(label);
    }
    column->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    _cancel->setObjectName(QStringLiteral("confirmCancel"));
    _confirm->setObjectName(QStringLiteral("confirmAccept"));
    // A confirmTone replaces only the colouring. destructive still chooses the start button
    // through _safeStart.
    if (question.confirmTone) {
        Looks::setFill(_confirm, *question.confirmTone);
    } else {
        _confirm->setProperty("destructive", question.destructive);
        _confirm->setProperty("accent", !question.destructive);
    }
    for (QPushButton* button : {_cancel, _confirm}) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    // Return answers with the start button, whatever handles the key.
    for (QPushButton* button : {_cancel, _confirm})
        button->setAutoDefault(false);
    // With auto-default off on both buttons, moving focus never moves the default. Return
    // therefore stays on Cancel for a destructive question, and on Confirm otherwise.
    startButton()->setDefault(true);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);
    column->addLayout(buttons);
    // Accept maps to true. Reject, Esc and closing all map to false.
    connect(this, &QDialog::finished, this, [this](int code) { answer(code == QDialog::Accepted); });
}

// A dialog destroyed before it finished answers false here. One that already answered stays
// silent.
ConfirmDialog::~ConfirmDialog() { answer(false); }

void ConfirmDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    keepOnScreen(this);
}

void ConfirmDialog::answer(bool confirmed)
{
    // Keeps the answered signal to a single emission, whichever of finished or the destructor
    // comes first.
    if (_answered)
        return;
    _answered = true;
    emit answered(confirmed);
}

namespace Confirm {
namespace {
class ConfirmRelay : public QObject {
    Q_OBJECT
signals:
    void answered(bool confirmed);
};

ConfirmDialog* openOver(QWidget* parent, const ConfirmSpec& question)
{
    auto* dialog = new ConfirmDialog(question, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog window-modal and returns at once. Focus is set afterwards so the
    // start button holds it.
    dialog->open();
    dialog->startButton()->setFocus();
    return dialog;
}
}  // namespace

ConfirmDialog* ask(QWidget* parent, const ConfirmSpec& question, std::function<void(bool)> answered)
{
    ConfirmDialog* dialog = openOver(parent, question);
    // The connection's context is the parent: nothing is called once it is going.
    QObject::connect(dialog, &QDialog::finished, parent ? static_cast<QObject*>(parent) : dialog,
                     [answered = std::move(answered)](int code) {
                         if (answered)
                             answered(code == QDialog::Accepted);
                     });
    return dialog;
}

QCoro::Task<bool> ask(QWidget* parent, ConfirmSpec question)
{
    QPointer<QWidget> guard(parent);
    // A null parent never counts as gone. With a parent, a true answer becomes false if the parent
    // was destroyed while the dialog was open.
    const bool hadParent = parent != nullptr;
    // The answer is delivered queued: it must reach an object that outlives the dialog.
    ConfirmRelay relay;
    QObject::connect(openOver(parent, question), &ConfirmDialog::answered, &relay, &ConfirmRelay::answered);
    // Resumes with the bool carried by the relay's signal. The relay lives in the coroutine frame,
    // so the dialog's connection dies when that frame ends.
    const bool confirmed = co_await qCoro(&relay, &ConfirmRelay::answered);
    co_return confirmed && (guard || !hadParent);
}

}  // namespace Confirm

#include "Confirm.moc"
