#pragma once
#include "features/super_admin/AdminRecords.h"
#include "shared/page/DataPage.h"

#include <optional>

class CorvaniButton;
class FormDialog;
class QStackedWidget;
class QVBoxLayout;
class TabStrip;

// The platform's income: the payment gateway with its test ping, the queue of offline payments
// to approve or reject, and the latest invoices.
class AdminPaymentsInvoicesView : public DataPage {
    Q_OBJECT
public:
    explicit AdminPaymentsInvoicesView(QWidget* parent = nullptr);

    TabStrip* tabs() const { return _tabs; }
    const PaymentsOverview& overview() const { return _overview; }
    const std::optional<PingOutcome>& pingOutcome() const { return _ping; }

    void pingGateway();
    void approvePayment(int row);
    FormDialog* rejectPayment(int row);

protected:
    QCoro::Task<> load() override;

private:
    void fill();
    QWidget* gatewayPage();
    QWidget* approvalsPage();
    QWidget* invoicesPage();
    void showPing();
    QCoro::Task<> ping();
    QCoro::Task<> approve(Json id, QString vendor);

    TabStrip* _tabs;
    QStackedWidget* _pages;
    PaymentsOverview _overview;
    std::optional<PingOutcome> _ping;
    bool _pinging = false;
    CorvaniButton* _pingButton = nullptr;
    QWidget* _pingResult = nullptr;
};
