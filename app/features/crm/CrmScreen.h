#pragma once
#include "shared/controls/StandInPage.h"

class CrmScreen : public StandInPage {
    Q_OBJECT
public:
    explicit CrmScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Smart CRM Workspace"), false, parent)
    {
        setObjectName(QStringLiteral("CrmScreen"));
    }
};
