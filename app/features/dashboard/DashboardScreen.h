#pragma once
#include "core/notifications/LiveNotificationService.h"
#include "shared/controls/StandInPage.h"

#include <functional>

// The Home page of the main shell. It is what starts the live-notification poller, so the
// shell's unread badge begins with the first home page.
class DashboardScreen : public StandInPage {
    Q_OBJECT
public:
    explicit DashboardScreen(std::function<void(int)> onNavigateTab, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("Corvani OS"), false, parent), m_onNavigateTab(std::move(onNavigateTab))
    {
        setObjectName(QStringLiteral("DashboardScreen"));
        LiveNotificationService::instance()->start();
    }

    // The shell's page switch, which the quick actions call.
    const std::function<void(int)>& onNavigateTab() const { return m_onNavigateTab; }

private:
    std::function<void(int)> m_onNavigateTab;
};
