/*
 * Builds the WhatsApp tab: a title bar with the QR action and an options menu, a header with the
 * account panel, search field and two filter chips, and a card list of conversations with a
 * floating Direct Chat button over it. load() requests the account info and the filtered
 * conversation list, and only the newest load applies its replies: the account reply goes through
 * applyAccount and the list through applyConversations. Pressing Enter in search, clicking a chip,
 * the menu's refresh, the phone-numbers dialog's callback and the closing of an opened chat each
 * end in reload(). The constructor builds the header before applyAccount, applyEmptyText or
 * showChips run, since those write into the header's widgets.
 */
#include "features/whatsapp/screens/WhatsAppCenterScreen.h"

#include "features/whatsapp/screens/WhatsAppPhoneNumbersDialog.h"
#include "core/messaging/WhatsAppService.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Badge.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/Painting.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/RecordList.h"
#include "shared/media/ImageLoader.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Row height handed to the card delegate; the avatar drawn inside it is twice kTileAvatarRadius,
// 48 pixels across.
constexpr int kTileHeight = 76;
constexpr int kTileAvatarRadius = 24;

// One conversation: avatar with its window dot, name and time, preview and unread badge.
void paintConversationTile(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem&)
{
    // The delegate is only built over a WaConversationModel, so the index's model can be cast
    // without a check.
    const auto* model = static_cast<const WaConversationModel*>(index.model());
    const WhatsAppConversation& c = model->at(index.row());
    const bool unread = c.unreadCount > 0;

    // The avatar square is centred vertically on the body, so a 76-high body with centre y 38
    // gives a 48-high square from y 14.
    const QRectF avatar(body.left(), body.center().y() - kTileAvatarRadius, 2 * kTileAvatarRadius, 2 * kTileAvatarRadius);
    const QString url = WhatsAppCenterScreen::pictureOf(c);
    // A painter without a device falls back to ratio 1, so the picture is requested at plain size.
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // An empty address means no usable picture, and Avatar::paint gets an empty pixmap and draws
    // the letter instead.
    const QPixmap picture = url.isEmpty() ? QPixmap() : Avatar::picture(url, 2 * kTileAvatarRadius, dpr);
    Avatar::paint(*p, avatar, WhatsAppCenterScreen::initialOf(c), picture, {Palette::noticeOpenFill, Palette::selection});
    // A 12-pixel dot sits in the avatar's lower right corner, outlined in the on-accent colour so
    // it stands apart from the picture.
    if (c.isWindowOpen) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(Palette::onAccent, 2));
        p->setBrush(Palette::accent);
        p->drawEllipse(QRectF(avatar.right() - 12, avatar.bottom() - 12, 12, 12));
        p->restore();
    }

    // Text starts 14 pixels right of the avatar; with the body at x 0 the avatar ends at 48 and
    // text starts at 62.
    const int left = int(avatar.right()) + 14;
    const QRect text(left, body.top(), body.right() - left, body.height());
    const QFont base = p->font();
    const QFont timeFont = Paint::font(base, 12, unread);
    const QString time = c.lastMessageTime.value_or(QString());
    // The time gets its measured width plus 8 pixels of gap, and no space at all when the
    // conversation has no time, so the name can use the full width.
    const int timeWidth = time.isEmpty() ? 0 : QFontMetrics(timeFont).horizontalAdvance(time) + 8;
    const int mid = text.center().y();

    p->save();
    const QFont nameFont = Paint::font(base, 15, true);
    p->setFont(nameFont);
    p->setPen(Palette::ink);
    // The upper half, down to the vertical middle, holds the name and time on a shared bottom
    // edge; the lower half holds the preview and badge.
    const QRect nameRect(text.left(), text.top(), text.width() - timeWidth, mid - text.top());
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignBottom,
                Paint::elided(QFontMetrics(nameFont), c.name, Qt::ElideRight, nameRect.width()));
    if (!time.isEmpty()) {
        p->setFont(timeFont);
        p->setPen(unread ? Palette::accent : Palette::quietTime);
        p->drawText(QRect(text.right() - timeWidth, text.top(), timeWidth, mid - text.top()),
                    Qt::AlignRight | Qt::AlignBottom, time);
    }

    // badgeWidth stays 0 without unread messages, so the preview then reaches the right edge.
    int badgeWidth = 0;
    if (unread) {
        const QFont badgeFont = Paint::font(base, 11, true);
        const QString count = QString::number(c.unreadCount);
        // The badge is at least 20 wide, a circle for short counts: a count whose text measures 7
        // gives 19 and is raised to 20, one measuring 21 gives 33.
        badgeWidth = qMax(20, QFontMetrics(badgeFont).horizontalAdvance(count) + 12);
        const QRectF badge(text.right() - badgeWidth, mid + 6, badgeWidth, 20);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(Palette::accent);
        p->drawRoundedRect(badge, 10, 10);
        p->setFont(badgeFont);
        p->setPen(Palette::onAccent);
        p->drawText(badge, Qt::AlignCenter, count);
        // Eight pixels of gap are added after drawing, so the preview stops short of the badge.
        badgeWidth += 8;
    }
    // With no last message the preview shows the phone number instead.
    const QString preview = WhatsAppCenterScreen::previewOf(c);
    QFont previewFont = Paint::font(base, 13);
    if (unread)
        previewFont.setWeight(QFont::DemiBold);
    p->setFont(previewFont);
    p->setPen(unread ? Palette::ink : Palette::greyMid);
    // The preview starts 4 pixels below the middle and ends before the badge, elided to fit.
    const QRect previewRect(text.left(), mid + 4, text.width() - badgeWidth, text.bottom() - mid - 4);
    p->drawText(previewRect, Qt::AlignLeft | Qt::AlignTop,
                Paint::elided(QFontMetrics(previewFont), preview, Qt::ElideRight, previewRect.width()));
    p->restore();
}

