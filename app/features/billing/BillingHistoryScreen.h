#pragma once
#include "core/json/Json.h"
#include "shared/page/DataPage.h"

class QVBoxLayout;

// The vendor's subscription invoices, from renewals and manual payments: status, plan, amount
// in the invoice's own currency, payment method and date. Read-only.
class BillingHistoryScreen : public DataPage {
    Q_OBJECT
public:
    explicit BillingHistoryScreen(QWidget* parent = nullptr);
    const Json& invoices() const { return _invoices; }

protected:
    QCoro::Task<> load() override;

private:
    QWidget* buildCard(const Json& invoice);

    Json _invoices = Json::array();
    QVBoxLayout* _cards;
};
