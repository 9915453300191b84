#pragma once
#include "shared/controls/StandInPage.h"

class MyProductsOnboardingScreen : public StandInPage {
    Q_OBJECT
public:
    explicit MyProductsOnboardingScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("My Products & Onboarding"), true, parent)
    {
        setObjectName(QStringLiteral("MyProductsOnboardingScreen"));
    }
};
