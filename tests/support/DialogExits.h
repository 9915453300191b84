#pragma once
// The ways a user leaves a dialog: its Cancel button, Esc, the window's close button, or a
// button of the dialog's own. Tests that check a dialog can be left while its request runs take
// their rows from here.
#include "support/ScreenHarness.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <functional>

namespace DialogExits {

// Rows of one QString column "exit"; `withCancel` false leaves out the Cancel button.
inline void addRows(bool withCancel = true)
{
    QTest::addColumn<QString>("exit");
    if (withCancel)
        QTest::newRow("Cancel") << QStringLiteral("cancel");
    QTest::newRow("Esc") << QStringLiteral("escape");
    QTest::newRow("window close") << QStringLiteral("close");
}

// "cancel", "escape", "close", or the object name of a button of the dialog to click.
inline void leave(QDialog* dialog, const QString& exit)
{
    if (exit == QLatin1String("escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (exit == QLatin1String("close"))
        dialog->close();
    else if (auto* button = dialog->findChild<QAbstractButton*>(exit == QLatin1String("cancel") ? QStringLiteral("cancelButton") : exit))
        QTest::mouseClick(button, Qt::LeftButton);
}

// Submits the dialog with the answers to `path` held, leaves it by `exit` while the request runs
// (after `whileRunning`, when given), then lets the answer through with the request log
// cleared. False, with a warning, when a step did not happen.
inline bool submitAndLeave(ScreenHarness& h, QDialog* dialog, const QByteArray& path, const QString& exit,
                           const std::function<void()>& whileRunning = {})
{
    QPointer<QDialog> watched(dialog);
    h.server.holdReplies(path);
    h.server.clearRequests();
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("submitButton")), Qt::LeftButton);
    if (!h.waitForRequest("POST", path)) {
        qWarning("nothing was sent to %s", path.constData());
        return false;
    }
    if (whileRunning)
        whileRunning();
    leave(dialog, exit);
    if (!QTest::qWaitFor([&] { return !watched || !watched->isVisible(); }, kEventWaitMs)) {
        qWarning("the dialog stayed open");
        return false;
    }
    h.server.clearRequests();
    return h.server.releaseHeld(0);
}

}  // namespace DialogExits
