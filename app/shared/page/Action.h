#pragma once
#include "core/api/Result.h"
#include "shared/controls/MessageBar.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;

// The steps of a user's action on a page: the pressed button shows its loading state, the
// request is awaited, the outcome is dropped when the page is gone, the message bar tells the
// result (the service's message on failure), and what changed is reloaded. One call replaces
// the QPointer guard and the bar a screen would write per action:
//   const auto saved = co_await Action::run(this, repo.save(form), {.busy = saveButton,
//       .busyText = "Saving...", .successText = "Saved", .reload = [this] { reload(); }});
namespace Action {

struct Steps {
    QAbstractButton* busy = nullptr;  // loading while awaited: CorvaniButton, BusyButton, or disabled
    QString busyText{};               // shown beside the spinner, e.g. "Saving..."
    // The bar on success: this text, else the service's message, else no bar.
    QString successText{};
    // The service's message first when the reply carries one; `successText` only when it doesn't.
    bool preferServiceMessage = false;
    bool showSuccess = true;
    // The bar on failure: the service's message, else this text.
    QString errorFallback = QStringLiteral("Something went wrong");
    bool showError = true;
    std::function<void()> reload{};  // after a success, while the page is still there
    bool reloadOnFailure = false;    // reload after a failure too (the state may have moved anyway)
    int barMs = MessageBar::kDefaultMs;
    int errorBarMs = 0;  // the failure bar's time when it differs from `barMs`
    MessageBar::Tone successTone = MessageBar::Tone::confirm;
    MessageBar::Tone errorTone = MessageBar::Tone::danger;
    // A second object the outcome belongs to (the open sheet or dialog the action came from):
    // gone by the reply, the outcome is dropped as when the page is (the button and the busy
    // flag are still released while the page is there).
    QObject* tracked = nullptr;
    // True while the request is awaited, false after while the page is there: a screen that
    // refuses a second press while one runs reads it.
    bool* busyFlag = nullptr;
    // On failure, in place of the bar: the service's message, else `errorFallback` (a dialog's
    // own error line).
    std::function<void(const QString&)> onError{};
    // A dialog closed meanwhile (hidden, not yet deleted) counts as gone, as does a hidden
    // tracked object.
    bool dropWhenHidden = false;
    // The success bar on this widget's window while it is there (the page under a dialog that
    // closes on success), else on the page's.
    QWidget* successBarOn = nullptr;
    // Once the reply is in, while the page is there, whatever the outcome and before the bar: a
    // row's own "running" mark is cleared here.
    std::function<void()> settled{};
};

// The steps of a dialog's own request: dropped once the dialog is closed (hidden) meanwhile, the
// success bar on the page under it.
Steps dialogSteps(QWidget* dialog);

// Puts `button` in or out of its loading state (with `busyText` beside the spinner if given).
void setBusy(QAbstractButton* button, bool busy, const QString& busyText = {});

// The bars of an outcome, on `page` (a success on `successOn` when given): success or failure
// as `steps` says.
void report(QWidget* page, bool ok, const QString& serviceMessage, const Steps& steps, QWidget* successOn = nullptr);

// Whether `object` may still take an outcome: there, and shown when `steps` asks for it.
bool stillWanted(const QObject* object, const Steps& steps);

// Runs the steps; the value on success, nothing on failure or when the page (or the tracked
// object) went away meanwhile (then nothing of the page, the button or the bar is touched).
template <typename T>
QCoro::Task<std::optional<T>> run(QWidget* page, QCoro::Task<Result<T>> request, Steps steps = {})
{
    QPointer<QWidget> alive(page);
    QPointer<QObject> tracked(steps.tracked);
    QPointer<QWidget> barOn(steps.successBarOn);
    QPointer<QAbstractButton> button(steps.busy);
    setBusy(button, true, steps.busyText);
    if (steps.busyFlag)
        *steps.busyFlag = true;
    Result<T> result = co_await std::move(request);
    if (!alive)
        co_return std::nullopt;
    if (steps.busyFlag)
        *steps.busyFlag = false;
    setBusy(button, false);
    if (steps.settled)
        steps.settled();
    if (!stillWanted(alive, steps) || (steps.tracked && !stillWanted(tracked, steps)))
        co_return std::nullopt;
    report(alive, result.ok(), result.message(), steps, barOn);
    if (steps.reload && (result.ok() || steps.reloadOnFailure))
        steps.reload();
    if (!result)
        co_return std::nullopt;
    co_return result.take();
}

// The same, started and left to run; `onDone` gets the value on success while the page is there.
template <typename T>
void start(QWidget* page, QCoro::Task<Result<T>> request, Steps steps = {},
           std::function<void(T&&)> onDone = {})
{
    [](QPointer<QWidget> alive, QCoro::Task<Result<T>> req, Steps s,
       std::function<void(T&&)> done) -> QCoro::Task<> {
        std::optional<T> value = co_await run<T>(alive, std::move(req), std::move(s));
        if (value && alive && done)
            done(std::move(*value));
    }(QPointer<QWidget>(page), std::move(request), std::move(steps), std::move(onDone));
}

}  // namespace Action
