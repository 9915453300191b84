/*
 * Builds the inbox screen and switches it between two arrangements: three panes side by side when
 * the window is at least the breakpoint wide, or a page stack holding the list and a thread page.
 * The list pane and the middle stack are single widgets that relayout moves into the slots of
 * whichever arrangement applies, so they keep their state across the switch. An event filter on
 * the children turns presses, holds, right-clicks and keys into message actions and back
 * navigation. Conversation loads take a ticket, so only the latest answer is applied, and
 * applyConversations opens the first row on wide windows.
 */
#include "features/inbox/UnifiedInboxScreen.h"

#include "core/audio/CorvaniAudioRecorder.h"
#include "core/messaging/WhatsAppService.h"
#include "features/inbox/CustomerPane.h"
#include "features/inbox/InboxRepository.h"
#include "shared/controls/Chips.h"
#include "shared/controls/Labels.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/SameStyleKept.h"
#include "shared/media/ImageLoader.h"
#include "shared/page/FaceStack.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {
// Fixed widths of the left list and the right customer pane; the middle takes the rest.
constexpr int kListPaneWidth = 330;
constexpr int kCustomerPaneWidth = 310;

// A column with no margins or spacing, so a moved pane fills its holder exactly.
QVBoxLayout* inboxSlotIn(QWidget* holder)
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

    // A press held for 500 ms is a long press. The timer calls longPressMessage on the row under
    // the press and marks the hold as fired, so the release is swallowed.
    _holdTimer->setSingleShot(true);
    _holdTimer->setInterval(500);
    connect(_holdTimer, &QTimer::timeout, this, [this] {
        _holdFired = true;
        longPressMessage(_pressedRow);
    });
    setHeader(buildMultiSelectAppBar());
    _listPane = buildListPane();
    _middle = new FaceStack;
    _middle->addWidget(buildPlaceholder());
    _middle->addWidget(buildThreadPane());
    _customerPane = new CustomerPane;
    _customerPane->setFixedWidth(kCustomerPaneWidth);
    connect(_customerPane, &CustomerPane::assignRequested, this, [this] { showAssignAgentModal(_selected); });
    buildLayouts();
    setContent(_layouts);
    showContent();
    relayout();
    // Any finished image repaints the conversation list, so avatars appear as they arrive.
    connect(ImageLoader::instance(), &ImageLoader::loaded, this, [this] { _list->viewport()->update(); });
    // The filter goes on every child that exists at this point; widgets created later are not
    // filtered.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The listener handle is kept so the destructor can remove it.
    _recorderListener = _recorder->addListener([this] { refreshComposer(); });
    refreshChips();
    refreshThread();
    refreshCustomer();
    loadConversations();
}

UnifiedInboxScreen::~UnifiedInboxScreen()
{
    // Unhooks refreshComposer before the recorder is disposed.
    _recorder->removeListener(_recorderListener);
    _recorder->dispose();
}

// The two arrangements of the panes: three side by side, or the list with the thread as a page.
void UnifiedInboxScreen::buildLayouts()
{
    _layouts = new FaceStack;
    _wideBox = new QWidget;
    auto* wide = new QHBoxLayout(_wideBox);
    wide->setContentsMargins(0, 0, 0, 0);
    wide->setSpacing(0);
    auto* listHolder = new QWidget;
    listHolder->setFixedWidth(kListPaneWidth);
    _wideListSlot = inboxSlotIn(listHolder);
    auto* middleHolder = new QWidget;
    _wideMiddleSlot = inboxSlotIn(middleHolder);
    wide->addWidget(listHolder);
    wide->addWidget(line(QFrame::VLine));
    wide->addWidget(middleHolder, 1);
    wide->addWidget(line(QFrame::VLine));
    wide->addWidget(_customerPane);
    _layouts->addWidget(_wideBox);

    _narrow = new FaceStack;
    auto* narrowList = new QWidget;
    _narrowListSlot = inboxSlotIn(narrowList);
    _narrow->addWidget(narrowList);
    _threadPage = new QWidget;
    _threadPage->setObjectName(QStringLiteral("threadPage"));
    auto* page = inboxSlotIn(_threadPage);
    _threadTitle = new TitleBar(QStringLiteral("Chat"), true);
    _threadTitle->setObjectName(QStringLiteral("threadTitle"));
    // The back arrow returns to the list; it does not leave the inbox.
    disconnect(_threadTitle->backButton(), &QToolButton::clicked, nullptr, nullptr);
    connect(_threadTitle->backButton(), &QToolButton::clicked, this, &UnifiedInboxScreen::goBack);
    _threadTitle->addAction(QStringLiteral("info"), QStringLiteral("Customer details"), [this] { showCustomerSheet(); })
        ->setObjectName(QStringLiteral("threadInfo"));
    page->addWidget(_threadTitle);
    auto* threadHolder = new QWidget;
    _threadPageSlot = inboxSlotIn(threadHolder);
    page->addWidget(threadHolder, 1);
    _narrow->addWidget(_threadPage);
    _layouts->addWidget(_narrow);
    // Escape and Alt+Left go back, but only while focus is within the thread page.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto* back = new QShortcut(keys, _threadPage);
        back->setContext(Qt::WidgetWithChildrenShortcut);
        connect(back, &QShortcut::activated, this, &UnifiedInboxScreen::goBack);
    }
    // The hidden layout must not hold the window wider than the shown one.
    for (QWidget* w : {_wideBox, static_cast<QWidget*>(_narrow)})
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    // The breakpoint is checked against the top-level window's width, not this page's.
    const bool wide = window()->width() >= Metrics::inboxBreakpoint;
    if (!_laidOut || wide != _wide) {
        // The first pass places the panes without SameStyleKept. Later switches create it for the
        // two list views, and it is destroyed at the end of this block.
        const bool moving = _laidOut;
        _laidOut = true;
        _wide = wide;
        std::optional<SameStyleKept> kept;
        if (moving)
            kept.emplace(std::initializer_list<QWidget*>{_list, _messageList});
        if (wide) {
            // addWidget re-parents, so the list and the middle leave the other arrangement's
            // slots.
            _wideListSlot->addWidget(_listPane);
            _wideMiddleSlot->addWidget(_middle);
            _layouts->setCurrentWidget(_wideBox);
        } else {
            _narrowListSlot->addWidget(_listPane);
            _threadPageSlot->addWidget(_middle);
            _layouts->setCurrentWidget(_narrow);
        }
        // A re-parented widget stays hidden until shown, so both are shown after the move.
        _listPane->show();
        _middle->show();
    }
    // In the narrow layout, the page follows the selection on every pass: the thread page when a
    // row is selected, otherwise the list.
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
                // The row under the press is -1 off any row, and the hold timer starts only on a
                // row.
                _pressedRow = _messageList->indexAt(mouse->position().toPoint()).row();
                _holdFired = false;
                if (_pressedRow >= 0)
                    _holdTimer->start();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // A timer still running at release means the press lasted under 500 ms. That is a
                // tap, which toggles the row's selection in multi-select mode.
                const bool tap = _holdTimer->isActive();
                _holdTimer->stop();
                if (tap && _isMultiSelectMode)
                    toggleMessageSelection(_pressedRow);
                // After a long press the release is eaten, so the view does not also treat it as a
                // click.
                if (_holdFired)
                    return true;
            }
            break;
        case QEvent::ContextMenu: {
            // A right-click is the desktop's long press.
            _holdTimer->stop();
            auto* menu = static_cast<QContextMenuEvent*>(event);
            // The row is -1 when the click falls outside any row.
            longPressMessage(_messageList->indexAt(menu->pos()).row());
            return true;
        }
        default:
            break;
        }
    }
    if (watched == _messageList && event->type() == QEvent::KeyPress) {
        // The keys move through the thread: it no longer keeps to its end.
        stopFollowingEnd();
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
            // Return or Enter on the list opens the current row, like a click.
            selectConversation(_conversations->at(_list->currentIndex().row()));
            return true;
        }
    }
    return DataPage::eventFilter(watched, event);
}

