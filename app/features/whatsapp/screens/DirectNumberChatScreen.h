#pragma once
#include "shared/controls/StandInPage.h"

class DirectNumberChatScreen : public StandInPage {
    Q_OBJECT
public:
    explicit DirectNumberChatScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Direct Number Chat"), true, parent)
    {
        setObjectName(QStringLiteral("DirectNumberChatScreen"));
    }
};
