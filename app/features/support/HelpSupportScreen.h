#pragma once
#include "shared/controls/StandInPage.h"

class HelpSupportScreen : public StandInPage {
    Q_OBJECT
public:
    explicit HelpSupportScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Help & Support Center"), true, parent)
    {
        setObjectName(QStringLiteral("HelpSupportScreen"));
    }
};
