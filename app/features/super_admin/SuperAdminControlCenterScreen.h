#pragma once
#include "shared/controls/StandInPage.h"

class SuperAdminControlCenterScreen : public StandInPage {
    Q_OBJECT
public:
    explicit SuperAdminControlCenterScreen(QWidget* parent = nullptr);
};
