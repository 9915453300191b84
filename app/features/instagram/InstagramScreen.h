/*
 * Declares the Instagram page as a DataPage whose load() coroutine is backed by three loaders, one
 * each for the link status, the DM conversations and the automation rules, with toggleRule acting
 * on a single rule by id. The status is held by value, the conversations in a RecordModel of
 * IgConversation, and the rules in a plain vector; the accessors expose all three read-only.
 * Conversations and rules each get a ListTab holding a stacked widget of not-connected, loading,
 * error and empty panels plus the list itself, along with a busy flag and the last error text.
 * Each of the two lists also has its own LatestGuard, and the page overrides eventFilter.
 */
#pragma once
#include "features/instagram/InstagramRecords.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <vector>

class QStackedWidget;
class QVBoxLayout;
class RecordList;
class StatePanel;
class TabStrip;

using IgConversationModel = RecordModel<IgConversation>;

// The workspace's Instagram link, its DM conversations and its automation rules, each rule
// with a switch that acts on the service.
class InstagramScreen : public DataPage {
    Q_OBJECT
public:
    explicit InstagramScreen(QWidget* parent = nullptr);

    const InstagramStatus& status() const { return _status; }
    IgConversationModel* conversationModel() const { return _conversations; }
    const std::vector<IgRule>& rules() const { return _rules; }
    TabStrip* tabs() const { return _tabs; }
    RecordList* conversationList() const { return _inbox; }

protected:
    QCoro::Task<> load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One of the two lists' tab: its faces and its latest-load guard.
    struct ListTab {
        QStackedWidget* faces = nullptr;
        StatePanel* notConnected = nullptr;
        StatePanel* loading = nullptr;
        StatePanel* error = nullptr;
        StatePanel* empty = nullptr;
        QWidget* list = nullptr;
        bool busy = false;
        QString errorText;
    };

    QCoro::Task<> loadStatus();
    QCoro::Task<> loadConversations();
    QCoro::Task<> loadRules();
    QCoro::Task<> toggleRule(int id);
    void buildAccountTab();
    // Called once per list. The icon, title and text arguments fill that tab's unlinked, error and
    // empty panels, and the callable lets each tab supply its own retry.
    void buildListTab(ListTab& tab, const QString& name, const QString& unlinkedIcon, const QString& unlinkedTitle,
                      const QString& unlinkedText, const QString& errorTitle, const QString& emptyIcon,
                      const QString& emptyTitle, const QString& emptyText, std::function<void()> retry);
    void showAccount();
    void showListTab(ListTab& tab, bool hasRows);
    void showRules();
    void onTabPicked(int index);

    InstagramStatus _status;
    QString _statusError;
    std::vector<IgRule> _rules;
    IgConversationModel* _conversations;
    LatestGuard _conversationLoads{this};
    LatestGuard _ruleLoads{this};

    TabStrip* _tabs = nullptr;
    QStackedWidget* _pages = nullptr;
    QStackedWidget* _accountFaces = nullptr;
    StatePanel* _accountError = nullptr;
    QVBoxLayout* _accountCard = nullptr;
    ListTab _inboxTab;
    ListTab _rulesTab;
    RecordList* _inbox = nullptr;
    QVBoxLayout* _ruleCards = nullptr;
    bool _userPick = false;
};
