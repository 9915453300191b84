// The WhatsApp chat (open and closed window, recording and preview, templates, details, the
// media viewer, the message sheet, multi-select and the contact sheet), the direct-number page,
// the WhatsApp centre with its number-and-profile dialog, and the QR page.
#include "core/audio/CorvaniAudioRecorder.h"
#include "features/whatsapp/screens/DirectNumberChatScreen.h"
#include "features/whatsapp/screens/WhatsAppCenterScreen.h"
#include "features/whatsapp/screens/WhatsAppChatScreen.h"
#include "features/whatsapp/screens/WhatsAppPhoneNumbersDialog.h"
#include "features/whatsapp/screens/WhatsAppQrScreen.h"
#include "screenshots/Screenshots.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/FaceStack.h"
#include "shared/media/ImageLoader.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>

namespace {

WhatsAppChatScreen* chat(const char* uid, const char* name, bool window = true)
{
    // The uid is read as Latin-1 and the display name as UTF-8. The number is the same fixed
    // string for every chat shot.
    return new WhatsAppChatScreen(QString::fromLatin1(uid), QString::fromUtf8(name), QStringLiteral("919876543210"), window);
}

// Loaded, and the list scrolled to its newest message.
bool chatLoaded(QWidget* page)
{
    // The face stack is found by its object name. Anything other than the face named "chatLoading"
    // counts as loaded, so an error face also ends the wait.
    auto* faces = page->findChild<FaceStack*>(QStringLiteral("chatFaces"));
    // If the loading face is still current after kEventWaitMs, the arrangement fails and the shot
    // is not taken.
    if (!QTest::qWaitFor([&] { return faces->currentWidget()->objectName() != u"chatLoading"; }, kEventWaitMs))
        return false;
    // The cast holds because only chat pages reach here. The result of the scroll wait is
    // discarded, so a list still short of the bottom at the timeout does not fail the shot.
    auto* list = static_cast<WhatsAppChatScreen*>(page)->messageList();
    (void)QTest::qWaitFor([&] { return list->atBottom(); }, kEventWaitMs);
    return true;
}

// Fixture messages are picked by uid through the model's find predicate, not by position, so a
// change in message order does not move the target.
int rowOf(WhatsAppChatScreen* page, const char* uid)
{
    return page->messageModel()->find([&](const WhatsAppMessage& m) { return m.uid == QLatin1String(uid); });
}

// A window grab leaves out dialogs, which are windows of their own: draw the open dialog over
// the dimmed page so the picture shows what the user sees.
bool overlayDialog(ScreenHarness& h)
{
    // Without an open dialog there is nothing to overlay, and the arrangement fails.
    QDialog* dialog = h.dialog();
    if (!dialog)
        return false;
    // A short pause lets the dialog lay out and paint before it is grabbed.
    QTest::qWait(50);
    QPixmap page = h.window->grab();
    const QPixmap box = dialog->grab();
    QPainter p(&page);
    p.fillRect(page.rect(), QColor(0, 0, 0, 90));
    // Both grabs are measured in device-independent pixels because the painter works in logical
    // coordinates. For example, a 1280x720 page and a 400x300 dialog put the dialog's top-left at
    // (440, 210).
    const QSize logical = page.deviceIndependentSize().toSize();
    const QSize boxSize = box.deviceIndependentSize().toSize();
    p.drawPixmap(QPoint((logical.width() - boxSize.width()) / 2, (logical.height() - boxSize.height()) / 2), box);
    p.end();
    // The composed picture goes on a label that is a child of the window and covers it from (0,
    // 0). A later grab of the window alone then includes the dialog.
    auto* cover = new QLabel(h.window.get());
    cover->setPixmap(page);
    cover->setGeometry(QRect(QPoint(0, 0), logical));
    cover->show();
    cover->raise();
    // The real dialog is hidden once its picture is on the cover.
    dialog->hide();
    return true;
}

// Returns the fixture by reference. Prepare hooks run before the page is opened, so what they
// change is what the page loads.
Json& centreWorkspace(ScreenHarness& h)
{
    return h.server.workspace(1);
}

bool dialogTab(ScreenHarness& h, QWidget* page, int tab)
{
    // The centre page must finish loading before the dialog is opened over it.
    if (!waitUntilLoaded(h, page))
        return false;
    auto* dialog = WhatsAppPhoneNumbersDialog::show(page, [] {});
    // Tab 0 is awaited as the numbers list and any other index as the profile form.
    dialog->findChild<QTabBar*>(QStringLiteral("profileTabs"))->setCurrentIndex(tab);
    const char* ready = tab == 0 ? "numbersList" : "profileForm";
    // The chosen tab's widget must become visible within kEventWaitMs, or the shot fails.
    if (!QTest::qWaitFor([&] { return dialog->findChild<QWidget*>(QString::fromLatin1(ready))->isVisible(); }, kEventWaitMs))
        return false;
    return overlayDialog(h);
}

}  // namespace

