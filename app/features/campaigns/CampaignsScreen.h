#pragma once
#include "shared/controls/StandInPage.h"

class CampaignsScreen : public StandInPage {
    Q_OBJECT
public:
    explicit CampaignsScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Broadcast Campaigns (0)"), true, parent)
    {
        setObjectName(QStringLiteral("CampaignsScreen"));
    }
};
