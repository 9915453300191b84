/*
 * Wires every area of the service into one DevServer. registerAllRoutes hands the same server to
 * each area's register function in turn, and each adds its own endpoints to it, plus bulk fillers
 * for areas that have them. The function keeps no state of its own and returns nothing.
 */
#include "Routes.h"

void registerAllRoutes(DevServer& server)
{
    registerAuthRoutes(server);
    registerReleaseRoutes(server);
    registerNotificationRoutes(server);
    registerWhatsAppRoutes(server);
    registerLeadRoutes(server);
    registerCampaignRoutes(server);
    registerWorkflowRoutes(server);
    registerCrmRoutes(server);
    registerDashboardRoutes(server);
    registerSettingsRoutes(server);
    registerWebhookRoutes(server);
    registerIntegrationRoutes(server);
    registerAnalyticsRoutes(server);
    registerAiAgentRoutes(server);
    registerFlowRoutes(server);
    registerInstagramRoutes(server);
    registerTemplateRoutes(server);
    registerFollowUpRoutes(server);
    registerCrmInsightRoutes(server);
    registerInboxRoutes(server);
    registerChatbotRoutes(server);
    registerCommerceRoutes(server);
    registerBillingRoutes(server);
    registerTeamRoutes(server);
    registerProfileRoutes(server);
    registerSupportRoutes(server);
    registerOnboardingRoutes(server);
    registerAdminRoutes(server);
    registerAdminConsoleRoutes(server);
    registerAdminGovernanceRoutes(server);
}
