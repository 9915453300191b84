/*
 * Registers the routes of every feature once per process, in a fixed order, and runs automatically
 * as soon as the application object is created.
 */
#include "features/Pages.h"

#include <QCoreApplication>

void registerAllPages()
{
    // The flag is set before any registration runs, so a second call, including one made from
    // inside a register function, returns at once instead of registering pages twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    registerSplashPages();
    registerAuthenticationPages();
    registerShellPages();
    registerMorePages();
    registerSuperAdminPages();
    registerUpdatePages();
    registerDashboardPages();
    registerWhatsappPages();
    registerInboxPages();
    registerCrmPages();
    registerAboutPages();
    registerTemplatesPages();
    registerFlowsPages();
    registerCampaignsPages();
    registerInstagramPages();
    registerAiAgentsPages();
    registerWorkflowsPages();
    registerChatbotPages();
    registerLeadsPages();
    registerFollowUpsPages();
    registerCommercePages();
    registerIntegrationsPages();
    registerWebhooksPages();
    registerTeamPages();
    registerBillingPages();
    registerProfilePages();
    registerSettingsPages();
    registerSupportPages();
    registerOnboardingPages();
    registerNotificationsPages();
    registerAnalyticsPages();
}

// Any process that loads the library (the program, tests, benchmarks) gets the routes as soon
// as its application object exists.
Q_COREAPP_STARTUP_FUNCTION(registerAllPages)