// A checkable pill button used for the All and Unread filters; the theme styles it through the
// "chip" property.
QPushButton* filterChip(const QString& objectName, const QString& label)
{
    auto* chip = new QPushButton(Mnemonics::escaped(label));
    chip->setObjectName(objectName);
    chip->setProperty("chip", true);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    // Room for the bold label and the check mark of the selected look.
    QFont bold = chip->font();
    bold.setBold(true);
    // The minimum width is the label measured in bold plus 76 pixels, so switching to the selected
    // look never clips the text.
    chip->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(label) + 76);
    return chip;
}

}  // namespace

// The list gets its own delegate that draws each row with paintConversationTile at kTileHeight.
WhatsAppCenterScreen::WhatsAppCenterScreen(QWidget* parent)
    : DataPage(QStringLiteral("WhatsApp Center"), false, parent),
      _model(new WaConversationModel(this)),
      _list(new RecordList(_model, new CardDelegate(kTileHeight, paintConversationTile)))
{
    setObjectName(QStringLiteral("WhatsAppCenterScreen"));
    setRefreshable(true);
    // The model's summary for each conversation is its contact name.
    _model->setSummary([](const WhatsAppConversation& c) { return c.name; });

    // Built for the shell's tab; whoever pushes it as a page of its own adds the way back.
    QToolButton* qr = titleBar()->addAction(QStringLiteral("qr"), QStringLiteral("WhatsApp QR Code"), [this] {
        // The navigator is looked up at click time, as the page may not yet sit in one while it is
        // being built.
        if (Navigator* nav = Navigator::of(this))
            nav->open(Routes::name::whatsAppQr);
    });
    qr->setObjectName(QStringLiteral("qrButton"));

    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("centerMenuButton"));
    menuButton->setIcon(Icons::icon(QStringLiteral("more"), Palette::ink, 20));
    menuButton->setToolTip(QStringLiteral("More options"));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("centerMenu"));
    // Adds a menu entry named "menu_" plus the key and runs the action when it is triggered.
    const auto item = [this, menu](const QString& key, const QString& text, std::function<void()> action) {
        QAction* a = Menus::addAction(menu, text);
        a->setObjectName(QStringLiteral("menu_") + key);
        connect(a, &QAction::triggered, this, std::move(action));
    };
    // Returns a click handler that opens the given route through whatever navigator holds the page
    // when clicked.
    const auto pushRoute = [this](const QString& route) {
        return [this, route] {
            if (Navigator* nav = Navigator::of(this))
                nav->open(route);
        };
    };
    item(QStringLiteral("phone_numbers"), QStringLiteral("Phone Numbers & Profile"), [this] { openPhoneNumbers(); });
    item(QStringLiteral("direct"), QStringLiteral("Direct Number Chat"), pushRoute(Routes::name::directNumberChat));
    item(QStringLiteral("templates"), QStringLiteral("Message Templates"), pushRoute(Routes::name::templates));
    item(QStringLiteral("flows"), QStringLiteral("Interactive Flows"), pushRoute(Routes::name::interactiveFlows));
    menu->addSeparator();
    item(QStringLiteral("refresh"), QStringLiteral("Refresh Telemetry"), [this] { reload(); });
    menuButton->setMenu(menu);
    titleBar()->addWidget(menuButton);

    // The header comes first: applyAccount, applyEmptyText and showChips below all write into its
    // widgets.
    setHeader(buildHeader());

    _list->setCardsOnly(true);
    _list->setObjectName(QStringLiteral("conversationList"));
    // The model's row is passed to openConversation, which checks it against the model's size.
    connect(_list, &RecordList::activated, this, &WhatsAppCenterScreen::openConversation);
    // Pictures arrive later; the rows on screen repaint when one does.
    connect(ImageLoader::instance(), &ImageLoader::loaded, _list, [this] { _list->cardView()->viewport()->update(); });

    // The list and the floating "Direct Chat" button share the content face.
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(_list);
    setContent(content);
    // The button is a direct child of the page rather than part of the content layout, so it
    // floats above the list.
    auto* direct = new QPushButton(QStringLiteral("Direct Chat"), this);
    direct->setObjectName(QStringLiteral("directChatButton"));
    direct->setIcon(Icons::icon(QStringLiteral("zap"), Palette::onAccent, 18));
    direct->setCursor(Qt::PointingHandCursor);
    connect(direct, &QPushButton::clicked, this, pushRoute(Routes::name::directNumberChat));
    direct->adjustSize();
    direct->raise();
    // Kept at the lower right as the page resizes.
    class Corner : public QObject {
    public:
        // The filter is parented to the button, so it goes when the button does, and it watches
        // the page for size changes.
        Corner(QPushButton* button, QWidget* page) : QObject(button), _button(button) { page->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Show is handled too, so the button is placed once the page first appears, not only
            // after a later resize.
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
                auto* page = static_cast<QWidget*>(watched);
                // Twenty pixels from the right and bottom edges: a 400 by 600 page and a 120 by 40
                // button put it at 260, 540.
                _button->move(page->width() - _button->width() - 20, page->height() - _button->height() - 20);
                _button->raise();
            }
            // Returning false lets the page still handle its own resize and show events.
            return false;
        }

    private:
        QPushButton* _button;
    };
    new Corner(direct, this);

    // The header shows its state before any reply arrives, and reload() then starts the first
    // load.
    applyAccount();
    applyEmptyText();
    reload();
}

