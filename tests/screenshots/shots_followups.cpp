// Templates, the CRM's Groups, Tags, Custom Fields and Analytics tabs, the create-campaign
// sheet and the follow-ups with their two dialogs.
#include "features/campaigns/CampaignsScreen.h"
#include "features/campaigns/CreateCampaignSheet.h"
#include "features/crm/CrmScreen.h"
#include "features/follow_ups/FollowUpsScreen.h"
#include "features/templates/TemplatesScreen.h"
#include "screenshots/Screenshots.h"
#include "shared/controls/DateTimePicker.h"
#include "shared/controls/TabStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// A dialog drawn inside the window, so the window's picture holds it.
bool embed(ScreenHarness& h, QDialog* dialog)
{
    // Clearing the window flags before reparenting makes the dialog a child widget of the harness
    // window instead of a separate top-level window, so it is painted as part of the window's
    // picture.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setParent(h.window.get());
    dialog->adjustSize();
    // The size hint is capped at the window less 24 px each way. The width is then raised to 460
    // or to the window width less 24, whichever is smaller. For a 700 px window and a 380 px hint:
    // the hint stays 380, min(460, 676) is 460, so the width is 460. For a 400 px window the width
    // ends at 376.
    const QSize size = dialog->sizeHint().boundedTo(h.window->size() - QSize(24, 24));
    dialog->resize(qMax(size.width(), qMin(460, h.window->width() - 24)), size.height());
    // Centres the dialog in the window. A 460×300 dialog in a 1280×720 window lands at (410, 210).
    dialog->move((h.window->width() - dialog->width()) / 2, (h.window->height() - dialog->height()) / 2);
    // A child widget does not fill its own background by default, so without this the screen
    // behind would show through the dialog.
    dialog->setAutoFillBackground(true);
    dialog->show();
    // Raising after showing puts the dialog above the screen's other child widgets.
    dialog->raise();
    // Always reports ready once the dialog is placed.
    return true;
}

// Waits for the CRM screen's first load, switches to tab `tab`, then waits on the page for that
// tab. `tab` is used directly as an index into the pages below, so the CrmScreen tab constants
// must run 0 to 4 in the order contacts, groups, tags, custom fields, analytics.
bool crmTab(ScreenHarness& h, QWidget* page, int tab)
{
    auto* screen = static_cast<CrmScreen*>(page);
    if (!waitUntilLoaded(h, page))
        return false;
    screen->tabs()->setCurrentIndex(tab);
    DataPage* pages[] = {screen->contacts(), screen->groupsPage(), screen->tagsPage(), screen->customFieldsPage(),
                         screen->analyticsPage()};
    // Any face other than loading ends the wait, so an empty or error face also counts as ready.
    // Returns false only if the page is still loading after kEventWaitMs.
    return QTest::qWaitFor([&] { return pages[tab]->face() != DataPage::Face::loading; }, kEventWaitMs);
}

// Returns null if the campaigns screen does not load, or if the create sheet opened on it is not
// loaded within kEventWaitMs. Callers treat null as a failed shot.
CreateCampaignSheet* campaignSheet(ScreenHarness& h, QWidget* page)
{
    auto* screen = static_cast<CampaignsScreen*>(page);
    if (!waitUntilLoaded(h, page))
        return nullptr;
    CreateCampaignSheet* sheet = screen->_showCreateCampaignSheet();
    return QTest::qWaitFor([&] { return sheet->isLoaded(); }, kEventWaitMs) ? sheet : nullptr;
}

}  // namespace

SCREENSHOT(QStringLiteral("templates"), [](ScreenHarness&) -> QWidget* { return new TemplatesScreen; },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); });

SCREENSHOT(QStringLiteral("crm_groups"), [](ScreenHarness&) -> QWidget* { return new CrmScreen(true); },
           [](ScreenHarness& h, QWidget* page) { return crmTab(h, page, CrmScreen::groupsTab); });
SCREENSHOT(QStringLiteral("crm_tags"), [](ScreenHarness&) -> QWidget* { return new CrmScreen(true); },
           [](ScreenHarness& h, QWidget* page) { return crmTab(h, page, CrmScreen::tagsTab); });