// The open and closed shots differ only in the contact uid passed here, so which window state each
// picture shows comes from the dev server's data for that contact. Every chat built in this file
// leaves `window` at its default of true.
SCREENSHOT(QStringLiteral("whatsapp_chat_open"), [](ScreenHarness&) -> QWidget* { return chat("ct_51a8e2d9c4", "Rahul Sharma"); },
           [](ScreenHarness&, QWidget* page) { return chatLoaded(page); });
SCREENSHOT(QStringLiteral("whatsapp_chat_closed"), [](ScreenHarness&) -> QWidget* { return chat("ct_8d3f1a6c92", "Arjun Nair"); },
           [](ScreenHarness&, QWidget* page) { return chatLoaded(page); });
SCREENSHOT(QStringLiteral("whatsapp_chat_recording"), [](ScreenHarness&) -> QWidget* { return chat("ct_51a8e2d9c4", "Rahul Sharma"); },
           [](ScreenHarness&, QWidget* page) {
               auto* screen = static_cast<WhatsAppChatScreen*>(page);
               if (!chatLoaded(page))
                   return false;
               // Recording starts only after the chat has loaded. The wait until the elapsed count
               // reaches at least one keeps the picture from showing a zero timer.
               screen->recorder()->startRecording();
               return QTest::qWaitFor([&] { return screen->recorder()->elapsed().count() >= 1; }, kEventWaitMs);
           });
SCREENSHOT(QStringLiteral("whatsapp_chat_preview"), [](ScreenHarness&) -> QWidget* { return chat("ct_51a8e2d9c4", "Rahul Sharma"); },
           [](ScreenHarness&, QWidget* page) {
               auto* screen = static_cast<WhatsAppChatScreen*>(page);
               if (!chatLoaded(page))
                   return false;
               // The preview shot records, then stops. It waits for the stopped state so the
               // picture shows the recorded clip rather than the recording bar.
               screen->recorder()->startRecording();
               if (!QTest::qWaitFor([&] { return screen->recorder()->elapsed().count() >= 1; }, kEventWaitMs))
                   return false;
               screen->recorder()->stopRecording();
               return QTest::qWaitFor([&] { return screen->recorder()->state() == AudioRecordState::stopped; }, kEventWaitMs);
           });
SCREENSHOT(QStringLiteral("whatsapp_template_sheet"), [](ScreenHarness&) -> QWidget* { return chat("ct_8d3f1a6c92", "Arjun Nair"); },
           [](ScreenHarness& h, QWidget* page) {
               if (!chatLoaded(page))
                   return false;
               // h.sheet(kEventWaitMs) waits up to that timeout for a sheet. A null result means
               // none opened and the shot fails.
               static_cast<WhatsAppChatScreen*>(page)->showTemplateSelector();
               return h.sheet(kEventWaitMs) != nullptr;
           });
SCREENSHOT(QStringLiteral("whatsapp_template_parameters"), [](ScreenHarness&) -> QWidget* { return chat("ct_8d3f1a6c92", "Arjun Nair"); },
           [](ScreenHarness& h, QWidget* page) {
               if (!chatLoaded(page))
                   return false;
               // The template is built from JSON and handed straight to the selection handler,
               // without going through the sheet. Its body has two numbered placeholders, and the
               // dialog this opens is drawn over the page.
               static_cast<WhatsAppChatScreen*>(page)->handleTemplateSelection(templates::MessageTemplate::fromJson(
                   Json{{"name", "order_confirmation"}, {"uid", "tpl_1a2b3c4d5e"},
                        {"body", "Hi {{1}}, your order {{2}} is confirmed and will be shipped soon."}}));
               return overlayDialog(h);
           });
SCREENSHOT(QStringLiteral("whatsapp_message_details"), [](ScreenHarness&) -> QWidget* { return chat("ct_51a8e2d9c4", "Rahul Sharma"); },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<WhatsAppChatScreen*>(page);
               if (!chatLoaded(page))
                   return false;
               // Details are opened for the fixture message with uid msg_0002, found by rowOf.
               screen->showMessageDetails(rowOf(screen, "msg_0002"));
               return overlayDialog(h);
           });
SCREENSHOT(QStringLiteral("whatsapp_media_viewer"), [](ScreenHarness&) -> QWidget* { return chat("ct_51a8e2d9c4", "Rahul Sharma"); },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<WhatsAppChatScreen*>(page);
               if (!chatLoaded(page))
                   return false;
               // The viewer is opened on the fixture message with uid msg_0003.
               screen->openMediaViewer(rowOf(screen, "msg_0003"));
               return overlayDialog(h);
           });
// The direct-number page has nothing to load, so the arrangement succeeds at once.
SCREENSHOT(QStringLiteral("whatsapp_direct_number"), [](ScreenHarness&) -> QWidget* { return new DirectNumberChatScreen; },
           [](ScreenHarness&, QWidget*) { return true; });
