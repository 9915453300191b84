#pragma once
#include "shared/controls/StandInPage.h"

class LeadsScreen : public StandInPage {
    Q_OBJECT
public:
    explicit LeadsScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Lead Pipeline & Operations"), true, parent)
    {
        setObjectName(QStringLiteral("LeadsScreen"));
    }
};
