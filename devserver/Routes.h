#pragma once
// Every area of the service teaches the devserver its endpoints in a file of its own under
// routes/; registerAllRoutes calls them all. A new area adds its function here and one line
// in Routes.cpp.
#include "devserver/DevServer.h"

void registerAllRoutes(DevServer& server);

void registerAuthRoutes(DevServer& server);
// Why a user (its public record, vendor attached) may not work any more, its vendor suspended,
// or an empty text: the sign-in refuses with it and a live session of that user ends with it.
QString sessionRefusal(const Json& publicUser);
void registerReleaseRoutes(DevServer& server);
void registerNotificationRoutes(DevServer& server);
void registerWhatsAppRoutes(DevServer& server);
void registerLeadRoutes(DevServer& server);
void registerCampaignRoutes(DevServer& server);
void registerWorkflowRoutes(DevServer& server);
void registerCrmRoutes(DevServer& server);
void registerDashboardRoutes(DevServer& server);
void registerSettingsRoutes(DevServer& server);
// Demo: a new notification for the demo workspace every `intervalMs`, each the next step of
// addDemoNotification's round.
void startDemoNotifications(DevServer& server, int intervalMs);
// The `step`th event of the demo's round in workspace `vendorId`: an order or a payment it
// announces is first placed or recorded in the store.
void addDemoNotification(DevServer& server, qint64 vendorId, size_t step);
void registerWebhookRoutes(DevServer& server);
void registerIntegrationRoutes(DevServer& server);
void registerAnalyticsRoutes(DevServer& server);
void registerAiAgentRoutes(DevServer& server);
void registerFlowRoutes(DevServer& server);
void registerInstagramRoutes(DevServer& server);
void registerTemplateRoutes(DevServer& server);
void registerFollowUpRoutes(DevServer& server);
void registerCrmInsightRoutes(DevServer& server);
void registerInboxRoutes(DevServer& server);
void registerChatbotRoutes(DevServer& server);
void registerCommerceRoutes(DevServer& server);
void registerBillingRoutes(DevServer& server);
void registerTeamRoutes(DevServer& server);
void registerProfileRoutes(DevServer& server);
void registerSupportRoutes(DevServer& server);
void registerOnboardingRoutes(DevServer& server);
void registerAdminRoutes(DevServer& server);
void registerAdminConsoleRoutes(DevServer& server);
void registerAdminGovernanceRoutes(DevServer& server);
