#pragma once
#include "core/json/Json.h"
#include "shared/page/DataPage.h"

#include <QPointer>

class BottomSheet;
class QBoxLayout;
class QPushButton;
class FailureNotice;
class QStackedWidget;
class StatePanel;
class QVBoxLayout;
class TabStrip;

// The vendor's subscription: the current plan with its quotas, the plans on offer with their
// payment paths, and the subscription invoices. The service decides every entitlement; the
// screen shows what it reports, asks it to cancel, and reloads.
class SubscriptionScreen : public DataPage {
    Q_OBJECT
public:
    enum Tab { usageTab, plansTab, invoicesTab };

    explicit SubscriptionScreen(QWidget* parent = nullptr);

    TabStrip* tabs() const { return _tabs; }
    const std::optional<Json>& status() const { return _status; }
    const Json& plans() const { return _plans; }
    const Json& invoices() const { return _invoices; }
    bool plansInRow() const;

    void openCheckout(const Json& plan);
    void openCashfreeCheckout(const Json& plan);
    void openOfflineCheckout(const Json& plan);

protected:
    // The refresh action reloads the selected tab.
    QCoro::Task<> load() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> loadStatus();
    QCoro::Task<> loadPlans();
    QCoro::Task<> loadInvoices();
    QCoro::Task<> handleCancelSubscription();
    void onTabSelected(int index);
    void afterPayment();
    void buildUsageTab();
    void buildPlansTab();
    void buildInvoicesTab();
    void showStatusFace();
    QWidget* buildPlanCard(const Json& plan);
    void placePlanCards();

    std::optional<Json> _status;
    bool _statusLoading = true;
    QString _statusError;
    Json _plans = Json::array();
    bool _plansLoading = false;
    Json _invoices = Json::array();
    bool _invoicesLoading = false;
    LatestGuard _statusLoads{this};
    LatestGuard _planLoads{this};
    LatestGuard _invoiceLoads{this};

    TabStrip* _tabs;
    QStackedWidget* _pages;
    QStackedWidget* _usageFaces;
    StatePanel* _usageError;
    QVBoxLayout* _usageColumn;
    QStackedWidget* _planFaces;
    FailureNotice* _plansNotice = nullptr;
    StatePanel* _plansFailure = nullptr;
    FailureNotice* _invoicesNotice = nullptr;
    StatePanel* _invoicesFailure = nullptr;
    QBoxLayout* _planCards;
    QWidget* _planCardsHost;
    QStackedWidget* _invoiceFaces;
    QVBoxLayout* _invoiceColumn;
    QPointer<BottomSheet> _sheet;
};
