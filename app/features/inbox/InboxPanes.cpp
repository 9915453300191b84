// The inbox's panes as built once: the list with its filters, the placeholder, and the thread
// with its header, its messaging-window notice, its messages and the composer.
#include "features/inbox/UnifiedInboxScreen.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/inbox/InboxDelegates.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Chips.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/Switch.h"
#include "shared/controls/TabStrip.h"
#include "shared/messaging/MessageComposer.h"
#include "shared/page/FaceStack.h"
#include "shared/list/RecordViews.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {
constexpr int kHeaderAvatarRadius = 20;
}  // namespace

// Returns an unparented rule whose "divider" property lets the style sheet pick it out; it gets
// its parent when a caller adds it to a layout.
QFrame* UnifiedInboxScreen::line(QFrame::Shape shape)
{
    auto* rule = new QFrame;
    rule->setFrameShape(shape);
    rule->setProperty("divider", true);
    return rule;
}

// Builds the left column from top to bottom: channel chips, folder tabs, search, then a FaceStack
// of loading, failure, empty and list faces. Every filter handler stores its choice in
// _selectedChannel or _selectedFolder before it calls loadConversations(), so the load reads the
// new value. _conversations must already exist, because the list is bound to it here.
QWidget* UnifiedInboxScreen::buildListPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("conversationListPane"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);

    _chips = new ChipGroup(ChipGroup::Mode::choice);
    _chips->setObjectName(QStringLiteral("channelChips"));
    _chips->setChips({{QStringLiteral("all"), QStringLiteral("All")},
                      {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
                      {QStringLiteral("instagram"), QStringLiteral("Instagram")}});
    _chips->chip(QStringLiteral("whatsapp"))->setIcon(Icons::icon(QStringLiteral("chat"), Palette::whatsApp, 16));
    _chips->chip(QStringLiteral("instagram"))->setIcon(Icons::icon(QStringLiteral("camera"), Palette::instagram, 16));
    // Each lambda captures its own key by value, so a click reloads for that chip's channel and
    // not for the last key in the loop.
    for (const QString& key : _chips->keys())
        // The marked chip reloads too.
        connect(_chips->chip(key), &QPushButton::clicked, this, [this, key] {
            _selectedChannel = key;
            _chips->setSelected(key);
            loadConversations();
        });
    auto* chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(10, 0, 10, 0);
    chipRow->addWidget(_chips);
    column->addLayout(chipRow);

    _folders = new TabStrip;
    _folders->setObjectName(QStringLiteral("folderTabs"));
    _folders->setTabs({QStringLiteral("Primary"), QStringLiteral("General"), QStringLiteral("Requests")});
    _folders->setExpanding(true);
    connect(_folders, &QTabBar::currentChanged, this, [this](int index) {
        static const QStringList kFolders{QStringLiteral("primary"), QStringLiteral("general"), QStringLiteral("requests")};
        _selectedFolder = kFolders.value(index, kFolders.first());
        loadConversations();
    });
    column->addWidget(_folders);

    _search = new SearchField(SearchField::Trigger::onEnter);
    _search->setObjectName(QStringLiteral("inboxSearch"));
    _search->setPlaceholderText(QStringLiteral("Search chats & users..."));
    // Only searchRequested triggers a reload here; no other signal of the field is connected.
    connect(_search, &SearchField::searchRequested, this, [this] { loadConversations(); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 0, 10, 4);
    searchRow->addWidget(_search);
    column->addLayout(searchRow);

    // Faces are added in this order: loading, the load failure, empty, then the list.
    _listFaces = new FaceStack;
    _listFaces->setObjectName(QStringLiteral("conversationFaces"));
    _listFaces->addWidget(new StatePanel(StatePanel::Kind::loading));
    // A failed read is told with "Retry", so it never looks like a quiet, empty folder.
    _listError = StatePanel::loadFailure({}, [this] { loadConversations(); });
    _listError->setObjectName(QStringLiteral("conversationError"));
    _listFaces->addWidget(_listError);
    auto* empty = new StatePanel(StatePanel::Kind::empty);
    empty->setObjectName(QStringLiteral("conversationEmpty"));
    empty->setIcon(QStringLiteral("chat"));
    empty->setTitle(QStringLiteral("No conversations in folder"));
    _listFaces->addWidget(empty);
    _list = new RecordListView;
    _list->setObjectName(QStringLiteral("conversationList"));
    _list->setModel(_conversations);
    // The delegate gets a getter rather than a copy of the uid, so each paint uses the current
    // selection; with nothing selected it returns an empty QString.
    _conversationDelegate = new ConversationDelegate([this] { return _selected ? _selected->uid.text : QString(); }, _list);
    _list->setItemDelegate(_conversationDelegate);
    // In small steps on the event loop after a load, between frames and before the user scrolls.
    _prepareFonts = new QTimer(this);
    _prepareFonts->setSingleShot(true);
    _prepareFonts->setInterval(0);
    // Each timeout does one step. If _rowsForFonts is set, std::exchange clears it and queues
    // fonts for every current record. Otherwise it prepares one queued font. The timer restarts
    // until prepareNextFont() returns false. A new load that sets the flag again starts a fresh
    // queue on the next pass.
    connect(_prepareFonts, &QTimer::timeout, this, [this] {
        if (std::exchange(_rowsForFonts, false))
            _conversationDelegate->queueFonts(_list->font(), _conversations->records());
        else if (!_conversationDelegate->prepareNextFont())
            return;
        _prepareFonts->start();
    });
    // Qt sizes every row from the first one, so laying out thousands of rows does not measure each
    // of them.
    _list->setUniformItemSizes(true);
    // Rows as wide as the pane, whichever layout holds it: nothing of a row lies beside the view.
    _list->setResizeMode(QListView::Adjust);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setMouseTracking(true);
    _list->setFrameShape(QFrame::NoFrame);
    // The view keeps no selection of its own; the selected row comes only from the uid getter
    // handed to the delegate.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The row indexes _conversations directly, so the view must stay bound to that model for row
    // numbers to match.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            selectConversation(_conversations->at(index.row()));
    });
    _listFaces->addWidget(_list);
    column->addWidget(_listFaces, 1);
    return pane;
}

