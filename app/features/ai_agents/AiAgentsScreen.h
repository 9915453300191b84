#pragma once
#include "shared/controls/StandInPage.h"

class AiAgentsScreen : public StandInPage {
    Q_OBJECT
public:
    explicit AiAgentsScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("AI Business Agents"), true, parent)
    {
        setObjectName(QStringLiteral("AiAgentsScreen"));
    }
};
