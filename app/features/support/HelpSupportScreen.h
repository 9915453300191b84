#pragma once
#include <QWidget>

class QPushButton;

// The help page: open a support ticket, copy the WhatsApp support number, the common
// questions, and a diagnostics report to paste into a support request.
class HelpSupportScreen : public QWidget {
    Q_OBJECT
public:
    explicit HelpSupportScreen(QWidget* parent = nullptr);

    void showTicketDialog();
    void copyDiagnostics();
    void copySupportNumber();
};
