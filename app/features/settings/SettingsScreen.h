#pragma once
#include "shared/controls/StandInPage.h"

class SettingsScreen : public StandInPage {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Workspace Settings & Preferences"), true, parent)
    {
        setObjectName(QStringLiteral("SettingsScreen"));
    }
};
