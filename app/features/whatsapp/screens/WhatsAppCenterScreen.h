#pragma once
// The WhatsApp tab: the state of the workspace's number, and its conversations with search
// and the unread filter; the hub to the chats, the number dialog, the QR page and direct chat.
#include "core/messaging/WhatsAppModels.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class RecordList;
class SearchField;

using WaConversationModel = RecordModel<WhatsAppConversation>;

class WhatsAppCenterScreen : public DataPage {
    Q_OBJECT
public:
    explicit WhatsAppCenterScreen(QWidget* parent = nullptr);

    WaConversationModel* model() const { return _model; }
    RecordList* list() const { return _list; }
    const std::optional<WhatsAppAccountInfo>& accountInfo() const { return _accountInfo; }
    bool unreadOnly() const { return _unreadOnly; }
    bool isConnected() const;

    void setUnreadOnly(bool unreadOnly);
    void openConversation(int row);
    void openPhoneNumbers();
    // The conversations of a reply shown in the list.
    void applyConversations(QList<WhatsAppConversation>&& rows);

    // What a tile shows: the preview line, the avatar's letter and the picture address (empty
    // when the letter stands in).
    static QString previewOf(const WhatsAppConversation& c);
    static QString initialOf(const WhatsAppConversation& c);
    static QString pictureOf(const WhatsAppConversation& c);

    // The header's texts as shown: the status pill and the number line.
    static QString statusText(bool connected);
    static QString numberLine(const std::optional<WhatsAppAccountInfo>& info);

protected:
    QCoro::Task<> load() override;

private:
    QWidget* buildHeader();
    void applyAccount();
    void applyEmptyText();
    void showChips();

    WaConversationModel* _model;
    RecordList* _list;
    std::optional<WhatsAppAccountInfo> _accountInfo;
    bool _unreadOnly = false;

    QFrame* _accountPanel = nullptr;
    QLabel* _phoneDisc = nullptr;
    QLabel* _apiLabel = nullptr;
    QLabel* _statusPill = nullptr;
    QLabel* _numberLabel = nullptr;
    QLabel* _unreadPill = nullptr;
    SearchField* _search = nullptr;
    QPushButton* _allChip = nullptr;
    QPushButton* _unreadChip = nullptr;
};
