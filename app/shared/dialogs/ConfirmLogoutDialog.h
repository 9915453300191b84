#pragma once
#include <QDialog>
#include <QString>

// "Confirm Logout" with the screen's question under it: accepted by "Logout"; "Cancel", Escape
// and closing the window reject it.
class ConfirmLogoutDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kDefaultMessage = QStringLiteral("Are you sure you want to log out of Corvani OS?");

    explicit ConfirmLogoutDialog(QWidget* parent = nullptr, const QString& message = kDefaultMessage);

    // Asks `message` over `page`; on "Logout" ends the session (locally whatever the service
    // answers) and leaves a new sign-in page as the only one. Nothing happens once the page is gone.
    static void confirmAndSignOut(QWidget* page, const QString& message = kDefaultMessage);
    // Leaves a new sign-in page, with `error` in its panel, as the only page of `page`'s
    // navigator (the root one for null); the sheets over the window go with the pages.
    static void showSignIn(QWidget* page, const QString& error = {});
};
