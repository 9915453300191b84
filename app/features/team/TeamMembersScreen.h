#pragma once
#include "shared/controls/StandInPage.h"

class TeamMembersScreen : public StandInPage {
    Q_OBJECT
public:
    explicit TeamMembersScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Team Members & Permissions"), true, parent)
    {
        setObjectName(QStringLiteral("TeamMembersScreen"));
    }
};