// Equal stretches above and below hold the icon, title and hint vertically centred. The pixmap is
// drawn at the widget's device pixel ratio so it stays sharp on scaled screens.
QWidget* UnifiedInboxScreen::buildPlaceholder()
{
    auto* placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("emptyChatPlaceholder"));
    ChoicePrompt::mark(placeholder);
    auto* column = new QVBoxLayout(placeholder);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("forum"), Palette::mutedLight, 72, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* title = Labels::plain(QStringLiteral("Select a Conversation"), QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* hint = Labels::wrapped(QStringLiteral("View and reply to WhatsApp and Instagram chats in one unified feed."),
                                 QStringLiteral("muted"));
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addStretch(1);
    return placeholder;
}

// Stacks the header, the window notice, a rule, the message faces and the composer. Only the
// message faces get stretch 1, so they take all spare height and the composer stays at the bottom.
QWidget* UnifiedInboxScreen::buildThreadPane()
{
    _threadPane = new QWidget;
    _threadPane->setObjectName(QStringLiteral("threadPane"));
    auto* column = new QVBoxLayout(_threadPane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildThreadHeader());
    column->addWidget(buildWindowNotice());
    column->addWidget(line(QFrame::HLine));
    column->addWidget(buildMessageFaces(), 1);
    column->addWidget(buildComposer());
    return _threadPane;
}

