#pragma once
#include "shared/controls/StandInPage.h"

class CommerceScreen : public StandInPage {
    Q_OBJECT
public:
    explicit CommerceScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Digital Commerce Hub"), true, parent)
    {
        setObjectName(QStringLiteral("CommerceScreen"));
    }
};
