#pragma once
#include "shared/controls/StandInPage.h"

class SubscriptionScreen : public StandInPage {
    Q_OBJECT
public:
    explicit SubscriptionScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Subscription & Billing Hub"), true, parent)
    {
        setObjectName(QStringLiteral("SubscriptionScreen"));
    }
};
