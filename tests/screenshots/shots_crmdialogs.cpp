// The CRM screen's dialogs, the lead's profile page and the chatbot page.
#include "features/chatbot/ChatbotSettingsScreen.h"
#include "features/crm/CrmDialogs.h"
#include "features/crm/ContactProfileSheet.h"
#include "features/crm/CrmScreen.h"
#include "features/leads/LeadDetailScreen.h"
#include "screenshots/Screenshots.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/TabStrip.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Returns the CRM screen once its contacts page reaches content, or null otherwise. The
// groups-and-tags wait is best-effort and its result is dropped, so a dialog may open before those
// lists fill.
CrmScreen* loadedCrm(ScreenHarness& h, QWidget* page)
{
    auto* screen = static_cast<CrmScreen*>(page);
    if (!h.waitForFace(screen->contacts(), DataPage::Face::content))
        return nullptr;
    (void)QTest::qWaitFor([&] { return !screen->groups().empty() && !screen->tags().empty(); }, kEventWaitMs);
    return screen;
}
}  // namespace

// Opens the lead detail for one fixed lead id and waits for the page itself to reach content.
SCREENSHOT(QStringLiteral("lead_detail"), [](ScreenHarness&) -> QWidget* { return new LeadDetailScreen(QStringLiteral("ld_9e3c41b7a0")); },
           [](ScreenHarness& h, QWidget* page) { return h.waitForFace(static_cast<DataPage*>(page), DataPage::Face::content); });
SCREENSHOT(QStringLiteral("crm_create_contact_duplicate"), [](ScreenHarness&) -> QWidget* { return new CrmScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CrmScreen* screen = loadedCrm(h, page);
               if (!screen)
                   return false;
               // Each dialog entry starts from loadedCrm, so the contact list has already reached
               // content.
               crm::CreateContactDialog* dialog = screen->_showCreateContactDialog();
               dialog->firstName()->setText(QStringLiteral("Rahul"));
               dialog->phone()->setText(QStringLiteral("919876543210"));
               // isVisibleTo(dialog) checks the warning's visibility relative to the dialog, so
               // the wait does not hinge on whether the dialog window itself is shown.
               return QTest::qWaitFor([&] { return dialog->duplicateWarning()->isVisibleTo(dialog); }, kEventWaitMs);
           });
// A contact whose board moved on: the stage badge and the newest timeline entry agree.
SCREENSHOT(QStringLiteral("crm_profile_timeline"), [](ScreenHarness&) -> QWidget* { return new CrmScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CrmScreen* screen = loadedCrm(h, page);
               if (!screen)
                   return false;
               const int row = screen->contactModel()->find(
                   [](const crm::CrmContact& c) { return c.fullName == QLatin1String("Meenakshi Pillai"); });
               crm::ContactProfileSheet* sheet = nullptr;
               // The connection is made before the detail opens, so an emission during
               // _showContactDetail is not missed. It only records the sheet pointer.
               const auto opened = QObject::connect(screen, &CrmScreen::profileOpened, screen,
                                                    [&sheet](crm::ContactProfileSheet* s) { sheet = s; });
               // With no matching contact nothing is opened, and shown stays false.
               if (row >= 0)
                   (void)screen->_showContactDetail(row);
               const bool shown = row >= 0 && QTest::qWaitFor([&] { return sheet != nullptr; }, kEventWaitMs);
               // It is disconnected before returning because the lambda holds a reference to the
               // local sheet.
               QObject::disconnect(opened);
               if (!shown)
                   return false;
               // A real mouse click on the centre of tab 1 switches the sheet's tabs through the
               // same input path a user takes.
               QTest::mouseClick(sheet->tabs(), Qt::LeftButton, {}, sheet->tabs()->tabRect(1).center());
               // The timeline counts as shown once a child named timelineEntries exists.
               return QTest::qWaitFor([&] { return sheet->findChild<QWidget*>(QStringLiteral("timelineEntries")) != nullptr; }, kEventWaitMs);
           });
SCREENSHOT(QStringLiteral("crm_create_tag"), [](ScreenHarness&) -> QWidget* { return new CrmScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CrmScreen* screen = loadedCrm(h, page);
               if (!screen)
                   return false;
               crm::CreateTagDialog* dialog = screen->_showCreateTagDialog();
               dialog->name()->setText(QStringLiteral("Festive Buyers"));
               // Clicks the swatch keyed by this colour string.
               dialog->swatch(QStringLiteral("#7C3AED"))->click();
               return true;
           });
SCREENSHOT(QStringLiteral("crm_export"), [](ScreenHarness&) -> QWidget* { return new CrmScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CrmScreen* screen = loadedCrm(h, page);
               if (!screen)
                   return false;
               crm::ExportContactsDialog* dialog = screen->_showExportContactsDialog();
               // Passes once the export dialog has finished loading.
               return QTest::qWaitFor([&] { return !dialog->isLoading(); }, kEventWaitMs);
           });
SCREENSHOT(QStringLiteral("crm_import_error"), [](ScreenHarness&) -> QWidget* { return new CrmScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CrmScreen* screen = loadedCrm(h, page);
               if (!screen)
                   return false;
               crm::ImportContactsDialog* dialog = screen->_showImportContactsDialog();
               // The pasted text is a header line with no rows after it. After submit, the entry
               // waits for the formError label to become visible.
               dialog->pasted()->setPlainText(QStringLiteral("first_name,last_name,phone_number,email"));
               dialog->findChild<QPushButton*>(QStringLiteral("submitButton"))->click();
               return QTest::qWaitFor([&] { return dialog->findChild<QLabel*>(QStringLiteral("formError"))->isVisibleTo(dialog); }, kEventWaitMs);
           });
SCREENSHOT(QStringLiteral("chatbot_settings"), [](ScreenHarness&) -> QWidget* { return new ChatbotSettingsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<ChatbotSettingsScreen*>(page);
               // Needs both the content face and settingsShown to be true.
               return h.waitForFace(screen, DataPage::Face::content) && QTest::qWaitFor([&] { return screen->settingsShown(); }, kEventWaitMs);
           });
SCREENSHOT(QStringLiteral("chatbot_quick_replies"), [](ScreenHarness&) -> QWidget* { return new ChatbotSettingsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<ChatbotSettingsScreen*>(page);
               // Tab 1 holds the quickReplies page; the wait is on that page, not on the screen.
               screen->tabs()->setCurrentIndex(1);
               return h.waitForFace(screen->quickReplies(), DataPage::Face::content);
           });
