#pragma once
#include "shared/controls/StandInPage.h"

class InstagramScreen : public StandInPage {
    Q_OBJECT
public:
    explicit InstagramScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Instagram Automation"), true, parent)
    {
        setObjectName(QStringLiteral("InstagramScreen"));
    }
};
