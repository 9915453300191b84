#pragma once
#include "core/messaging/MessageTemplates.h"
#include "features/inbox/InboxRules.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <QFrame>
#include <QPointer>
#include <memory>
#include <optional>

class AvatarView;
class ConversationDelegate;
class CorvaniAudioRecorder;
class MessageComposer;
class MessageDelegate;
class QTimer;
class BottomSheet;
class ChipGroup;
class CustomerPane;
class QCheckBox;
class QLabel;
class QListView;
class QPropertyAnimation;
class QPushButton;
class FaceStack;
class QVBoxLayout;
class SearchField;
class StatePanel;
class TabStrip;
class TitleBar;

using ConversationModel = RecordModel<inbox::Row>;
using MessageModel = RecordModel<inbox::Message>;

// The Inbox page: the workspace's WhatsApp and Instagram conversations by channel, folder and
// search; the selected one's thread under its messaging-window notice with the takeover
// switch; the customer from the CRM with the assignee. Three panes from 1000 px, else the
// list with the thread as a page of its own and the customer in a sheet.
class UnifiedInboxScreen : public DataPage {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 1000;

    explicit UnifiedInboxScreen(QWidget* parent = nullptr);
    ~UnifiedInboxScreen() override;

    ConversationModel* conversationModel() const { return _conversations; }
    MessageModel* messageModel() const { return _messages; }
    const inbox::Row& selectedConversation() const { return _selected; }
    // The selection's customer; none while unknown.
    const std::optional<inbox::Customer>& customerContext() const { return _customerContext; }
    bool isLoadingConversations() const { return _isLoadingConversations; }
    bool isLoadingMessages() const { return _isLoadingMessages; }
    bool isLoadingCustomer() const { return _isLoadingCustomer; }
    QString conversationsError() const { return _conversationsError; }
    int whatsappUnreadTotal() const { return _whatsappUnreadTotal; }
    int instagramUnreadTotal() const { return _instagramUnreadTotal; }
    QString selectedChannel() const { return _selectedChannel; }
    QString selectedFolder() const { return _selectedFolder; }
    bool isWideLayout() const { return _wide; }
    QListView* conversationList() const { return _list; }
    QListView* messageList() const { return _messageList; }
    // True until the fonts of the loaded rows' scripts are found.
    bool isPreparingFonts() const;

    // With `keepShown` (a refresh) the rows stay on screen until the answer replaces them.
    QCoro::Task<> loadConversations(bool keepShown = false);
    // A list reply's records moved in: rows, totals and the faces (the loader's own step).
    void applyConversations(inbox::ConversationList&& list);
    // A thread's records moved in for the selection `row` (the loader's own step).
    // With `keepSame` (the shown thread read again) rows that did not change stay as shown.
    void applyThread(const inbox::Row& row, std::vector<inbox::Message>&& messages, bool keepSame = false);
    QCoro::Task<> selectConversation(inbox::Row row);
    QCoro::Task<> toggleHumanTakeover(bool takeover);
    void showAssignAgentModal(const inbox::Row& row);
    void showWindowNoticeDialog(const inbox::Row& row);

    // Replying to the selected conversation.
    MessageComposer* composer() const { return _composer; }
    CorvaniAudioRecorder* recorder() const { return _recorder; }
    bool isSending() const { return _isSending; }
    const std::optional<inbox::Message>& replyToMessage() const { return _replyToMessage; }
    bool hasStagedAttachment() const { return _stagedAttachment.has_value(); }
    QCoro::Task<> sendMessage();
    QCoro::Task<> showTemplatePickerSheet();
    void openAttachmentPicker();
    // "Document", "Photo" or "Video": the file dialog, then the staging.
    QCoro::Task<> pickAttachment(QString option);
    void stageLocalAttachment(const QString& type, const QString& name, const QByteArray& bytes);
    QCoro::Task<> startVoiceRecording();
    QCoro::Task<> stopAndPreviewVoice();
    void discardVoiceRecording();
    QCoro::Task<> uploadAndSendVoiceNote();
    // The largest file WhatsApp takes as media.
    static constexpr qint64 kMaxAttachmentBytes = qint64(100) * 1024 * 1024;

    // Message actions, by position in the thread.
    void showMessageContextMenu(int position);
    void toggleMessageSelection(int position);
    bool isMultiSelectMode() const { return _isMultiSelectMode; }
    const QList<int>& selectedMessageIndexes() const { return _selectedMessageIndexes; }
    void copySelectedMessages();
    void deleteSelectedMessages();
    void endMultiSelect();
    // The narrow layout's back: the list again.
    void goBack();
    void showCustomerSheet();

protected:
    QCoro::Task<> load() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The faces of the list's and the thread's stacks, in the order they are added.
    enum ListFace { listLoading, listError, listEmpty, listRows };
    enum MessageFace { messagesLoading, messagesEmpty, messagesRows };

