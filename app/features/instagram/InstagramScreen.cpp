/*
 * Builds the Instagram automation page: a tab strip over a stack of three pages (account status,
 * the DM list and the rule cards), each with loading, error, empty and not-linked faces. The
 * status load gates the other two: only a linked account starts the list loads, and a failed
 * status read makes both lists show that failure. Each load checks its ticket after the reply and
 * gives up when the ticket tests false. A rule switch moves only after the service accepts the
 * toggle.
 */
#include "features/instagram/InstagramScreen.h"

#include "features/instagram/InstagramRepository.h"
#include "shared/controls/Icons.h"
#include "shared/page/Layouts.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/page/Action.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"
#include "shared/controls/Switch.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

namespace {

using Palette::ToneName;
// Pink text and soft fill shared by the avatar circle, the account badge and each rule badge.
const QColor kPink = Palette::instagram;
const QColor kPinkSoft = Palette::tone(ToneName::instagram).fill;
// Height in pixels of each DM card, handed to the CardDelegate.
constexpr int kInstagramRowHeight = 64;

// One DM row: avatar letter, "@user", the last text, the day.
void paintConversation(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option)
{
    // The cast assumes the index comes from an IgConversationModel, as it does for the inbox list
    // built in the constructor.
    const auto* model = static_cast<const IgConversationModel*>(index.model());
    const IgConversation& c = model->at(index.row());
    p->setRenderHint(QPainter::Antialiasing);
    // A 36-pixel circle centred on the body's middle; the text starts 48 pixels in, which leaves a
    // 12-pixel gap.
    const QRect avatar(body.left(), body.center().y() - 18, 36, 36);
    p->setPen(Qt::NoPen);
    p->setBrush(kPinkSoft);
    p->drawEllipse(avatar);
    QFont font = option.font;
    font.setBold(true);
    p->setFont(font);
    p->setPen(kPink);
    p->drawText(avatar, Qt::AlignCenter, c.avatar());

    const QFontMetrics small(option.font);
    // The date's width plus a 12-pixel gap stays free at the right, so a 60 px date reserves 72
    // px. With no date the text runs to the edge.
    const int dateWidth = c.date.isEmpty() ? 0 : small.horizontalAdvance(c.date) + 12;
    const QRect text = body.adjusted(48, 0, -dateWidth, 0);
    p->setPen(Palette::ink);
    // The title fills the upper half aligned to its bottom and the preview fills the lower half
    // aligned to its top, so both hug the middle line.
    p->drawText(QRect(text.left(), body.top() + 2, text.width(), body.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                Paint::elided(QFontMetrics(font), c.title(), Qt::ElideRight, text.width()));
    p->setFont(option.font);
    p->setPen(Palette::muted);
    p->drawText(QRect(text.left(), body.center().y() + 2, text.width(), body.height() / 2), Qt::AlignLeft | Qt::AlignTop,
                Paint::elided(small, c.preview, Qt::ElideRight, text.width()));
    if (!c.date.isEmpty())
        p->drawText(QRect(body.right() - dateWidth, body.top(), dateWidth, body.height()), Qt::AlignRight | Qt::AlignVCenter,
                    c.date);
}

}  // namespace

// Pages are added to the stack in tab order (account, inbox, rules), so the tab index doubles as
// the page index.
InstagramScreen::InstagramScreen(QWidget* parent)
    : DataPage(QStringLiteral("Instagram Automation"), true, parent), _conversations(new IgConversationModel(this))
{
    setObjectName(QStringLiteral("InstagramScreen"));
    setProperty("pageAccent", Palette::toneKey(ToneName::instagram));
    setRefreshable(true);
    _conversations->setSummary([](const IgConversation& c) { return c.title() + QStringLiteral(": ") + c.preview; });

    _tabs = new TabStrip;
    _tabs->setObjectName(QStringLiteral("instagramTabs"));
    _tabs->setTabs({QStringLiteral("Account Status"), QStringLiteral("DM Inbox"), QStringLiteral("Rules")});
    // The filter marks clicks and keys on the bar as the user's own tab picks; see eventFilter.
    _tabs->installEventFilter(this);
    auto* tabRow = new QWidget;
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(12, 0, 12, 0);
    tabLayout->addWidget(_tabs);
    tabLayout->addStretch(1);
    setHeader(tabRow);

    _pages = new QStackedWidget;
    buildAccountTab();
    // Retry re-reads the status when that read failed, since the list's error is then the status
    // failure; otherwise it reloads only the conversations.
    buildListTab(_inboxTab, QStringLiteral("inbox"), QStringLiteral("link"), QStringLiteral("Instagram Account Not Connected"),
                 QStringLiteral("Connect your Meta account in the Web Command Center to view direct messages."),
                 QStringLiteral("Unable to Load DM Inbox"), QStringLiteral("chat-unread"), QStringLiteral("No Direct Messages Yet"),
                 QStringLiteral("Instagram direct messages will appear here when users message your profile."),
                 [this] { _statusError.isEmpty() ? (void)loadConversations() : (void)loadStatus(); });
    // The list joins the faces stack after the four state panels, and showListTab picks it by
    // widget, not by index.
    auto* cards = new CardDelegate(kInstagramRowHeight, paintConversation);
    _inbox = new RecordList(_conversations, cards);
    _inbox->setObjectName(QStringLiteral("conversationList"));
    _inbox->setCardsOnly(true);
    _inboxTab.list = _inbox;
    _inboxTab.faces->addWidget(_inbox);

    buildListTab(_rulesTab, QStringLiteral("rules"), QStringLiteral("file"), QStringLiteral("Rules Available After Account Link"),
                 QStringLiteral("Connect your Meta account in the Web Command Center to manage automated trigger rules."),
                 QStringLiteral("Unable to Load Automation Rules"), QStringLiteral("zap"), QStringLiteral("No Automation Rules Found"),
                 QStringLiteral("Create Comment-to-DM and auto-reply rules in the Web Command Center."),
                 [this] { _statusError.isEmpty() ? (void)loadRules() : (void)loadStatus(); });
    auto* ruleColumn = new QWidget;
    _ruleCards = new QVBoxLayout(ruleColumn);
    _ruleCards->setContentsMargins(0, 0, 0, 0);
    _ruleCards->setSpacing(8);
    // Rule cards live in a plain scrolling column that showRules rebuilds, not in a model-backed
    // list.
    _rulesTab.list = Layouts::scrollColumn(ruleColumn);
    _rulesTab.list->setObjectName(QStringLiteral("rulesList"));
    _rulesTab.faces->addWidget(_rulesTab.list);

    // The page follows every tab change, but only a user's pick may start a lazy load;
    // std::exchange also clears the mark, so one event calls onTabPicked at most once.
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) {
        _pages->setCurrentIndex(index);
        if (std::exchange(_userPick, false))
            onTabPicked(index);
    });
    setContent(_pages);
    reload();
}

