/*
 * Asks the user to confirm logging out, then signs them out. confirmAndSignOut opens the dialog
 * over a page. On accept, signOut awaits AuthRepository::logout and, if the page still exists,
 * calls showSignIn. showSignIn closes every BottomSheet in the page's window and replaces the
 * navigation routes with the login route, which can carry an error text. The dialog styles itself
 * with its own style sheet instead of the theme properties.
 */
#include "shared/dialogs/ConfirmLogoutDialog.h"

#include "ui/theme/AppTheme.h"
#include "core/auth/AuthRepository.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "shared/dialogs/Sheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

ConfirmLogoutDialog::ConfirmLogoutDialog(QWidget* parent, const QString& message) : QDialog(parent)
{
    setObjectName(QStringLiteral("confirmLogoutDialog"));
    setWindowTitle(QStringLiteral("Confirm Logout"));
    setModal(true);
    setFixedWidth(420);
    // The Logout button is filled with Palette::danger. On hover it uses that colour made darker
    // by a factor of 110.
    setStyleSheet(QStringLiteral("QDialog#confirmLogoutDialog { background: white; }"
                                 "QPushButton#logoutButton { background: %1; color: white; border: none; "
                                 "font-weight: 600; padding: 9px 20px; }"
                                 "QPushButton#logoutButton:hover { background: %2; }"
                                 "QPushButton#cancelButton { padding: 9px 20px; }")
                      .arg(AppTheme::hex(Palette::danger), AppTheme::hex(Palette::danger.darker(110))));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Confirm Logout"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(title);

    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("dialogText"));
    // Plain text, so a message that looks like markup shows as typed.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::hex(Palette::muted)));
    column->addWidget(text);
    column->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* logout = new QPushButton(QStringLiteral("Logout"));
    logout->setObjectName(QStringLiteral("logoutButton"));
    for (QPushButton* button : {cancel, logout}) {
        // Auto-default is off, so focusing a button does not make it the Return key's button.
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(logout, &QPushButton::clicked, this, &QDialog::accept);
    column->addLayout(buttons);
}

namespace {
// The page is held as a QPointer across the await, because logout can take long enough for the
// page to be destroyed.
QCoro::Task<> signOut(QPointer<QWidget> page)
{
    co_await AuthRepository::logout();
    // A page that is gone by the time logout ends leads to no navigation.
    if (!page)
        co_return;
    ConfirmLogoutDialog::showSignIn(page);
}
}  // namespace

void ConfirmLogoutDialog::showSignIn(QWidget* page, const QString& error)
{
    Navigator* nav = Navigator::of(page);
    // A page with no Navigator above it does nothing, and its sheets stay open.
    if (!nav)
        return;
    // Sheets are closed first so none of them stays over the login page.
    for (BottomSheet* sheet : nav->window()->findChildren<BottomSheet*>())
        sheet->close();
    // Every route is replaced by the login route, and error goes to it through loginArgs.
    nav->replaceAll(Routes::create(Routes::name::login, Routes::loginArgs(error)));
}

void ConfirmLogoutDialog::confirmAndSignOut(QWidget* page, const QString& message)
{
    auto* dialog = new ConfirmLogoutDialog(page, message);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The connection dies with the page, so a page that is gone by then does nothing.
    connect(dialog, &QDialog::accepted, page, [page] { signOut(page); });
    dialog->open();
}
