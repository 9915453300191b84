#pragma once
#include "shared/controls/StandInPage.h"

class BillingHistoryScreen : public StandInPage {
    Q_OBJECT
public:
    explicit BillingHistoryScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Billing History & Tax Invoices"), true, parent)
    {
        setObjectName(QStringLiteral("BillingHistoryScreen"));
    }
};
