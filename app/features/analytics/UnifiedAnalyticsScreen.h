#pragma once
#include "shared/controls/StandInPage.h"

class UnifiedAnalyticsScreen : public StandInPage {
    Q_OBJECT
public:
    explicit UnifiedAnalyticsScreen(QWidget* parent = nullptr) : StandInPage(QStringLiteral("Unified Cross-Channel Analytics"), true, parent)
    {
        setObjectName(QStringLiteral("UnifiedAnalyticsScreen"));
    }
};