bool InstagramScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A change of tab while the bar handles a click or a key is the user's pick; a change by
    // code is not. The mark lasts only as long as that event.
    if (watched == _tabs && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        _userPick = true;
        // Cleared on the next event-loop turn, so a later tab change made by code is not taken as
        // the user's.
        QTimer::singleShot(0, this, [this] { _userPick = false; });
    }
    return DataPage::eventFilter(watched, event);
}

// Fetches a tab's list only when it is linked and empty, so a filled list is not fetched again on
// each switch. A list that came back empty is fetched again on each visit.
void InstagramScreen::onTabPicked(int index)
{
    if (!_status.connected)
        return;
    if (index == 1 && _conversations->isEmpty())
        loadConversations();
    else if (index == 2 && _rules.empty())
        loadRules();
}

QCoro::Task<> InstagramScreen::load()
{
    // Refresh reloads what the selected tab shows.
    switch (_tabs->currentIndex()) {
    case 1: co_await loadConversations(); break;
    case 2: co_await loadRules(); break;
    // Tab 0 reloads the status, which in turn reloads both lists when the account is linked.
    default: co_await loadStatus(); break;
    }
}

// --- the account -----------------------------------------------------------------------------

void InstagramScreen::buildAccountTab()
{
    // Two faces: index 0 is the error panel and index 1 the scrolling card; showAccount relies on
    // this order when it sets index 1.
    _accountFaces = new QStackedWidget;
    _accountError = new StatePanel(StatePanel::Kind::error);
    _accountError->setObjectName(QStringLiteral("accountError"));
    _accountError->setTitle(QStringLiteral("Unable to Load Instagram Status"));
    _accountError->setAction(QStringLiteral("Retry"), [this] { loadStatus(); });
    _accountError->actionButton()->setObjectName(QStringLiteral("accountRetry"));
    auto* column = new QWidget;
    auto* outer = new QVBoxLayout(column);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("accountCard"));
    card->setProperty("card", true);
    _accountCard = new QVBoxLayout(card);
    _accountCard->setContentsMargins(20, 18, 20, 18);
    _accountCard->setSpacing(10);
    outer->addWidget(card);
    outer->addStretch(1);
    _accountFaces->addWidget(_accountError);
    _accountFaces->addWidget(Layouts::scrollColumn(column));
    _pages->addWidget(_accountFaces);
}

