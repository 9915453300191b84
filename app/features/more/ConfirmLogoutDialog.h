#pragma once
#include <QDialog>

// "Confirm Logout": accepted by "Logout"; "Cancel", Escape and closing the window reject it.
class ConfirmLogoutDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfirmLogoutDialog(QWidget* parent = nullptr);
};