    QWidget* buildListPane();
    QWidget* buildThreadPane();
    QWidget* buildThreadHeader();
    QWidget* buildWindowNotice();
    QWidget* buildMessageFaces();
    QWidget* buildComposer();
    void buildLayouts();
    // A one-pixel rule between panes (a vertical line) or under the notice.
    static QFrame* line(QFrame::Shape shape);
    QWidget* buildPlaceholder();
    void relayout();
    void refreshListArea();
    void refreshChips();
    void refreshThread();
    void refreshCustomer();
    void repaintRow(const inbox::Row& row);
    QCoro::Task<> loadCustomerContext(inbox::Row row, LatestGuard::Ticket ticket);
    QCoro::Task<> assign(inbox::Row row, std::optional<qint64> chosen, std::vector<inbox::Member> members);
    void scrollToBottom();
    void keepAtEnd();
    void stopFollowingEnd();
    QWidget* buildMultiSelectAppBar();
    void refreshComposer();
    void refreshMultiSelect();
    void showBar(const QString& text, int ms = 3000);
    // The failure of a send: the policy dialog when it names the window, else a bar.
    void showRefusal(const inbox::Row& row, const QString& message, const QString& fallback);
    // A picked template: its placeholders asked on WhatsApp, its text sent as a reply elsewhere.
    void sendPickedTemplate(const inbox::Row& row, const templates::MessageTemplate& picked);
    QCoro::Task<> sendTemplate(inbox::Row row, templates::MessageTemplate picked, templates::Parameters parameters,
                               QString text);
    QCoro::Task<> sendStaged(inbox::Row row, QString text, std::optional<QString> quoted, QString type, QString name,
                             QString url, QByteArray bytes);
    // Appends an optimistic row to the shown thread; its local id finds it when the reply comes.
    QString appendOutgoing(inbox::Message message);
    void setOutgoingStatus(const QString& localId, const QString& status);
    void longPressMessage(int position);

    ConversationModel* _conversations;
    MessageModel* _messages;
    inbox::Row _selected;
    std::optional<inbox::Customer> _customerContext;
    bool _isLoadingConversations = true;
    bool _listKeptWhileLoading = false;
    bool _isLoadingMessages = false;
    bool _isLoadingCustomer = false;
    QString _conversationsError;
    int _whatsappUnreadTotal = 0;
    int _instagramUnreadTotal = 0;
    bool _countsRead = false;
    QString _selectedChannel = QStringLiteral("all");
    QString _selectedFolder = QStringLiteral("primary");
    LatestGuard _listLoads{this};
    LatestGuard _selectionLoads{this};

    bool _wide = true;
    bool _laidOut = false;
    FaceStack* _layouts = nullptr;
    QWidget* _wideBox = nullptr;
    QVBoxLayout* _wideListSlot = nullptr;
    QVBoxLayout* _wideMiddleSlot = nullptr;
    FaceStack* _narrow = nullptr;
    QVBoxLayout* _narrowListSlot = nullptr;
    QWidget* _threadPage = nullptr;
    TitleBar* _threadTitle = nullptr;
    QVBoxLayout* _threadPageSlot = nullptr;

    QWidget* _listPane = nullptr;
    ChipGroup* _chips = nullptr;
    TabStrip* _folders = nullptr;
    SearchField* _search = nullptr;
    FaceStack* _listFaces = nullptr;
    StatePanel* _listError = nullptr;
    QListView* _list = nullptr;
    ConversationDelegate* _conversationDelegate = nullptr;
    // Between frames after a load: the new rows' characters, then their fonts one at a time.
    QTimer* _prepareFonts = nullptr;
    bool _rowsForFonts = false;

    FaceStack* _middle = nullptr;
    QWidget* _threadPane = nullptr;
    AvatarView* _threadAvatar = nullptr;
    QLabel* _threadName = nullptr;
    QLabel* _threadHandle = nullptr;
    QCheckBox* _takeover = nullptr;
    QWidget* _notice = nullptr;
    QLabel* _noticeIcon = nullptr;
    QLabel* _noticeText = nullptr;
    QPushButton* _templateButton = nullptr;
    FaceStack* _messageFaces = nullptr;
    QListView* _messageList = nullptr;
    // Set by a scroll to the end and held until the user scrolls or another thread is picked.
    bool _followEnd = false;
    // Reached at once rather than by a glide.
    bool _jumpToEnd = false;
    QPointer<QPropertyAnimation> _glide;

    MessageComposer* _composer = nullptr;
    MessageDelegate* _messageDelegate = nullptr;
    CorvaniAudioRecorder* _recorder = nullptr;
    quint64 _recorderListener = 0;
    bool _isSending = false;
    std::optional<inbox::Message> _replyToMessage;
    struct StagedAttachment {
        QString type;
        QString name;
        QString url;
    };
    std::optional<StagedAttachment> _stagedAttachment;
    QByteArray _stagedAttachmentBytes;
    quint64 _localIds = 0;

    bool _isMultiSelectMode = false;
    QList<int> _selectedMessageIndexes;  // in the order of selection
    QWidget* _multiSelectBar = nullptr;
    QLabel* _multiSelectTitle = nullptr;
    QTimer* _holdTimer = nullptr;
    int _pressedRow = -1;
    bool _holdFired = false;

    CustomerPane* _customerPane = nullptr;
    QPointer<CustomerPane> _sheetPane;
};
