#pragma once
#include "features/super_admin/AdminRecords.h"
#include "shared/page/DataPage.h"

class FormDialog;
class QVBoxLayout;

// The platform's plans with their prices and subscriber counts, the price editor, and the
// supported currencies and markets (read-only).
class AdminBillingPlansView : public DataPage {
    Q_OBJECT
public:
    explicit AdminBillingPlansView(QWidget* parent = nullptr);

    const PricingOverview& overview() const { return _overview; }
    // Opens the price dialog of the plan at `index`; returns it.
    FormDialog* editPlan(int index);

protected:
    QCoro::Task<> load() override;

private:
    void fill();
    QWidget* planCard(int index);
    QWidget* currenciesCard();

    PricingOverview _overview;
    QVBoxLayout* _column = nullptr;
};