QCoro::Task<> InstagramScreen::loadStatus()
{
    // The ticket comes from the page's own guard, separate from the two list guards, so a status
    // reload leaves list loads alone.
    const LatestGuard::Ticket ticket = loads().next();
    showLoading();
    Result<InstagramStatus> result = co_await InstagramRepository::status();
    // When the ticket tests false, this reply is dropped without touching the screen.
    if (!ticket)
        co_return;
    if (result) {
        _status = result.take();
        _statusError.clear();
    } else {
        // A failed read resets to a disconnected status whose note carries the failure text, so
        // nothing from the previous account lingers.
        _status = InstagramStatus{};
        _status.note = result.message();
        _statusError = result.message();
    }
    showAccount();
    // Both lists are redrawn because their faces depend on the status: not linked, or the status
    // error.
    showListTab(_inboxTab, !_conversations->isEmpty());
    showRules();
    showContent();
    // Each linked status refetches both lists, not only empty ones; the loads are not awaited
    // here.
    if (_status.connected) {
        loadConversations();
        loadRules();
    }
}

// Rebuilds the card from scratch on each call; an unlinked status shows the service's note (or
// fixed text when it sent none) and the setup requirement box.
void InstagramScreen::showAccount()
{
    if (!_statusError.isEmpty()) {
        _accountError->setMessage(_statusError);
        _accountFaces->setCurrentWidget(_accountError);
        return;
    }
    _accountFaces->setCurrentIndex(1);
    Layouts::clear(_accountCard);
    auto* head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(Icons::badge(QStringLiteral("camera"), kPink, kPinkSoft, 56, 28));
    auto* names = new QVBoxLayout;
    names->setSpacing(6);
    QLabel* heading = Labels::plain(_status.heading(), QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("accountHeading"));
    names->addWidget(heading);
    QLabel* chip = Labels::plain(_status.connected ? QStringLiteral("META GRAPH API CONNECTED") : QStringLiteral("REQUIRES META SETUP"));
    chip->setObjectName(QStringLiteral("accountChip"));
    chip->setProperty("tag", Palette::toneKey(_status.connected ? ToneName::success : ToneName::warning));
    names->addWidget(chip, 0, Qt::AlignLeft);
    head->addLayout(names, 1);
    _accountCard->addLayout(head);
    _accountCard->addWidget(Looks::divider());
    if (_status.connected) {
        for (const auto& [label, value] : _status.detailRows()) {
            auto* row = new QHBoxLayout;
            row->addWidget(Labels::plain(label, QStringLiteral("muted")));
            row->addStretch(1);
            QLabel* shown = Labels::plain(value, QStringLiteral("value"));
            // Object names derive from labels, e.g. "detail_Account Name", so each row can be
            // found by its label.
            shown->setObjectName(QStringLiteral("detail_") + label);
            row->addWidget(shown);
            _accountCard->addLayout(row);
        }
        // Linked accounts stop after the detail rows; the note and requirement box are for
        // unlinked ones only.
        return;
    }
    QLabel* note = Labels::wrapped(_status.note.value_or(QStringLiteral(
        "No Instagram Professional Account connected. Connect your Meta account in the Corvani OS Web Command Center.")));
    note->setObjectName(QStringLiteral("accountNote"));
    _accountCard->addWidget(note);
    auto* box = new QFrame;
    box->setProperty("panel", true);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 10, 12, 10);
    auto* info = new QLabel;
    info->setPixmap(Icons::pixmap(QStringLiteral("info"), Palette::info, 18, info->devicePixelRatioF()));
    boxRow->addWidget(info, 0, Qt::AlignTop);
    QLabel* requirement = Labels::wrapped(QStringLiteral(
        "Meta Requirement: Instagram Automation requires an Instagram Professional account connected to a Facebook Page "
        "with instagram_manage_messages and pages_manage_metadata permissions."));
    boxRow->addWidget(requirement, 1);
    _accountCard->addWidget(box);
}

