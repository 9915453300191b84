// Broadcast campaigns: the list, the detail sheet and the logs sheet.
#include "features/campaigns/CampaignsScreen.h"
#include "screenshots/Screenshots.h"

namespace {
// Returns the row of the campaign with this uid, as the model's find gives it. Both sheet entries
// look up the same uid.
int rowOf(CampaignsScreen* screen, const char* uid)
{
    return screen->model()->find([&](const BroadcastCampaign& c) { return c.uid == QLatin1String(uid); });
}
}  // namespace

SCREENSHOT(QStringLiteral("campaigns_list"), [](ScreenHarness&) -> QWidget* { return new CampaignsScreen; },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); });
SCREENSHOT(QStringLiteral("campaigns_detail"), [](ScreenHarness&) -> QWidget* { return new CampaignsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<CampaignsScreen*>(page);
               // The model must have loaded before rowOf can find the campaign.
               if (!waitUntilLoaded(h, page))
                   return false;
               screen->showCampaignDetail(screen->model()->at(rowOf(screen, "cmp_5d93b2f07e")));
               // The detail is found by the object name campaignDetail within the harness wait.
               return h.waitFor(QStringLiteral("campaignDetail")) != nullptr;
           });
SCREENSHOT(QStringLiteral("campaigns_logs"), [](ScreenHarness&) -> QWidget* { return new CampaignsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<CampaignsScreen*>(page);
               if (!waitUntilLoaded(h, page))
                   return false;
               screen->showCampaignLogsSheet(screen->model()->at(rowOf(screen, "cmp_5d93b2f07e")));
               return QTest::qWaitFor([&] {
                   // The search starts at h.window, so it finds the queueLogs tab even when the
                   // logs sheet is not a child of page. The entry passes once that tab has stopped
                   // loading.
                   auto* tab = h.window->findChild<CampaignLogTab*>(QStringLiteral("queueLogs"));
                   return tab && !tab->isLoading();
               }, kEventWaitMs);
           });
