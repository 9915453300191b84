/*
 * Holds the non-template helpers behind Action::run: putting a button into or out of its loading
 * state, deciding whether a page or tracked object still wants an outcome, and choosing which bar,
 * if any, reports it.
 */
#include "shared/page/Action.h"

#include "shared/controls/BusyButton.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/FocusOrigin.h"

namespace Action {

void setBusy(QAbstractButton* button, bool busy, const QString& busyText)
{
    if (!button)
        return;
    if (busy)
        FocusOrigin::markSendsRequest(button);
    // CorvaniButton and BusyButton show their own loading state; any other button is only
    // disabled.
    if (auto* primary = qobject_cast<CorvaniButton*>(button))
        primary->setLoading(busy, busyText);
    else if (auto* ring = qobject_cast<BusyButton*>(button))
        ring->setBusy(busy, busyText);
    else
        button->setEnabled(!busy);
}

Steps dialogSteps(QWidget* dialog)
{
    Steps steps;
    // The success bar goes to the dialog's parent, since the dialog itself may be closing.
    steps.dropWhenHidden = true;
    steps.successBarOn = dialog ? dialog->parentWidget() : nullptr;
    return steps;
}

bool stillWanted(const QObject* object, const Steps& steps)
{
    if (!object)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(object);
    // A null object is never wanted, and a non-widget object only needs to exist. With
    // dropWhenHidden set, a hidden widget is unwanted.
    return !steps.dropWhenHidden || !widget || widget->isVisible();
}

void report(QWidget* page, bool ok, const QString& serviceMessage, const Steps& steps, QWidget* successOn)
{
    if (!page)
        return;
    const QString failure = !steps.errorText.isEmpty() ? steps.errorText
                            : serviceMessage.isEmpty() ? steps.errorFallback
                                                       : serviceMessage;
    if (ok) {
        // Example: with successText "Saved", a service message "Updated" and preferServiceMessage
        // set, the bar says "Updated". An empty result means no bar.
        const bool serviceFirst = steps.successText.isEmpty() || (steps.preferServiceMessage && !serviceMessage.isEmpty());
        const QString text = serviceFirst ? serviceMessage : steps.successText;
        if (steps.showSuccess && !text.isEmpty())
            MessageBar::show(successOn ? successOn : page, text, steps.successTone, steps.barMs);
    } else if (steps.onError) {
        steps.onError(failure);
    } else if (steps.showError) {
        // An errorBarMs of 0 falls back to barMs.
        MessageBar::show(page, failure, steps.errorTone,
                         steps.errorBarMs > 0 ? steps.errorBarMs : steps.barMs);
    }
}

}  // namespace Action
