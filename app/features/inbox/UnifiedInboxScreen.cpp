#include "features/inbox/UnifiedInboxScreen.h"

#include "core/audio/CorvaniAudioRecorder.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/inbox/AssignAgentDialog.h"
#include "features/inbox/CustomerPane.h"
#include "shared/controls/Switch.h"
#include "shared/messaging/MessageComposer.h"
#include "features/inbox/InboxDelegates.h"
#include "features/inbox/InboxRepository.h"
#include "core/messaging/WhatsAppService.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Chips.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/media/ImageLoader.h"
#include "ui/theme/AppTheme.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The theme's tone of a messaging-window notice, and the ink of its icon.
struct NoticeLook {
    const char* tone;
    QColor ink;
};
NoticeLook lookOf(inbox::Notice::Kind kind)
{
    using Kind = inbox::Notice::Kind;
    switch (kind) {
    case Kind::whatsAppOpen: return {"open", Palette::noticeOpenInk};
    case Kind::whatsAppClosed: return {"closed", Palette::noticeClosedInk};
    case Kind::instagramTakeover: return {"agent", Palette::noticeAgentInk};
    case Kind::instagramClosed: return {"expired", Palette::noticeExpiredInk};
    case Kind::instagramOpen: break;
    }
    return {"instagram", Palette::noticeInstagramInk};
}
constexpr int kListPaneWidth = 330;
constexpr int kCustomerPaneWidth = 310;
constexpr int kHeaderAvatarRadius = 20;

enum ListFace { listLoading, listError, listEmpty, listRows };
enum MessageFace { messagesLoading, messagesEmpty, messagesRows };

QFrame* divider(QFrame::Shape shape)
{
    auto* line = new QFrame;
    line->setFrameShape(shape);
    line->setProperty("divider", true);
    return line;
}

QVBoxLayout* slotIn(QWidget* holder)
{
    auto* slot = new QVBoxLayout(holder);
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setSpacing(0);
    return slot;
}
}  // namespace

UnifiedInboxScreen::UnifiedInboxScreen(QWidget* parent)
    : DataPage(QStringLiteral("Unified Inbox (WhatsApp + Instagram)"), false, parent),
      _conversations(new ConversationModel(this)),
      _messages(new MessageModel(this)),
      _recorder(new CorvaniAudioRecorder(&WhatsAppService::sendMediaFile, this)),
      _holdTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("UnifiedInboxScreen"));
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh Inbox"));
    _conversations->setSummary([](const inbox::Row& row) { return inbox::nameOf(*row); });
    _messages->setSummary([](const inbox::Message& m) { return m.text(); });

    _holdTimer->setSingleShot(true);
    _holdTimer->setInterval(500);
    connect(_holdTimer, &QTimer::timeout, this, [this] {
        _holdFired = true;
        longPressMessage(_pressedRow);
    });
    setHeader(buildMultiSelectAppBar());
    _listPane = buildListPane();
    _middle = new QStackedWidget;
    _middle->addWidget(buildPlaceholder());
    _middle->addWidget(buildThreadPane());
    _customerPane = new CustomerPane;
    _customerPane->setFixedWidth(kCustomerPaneWidth);
    connect(_customerPane, &CustomerPane::assignRequested, this, [this] { showAssignAgentModal(_selected); });

    _layouts = new QStackedWidget;
    _wideBox = new QWidget;
    auto* wide = new QHBoxLayout(_wideBox);
    wide->setContentsMargins(0, 0, 0, 0);
    wide->setSpacing(0);
    auto* listHolder = new QWidget;
    listHolder->setFixedWidth(kListPaneWidth);
    _wideListSlot = slotIn(listHolder);
    auto* middleHolder = new QWidget;
    _wideMiddleSlot = slotIn(middleHolder);
    wide->addWidget(listHolder);
    wide->addWidget(divider(QFrame::VLine));
    wide->addWidget(middleHolder, 1);
    wide->addWidget(divider(QFrame::VLine));
    wide->addWidget(_customerPane);
    _layouts->addWidget(_wideBox);

    _narrow = new QStackedWidget;
    auto* narrowList = new QWidget;
    _narrowListSlot = slotIn(narrowList);
    _narrow->addWidget(narrowList);
    _threadPage = new QWidget;
    _threadPage->setObjectName(QStringLiteral("threadPage"));
    auto* page = slotIn(_threadPage);
    _threadTitle = new TitleBar(QStringLiteral("Chat"), true);
    _threadTitle->setObjectName(QStringLiteral("threadTitle"));
    // The back arrow returns to the list; it does not leave the inbox.
    disconnect(_threadTitle->backButton(), &QToolButton::clicked, nullptr, nullptr);
    connect(_threadTitle->backButton(), &QToolButton::clicked, this, &UnifiedInboxScreen::goBack);
    _threadTitle->addAction(QStringLiteral("info"), QStringLiteral("Customer details"), [this] { showCustomerSheet(); })
        ->setObjectName(QStringLiteral("threadInfo"));
    page->addWidget(_threadTitle);
    auto* threadHolder = new QWidget;
    _threadPageSlot = slotIn(threadHolder);
    page->addWidget(threadHolder, 1);
    _narrow->addWidget(_threadPage);
    _layouts->addWidget(_narrow);
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto* back = new QShortcut(keys, _threadPage);
        back->setContext(Qt::WidgetWithChildrenShortcut);
        connect(back, &QShortcut::activated, this, &UnifiedInboxScreen::goBack);
    }

    // The hidden layout must not hold the window wider than the shown one.
    for (QWidget* w : {_wideBox, static_cast<QWidget*>(_narrow)})
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setContent(_layouts);
    showContent();
    relayout();
    connect(ImageLoader::instance(), &ImageLoader::loaded, this, [this] { _list->viewport()->update(); });
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    _recorderListener = _recorder->addListener([this] { refreshComposer(); });
    refreshChips();
    refreshThread();
    refreshCustomer();
    loadConversations();
}

