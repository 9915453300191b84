#pragma once
#include "shared/controls/StandInPage.h"

class TemplatesScreen : public StandInPage {
    Q_OBJECT
public:
    explicit TemplatesScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("WhatsApp Message Templates"), true, parent)
    {
        setObjectName(QStringLiteral("TemplatesScreen"));
    }
};