QWidget* UnifiedInboxScreen::buildThreadHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("threadHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    // The avatar's radius comes from kHeaderAvatarRadius, 20.
    _threadAvatar = new AvatarView(kHeaderAvatarRadius);
    _threadAvatar->setObjectName(QStringLiteral("threadAvatar"));
    row->addWidget(_threadAvatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    _threadName = Labels::plain({}, QStringLiteral("subtitle"));
    _threadName->setObjectName(QStringLiteral("threadName"));
    _threadHandle = Labels::plain({}, QStringLiteral("muted"));
    _threadHandle->setObjectName(QStringLiteral("threadHandle"));
    names->addWidget(_threadName);
    names->addWidget(_threadHandle);
    // Stretch 1 on the names pushes the takeover switch to the right edge.
    row->addLayout(names, 1);
    _takeover = new Switch(QStringLiteral("Agent Takeover"));
    _takeover->setObjectName(QStringLiteral("takeoverSwitch"));
    // The handler is on clicked, not toggled, because Qt emits clicked only for user clicks.
    // Setting the switch from code therefore never calls toggleHumanTakeover().
    connect(_takeover, &QCheckBox::clicked, this, [this](bool on) { toggleHumanTakeover(on); });
    row->addWidget(_takeover);
    return header;
}

// Builds the strip with an empty icon and empty text; the text column takes the spare width, so
// the Template button stays at the right.
QWidget* UnifiedInboxScreen::buildWindowNotice()
{
    _notice = new QWidget;
    _notice->setObjectName(QStringLiteral("windowNotice"));
    _notice->setAttribute(Qt::WA_StyledBackground);
    auto* strip = new QHBoxLayout(_notice);
    strip->setContentsMargins(14, 8, 14, 8);
    _noticeIcon = new QLabel;
    strip->addWidget(_noticeIcon);
    _noticeText = Labels::wrapped({});
    _noticeText->setObjectName(QStringLiteral("windowNoticeText"));
    strip->addWidget(_noticeText, 1);
    _templateButton = new QPushButton(QStringLiteral("Template"));
    _templateButton->setObjectName(QStringLiteral("templateButton"));
    _templateButton->setProperty("noticeAction", true);
    connect(_templateButton, &QPushButton::clicked, this, [this] { showTemplatePickerSheet(); });
    strip->addWidget(_templateButton);
    return _notice;
}

// Faces are loading, empty and the list, in that order. The bubble width is asked for on each
// layout through a getter, so bubbles follow the list's current width. The selected-message test
// checks row numbers in _selectedMessageIndexes, so those rows must be updated whenever _messages
// changes its rows.
QWidget* UnifiedInboxScreen::buildMessageFaces()
{
    _messageFaces = new FaceStack;
    _messageFaces->addWidget(new StatePanel(StatePanel::Kind::loading));
    auto* empty = new StatePanel(StatePanel::Kind::empty);
    empty->setObjectName(QStringLiteral("threadEmpty"));
    empty->setIcon(QStringLiteral("chat"));
    empty->setTitle(QStringLiteral("No messages yet in this conversation."));
    _messageFaces->addWidget(empty);
    _messageList = new QListView;
    _messageList->setObjectName(QStringLiteral("messageList"));
    _messageList->setModel(_messages);
    _messageDelegate = new MessageDelegate([this] { return MessageDelegate::maxBubbleWidth(_messageList); }, _messageList);
    _messageDelegate->setSelected([this](int row) { return _selectedMessageIndexes.contains(row); });
    _messageDelegate->cacheSizesOf(_messages);
    _messageList->setItemDelegate(_messageDelegate);
    _messageList->setFrameShape(QFrame::NoFrame);
    _messageList->setSelectionMode(QAbstractItemView::NoSelection);
    _messageList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScrollBar* bar = _messageList->verticalScrollBar();
    // With per-pixel scrolling, each arrow step moves 24 pixels.
    bar->setSingleStep(24);
    // The range changes as messages are added or rows grow, and keepAtEnd runs each time.
    connect(bar, &QScrollBar::rangeChanged, this, &UnifiedInboxScreen::keepAtEnd);
    // The wheel, a drag or a click on the bar: the user reads elsewhere.
    connect(bar, &QScrollBar::actionTriggered, this, &UnifiedInboxScreen::stopFollowingEnd);
    _messageList->setResizeMode(QListView::Adjust);
    _messageFaces->addWidget(_messageList);
    return _messageFaces;
}

QWidget* UnifiedInboxScreen::buildComposer()
{
    // The four texts are set once here; the composer reuses them for every conversation.
    _composer = new MessageComposer({.hint = QStringLiteral("Type reply to customer..."),
                                     .attachTooltip = QStringLiteral("Attach Media"),
                                     .attachmentPrefix = QStringLiteral("Attachment: "),
                                     .replyPrefix = QStringLiteral("Replying: ")},
                                    false);
    // Presses that arrive while a send is in flight are dropped, so one message is not sent twice.
    // If a conversation is selected and its Meta window is closed at the current time, the notice
    // dialog opens instead. With no selection, sendMessage() runs directly.
    connect(_composer, &MessageComposer::sendPressed, this, [this] {
        if (_isSending)
            return;
        if (_selected && !inbox::isMetaWindowOpen(*_selected, CorvaniTimezoneFormatter::now()))
            showWindowNoticeDialog(_selected);
        else
            sendMessage();
    });
    // Attaching goes through the same window check as sending, but it does not look at _isSending.
    connect(_composer, &MessageComposer::attachPressed, this, [this] {
        if (_selected && !inbox::isMetaWindowOpen(*_selected, CorvaniTimezoneFormatter::now()))
            showWindowNoticeDialog(_selected);
        else
            openAttachmentPicker();
    });
    connect(_composer, &MessageComposer::micPressed, this, [this] { startVoiceRecording(); });
    connect(_composer, &MessageComposer::stopPressed, this, [this] { stopAndPreviewVoice(); });
    connect(_composer, &MessageComposer::discardPressed, this, &UnifiedInboxScreen::discardVoiceRecording);
    connect(_composer, &MessageComposer::previewPressed, this, [this] { _recorder->togglePreview(); });
    connect(_composer, &MessageComposer::voiceSendPressed, this, [this] { uploadAndSendVoiceNote(); });
    // Clearing the staged reply or attachment comes before refreshComposer(), so the redraw no
    // longer shows it.
    connect(_composer, &MessageComposer::replyClosed, this, [this] {
        _replyToMessage.reset();
        refreshComposer();
    });
    connect(_composer, &MessageComposer::attachmentClosed, this, [this] {
        _stagedAttachment.reset();
        refreshComposer();
    });
    return _composer;
}