UnifiedInboxScreen::~UnifiedInboxScreen()
{
    _recorder->removeListener(_recorderListener);
    _recorder->dispose();
}

// --- building ------------------------------------------------------------------------------------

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
                      {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp (0)")},
                      {QStringLiteral("instagram"), QStringLiteral("Instagram (0)")}});
    _chips->chip(QStringLiteral("whatsapp"))->setIcon(Icons::icon(QStringLiteral("chat"), Palette::whatsApp, 16));
    _chips->chip(QStringLiteral("instagram"))->setIcon(Icons::icon(QStringLiteral("camera"), Palette::instagram, 16));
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
    connect(_search, &SearchField::searchRequested, this, [this] { loadConversations(); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 0, 10, 4);
    searchRow->addWidget(_search);
    column->addLayout(searchRow);

    _listFaces = new QStackedWidget;
    _listFaces->setObjectName(QStringLiteral("conversationFaces"));
    _listFaces->addWidget(new StatePanel(StatePanel::Kind::loading));
    _listError = Labels::wrapped({}, QStringLiteral("muted"));
    _listError->setObjectName(QStringLiteral("conversationError"));
    _listError->setAlignment(Qt::AlignCenter);
    _listError->setContentsMargins(16, 16, 16, 16);
    _listFaces->addWidget(_listError);
    auto* empty = new StatePanel(StatePanel::Kind::empty);
    empty->setObjectName(QStringLiteral("conversationEmpty"));
    empty->setIcon(QStringLiteral("chat"));
    empty->setTitle(QStringLiteral("No conversations in folder"));
    _listFaces->addWidget(empty);
    _list = new QListView;
    _list->setObjectName(QStringLiteral("conversationList"));
    _list->setModel(_conversations);
    _list->setItemDelegate(new ConversationDelegate(
        [this] { return _selected ? _selected->uid.text : QString(); }, _list));
    _list->setUniformItemSizes(true);
    _list->setMouseTracking(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            selectConversation(_conversations->at(index.row()));
    });
    _listFaces->addWidget(_list);
    column->addWidget(_listFaces, 1);
    return pane;
}

QWidget* UnifiedInboxScreen::buildPlaceholder()
{
    auto* placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("emptyChatPlaceholder"));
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

