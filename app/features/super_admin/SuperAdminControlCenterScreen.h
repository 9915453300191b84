#pragma once
#include "shared/controls/StandInPage.h"

class SuperAdminControlCenterScreen : public StandInPage {
    Q_OBJECT
public:
    explicit SuperAdminControlCenterScreen(QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("Super Admin Control Center"), false, parent)
    {
        setObjectName(QStringLiteral("SuperAdminControlCenterScreen"));
    }
};