SCREENSHOT(QStringLiteral("whatsapp_center"), [](ScreenHarness&) -> QWidget* { return new WhatsAppCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); });
// Before the page opens, the first WhatsApp account in the fixture is marked with an expired
// token. The shot is taken at 1280x720 and 700x720, signed in as kVendorEmail.
SCREENSHOT(QStringLiteral("whatsapp_center_offline"), [](ScreenHarness&) -> QWidget* { return new WhatsAppCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kVendorEmail, [](ScreenHarness& h) { centreWorkspace(h)["whatsapp_account"][0]["token_expired"] = true; });
// The fixture's contacts are replaced by an empty array before loading, so the centre has no
// contacts to show.
SCREENSHOT(QStringLiteral("whatsapp_center_empty"), [](ScreenHarness&) -> QWidget* { return new WhatsAppCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kVendorEmail, [](ScreenHarness& h) { centreWorkspace(h)["contacts"] = Json::array(); });
// A server-error fault is injected on the conversations endpoint. waitUntilLoaded accepts any face
// but loading, so the error face is captured.
SCREENSHOT(QStringLiteral("whatsapp_center_error"), [](ScreenHarness&) -> QWidget* { return new WhatsAppCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kVendorEmail,
           [](ScreenHarness& h) { h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/chat/conversations"); });
SCREENSHOT(QStringLiteral("whatsapp_numbers_dialog"), [](ScreenHarness&) -> QWidget* { return new WhatsAppCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return dialogTab(h, page, 0); });
SCREENSHOT(QStringLiteral("whatsapp_profile_dialog"), [](ScreenHarness&) -> QWidget* { return new WhatsAppCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return dialogTab(h, page, 1); });
// The QR shot waits for the page to load and also for its network image label to show a picture.
SCREENSHOT(QStringLiteral("whatsapp_qr"), [](ScreenHarness&) -> QWidget* { return new WhatsAppQrScreen; },
           [](ScreenHarness& h, QWidget* page) {
               // The picture comes from this run's devserver.
               return waitUntilLoaded(h, page)
                   && QTest::qWaitFor([&] { return page->findChild<NetworkImageLabel*>()->showsImage(); }, kEventWaitMs);
           },
           {{1280, 720}, {700, 720}}, ScreenHarness::kVendorEmail, [](ScreenHarness& h) {
               // The QR URL is built on this run's dev-server origin, with the link encoded by the
               // screen's own encodeComponent. The image is therefore fetched from the local
               // server.
               const QString link = QStringLiteral("https://wa.me/919812345670?text=Hi%20Sunrise%20Organics!");
               centreWorkspace(h)["whatsapp_qr"][0]["qr_code_url"] =
                   (h.server.origin() + QStringLiteral("/v1/create-qr-code/?size=300x300&data=")
                    + WhatsAppQrScreen::encodeComponent(link)).toStdString();
           });
// The fixture's first QR record is marked not configured before the page opens.
SCREENSHOT(QStringLiteral("whatsapp_qr_not_configured"), [](ScreenHarness&) -> QWidget* { return new WhatsAppQrScreen; },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kVendorEmail, [](ScreenHarness& h) { centreWorkspace(h)["whatsapp_qr"][0]["is_configured"] = false; });
SCREENSHOT(QStringLiteral("whatsapp_message_sheet"), [](ScreenHarness&) -> QWidget* { return chat("ct_51a8e2d9c4", "Rahul Sharma"); },
           [](ScreenHarness& h, QWidget* page) {
               if (!chatLoaded(page))
                   return false;
               auto* chat = static_cast<WhatsAppChatScreen*>(page);
               // The sheet is opened on the model's last row, size() - 1.
               chat->showMessageContextMenu(chat->messageModel()->size() - 1);
               return h.sheet(kEventWaitMs) != nullptr;
           });
SCREENSHOT(QStringLiteral("whatsapp_multi_select"), [](ScreenHarness&) -> QWidget* { return chat("ct_51a8e2d9c4", "Rahul Sharma"); },
           [](ScreenHarness&, QWidget* page) {
               if (!chatLoaded(page))
                   return false;
               auto* chat = static_cast<WhatsAppChatScreen*>(page);
               const int last = chat->messageModel()->size() - 1;
               // Selection starts on the last row, then the row above it is tapped. The shot
               // passes only if the screen is in multi-select mode afterwards.
               chat->startSelection(last);
               chat->tapRow(last - 1);
               return chat->isMultiSelectMode();
           });
SCREENSHOT(QStringLiteral("whatsapp_contact_sheet"), [](ScreenHarness&) -> QWidget* { return chat("ct_51a8e2d9c4", "Rahul Sharma"); },
           [](ScreenHarness& h, QWidget* page) {
               if (!chatLoaded(page))
                   return false;
               // After the chat loads, the contact's profile sheet is opened. The shot passes once
               // h.sheet sees it within kEventWaitMs.
               static_cast<WhatsAppChatScreen*>(page)->showContactProfileSheet();
               return h.sheet(kEventWaitMs) != nullptr;
           });
