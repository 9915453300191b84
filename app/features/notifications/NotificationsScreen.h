#pragma once
#include "shared/controls/StandInPage.h"

class NotificationsScreen : public StandInPage {
    Q_OBJECT
public:
    explicit NotificationsScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Notifications Center"), true, parent)
    {
        setObjectName(QStringLiteral("NotificationsScreen"));
    }
};