// Lays out the account panel, the search field and the filter chips in one column, and keeps
// pointers to the parts that applyAccount and showChips change later.
QWidget* WhatsAppCenterScreen::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("centerHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(10);

    _accountPanel = new QFrame;
    _accountPanel->setObjectName(QStringLiteral("accountPanel"));
    auto* row = new QHBoxLayout(_accountPanel);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    _phoneDisc = new QLabel;
    _phoneDisc->setObjectName(QStringLiteral("phoneDisc"));
    _phoneDisc->setFixedSize(40, 40);
    _phoneDisc->setAlignment(Qt::AlignCenter);
    row->addWidget(_phoneDisc);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    _apiLabel = Labels::plain(QStringLiteral("Meta Cloud API"));
    _apiLabel->setObjectName(QStringLiteral("apiLabel"));
    _apiLabel->setWordWrap(true);
    _statusPill = Labels::plain(QString());
    _statusPill->setObjectName(QStringLiteral("statusPill"));
    first->addWidget(_apiLabel);
    first->addWidget(_statusPill);
    first->addStretch(1);
    texts->addLayout(first);
    _numberLabel = Labels::plain(QString(), QStringLiteral("muted"));
    _numberLabel->setObjectName(QStringLiteral("activeNumber"));
    // Wraps rather than widening the page past a narrow window.
    _numberLabel->setWordWrap(true);
    texts->addWidget(_numberLabel);
    row->addLayout(texts, 1);
    _unreadPill = Labels::plain(QString());
    _unreadPill->setObjectName(QStringLiteral("unreadPill"));
    _unreadPill->setProperty("waPill", QStringLiteral("online"));
    row->addWidget(_unreadPill);
    auto* manage = new QPushButton(QStringLiteral("Manage"));
    manage->setObjectName(QStringLiteral("manageButton"));
    manage->setCursor(Qt::PointingHandCursor);
    connect(manage, &QPushButton::clicked, this, &WhatsAppCenterScreen::openPhoneNumbers);
    row->addWidget(manage);
    column->addWidget(_accountPanel);

    // The search runs on Enter, not on every keystroke, and each search is a full reload with the
    // field's text.
    _search = new SearchField(SearchField::Trigger::onEnter);
    _search->setObjectName(QStringLiteral("centerSearch"));
    _search->setPlaceholderText(QStringLiteral("Search contacts or phone..."));
    connect(_search, &SearchField::searchRequested, this, [this] { reload(); });
    column->addWidget(_search);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    _allChip = filterChip(QStringLiteral("chip_all"), QStringLiteral("All Chats"));
    _unreadChip = filterChip(QStringLiteral("chip_unread"), QStringLiteral("Unread Only"));
    connect(_allChip, &QPushButton::clicked, this, [this] { setUnreadOnly(false); });
    connect(_unreadChip, &QPushButton::clicked, this, [this] { setUnreadOnly(true); });
    chips->addWidget(_allChip);
    chips->addWidget(_unreadChip);
    chips->addStretch(1);
    column->addLayout(chips);
    // Both chips exist by now, so their checked state and mark can be set from _unreadOnly.
    showChips();
    return header;
}