QWidget* UnifiedInboxScreen::buildThreadPane()
{
    _threadPane = new QWidget;
    _threadPane->setObjectName(QStringLiteral("threadPane"));
    auto* column = new QVBoxLayout(_threadPane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("threadHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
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
    row->addLayout(names, 1);
    _takeover = new Switch(QStringLiteral("Agent Takeover"));
    _takeover->setObjectName(QStringLiteral("takeoverSwitch"));
    connect(_takeover, &QCheckBox::clicked, this, [this](bool on) { toggleHumanTakeover(on); });
    row->addWidget(_takeover);
    column->addWidget(header);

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
    column->addWidget(_notice);
    column->addWidget(divider(QFrame::HLine));

    _messageFaces = new QStackedWidget;
    _messageFaces->addWidget(new StatePanel(StatePanel::Kind::loading));
    auto* empty = new StatePanel(StatePanel::Kind::empty);
    empty->setObjectName(QStringLiteral("threadEmpty"));
    empty->setIcon(QStringLiteral("chat"));
    empty->setTitle(QStringLiteral("No messages yet in this conversation."));
    _messageFaces->addWidget(empty);
    _messageList = new QListView;
    _messageList->setObjectName(QStringLiteral("messageList"));
    _messageList->setModel(_messages);
    _messageDelegate = new MessageDelegate([this] { return int(window()->width() * 0.55); }, _messageList);
    _messageDelegate->setSelected([this](int row) { return _selectedMessageIndexes.contains(row); });
    _messageDelegate->cacheSizesOf(_messages);
    _messageList->setItemDelegate(_messageDelegate);
    _messageList->setFrameShape(QFrame::NoFrame);
    _messageList->setSelectionMode(QAbstractItemView::NoSelection);
    _messageList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _messageList->verticalScrollBar()->setSingleStep(24);
    _messageList->setResizeMode(QListView::Adjust);
    _messageFaces->addWidget(_messageList);
    column->addWidget(_messageFaces, 1);

    _composer = new MessageComposer({.hint = QStringLiteral("Type reply to customer..."),
                                     .attachTooltip = QStringLiteral("Attach Media"),
                                     .attachmentPrefix = QStringLiteral("Attachment: "),
                                     .replyPrefix = QStringLiteral("Replying: ")},
                                    false);
    connect(_composer, &MessageComposer::sendPressed, this, [this] {
        if (_isSending)
            return;
        if (_selected && !inbox::isMetaWindowOpen(*_selected, CorvaniTimezoneFormatter::now()))
            showWindowNoticeDialog(_selected);
        else
            sendMessage();
    });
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
    connect(_composer, &MessageComposer::replyClosed, this, [this] {
        _replyToMessage.reset();
        refreshComposer();
    });
    connect(_composer, &MessageComposer::attachmentClosed, this, [this] {
        _stagedAttachment.reset();
        refreshComposer();
    });
    column->addWidget(_composer);
    return _threadPane;
}

// --- layout ---------------------------------------------------------------------------------------

void UnifiedInboxScreen::resizeEvent(QResizeEvent* event)
{
    DataPage::resizeEvent(event);
    relayout();
}

void UnifiedInboxScreen::showEvent(QShowEvent* event)
{
    DataPage::showEvent(event);
    relayout();
}

void UnifiedInboxScreen::relayout()
{
    const bool wide = window()->width() >= Metrics::inboxBreakpoint;
    if (!_laidOut || wide != _wide) {
        _laidOut = true;
        _wide = wide;
        if (wide) {
            _wideListSlot->addWidget(_listPane);
            _wideMiddleSlot->addWidget(_middle);
            _layouts->setCurrentWidget(_wideBox);
        } else {
            _narrowListSlot->addWidget(_listPane);
            _threadPageSlot->addWidget(_middle);
            _layouts->setCurrentWidget(_narrow);
        }
        _listPane->show();
        _middle->show();
    }
    if (!wide)
        _narrow->setCurrentIndex(_selected ? 1 : 0);
}

bool UnifiedInboxScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The mouse's back button leaves the narrow thread page.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton
        && !_wide && _selected) {
        goBack();
        return true;
    }
    if (_messageList && watched == _messageList->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                _pressedRow = _messageList->indexAt(mouse->position().toPoint()).row();
                _holdFired = false;
                if (_pressedRow >= 0)
                    _holdTimer->start();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                const bool tap = _holdTimer->isActive();
                _holdTimer->stop();
                if (tap && _isMultiSelectMode)
                    toggleMessageSelection(_pressedRow);
                if (_holdFired)
                    return true;
            }
            break;
        case QEvent::ContextMenu: {
            // A right-click is the desktop's long press.
            _holdTimer->stop();
            auto* menu = static_cast<QContextMenuEvent*>(event);
            longPressMessage(_messageList->indexAt(menu->pos()).row());
            return true;
        }
        default:
            break;
        }
    }
    if (watched == _messageList && event->type() == QEvent::KeyPress) {
        // The keyboard's long press and tap on the current message.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = _messageList->currentIndex().row();
        if (key == Qt::Key_Menu && row >= 0) {
            longPressMessage(row);
            return true;
        }
        if (key == Qt::Key_Space && row >= 0 && _isMultiSelectMode) {
            toggleMessageSelection(row);
            return true;
        }
    }
    if (watched == _list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && _list->currentIndex().isValid()) {
            selectConversation(_conversations->at(_list->currentIndex().row()));
            return true;
        }
    }
    return DataPage::eventFilter(watched, event);
}