SCREENSHOT(QStringLiteral("crm_custom_fields"), [](ScreenHarness&) -> QWidget* { return new CrmScreen(true); },
           [](ScreenHarness& h, QWidget* page) { return crmTab(h, page, CrmScreen::customFieldsTab); });
SCREENSHOT(QStringLiteral("crm_analytics"), [](ScreenHarness&) -> QWidget* { return new CrmScreen(true); },
           [](ScreenHarness& h, QWidget* page) { return crmTab(h, page, CrmScreen::analyticsTab); });

SCREENSHOT(QStringLiteral("campaign_create_now"), [](ScreenHarness&) -> QWidget* { return new CampaignsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CreateCampaignSheet* sheet = campaignSheet(h, page);
               if (!sheet)
                   return false;
               // If the id is not in the box, findData gives -1 and the selection is cleared.
               // activated is emitted by hand because setCurrentIndex emits only
               // currentIndexChanged, and Qt raises activated only for a user's choice.
               sheet->templateBox()->setCurrentIndex(sheet->templateBox()->findData(QStringLiteral("tpl_4d5e6f7a8b")));
               emit sheet->templateBox()->activated(sheet->templateBox()->currentIndex());
               sheet->titleField()->setText(QStringLiteral("Store hours reminder"));
               return true;
           });
SCREENSHOT(QStringLiteral("campaign_create_scheduled"), [](ScreenHarness&) -> QWidget* { return new CampaignsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CreateCampaignSheet* sheet = campaignSheet(h, page);
               if (!sheet)
                   return false;
               sheet->templateBox()->setCurrentIndex(sheet->templateBox()->findData(QStringLiteral("tpl_1a2b3c4d5e")));
               emit sheet->templateBox()->activated(sheet->templateBox()->currentIndex());
               sheet->titleField()->setText(QStringLiteral("Diwali order confirmations"));
               // Picks the third entry of the group box.
               sheet->groupBox()->setCurrentIndex(2);
               const auto& fields = sheet->placeholderFields();
               // The placeholder fields are filled only when the chosen template yields exactly
               // two of them. Otherwise they stay empty, and the shot still succeeds.
               if (fields.size() == 2) {
                   fields[0].second->setText(QStringLiteral("Priya"));
                   fields[1].second->setText(QStringLiteral("ORD-2291"));
               }
               // Unchecking sendNow is the only step that sets this shot apart from
               // campaign_create_now's flow, apart from its different values.
               sheet->sendNow()->setChecked(false);
               return true;
           });

SCREENSHOT(QStringLiteral("follow_ups"), [](ScreenHarness&) -> QWidget* { return new FollowUpsScreen; },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); });
SCREENSHOT(QStringLiteral("follow_ups_overdue"), [](ScreenHarness&) -> QWidget* { return new FollowUpsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<FollowUpsScreen*>(page);
               if (!waitUntilLoaded(h, page))
                   return false;
               // The face is already content from the first load, so waiting on the face alone
               // would pass at once. Requiring the overdue filter as well makes the wait last
               // until the overdue tab has taken effect.
               screen->tabs()->setCurrentIndex(2);
               return QTest::qWaitFor([&] { return screen->face() == DataPage::Face::content && screen->_currentFilter() == QLatin1String("overdue"); }, kEventWaitMs);
           });
SCREENSHOT(QStringLiteral("follow_ups_complete_dialog"), [](ScreenHarness&) -> QWidget* { return new FollowUpsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<FollowUpsScreen*>(page);
               if (!waitUntilLoaded(h, page))
                   return false;
               // Uses the first row, so the loaded model must hold at least one follow-up. The
               // returned dialog is filled in and then embedded for the picture.
               auto* dialog = screen->_markComplete(screen->model()->at(0).uid());
               dialog->notes()->setPlainText(QStringLiteral("Call completed, customer agreed to a product demo."));
               return embed(h, dialog);
           });
SCREENSHOT(QStringLiteral("follow_ups_schedule_dialog"), [](ScreenHarness&) -> QWidget* { return new FollowUpsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<FollowUpsScreen*>(page);
               if (!waitUntilLoaded(h, page))
                   return false;
               auto* dialog = screen->_showCreateDialog();
               dialog->task()->setText(QStringLiteral("Follow up on WhatsApp quote"));
               // Selects the third priority entry.
               dialog->priority()->setCurrentIndex(2);
               return embed(h, dialog);
           });
