// The selected conversation: its thread under the messaging-window notice with the takeover
// switch, and its customer with the assignee.
#include "features/inbox/UnifiedInboxScreen.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/inbox/AssignAgentDialog.h"
#include "features/inbox/CustomerPane.h"
#include "features/inbox/InboxRepository.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/Action.h"
#include "shared/page/FaceStack.h"
#include "ui/theme/AppTheme.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The theme's tone of a messaging-window notice, and the ink of its icon.
struct NoticeLook {
    // The value of the dynamic property the stylesheet matches on. It is a string literal, so it
    // lives for the whole program.
    const char* tone;
    QColor ink;
};
// Maps each notice kind to its theme tone and icon ink. instagramOpen breaks out to the default
// after the switch, so every kind gets a look.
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
}  // namespace

// --- the selection --------------------------------------------------------------------------------

QCoro::Task<> UnifiedInboxScreen::selectConversation(inbox::Row row)
{
    // A null row does nothing and leaves the current selection as it is.
    if (!row)
        co_return;
    // Taking a ticket makes every earlier selection load stale. After each await, the ticket tells
    // whether this load still owns the thread.
    const LatestGuard::Ticket ticket = _selectionLoads.next();
    // The shown thread loaded again stays on screen, with its customer, until the answer comes.
    const bool again = row == _selected;
    _selected = row;
    // The reply target, the staged attachment and the multi-selection belong to the previous
    // state, so they are dropped even when the same thread is loaded again.
    _replyToMessage.reset();
    _stagedAttachment.reset();
    _stagedAttachmentBytes.clear();
    _isMultiSelectMode = false;
    _selectedMessageIndexes.clear();
    refreshMultiSelect();
    if (!again) {
        stopFollowingEnd();  // another thread starts at its top until its rows are in
        _messages->clear();
        // With no context held, refreshCustomer shows the loading state once loadCustomerContext
        // sets _isLoadingCustomer.
        _customerContext.reset();
    }
    // Set before refreshThread, so an empty model shows the loading face rather than the empty
    // one.
    _isLoadingMessages = true;
    _list->viewport()->update();
    refreshThread();
    refreshCustomer();
    relayout();

    Result<std::vector<inbox::Message>> reply = co_await InboxRepository::messages(row->channel.text, row->uid.text);
    if (!ticket)
        co_return;  // another selection, a refresh or going back owns the thread now
    _isLoadingMessages = false;
    // A failure with an empty message shows no bar. refreshThread then picks the empty face or the
    // kept rows, since loading is now off.
    if (!reply) {
        if (!reply.message().isEmpty())
            MessageBar::show(this, reply.message(), MessageBar::Tone::danger);
        refreshThread();
    } else {
        applyThread(row, reply.take(), again);
    }
    // The customer load runs after the messages and uses the same ticket, so a newer selection
    // also discards this contact's answer.
    co_await loadCustomerContext(row, ticket);
}

void UnifiedInboxScreen::applyThread(const inbox::Row& row, std::vector<inbox::Message>&& messages, bool keepSame)
{
    // The shown thread read again keeps its rows, their layout and their frame when nothing
    // in it changed.
    if (keepSame)
        _messages->setRecordsUnlessSame(std::move(messages), &inbox::sameMessage);
    else
        _messages->setRecords(std::move(messages));
    // Opening the thread counts as reading it; the list row is repainted to show its new unread
    // count.
    row->unread = 0;
    repaintRow(row);
    refreshThread();
    // An empty thread has no end to follow, so following stays as it was.
    if (!_messages->isEmpty())
        scrollToBottom();
}

void UnifiedInboxScreen::scrollToBottom()
{
    // _followEnd makes keepAtEnd pull the view back on each later layout pass, until
    // stopFollowingEnd clears it.
    _followEnd = true;
    // A thread that comes in off screen (the inbox entered later) is shown at its end at once:
    // there is nothing on screen to glide through.
    _jumpToEnd = !_messageList->isVisible();
    // The zero-delay timer waits for the event loop, so the view has laid out the new rows before
    // the scroll maximum is read.
    QTimer::singleShot(0, this, [this] { keepAtEnd(); });
}