QString WhatsAppCenterScreen::previewOf(const WhatsAppConversation& c)
{
    return c.lastMessage.isEmpty() ? c.phoneNumber : c.lastMessage;
}

QString WhatsAppCenterScreen::initialOf(const WhatsAppConversation& c)
{
    return Avatar::initialOf(c.name, QStringLiteral("C"));
}

QString WhatsAppCenterScreen::pictureOf(const WhatsAppConversation& c)
{
    const QString url = c.avatarUrl.value_or(QString());
    // Only addresses that Avatar accepts as pictures are returned; any other value gives an empty
    // string and the tile shows the initial.
    return Avatar::isPictureAddress(url) ? url : QString();
}

bool WhatsAppCenterScreen::isConnected() const
{
    // Connected needs account info that is ready and whose token has not expired; with no info
    // read yet it is false.
    return _accountInfo && _accountInfo->isReady && !_accountInfo->tokenExpired;
}

QString WhatsAppCenterScreen::statusText(bool connected)
{
    return connected ? QStringLiteral("Connected") : QStringLiteral("Offline / Setup Req");
}

QString WhatsAppCenterScreen::numberLine(const std::optional<WhatsAppAccountInfo>& info)
{
    const QString number = info ? info->phoneNumber : QString();
    // A missing account or an empty number both read "Active Number: Not Configured".
    return QStringLiteral("Active Number: ") + (number.isEmpty() ? QStringLiteral("Not Configured") : number);
}

void WhatsAppCenterScreen::applyAccount()
{
    // Runs at construction with no info and again after each successful account reply, so every
    // part of the panel is rewritten each time.
    const bool connected = isConnected();
    // The theme colours the panel, its disc, its label and the status pill by the connection.
    const QString state = connected ? QStringLiteral("true") : QStringLiteral("false");
    for (QWidget* part : {static_cast<QWidget*>(_accountPanel), static_cast<QWidget*>(_phoneDisc),
                          static_cast<QWidget*>(_apiLabel)})
        Looks::set(part, "connected", state);
    Looks::set(_statusPill, "waPill", connected ? QStringLiteral("online") : QStringLiteral("offline"));
    _phoneDisc->setPixmap(Icons::pixmap(QStringLiteral("phone"), Palette::onAccent, 20, devicePixelRatioF()));
    Labels::setText(_statusPill, statusText(connected));
    Labels::setText(_numberLabel, numberLine(_accountInfo));
    // Until the account is read its state is unknown, not "offline".
    _statusPill->setVisible(_accountInfo.has_value());
    _numberLabel->setVisible(_accountInfo.has_value());
    // With no account info the count is 0 and the unread pill is hidden.
    const qint64 unread = _accountInfo ? _accountInfo->unreadCount : 0;
    _unreadPill->setVisible(unread > 0);
    Labels::setText(_unreadPill, QStringLiteral("%1 unread").arg(unread));
}