// --- the two lists ---------------------------------------------------------------------------

void InstagramScreen::buildListTab(ListTab& tab, const QString& name, const QString& unlinkedIcon,
                                   const QString& unlinkedTitle, const QString& unlinkedText, const QString& errorTitle,
                                   const QString& emptyIcon, const QString& emptyTitle, const QString& emptyText,
                                   std::function<void()> retry)
{
    // Adds the four panels in a fixed order, with the caller's list added later, and names them
    // all from `name`, e.g. "inboxRetry". It starts on the not-linked face.
    tab.faces = new QStackedWidget;
    tab.faces->setObjectName(name + QStringLiteral("Faces"));
    tab.notConnected = new StatePanel(StatePanel::Kind::empty);
    tab.notConnected->setObjectName(name + QStringLiteral("NotConnected"));
    tab.notConnected->setIcon(unlinkedIcon);
    tab.notConnected->setTitle(unlinkedTitle);
    tab.notConnected->setMessage(unlinkedText);
    tab.loading = new StatePanel(StatePanel::Kind::loading);
    tab.loading->setObjectName(name + QStringLiteral("Loading"));
    tab.error = new StatePanel(StatePanel::Kind::error);
    tab.error->setObjectName(name + QStringLiteral("Error"));
    tab.error->setTitle(errorTitle);
    tab.error->setAction(QStringLiteral("Retry"), std::move(retry));
    tab.error->actionButton()->setObjectName(name + QStringLiteral("Retry"));
    tab.empty = new StatePanel(StatePanel::Kind::empty);
    tab.empty->setObjectName(name + QStringLiteral("Empty"));
    tab.empty->setIcon(emptyIcon);
    tab.empty->setTitle(emptyTitle);
    tab.empty->setMessage(emptyText);
    for (QWidget* face : {tab.notConnected, tab.loading, tab.error, tab.empty})
        tab.faces->addWidget(face);
    tab.faces->setCurrentWidget(tab.notConnected);
    _pages->addWidget(tab.faces);
}

void InstagramScreen::showListTab(ListTab& tab, bool hasRows)
{
    // A status that could not be read says nothing of the link: the list tells that failure.
    QWidget* face = !_statusError.isEmpty()    ? static_cast<QWidget*>(tab.error)
                    : !_status.connected       ? tab.notConnected
                    : tab.busy                 ? tab.loading
                    : !tab.errorText.isEmpty() ? tab.error
                    : hasRows                  ? tab.list
                                               : tab.empty;
    // The error text is set even while another face shows, so it is right once that face appears;
    // the status failure wins over the list's own.
    tab.error->setMessage(_statusError.isEmpty() ? tab.errorText : _statusError);
    tab.faces->setCurrentWidget(face);
}

QCoro::Task<> InstagramScreen::loadConversations()
{
    const LatestGuard::Ticket ticket = _conversationLoads.next();
    _inboxTab.busy = true;
    _inboxTab.errorText.clear();
    showListTab(_inboxTab, !_conversations->isEmpty());
    Result<std::vector<IgConversation>> result = co_await InstagramRepository::conversations();
    if (!ticket)
        co_return;
    // busy is cleared only by a load whose ticket still holds; a dropped reply leaves it as it is.
    _inboxTab.busy = false;
    if (result)
        _conversations->setRecords(result.take());
    else
        _inboxTab.errorText = result.message();  // the list stays for the next good load
    showListTab(_inboxTab, !_conversations->isEmpty());
}