// The view lays its rows out after a change, again when it is shown and after a resize, and
// only then knows its end: each new range brings the thread back to its end until the user
// scrolls it.
void UnifiedInboxScreen::keepAtEnd()
{
    // Acts only while following, and only when the rows face is current; the loading and empty
    // faces have no end to scroll to.
    if (!_followEnd || _messageFaces->currentWidget() != _messageList)
        return;
    QScrollBar* bar = _messageList->verticalScrollBar();
    // A glide that is still running is given the new maximum instead of a second animation being
    // started.
    if (_glide) {
        _glide->setEndValue(bar->maximum());
        return;
    }
    // If the view is already at the end, no animation starts, so a layout that leaves the maximum
    // unchanged does nothing.
    if (bar->value() >= bar->maximum())
        return;
    // Jumps instead of animating when asked to, or when the view is hidden.
    if (_jumpToEnd || !_messageList->isVisible()) {
        bar->setValue(bar->maximum());
        return;
    }
    // The animation is parented to the scroll bar and deletes itself when stopped. It runs 250 ms
    // with an ease-out curve from the current value to the end.
    _glide = new QPropertyAnimation(bar, "value", bar);
    _glide->setDuration(250);
    _glide->setEasingCurve(QEasingCurve::OutCubic);
    _glide->setStartValue(bar->value());
    _glide->setEndValue(bar->maximum());
    // At the end, later layouts keep the thread there without another glide.
    connect(_glide, &QAbstractAnimation::finished, this, [this] { _jumpToEnd = true; });
    _glide->start(QAbstractAnimation::DeleteWhenStopped);
}

void UnifiedInboxScreen::stopFollowingEnd()
{
    // QAbstractAnimation::stop() does not emit finished, so an interrupted glide leaves _jumpToEnd
    // unchanged.
    _followEnd = false;
    if (_glide)
        _glide->stop();
}

// --- the thread -----------------------------------------------------------------------------------

void UnifiedInboxScreen::refreshThread()
{
    // Face 0 is the placeholder and face 1 the thread, in the order the constructor added them.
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
    // The name falls back to "Customer" in the header and to "Chat" in the narrow title bar.
    _threadName->setText(row.customerName.value_or(QStringLiteral("Customer")));
    _threadHandle->setText(row.customerHandle);
    _threadTitle->setTitle(row.customerName.value_or(QStringLiteral("Chat")));
    // Puts the switch back to the row's value. toggleHumanTakeover calls this before its request,
    // so a click shows only once the service agrees.
    _takeover->setChecked(row.takeover);

    // The clock is read on each refresh, so the hours shown change only when something triggers a
    // refresh.
    const inbox::Notice notice = inbox::noticeFor(row, CorvaniTimezoneFormatter::now());
    const NoticeLook look = lookOf(notice.kind);
    _notice->setProperty("kind", int(notice.kind));
    // Stylesheets match on properties only after a repolish, so the notice and each of its labels
    // are unpolished and polished again, and only when the tone really changes.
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
        // The icon is drawn at 18 px for the screen's pixel ratio, in the tone's ink.
        _noticeIcon->setPixmap(Icons::pixmap(notice.icon, look.ink, 18, devicePixelRatioF()));
    }
    _noticeText->setText(notice.text);
    // The template button shows only for a closed WhatsApp session.
    _templateButton->setVisible(notice.kind == inbox::Notice::Kind::whatsAppClosed);
    refreshComposer();

    // The loading face shows only while nothing is on screen yet; a reload that keeps rows stays
    // on the rows face.
    _messageFaces->setCurrentIndex(_isLoadingMessages && _messages->isEmpty() ? messagesLoading
                                   : _messages->isEmpty() ? messagesEmpty
                                                          : messagesRows);
}

