// The unified inbox: an open WhatsApp conversation, an Instagram one under takeover, a closed
// WhatsApp window, the assignment dialog and the narrow layout's customer sheet; the composer's
// bars (open with its strips, locked, recording, clip), its attachment and template sheets,
// the message sheet and the multi-select bar.
#include "core/audio/CorvaniAudioRecorder.h"
#include "shared/messaging/MessageComposer.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "screenshots/Screenshots.h"

#include <QLineEdit>

namespace {
// Waits for the list, then opens the conversation `uid` and waits for its thread and customer.
bool openConversation(ScreenHarness&, QWidget* page, const char* uid)
{
    // Steps in order: wait for the conversation list, find the row whose uid matches, select it,
    // then wait until both its messages and its customer have loaded. Any step that fails or times
    // out returns false.
    auto* screen = static_cast<UnifiedInboxScreen*>(page);
    if (!QTest::qWaitFor([&] { return !screen->isLoadingConversations(); }, kEventWaitMs))
        return false;
    // find gives a negative row when no conversation has this uid, so an unknown uid fails the
    // shot rather than selecting anything.
    const int row = screen->conversationModel()->find(
        [&](const inbox::Row& r) { return r->uid.text == QLatin1String(uid); });
    if (row < 0)
        return false;
    screen->selectConversation(screen->conversationModel()->at(row));
    if (!QTest::qWaitFor([&] { return !screen->isLoadingMessages() && !screen->isLoadingCustomer(); }, kEventWaitMs))
        return false;
    QTest::qWait(400);  // the scroll to the end glides for 250 ms
    return true;
}

// Shared factory for every inbox shot. Each shot gets a fresh screen.
QWidget* inboxScreen(ScreenHarness&) { return new UnifiedInboxScreen; }
}  // namespace

// In the narrow layout the shot is taken on the conversation list as soon as it loads. Only the
// wide layout goes on to open a conversation.
SCREENSHOT(QStringLiteral("inbox_whatsapp_open"), inboxScreen, [](ScreenHarness& h, QWidget* page) {
    auto* screen = static_cast<UnifiedInboxScreen*>(page);
    if (!QTest::qWaitFor([&] { return !screen->isLoadingConversations(); }, kEventWaitMs))
        return false;
    if (!screen->isWideLayout())
        return true;  // the narrow list
    return openConversation(h, page, "ct_51a8e2d9c4");
});
SCREENSHOT(QStringLiteral("inbox_instagram_takeover"), inboxScreen,
           [](ScreenHarness& h, QWidget* page) { return openConversation(h, page, "ig_7c1a2e9d03"); });
SCREENSHOT(QStringLiteral("inbox_whatsapp_closed"), inboxScreen,
           [](ScreenHarness& h, QWidget* page) { return openConversation(h, page, "ct_2f9b6e3d58"); });
SCREENSHOT(QStringLiteral("inbox_assign_dialog"), inboxScreen, [](ScreenHarness& h, QWidget* page) {
    if (!openConversation(h, page, "ct_c28a9e5d71"))
        return false;
    auto* screen = static_cast<UnifiedInboxScreen*>(page);
    // The assign modal is opened for the conversation just selected. The shot waits until the
    // widget named memberChoice_4 exists, so at least that member entry has been built.
    screen->showAssignAgentModal(screen->selectedConversation());
    return h.waitFor(QStringLiteral("memberChoice_4")) != nullptr;
});
SCREENSHOT(QStringLiteral("inbox_customer_sheet"), inboxScreen, [](ScreenHarness& h, QWidget* page) {
    if (!openConversation(h, page, "ct_c28a9e5d71"))
        return false;
    static_cast<UnifiedInboxScreen*>(page)->showCustomerSheet();
    // The size list holds only 700×720, so this sheet is captured in the narrow layout alone.
    return h.sheet() != nullptr;
}, {{700, 720}});

namespace {
// A plain cast, valid only because every page here comes from inboxScreen.
UnifiedInboxScreen* inboxOf(QWidget* page) { return static_cast<UnifiedInboxScreen*>(page); }
}  // namespace