void UnifiedInboxScreen::goBack()
{
    if (_wide || !_selected)
        return;
    _selected.reset();
    _selectionLoads.invalidate();
    relayout();
    _list->viewport()->update();
    _list->setFocus();
}

// --- the list -------------------------------------------------------------------------------------

QCoro::Task<> UnifiedInboxScreen::load()
{
    loadConversations(true);
    if (_selected)
        selectConversation(_selected);
    co_return;
}

void UnifiedInboxScreen::refreshListArea()
{
    if (_isLoadingConversations) {
        if (!_listKeptWhileLoading)
            _listFaces->setCurrentIndex(listLoading);
    } else if (!_conversationsError.isEmpty()) {
        _listError->setText(_conversationsError);
        _listFaces->setCurrentIndex(listError);
    } else
        _listFaces->setCurrentIndex(_conversations->isEmpty() ? listEmpty : listRows);
}

void UnifiedInboxScreen::refreshChips()
{
    _chips->chip(QStringLiteral("whatsapp"))->setText(QStringLiteral("WhatsApp (%1)").arg(_whatsappUnreadTotal));
    _chips->chip(QStringLiteral("instagram"))->setText(QStringLiteral("Instagram (%1)").arg(_instagramUnreadTotal));
}

QCoro::Task<> UnifiedInboxScreen::loadConversations(bool keepShown)
{
    const LatestGuard::Ticket ticket = _listLoads.next();
    _listKeptWhileLoading = keepShown && _listFaces->currentIndex() == listRows;
    _isLoadingConversations = true;
    _conversationsError.clear();
    refreshListArea();
    Result<inbox::ConversationList> reply =
        co_await InboxRepository::conversations(_selectedChannel, _selectedFolder, _search->text());
    if (!ticket)
        co_return;  // a later query owns the list, or the screen is gone
    _isLoadingConversations = false;
    if (!reply) {
        _conversationsError = reply.message();
        refreshListArea();
        co_return;
    }
    applyConversations(reply.take());
}

void UnifiedInboxScreen::applyConversations(inbox::ConversationList&& list)
{
    _whatsappUnreadTotal = list.whatsappUnread;
    _instagramUnreadTotal = list.instagramUnread;
    _conversations->setRecords(std::move(list.rows));
    refreshChips();
    refreshListArea();
    if (!_selected && !_conversations->isEmpty() && window()->width() >= kWideWidth)
        selectConversation(_conversations->at(0));
}

void UnifiedInboxScreen::repaintRow(const inbox::Row& row)
{
    const int index = _conversations->find([&](const inbox::Row& r) { return r == row; });
    _conversations->touch(index);
}

// --- the selection --------------------------------------------------------------------------------

QCoro::Task<> UnifiedInboxScreen::selectConversation(inbox::Row row)
{
    if (!row)
        co_return;
    const LatestGuard::Ticket ticket = _selectionLoads.next();
    // The shown thread loaded again stays on screen, with its customer, until the answer comes.
    const bool again = row == _selected;
    _selected = row;
    _replyToMessage.reset();
    _stagedAttachment.reset();
    _stagedAttachmentBytes.clear();
    _isMultiSelectMode = false;
    _selectedMessageIndexes.clear();
    refreshMultiSelect();
    if (!again) {
        _messages->clear();
        _customerContext.reset();
    }
    _isLoadingMessages = true;
    _list->viewport()->update();
    refreshThread();
    refreshCustomer();
    relayout();

    Result<std::vector<inbox::Message>> reply = co_await InboxRepository::messages(row->channel.text, row->uid.text);
    if (!ticket)
        co_return;  // another selection, a refresh or going back owns the thread now
    _isLoadingMessages = false;
    if (!reply) {
        if (!reply.message().isEmpty())
            MessageBar::show(this, reply.message(), MessageBar::Tone::danger);
        refreshThread();
    } else {
        applyThread(row, reply.take());
    }
    co_await loadCustomerContext(row, ticket);
}

