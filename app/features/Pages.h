#pragma once
// Each feature registers the pages it offers in the route table; nothing else of a feature is
// visible to the others.
void registerSplashPages();
void registerAuthenticationPages();
void registerShellPages();
void registerMorePages();
void registerSuperAdminPages();
void registerUpdatePages();
void registerDashboardPages();
void registerWhatsappPages();
void registerInboxPages();
void registerCrmPages();
void registerAboutPages();
void registerTemplatesPages();
void registerFlowsPages();
void registerCampaignsPages();
void registerInstagramPages();
void registerAiAgentsPages();
void registerWorkflowsPages();
void registerChatbotPages();
void registerLeadsPages();
void registerFollowUpsPages();
void registerCommercePages();
void registerIntegrationsPages();
void registerWebhooksPages();
void registerTeamPages();
void registerBillingPages();
void registerProfilePages();
void registerSettingsPages();
void registerSupportPages();
void registerOnboardingPages();
void registerNotificationsPages();
void registerAnalyticsPages();

// Every feature's pages; safe to call more than once.
void registerAllPages();