void UnifiedInboxScreen::goBack()
{
    // Only the narrow layout has a list page to return to.
    if (_wide || !_selected)
        return;
    _selected.reset();
    // Invalidating makes any selection or customer load still in flight for the dropped row end
    // without applying its answer.
    _selectionLoads.invalidate();
    relayout();
    _list->viewport()->update();
    _list->setFocus();
}

// --- the list -------------------------------------------------------------------------------------

QCoro::Task<> UnifiedInboxScreen::load()
{
    // Reloads the list while keeping the shown rows, and loads the open thread again as the same
    // thread so its rows stay. Both tasks are started, not awaited, and each guards its own answer
    // with a ticket.
    loadConversations(true);
    if (_selected)
        selectConversation(_selected);
    co_return;
}

void UnifiedInboxScreen::refreshListArea()
{
    if (_isLoadingConversations) {
        // A refresh that began with rows on screen keeps them instead of switching to the spinner.
        if (!_listKeptWhileLoading)
            _listFaces->setCurrentIndex(listLoading);
    } else if (!_conversationsError.isEmpty()) {
        _listError->setMessage(_conversationsError);
        _listFaces->setCurrentIndex(listError);
    } else
        _listFaces->setCurrentIndex(_conversations->isEmpty() ? listEmpty : listRows);
}

void UnifiedInboxScreen::refreshChips()
{
    // No count until a list was read: a failed first read has none to tell.
    if (!_countsRead)
        return;
    _chips->setLabel(QStringLiteral("whatsapp"), QStringLiteral("WhatsApp (%1)").arg(_whatsappUnreadTotal));
    _chips->setLabel(QStringLiteral("instagram"), QStringLiteral("Instagram (%1)").arg(_instagramUnreadTotal));
}

QCoro::Task<> UnifiedInboxScreen::loadConversations(bool keepShown)
{
    const LatestGuard::Ticket ticket = _listLoads.next();
    // Rows are kept only if they were actually shown; from the error or empty face, a refresh
    // switches to loading.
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
        // Shows the error face with the service's message; the previous rows stay in the model but
        // are hidden.
        _conversationsError = reply.message();
        refreshListArea();
        co_return;
    }
    applyConversations(reply.take());
}

void UnifiedInboxScreen::applyConversations(inbox::ConversationList&& list)
{
    // From here on the chips show counts, including zero.
    _countsRead = true;
    _whatsappUnreadTotal = list.whatsappUnread;
    _instagramUnreadTotal = list.instagramUnread;
    _conversations->setRecords(std::move(list.rows));
    // The flag is set and _prepareFonts restarted after each new list; isPreparingFonts reports
    // whether that timer is still running.
    _rowsForFonts = true;
    _prepareFonts->start();
    refreshChips();
    refreshListArea();
    // Opens the first row only when nothing is selected and the window is at least kWideWidth
    // wide.
    if (!_selected && !_conversations->isEmpty() && window()->width() >= kWideWidth)
        selectConversation(_conversations->at(0));
}

bool UnifiedInboxScreen::isPreparingFonts() const { return _prepareFonts->isActive(); }

void UnifiedInboxScreen::repaintRow(const inbox::Row& row)
{
    // Finds the list index holding this same row object, so that index can be touched.
    const int index = _conversations->find([&](const inbox::Row& r) { return r == row; });
    _conversations->touch(index);
}

