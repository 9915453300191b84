// The administrator's console itself: the executive dashboard under the rail and above the
// bottom bar, the four content tabs, the new-page form and the sign-out question.
#include "features/super_admin/SuperAdminControlCenterScreen.h"
#include "features/super_admin/console/AdminContentSeoView.h"
#include "screenshots/Screenshots.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Sheets.h"

#include <QAbstractButton>

namespace {

// Takes the same steps as consoleOn in the admin shots: select destination `index`, then wait for
// the mounted view to leave its loading face. A page of another type fails the entry.
bool consoleViewOn(ScreenHarness& h, QWidget* page, int index)
{
    auto* console = qobject_cast<SuperAdminControlCenterScreen*>(page);
    if (!console)
        return false;
    console->select(index);
    return waitUntilLoaded(h, console->currentView());
}

// Destination 4 must be AdminContentSeoView or the entry fails. The tab switch itself is not
// waited on, so the capture follows right after setCurrentIndex.
bool contentTab(ScreenHarness& h, QWidget* page, int tab)
{
    if (!consoleViewOn(h, page, 4))
        return false;
    auto* view = qobject_cast<AdminContentSeoView*>(static_cast<SuperAdminControlCenterScreen*>(page)->currentView());
    if (!view)
        return false;
    view->tabs()->setCurrentIndex(tab);
    return true;
}

// A plain function shared by every entry here; it converts to Shot::open's std::function.
QWidget* newConsole(ScreenHarness&) { return new SuperAdminControlCenterScreen; }

}  // namespace

// Destination 0, once loaded, with no further arrangement.
SCREENSHOT(QStringLiteral("admin_console_dashboard"), newConsole,
           [](ScreenHarness& h, QWidget* page) { return consoleViewOn(h, page, 0); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_content_languages"), newConsole,
           [](ScreenHarness& h, QWidget* page) { return contentTab(h, page, 0); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_content_pages"), newConsole,
           [](ScreenHarness& h, QWidget* page) { return contentTab(h, page, 1); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_content_styling"), newConsole,
           [](ScreenHarness& h, QWidget* page) { return contentTab(h, page, 2); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_content_seo"), newConsole,
           [](ScreenHarness& h, QWidget* page) { return contentTab(h, page, 3); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_content_new_page"), newConsole,
           [](ScreenHarness& h, QWidget* page) {
               if (!contentTab(h, page, 1))
                   return false;
               // The static_cast is sound because contentTab already confirmed the view's type
               // with qobject_cast. The new-page form is opened from content tab 1.
               static_cast<AdminContentSeoView*>(static_cast<SuperAdminControlCenterScreen*>(page)->currentView())
                   ->createNewPage();
               return h.dialog(kEventWaitMs) != nullptr;
           },
           {{1280, 720}, {700, 720}}, ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_console_logout"), newConsole,
           [](ScreenHarness& h, QWidget* page) {
               if (!consoleViewOn(h, page, 0))
                   return false;
               // The click's own result is ignored; the entry passes only if the harness sees a
               // dialog within kEventWaitMs.
               h.click(QStringLiteral("consoleLogout"));
               return h.dialog(kEventWaitMs) != nullptr;
           },
           {{1280, 720}, {700, 720}}, ScreenHarness::kAdminEmail);
