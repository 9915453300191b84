#pragma once
#include "shared/controls/StandInPage.h"

class IntegrationsHubScreen : public StandInPage {
    Q_OBJECT
public:
    explicit IntegrationsHubScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Integrations Hub"), true, parent)
    {
        setObjectName(QStringLiteral("IntegrationsHubScreen"));
    }
};
