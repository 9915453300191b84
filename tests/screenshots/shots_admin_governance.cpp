// The administrator's governance view: each of its eight tabs, and the publish and reject
// dialogs, reached as the administrator does through the console's System destination.
#include "features/super_admin/SuperAdminControlCenterScreen.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "screenshots/Screenshots.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Sheets.h"

namespace {

// Returns the loaded governance view with `tab` selected. It returns null if the page is not a
// console, if destination 5 is not AdminSystemGovernanceView, or if the view never leaves its
// loading face. The tab is set after the load wait, not before it.
AdminSystemGovernanceView* governanceOn(ScreenHarness& h, QWidget* page, int tab)
{
    auto* console = qobject_cast<SuperAdminControlCenterScreen*>(page);
    if (!console)
        return nullptr;
    console->select(5);
    auto* view = qobject_cast<AdminSystemGovernanceView*>(console->currentView());
    if (!view || !waitUntilLoaded(h, view))
        return nullptr;
    view->tabs()->setCurrentIndex(tab);
    return view;
}

// A plain function shared by all entries here, converted to Shot::open.
QWidget* openConsole(ScreenHarness&) { return new SuperAdminControlCenterScreen; }

}  // namespace

// `tab` is pasted after AdminSystemGovernanceView::, so it must name one of that class's tab
// constants. Each expansion is its own SCREENSHOT, and __COUNTER__ gives each registration
// variable a distinct name.
#define GOVERNANCE_TAB_SHOT(name, tab)                                                                             \
    SCREENSHOT(QStringLiteral(name), openConsole,                                                                 \
               [](ScreenHarness& h, QWidget* page) { return governanceOn(h, page, AdminSystemGovernanceView::tab) != nullptr; }, \
               {{1280, 720}, {700, 720}}, ScreenHarness::kAdminEmail)

GOVERNANCE_TAB_SHOT("admin_governance_releases", releasesTab);
GOVERNANCE_TAB_SHOT("admin_governance_review", reviewTab);
GOVERNANCE_TAB_SHOT("admin_governance_payments", paymentsTab);
GOVERNANCE_TAB_SHOT("admin_governance_platform", platformTab);
GOVERNANCE_TAB_SHOT("admin_governance_inquiries", inquiriesTab);
GOVERNANCE_TAB_SHOT("admin_governance_backups", backupsTab);
GOVERNANCE_TAB_SHOT("admin_governance_audit", auditTab);
GOVERNANCE_TAB_SHOT("admin_governance_system", systemTab);

SCREENSHOT(QStringLiteral("admin_governance_publish"), openConsole,
           [](ScreenHarness& h, QWidget* page) {
               AdminSystemGovernanceView* view = governanceOn(h, page, AdminSystemGovernanceView::releasesTab);
               if (!view)
                   return false;
               // publishRelease hands back the form, whose fields are then found by object name
               // and filled so the capture shows a completed release.
               FormDialog* dialog = view->publishRelease();
               dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseVersion"))->setText(QStringLiteral("9.1.0"));
               dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseSha256"))
                   ->setText(QStringLiteral("3f2a9c0d71e4b58a6c0f9e2d4b7a1c3e5f8091a2b3c4d5e6f708192a3b4c5d6e"));
               // Nothing waits after the fields are filled; success only needs the view to have
               // opened.
               return true;
           },
           {{1280, 720}, {700, 720}}, ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_governance_reject"), openConsole,
           [](ScreenHarness& h, QWidget* page) {
               AdminSystemGovernanceView* view = governanceOn(h, page, AdminSystemGovernanceView::reviewTab);
               // Opens rejection of the first review-queue row; a null dialog fails the entry.
               return view && view->rejectSubmission(0) != nullptr;
           },
           {{1280, 720}, {700, 720}}, ScreenHarness::kAdminEmail);
