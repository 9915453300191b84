#pragma once
#include "shared/controls/StandInPage.h"

class MainShell : public StandInPage {
    Q_OBJECT
public:
    explicit MainShell(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Corvani OS"), false, parent)
    {
        setObjectName(QStringLiteral("MainShell"));
    }
};
