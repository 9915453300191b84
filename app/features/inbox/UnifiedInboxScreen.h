#pragma once
#include "shared/controls/StandInPage.h"

class UnifiedInboxScreen : public StandInPage {
    Q_OBJECT
public:
    explicit UnifiedInboxScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Unified Inbox (WhatsApp + Instagram)"), false, parent)
    {
        setObjectName(QStringLiteral("UnifiedInboxScreen"));
    }
};
