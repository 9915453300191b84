#pragma once
#include "shared/controls/StandInPage.h"

class WhatsAppQrScreen : public StandInPage {
    Q_OBJECT
public:
    explicit WhatsAppQrScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("WhatsApp QR Code & Link"), true, parent)
    {
        setObjectName(QStringLiteral("WhatsAppQrScreen"));
    }
};
