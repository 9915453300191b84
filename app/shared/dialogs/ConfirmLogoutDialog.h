#pragma once
#include <QDialog>

// "Confirm Logout": accepted by "Logout"; "Cancel", Escape and closing the window reject it.
class ConfirmLogoutDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfirmLogoutDialog(QWidget* parent = nullptr);

    // Asks over `page`; on "Logout" ends the session (locally whatever the service answers)
    // and leaves a new sign-in page as the only one. Nothing happens once the page is gone.
    static void confirmAndSignOut(QWidget* page);
};
