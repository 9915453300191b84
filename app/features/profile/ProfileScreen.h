#pragma once
#include "shared/controls/StandInPage.h"

class ProfileScreen : public StandInPage {
    Q_OBJECT
public:
    explicit ProfileScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Vendor Profile & Business Identity"), true, parent)
    {
        setObjectName(QStringLiteral("ProfileScreen"));
    }
};
