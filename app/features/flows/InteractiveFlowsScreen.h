#pragma once
#include "shared/controls/StandInPage.h"

class InteractiveFlowsScreen : public StandInPage {
    Q_OBJECT
public:
    explicit InteractiveFlowsScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("WhatsApp Interactive Flows"), true, parent)
    {
        setObjectName(QStringLiteral("InteractiveFlowsScreen"));
    }
};