QCoro::Task<> InstagramScreen::loadRules()
{
    const LatestGuard::Ticket ticket = _ruleLoads.next();
    _rulesTab.busy = true;
    _rulesTab.errorText.clear();
    // showRules rather than showListTab, so the cards are rebuilt with the face; earlier rules
    // stay in _rules during the load.
    showRules();
    Result<std::vector<IgRule>> result = co_await InstagramRepository::rules();
    if (!ticket)
        co_return;
    _rulesTab.busy = false;
    if (result)
        _rules = result.take();
    else
        _rulesTab.errorText = result.message();
    showRules();
}

// Rebuilds every card from _rules on each call, so a toggle or reload redraws the whole column;
// the trailing stretch keeps the cards at the top.
void InstagramScreen::showRules()
{
    Layouts::clear(_ruleCards);
    for (const IgRule& rule : _rules) {
        const std::optional<int> id = rule.id();
        auto* card = new QFrame;
        // Names carry the rule id when there is one, e.g. "ruleCard_7" and "ruleSwitch_7"; rules
        // without an id share the bare names.
        card->setObjectName(id ? QStringLiteral("ruleCard_%1").arg(*id) : QStringLiteral("ruleCard"));
        card->setProperty("card", true);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        row->addWidget(Icons::badge(QStringLiteral("zap"), kPink, kPinkSoft, 40, 20), 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(3);
        QLabel* title = Labels::plain(rule.title(), QStringLiteral("subtitle"));
        title->setObjectName(QStringLiteral("ruleTitle"));
        // The Ignored horizontal policy lets a long title shrink instead of widening the card past
        // the column.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text->addWidget(title);
        QLabel* trigger = Labels::plain(QStringLiteral("Trigger: ") + rule.trigger(), QStringLiteral("muted"));
        trigger->setObjectName(QStringLiteral("ruleTrigger"));
        text->addWidget(trigger);
        if (const QString keywords = rule.keywords(); !keywords.isEmpty()) {
            QLabel* line = Labels::wrapped(QStringLiteral("Keywords: ") + keywords);
            line->setObjectName(QStringLiteral("ruleKeywords"));
            line->setProperty("tone", Palette::toneKey(ToneName::info));
            text->addWidget(line);
        }
        row->addLayout(text, 1);
        auto* toggle = new Switch(rule.active() ? QStringLiteral("On") : QStringLiteral("Off"));
        toggle->setObjectName(id ? QStringLiteral("ruleSwitch_%1").arg(*id) : QStringLiteral("ruleSwitch"));
        toggle->setChecked(rule.active());
        // A rule without an integer id names nothing on the service.
        toggle->setEnabled(id.has_value());
        if (!id)
            toggle->setToolTip(QStringLiteral("This rule has no id and cannot be switched here."));
        const bool shown = rule.active();
        connect(toggle, &QCheckBox::clicked, this, [this, toggle, id, shown] {
            // The switch follows the service: it moves after a successful reply.
            const QSignalBlocker quiet(toggle);
            // The blocker keeps the reset from emitting the switch's change signals.
            toggle->setChecked(shown);
            // A click only sends the toggle; toggleRule rebuilds the cards once the service
            // agrees.
            if (id)
                toggleRule(*id);
        });
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        _ruleCards->addWidget(card);
    }
    _ruleCards->addStretch(1);
    showListTab(_rulesTab, !_rules.empty());
}

QCoro::Task<> InstagramScreen::toggleRule(int id)
{
    Action::Steps steps;
    steps.successText = QStringLiteral("Rule toggled.");
    steps.preferServiceMessage = true;
    steps.successTone = MessageBar::Tone::plain;
    // On failure the coroutine stops before touching _rules, so the card keeps its prior state.
    if (!co_await Action::run(this, InstagramRepository::toggleRule(id), std::move(steps)))
        co_return;
    // By id in the list as it is now: it may have been reloaded and reordered meanwhile.
    const auto it = std::find_if(_rules.begin(), _rules.end(), [id](const IgRule& r) { return r.id() == id; });
    if (it != _rules.end()) {
        // Flips the held record rather than fetching it again, and active() then reads the new
        // JSON boolean. A loose "1" becomes a plain false here.
        it->record["is_active"] = !it->active();
        showRules();
    }
}
