// The integrations hub with the demo workspace's report, and the spreadsheet sync connected.
#include "screenshots/Screenshots.h"
#include "ui/navigation/Routes.h"

// No preparation step, so the hub is captured as created.
SCREENSHOT(QStringLiteral("integrations_hub"), [](ScreenHarness&) { return Routes::create(Routes::name::integrationsHub); });
SCREENSHOT(QStringLiteral("google_sheets_connected"),
           [](ScreenHarness&) { return Routes::create(Routes::name::googleSheets); }, {}, {{1280, 720}, {700, 720}},
           ScreenHarness::kVendorEmail, [](ScreenHarness& h) {
               // Replaces the dev server's google_sheets collection for id 1 with a single
               // connected record that syncs leads but not orders. The screen therefore reads an
               // existing connection when it loads.
               h.server.collection(1, "google_sheets") = Json::array(
                   {Json{{"is_connected", true}, {"sheet_id", "1kQ7vX2mB9pL4sT8wR3nY6cF0hJ5gD1aZ7eU2iO4qW9x"},
                         {"sheet_url", "https://sheets.example.test/d/1kQ7vX2mB9pL4sT8wR3nY6cF0hJ5gD1aZ7eU2iO4qW9x"},
                         {"sync_leads", true}, {"sync_orders", false}, {"last_synced_at", "2026-12-14 10:32:05"}}});
           });