void UnifiedInboxScreen::applyThread(const inbox::Row& row, std::vector<inbox::Message>&& messages)
{
    _messages->setRecords(std::move(messages));
    row->unread = 0;
    repaintRow(row);
    refreshThread();
    if (!_messages->isEmpty())
        scrollToBottom();
}

void UnifiedInboxScreen::scrollToBottom()
{
    QTimer::singleShot(0, this, [this] {
        if (_messageFaces->currentWidget() != _messageList)
            return;
        QScrollBar* bar = _messageList->verticalScrollBar();
        if (bar->value() == bar->maximum())
            return;  // already there: a glide would only hold the bar at the end
        auto* glide = new QPropertyAnimation(bar, "value", bar);
        glide->setDuration(250);
        glide->setEasingCurve(QEasingCurve::OutCubic);
        glide->setStartValue(bar->value());
        glide->setEndValue(bar->maximum());
        glide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// --- the thread -----------------------------------------------------------------------------------

void UnifiedInboxScreen::refreshThread()
{
    if (!_selected) {
        _middle->setCurrentIndex(0);
        return;
    }
    const inbox::Conversation& row = *_selected;
    _middle->setCurrentIndex(1);
    const bool whatsApp = inbox::isWhatsApp(row);
    _threadAvatar->setStyle(inbox::avatarStyle(whatsApp));
    _threadAvatar->setInitial(inbox::initialOf(row));
    _threadAvatar->setUrl(row.picture);
    _threadName->setText(row.customerName.value_or(QStringLiteral("Customer")));
    _threadHandle->setText(row.customerHandle);
    _threadTitle->setTitle(row.customerName.value_or(QStringLiteral("Chat")));
    _takeover->setChecked(row.takeover);

    const inbox::Notice notice = inbox::noticeFor(row, CorvaniTimezoneFormatter::now());
    const NoticeLook look = lookOf(notice.kind);
    _notice->setProperty("kind", int(notice.kind));
    if (_notice->property("tone").toString() != QLatin1String(look.tone)) {
        _notice->setProperty("tone", QLatin1String(look.tone));
        _notice->style()->unpolish(_notice);
        _notice->style()->polish(_notice);
        for (QLabel* l : _notice->findChildren<QLabel*>()) {
            l->style()->unpolish(l);
            l->style()->polish(l);
        }
    }
    // The icon is drawn again only when the notice's kind changes: a refresh keeps it.
    if (_noticeIcon->property("icon").toString() != notice.icon) {
        _noticeIcon->setProperty("icon", notice.icon);
        _noticeIcon->setPixmap(Icons::pixmap(notice.icon, look.ink, 18, devicePixelRatioF()));
    }
    _noticeText->setText(notice.text);
    _templateButton->setVisible(notice.kind == inbox::Notice::Kind::whatsAppClosed);
    refreshComposer();

    _messageFaces->setCurrentIndex(_isLoadingMessages && _messages->isEmpty() ? messagesLoading
                                   : _messages->isEmpty() ? messagesEmpty
                                                          : messagesRows);
}

QCoro::Task<> UnifiedInboxScreen::toggleHumanTakeover(bool takeover)
{
    const inbox::Row row = _selected;
    refreshThread();  // the switch shows the row's value until the service agrees
    if (!row)
        co_return;
    QPointer<UnifiedInboxScreen> self(this);
    const Result<bool> reply = co_await InboxRepository::takeover(row->channel.json(), row->uid.json(), takeover);
    if (!self || !reply)
        co_return;
    row->takeover = takeover;
    repaintRow(row);
    refreshThread();
    MessageBar::show(this,
                     takeover ? QStringLiteral("Human agent takeover activated. AI bot paused.")
                              : QStringLiteral("AI Bot replies resumed."),
                     Palette::snackbar);
}

void UnifiedInboxScreen::showWindowNoticeDialog(const inbox::Row& row)
{
    if (!row)
        return;
    const bool whatsApp = inbox::isWhatsApp(*row);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("windowNoticeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(whatsApp ? QStringLiteral("WhatsApp 24h Policy Notice") : QStringLiteral("Instagram Session Expired"));
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("alert"), whatsApp ? Palette::amber : Palette::instagram, 22, devicePixelRatioF()));
    heading->addWidget(icon);
    heading->addWidget(Labels::plain(dialog->windowTitle(), QStringLiteral("subtitle")), 1);
    column->addLayout(heading);
    const QString body = whatsApp
        ? QStringLiteral("The Meta 24-hour customer care session window has closed.\n\nFree-form messages are hard-blocked by "
                         "WhatsApp Cloud API (Error 131047). You must send an approved template message to resume chat.")
        : QStringLiteral("The Instagram messaging window has closed.\n\nStandard window is 24 hours. Enable \"Agent "
                         "Takeover\" to activate the 7-day extended Human Agent window, or wait for customer to reply.");
    auto* text = Labels::wrapped(body);
    text->setObjectName(QStringLiteral("windowNoticeBody"));
    column->addWidget(text);
    auto* buttons = new QDialogButtonBox;
    auto* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (whatsApp) {
        auto* send = buttons->addButton(QStringLiteral("Send Template"), QDialogButtonBox::AcceptRole);
        send->setObjectName(QStringLiteral("sendTemplateButton"));
        send->setIcon(Icons::icon(QStringLiteral("template"), Palette::onAccent, 16));
        send->setProperty("channelSend", true);
        send->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        connect(dialog, &QDialog::accepted, this, [this] { showTemplatePickerSheet(); });
    }
    column->addWidget(buttons);
    dialog->setMinimumWidth(380);
    dialog->open();
}

// --- the customer ---------------------------------------------------------------------------------

void UnifiedInboxScreen::refreshCustomer()
{
    for (CustomerPane* pane : {static_cast<CustomerPane*>(_customerPane), _sheetPane.data()})
        if (pane)
            pane->showCustomer(_selected.get(), _customerContext, _isLoadingCustomer && !_customerContext);
}

QCoro::Task<> UnifiedInboxScreen::loadCustomerContext(inbox::Row row, LatestGuard::Ticket ticket)
{
    if (!row->contactUid) {
        _isLoadingCustomer = false;
        _customerContext = inbox::customerOfRow(*row);
        refreshCustomer();
        co_return;
    }
    _isLoadingCustomer = true;
    refreshCustomer();
    Result<std::optional<inbox::Customer>> reply = co_await InboxRepository::contact(*row->contactUid);
    if (!ticket)
        co_return;  // this record belongs to a conversation no longer shown
    _isLoadingCustomer = false;
    _customerContext = reply ? reply.take() : std::nullopt;
    refreshCustomer();
}

void UnifiedInboxScreen::showCustomerSheet()
{
    if (!_selected)
        return;
    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("customerSheet"));
    auto* pane = new CustomerPane;
    pane->setFixedHeight(qMax(240, int(window()->height() * 0.75) - 40));
    connect(pane, &CustomerPane::assignRequested, this, [this] { showAssignAgentModal(_selected); });
    sheet->body()->addWidget(pane);
    _sheetPane = pane;
    refreshCustomer();
    sheet->open();
}

void UnifiedInboxScreen::showAssignAgentModal(const inbox::Row& row)
{
    if (!row)
        return;
    auto* dialog = new AssignAgentDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, row] { assign(row, dialog->chosen(), dialog->members()); });
    dialog->open();
}

QCoro::Task<> UnifiedInboxScreen::assign(inbox::Row row, std::optional<qint64> chosen, std::vector<inbox::Member> members)
{
    QPointer<UnifiedInboxScreen> self(this);
    const Result<bool> reply = co_await InboxRepository::assign(row->channel.json(), row->uid.json(), chosen.value_or(0));
    if (!self || !reply)
        co_return;
    const QString name = inbox::assignedName(members, chosen);
    row->assignedUserName = name;
    refreshCustomer();
    MessageBar::show(this, QStringLiteral("Conversation assigned to %1.").arg(name), Palette::snackbar);
}
