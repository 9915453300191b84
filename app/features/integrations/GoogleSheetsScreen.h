#pragma once
#include "shared/controls/StandInPage.h"

class GoogleSheetsScreen : public StandInPage {
    Q_OBJECT
public:
    explicit GoogleSheetsScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Google Sheets Sync"), true, parent)
    {
        setObjectName(QStringLiteral("GoogleSheetsScreen"));
    }
};
