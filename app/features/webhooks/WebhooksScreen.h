#pragma once
#include "shared/controls/StandInPage.h"

class WebhooksScreen : public StandInPage {
    Q_OBJECT
public:
    explicit WebhooksScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Webhook Deliveries & Logs"), true, parent)
    {
        setObjectName(QStringLiteral("WebhooksScreen"));
    }
};