// The hint names the current search text, so the empty list reads as a failed match rather than an
// empty inbox.
void WhatsAppCenterScreen::applyEmptyText()
{
    const QString typed = _search->text();
    setEmptyState(QStringLiteral("chat"), QStringLiteral("No WhatsApp conversations found"),
                  typed.isEmpty() ? QStringLiteral("Inbound customer WhatsApp messages will appear here.")
                                  : QStringLiteral("No contacts match \"%1\".").arg(typed));
}

void WhatsAppCenterScreen::showChips()
{
    for (QPushButton* chip : {_allChip, _unreadChip}) {
        // Exactly one chip is selected: with _unreadOnly false the All chip gives false == false,
        // true, and the Unread chip gives true == false, false.
        const bool selected = (chip == _unreadChip) == _unreadOnly;
        chip->setChecked(selected);
        chip->setIcon(selected ? Icons::icon(QStringLiteral("check"), Palette::accent, 14) : QIcon());
    }
}

void WhatsAppCenterScreen::setUnreadOnly(bool unreadOnly)
{
    // Reloads even when the value did not change, so clicking the already selected chip refreshes
    // the list.
    _unreadOnly = unreadOnly;
    showChips();
    reload();
}

// Takes a ticket, requests account info and conversations, and applies both only if no newer load
// started meanwhile.
QCoro::Task<> WhatsAppCenterScreen::load()
{
    // Only the newest load applies its replies: an older search never overwrites a newer one.
    const LatestGuard::Ticket ticket = loads().next();
    showLoading();
    // Both requests are created before either is awaited; the list request uses the search text
    // and filter as they are now.
    auto info = WhatsAppService::fetchAccountInfo();
    auto list = WhatsAppService::fetchConversations(_search->text(), _unreadOnly);
    Result<WhatsAppAccountInfo> infoReply = co_await std::move(info);
    Result<QList<WhatsAppConversation>> listReply = co_await std::move(list);
    // A load superseded while waiting drops both replies, leaving the screen to the newer one.
    if (!ticket)
        co_return;
    // A failed account reply keeps the previous account info and panel as they were.
    if (infoReply) {
        _accountInfo = infoReply.take();
        applyAccount();
    }
    applyEmptyText();
    // When the list fails the page shows that error alone, and any account failure is not reported
    // on top of it.
    if (!listReply) {
        showError(listReply.message());
        co_return;
    }
    applyConversations(listReply.take());
    // The list loaded but the account did not: the rows stay visible and the failure is shown over
    // them.
    if (!infoReply)
        showFailureOverContent(infoReply.message());
}

// Moves the rows into the model, then shows the list or the empty state depending on whether any
// row arrived.
void WhatsAppCenterScreen::applyConversations(QList<WhatsAppConversation>&& rows)
{
    _model->setRecords(std::vector<WhatsAppConversation>(std::make_move_iterator(rows.begin()),
                                                         std::make_move_iterator(rows.end())));
    // The moved-from elements are cleared so the caller's list is left empty.
    rows.clear();
    showContentOrEmpty(!_model->isEmpty());
}

// Opens the chat of the given row, passing its uid, name, number and window state as route
// arguments.
void WhatsAppCenterScreen::openConversation(int row)
{
    if (row < 0 || row >= _model->size())
        return;
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    const WhatsAppConversation& c = _model->at(row);
    // The route may yield no page, and then nothing is watched for the reload.
    QWidget* page = nav->open(Routes::name::whatsAppChat,
                              Routes::whatsAppChatArgs(c.uid, c.name, c.phoneNumber, c.isWindowOpen));
    // Unread counts and previews are fresh once the chat is closed.
    if (page)
        connect(page, &QObject::destroyed, this, [this] { reload(); });
}

void WhatsAppCenterScreen::openPhoneNumbers()
{
    // The dialog's callback can run after this page is destroyed; the guarded pointer turns that
    // reload into nothing.
    QPointer<WhatsAppCenterScreen> self(this);
    WhatsAppPhoneNumbersDialog::show(this, [self] {
        if (self)
            self->reload();
    });
}
