#pragma once
#include "shared/controls/StandInPage.h"

class ChatbotSettingsScreen : public StandInPage {
    Q_OBJECT
public:
    explicit ChatbotSettingsScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Chatbot Settings & Quick Replies"), true, parent)
    {
        setObjectName(QStringLiteral("ChatbotSettingsScreen"));
    }
};
