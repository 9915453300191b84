#pragma once
#include "shared/controls/StandInPage.h"

class WorkflowsScreen : public StandInPage {
    Q_OBJECT
public:
    explicit WorkflowsScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Flow Builder & Automations (0)"), true, parent)
    {
        setObjectName(QStringLiteral("WorkflowsScreen"));
    }
};
