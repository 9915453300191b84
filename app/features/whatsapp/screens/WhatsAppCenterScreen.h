#pragma once
#include "shared/controls/StandInPage.h"

class WhatsAppCenterScreen : public StandInPage {
    Q_OBJECT
public:
    explicit WhatsAppCenterScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("WhatsApp Center"), false, parent)
    {
        setObjectName(QStringLiteral("WhatsAppCenterScreen"));
    }
};