SCREENSHOT(QStringLiteral("inbox_composer_open"), inboxScreen, [](ScreenHarness& h, QWidget* page) {
    if (!openConversation(h, page, "ct_51a8e2d9c4"))
        return false;
    auto* screen = inboxOf(page);
    // Stages a named document with a few literal bytes as its content, then sets the composer
    // text, so the bar shows both a staged file and typed text.
    screen->stageLocalAttachment(QStringLiteral("document"), QStringLiteral("invoice-2207.pdf"), QByteArray("%PDF-1.4"));
    screen->composer()->setText(QStringLiteral("Your invoice for order #2207"));
    return true;
});
SCREENSHOT(QStringLiteral("inbox_composer_locked"), inboxScreen,
           [](ScreenHarness& h, QWidget* page) { return openConversation(h, page, "ig_7c1a2e9d04"); });
SCREENSHOT(QStringLiteral("inbox_composer_recording"), inboxScreen, [](ScreenHarness& h, QWidget* page) {
    if (!openConversation(h, page, "ct_51a8e2d9c4"))
        return false;
    // Ready once the widget named recordingTime appears.
    inboxOf(page)->startVoiceRecording();
    return h.waitFor(QStringLiteral("recordingTime")) != nullptr;
});
SCREENSHOT(QStringLiteral("inbox_composer_clip"), inboxScreen, [](ScreenHarness& h, QWidget* page) {
    if (!openConversation(h, page, "ct_51a8e2d9c4"))
        return false;
    auto* screen = inboxOf(page);
    screen->startVoiceRecording();
    // stopAndPreviewVoice is called only after the recorder reports the recording state, so the
    // stop follows a started recording. If it never starts within kEventWaitMs, the shot fails.
    if (!QTest::qWaitFor([&] { return screen->recorder()->state() == AudioRecordState::recording; }, kEventWaitMs))
        return false;
    screen->stopAndPreviewVoice();
    return h.waitFor(QStringLiteral("previewText")) != nullptr;
});
SCREENSHOT(QStringLiteral("inbox_attachment_sheet"), inboxScreen, [](ScreenHarness& h, QWidget* page) {
    if (!openConversation(h, page, "ct_51a8e2d9c4"))
        return false;
    inboxOf(page)->openAttachmentPicker();
    return h.sheet() != nullptr;
});
SCREENSHOT(QStringLiteral("inbox_template_sheet"), inboxScreen, [](ScreenHarness& h, QWidget* page) {
    // Uses the same conversation as inbox_whatsapp_closed.
    if (!openConversation(h, page, "ct_2f9b6e3d58"))
        return false;
    inboxOf(page)->showTemplatePickerSheet();
    return h.waitFor(QStringLiteral("templateList")) != nullptr;
});
SCREENSHOT(QStringLiteral("inbox_message_sheet"), inboxScreen, [](ScreenHarness& h, QWidget* page) {
    if (!openConversation(h, page, "ig_7c1a2e9d01"))
        return false;
    // Opens the context sheet for the message at index 0. Ready as soon as the harness finds a
    // sheet.
    inboxOf(page)->showMessageContextMenu(0);
    return h.sheet() != nullptr;
});
SCREENSHOT(QStringLiteral("inbox_multi_select"), inboxScreen, [](ScreenHarness& h, QWidget* page) {
    if (!openConversation(h, page, "ig_7c1a2e9d01"))
        return false;
    auto* screen = inboxOf(page);
    screen->showMessageContextMenu(0);
    // Short-circuit order matters: selectAction is clicked only when the sheet is up. A missing
    // sheet or a failed click fails the shot.
    if (!h.sheet() || !h.click(QStringLiteral("selectAction")))
        return false;
    // Toggles the message at index 2 after selection mode is entered. The shot is ready when
    // multiSelectBar appears.
    screen->toggleMessageSelection(2);
    return h.waitFor(QStringLiteral("multiSelectBar")) != nullptr;
});
