#pragma once
// One contact's WhatsApp conversation: the messages (refreshed quietly every 8 seconds), the
// customer-care window, and the composer with replies, attachments, voice notes and templates.
#include "core/api/Result.h"
#include "core/async/LatestGuard.h"
#include "core/messaging/WhatsAppModels.h"
#include "core/messaging/WhatsAppRecords.h"
#include "features/whatsapp/screens/ChatBubbles.h"
#include "core/messaging/MessageTemplates.h"
#include "shared/page/DataPage.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class ChatHeader;
class CorvaniAudioRecorder;
class MessageComposer;
class QLabel;
class QTimer;
class QToolButton;

// The page is the skeleton's: the contact header as its title area, the takeover strip and the
// window notice as its header, the thread as its content and the composer as its footer.
class WhatsAppChatScreen : public DataPage {
    Q_OBJECT
public:
    WhatsAppChatScreen(const QString& contactUid, const QString& contactName, const QString& phoneNumber,
                       bool isWindowOpen, QWidget* parent = nullptr);
    ~WhatsAppChatScreen() override;

    QString contactUid() const { return _contactUid; }
    QString contactName() const { return _contactName; }
    QString phoneNumber() const { return _phoneNumber; }
    bool isWindowOpen() const { return _isWindowOpen; }

    // The window as the page applies it: the loaded chat's, else the opener's.
    bool windowOpenNow() const;
    qint64 hoursRemaining() const;
    const std::optional<ConversationChatData>& chatData() const { return _chatData; }
    bool isSending() const { return _isSending; }

    ChatMessageModel* messageModel() const { return _model; }
    ChatListView* messageList() const { return _list; }
    ChatBubbleDelegate* bubbleDelegate() const { return _delegate; }
    CorvaniAudioRecorder* recorder() const { return _recorder; }
    const VoicePlayback& playback() const { return _playback; }

    // The message the next send answers (set by the message actions).
    void setReplyTo(const WhatsAppMessage& message);
    void stageAttachment(const QString& type, const QString& name, const QByteArray& bytes);

    QCoro::Task<> fetchMessages(bool background = false);
    // A chat reply's records moved in (the loader's own step): rows updated in place when the
    // count is the same, else the thread replaced.
    void applyChat(ConversationChatData&& data, bool background);
    QCoro::Task<> sendMessage();
    QCoro::Task<> showTemplateSelector();
    void handleTemplateSelection(const templates::MessageTemplate& picked);
    QCoro::Task<> sendTemplate(templates::Parameters parameters, QString preview,
                               templates::MessageTemplate picked);
    void showWindowClosedWarning();
    void openAttachmentSheet();
    QCoro::Task<> pickAttachment(QString type);
    QCoro::Task<> startVoiceRecording();
    QCoro::Task<> stopVoiceRecording();
    QCoro::Task<> uploadVoiceNote();
    void togglePlayback(int row);
    void showMessageDetails(int row);
    void openMediaViewer(int row);

    // Message actions. They change only the page's copy of the conversation: the next
    // successful load replaces it. Rows are the model's; messages sharing a uid go together.
    static const QStringList& reactionChoices();
    void showMessageContextMenu(int row);
    void addReaction(int row, const QString& reaction);
    void toggleStar(int row);
    void deleteMessagesLike(int row);
    void startSelection(int row);
    // A tap toggles the row in multi-select mode and does nothing outside it; a long press
    // (or right click) toggles in multi-select mode and opens the message sheet outside it.
    void tapRow(int row);
    void longPressRow(int row);
    void endSelection();
    void copySelected();
    void deleteSelected();
    bool isMultiSelectMode() const { return _isMultiSelectMode; }
    QStringList selectedUids() const { return _selectedUids; }
    std::optional<WhatsAppMessage> replyTo() const { return _replyTo; }

    // The contact sheet (a snapshot of the contact when it opens) and the bot takeover.
    void showContactProfileSheet();
    QCoro::Task<> toggleBotTakeover();
    bool isHumanTakeover() const { return _isHumanTakeover; }

    // Tests shorten the refresh and the playback tick.
    static void setRefreshIntervalForTesting(std::chrono::milliseconds interval);
    static void setPlaybackTickForTesting(std::chrono::milliseconds tick);
    // What stands in for the file-open dialog: a path, or empty when cancelled.
    using PathChooser = std::function<QString(QWidget*, const QString& caption, const QStringList& filters)>;
    static void setPathChooserForTesting(PathChooser chooser);

    // "Recording: 01:05"; the minutes are not cut at 59.
    static QString recordingLabel(std::chrono::seconds elapsed);

    static constexpr qint64 kMaxAttachmentBytes = qint64(100) * 1024 * 1024;

protected:
    QCoro::Task<> load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChatHeader* buildHeader();
    MessageComposer* buildComposer();
    QWidget* buildNotices();
    QWidget* buildThread();
    void updateSelection();
    void updateTakeover();
    void toggleSelected(const QString& uid);
    int rowOf(const WhatsAppMessage& message, int hint) const;
    void refreshTick();
    void updateFaces();
    void updateWindowState();
    void updateComposer();
    void updateStrips();
    void scrollToBottom();
    void showError(const QString& text);
    QString nextLocalId();
    WhatsAppMessage localBubble(const QString& uid, const QString& text, const QString& status) const;
    // Puts `update` into the bubble of that local id, when a reload has not taken it.
    void replaceBubble(const QString& uid, const std::function<void(WhatsAppMessage&)>& update);
    void appendBubble(WhatsAppMessage message);
    // The local bubble `id` as the service answered: sent with its wamid, or failed with the
    // service's message (and without its quote when `dropQuote`). True when sent.
    bool settleBubble(const QString& id, const Result<WhatsAppSent>& reply, bool dropQuote = false);
    void stopPlayback();
    void playbackTick();
    void restoreText(const QString& text);
    void sendPressed();

    QString _contactUid;
    QString _contactName;
    QString _phoneNumber;
    bool _isWindowOpen;

    std::optional<ConversationChatData> _chatData;
    bool _isLoading = true;
    std::optional<QString> _errorText;
    bool _isSending = false;
    std::optional<WhatsAppMessage> _replyTo;
    struct Staged {
        QString type;
        QString name;
        QByteArray bytes;
    };
    std::optional<Staged> _staged;
    VoicePlayback _playback;
    int _playbackTicks = 0;
    int _playbackCount = 0;
    qint64 _lastLocalMs = 0;
    bool _isMultiSelectMode = false;
    QStringList _selectedUids;  // in the order they were chosen
    bool _isHumanTakeover = false;
    int _pressedRow = -1;

    // One ticket for the page's life: answers after the page closed find it stale.
    LatestGuard _pageGuard{this};
    LatestGuard::Ticket _alive;

    ChatMessageModel* _model;
    ChatBubbleDelegate* _delegate;
    ChatListView* _list = nullptr;
    CorvaniAudioRecorder* _recorder;
    quint64 _recorderListener = 0;
    QTimer* _refreshTimer;
    QTimer* _playbackTimer;

    QTimer* _longPress;
    ChatHeader* _header = nullptr;
    QWidget* _takeoverStrip = nullptr;
    QWidget* _notice = nullptr;
    QLabel* _noticeIcon = nullptr;
    QLabel* _noticeText = nullptr;
    QToolButton* _noticeTemplate = nullptr;
    MessageComposer* _composer = nullptr;
};
