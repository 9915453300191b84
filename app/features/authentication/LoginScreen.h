#pragma once
#include "shared/controls/StandInPage.h"

class LoginScreen : public StandInPage {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Sign in"), false, parent)
    {
        setObjectName(QStringLiteral("LoginScreen"));
    }
};