QCoro::Task<> UnifiedInboxScreen::toggleHumanTakeover(bool takeover)
{
    // The row is captured first, so the result applies to the toggled row even if the selection
    // changes during the await.
    const inbox::Row row = _selected;
    refreshThread();  // the switch shows the row's value until the service agrees
    if (!row)
        co_return;
    // A refusal leaves the switch as the row has it, without a bar.
    Action::Steps steps;
    steps.successText = takeover ? QStringLiteral("Human agent takeover activated. AI bot paused.")
                                 : QStringLiteral("AI Bot replies resumed.");
    steps.successTone = MessageBar::Tone::snackbar;
    steps.showError = false;
    // Runs only on success. It sets the row's flag and repaints its list entry. If the selection
    // moved meanwhile, refreshThread shows the new selection.
    steps.reload = [this, row, takeover] {
        row->takeover = takeover;
        repaintRow(row);
        refreshThread();
    };
    // The channel and uid are sent as their JSON values.
    QCoro::Task<Result<bool>> request = InboxRepository::takeover(row->channel.json(), row->uid.json(), takeover);
    co_await Action::run(this, std::move(request), std::move(steps));
}

void UnifiedInboxScreen::showWindowNoticeDialog(const inbox::Row& row)
{
    if (!row)
        return;
    const bool whatsApp = inbox::isWhatsApp(*row);
    // The dialog is deleted when closed. open() shows it window-modal and returns at once.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("windowNoticeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The title is reused as the heading text below.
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
    // Only WhatsApp gets the Send Template button; accepting the dialog opens the template picker.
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
    // Fills the fixed side pane and, while it exists, the sheet's pane. The loading state shows
    // only while no context is held, so a reload keeps the old customer on screen.
    for (CustomerPane* pane : {static_cast<CustomerPane*>(_customerPane), _sheetPane.data()})
        if (pane)
            pane->showCustomer(_selected.get(), _customerContext, _isLoadingCustomer && !_customerContext);
}

QCoro::Task<> UnifiedInboxScreen::loadCustomerContext(inbox::Row row, LatestGuard::Ticket ticket)
{
    // Without a contact uid, the customer is built at once from the row's name, with no request.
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
    // A failed read, or an answer with no contact, leaves no context.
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
    // The height is three quarters of the window less 40 px, with a floor of 240. For example, an
    // 800 px window gives 600 - 40 = 560.
    pane->setFixedHeight(qMax(240, int(window()->height() * 0.75) - 40));
    connect(pane, &CustomerPane::assignRequested, this, [this] { showAssignAgentModal(_selected); });
    sheet->body()->addWidget(pane);
    // Kept so that refreshCustomer fills it now and on later customer loads.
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
    // The dialog's choice and members are read in the accepted handler, before WA_DeleteOnClose
    // removes the dialog.
    connect(dialog, &QDialog::accepted, this, [this, dialog, row] { assign(row, dialog->chosen(), dialog->members()); });
    dialog->open();
}

QCoro::Task<> UnifiedInboxScreen::assign(inbox::Row row, std::optional<qint64> chosen, std::vector<inbox::Member> members)
{
    // The name is worked out before the request, so both the success text and the row use the
    // chosen member's name.
    const QString name = inbox::assignedName(members, chosen);
    Action::Steps steps;
    steps.successText = QStringLiteral("Conversation assigned to %1.").arg(name);
    steps.successTone = MessageBar::Tone::snackbar;
    steps.showError = false;
    steps.reload = [this, row, name] {
        row->assignedUserName = name;
        refreshCustomer();
    };
    // No choice is sent as 0.
    co_await Action::run(this, InboxRepository::assign(row->channel.json(), row->uid.json(), chosen.value_or(0)), std::move(steps));
}
