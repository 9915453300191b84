#pragma once
#include "shared/controls/StandInPage.h"

class FollowUpsScreen : public StandInPage {
    Q_OBJECT
public:
    explicit FollowUpsScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Follow-Up Engine & Tasks"), true, parent)
    {
        setObjectName(QStringLiteral("FollowUpsScreen"));
    }
};
