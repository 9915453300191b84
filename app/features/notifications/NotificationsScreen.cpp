/*
 * Shows the workspace's notifications as painted cards and keeps them current while the centre is
 * open. A load takes a ticket so that only the newest request fills the model, and it replaces
 * both the rows and the identifier table _seen together. Live events are checked against _seen and
 * inserted at the top only when new. A tap by the user marks the row read, both on screen and with
 * the service when the row has an identifier, then opens the route notificationTarget gives.
 * Mark-all marks every row locally first, asks the service, and reloads if the service refuses.
 */
#include "features/notifications/NotificationsScreen.h"

#include "core/auth/TokenManager.h"
#include "core/notifications/LiveNotificationService.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/notifications/NotificationRouting.h"
#include "features/notifications/NotificationsRepository.h"
#include "shared/controls/FocusOrigin.h"
#include "shared/controls/Icons.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/RecordList.h"
#include "shared/controls/Painting.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/PushedPage.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"

#include <QTableView>
#include <QToolButton>
#include <QHash>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

namespace {

// The category's look: an icon name and its colour (lower-cased category, exact matches).
struct NotificationLook {
    QString icon;
    QColor color;
};

// Unlike the routing rules, the look uses exact category matches only, so "Chat" gives the chat
// icon in emerald while any unknown category gives the muted bell.
NotificationLook lookOfCategory(const QString& category)
{
    const QString c = category.toLower();
    if (c == QLatin1String("lead") || c == QLatin1String("crm"))
        return {QStringLiteral("user"), Palette::info};
    if (c == QLatin1String("order") || c == QLatin1String("commerce"))
        return {QStringLiteral("shopping-bag"), Palette::confirm};
    if (c == QLatin1String("campaign") || c == QLatin1String("broadcast"))
        return {QStringLiteral("megaphone"), Palette::violet};
    if (c == QLatin1String("message") || c == QLatin1String("chat") || c == QLatin1String("whatsapp"))
        return {QStringLiteral("chat"), Palette::emerald};
    if (c == QLatin1String("payment") || c == QLatin1String("billing"))
        return {QStringLiteral("credit-card"), Palette::amber};
    if (c == QLatin1String("new_vendor"))
        return {QStringLiteral("store"), Palette::royalBlue};
    return {QStringLiteral("bell"), Palette::muted};
}


// The card height the delegate gives each row, with room for the title, message and time lines.
constexpr int kNotificationRowHeight = 84;
constexpr int kBadgeSize = 40;
constexpr int kNotificationBarMs = 4000;

// Tinted icons are drawn once per category look, not per painted row.
const QPixmap& iconPixmap(const NotificationLook& look, qreal dpr)
{
    // The cache is shared by every row and keyed by icon name, colour name and device pixel ratio,
    // so the same look on a second screen density gets its own pixmap.
    static QHash<QString, QPixmap> cache;
    const QString key = look.icon + look.color.name() + QString::number(dpr);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, Icons::pixmap(look.icon, look.color, 20, dpr));
    return *it;
}

void paintRow(QPainter* p, const QRect& body, const NotificationRow& row, const QStyleOptionViewItem& option)
{
    // An unread row is filled with the page colour, using a rounded rect one pixel inside the
    // painter's clip bounds with a radius one less than the card's, so it sits within the card's
    // border.
    if (!row.isRead) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(p->clipBoundingRect()).adjusted(1, 1, -1, -1), Metrics::cardRadius - 1,
                            Metrics::cardRadius - 1);
        p->setRenderHint(QPainter::Antialiasing);
        p->fillPath(fill, Palette::page);
    }
    // A row without a category asks for "info", which matches no case and so gets the bell.
    const NotificationLook look = lookOfCategory(row.category.isEmpty() ? QStringLiteral("info") : row.category);
    // The 40 px badge is centred vertically in the body; e.g. a body 60 high puts its top 10 px
    // down.
    const QRect badge(body.left(), body.top() + (body.height() - kBadgeSize) / 2, kBadgeSize, kBadgeSize);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    QColor tint = look.color;
    tint.setAlphaF(0.12);
    p->setBrush(tint);
    p->drawEllipse(badge);
    const QPixmap& icon = iconPixmap(look, option.widget ? option.widget->devicePixelRatioF() : 1.0);
    // The 20 px icon is offset by half its size from the badge centre. For a badge at x 0,
    // QRect::center gives 19 because it rounds down, so 19 - 10 + 1 = 10 places the icon over
    // 10..29, centred in 0..39.
    p->drawPixmap(badge.center() - QPoint(10, 10) + QPoint(1, 1), icon);

    const QRect text = body.adjusted(kBadgeSize + 14, 0, 0, 0);
    QFont titleFont = option.font;
    // The title is bold while unread and demibold once read; the dot below is also drawn only for
    // unread rows.
    titleFont.setWeight(row.isRead ? QFont::DemiBold : QFont::Bold);
    const QFontMetrics titleMetrics(titleFont);
    const int lineHeight = titleMetrics.height();
    // An unread title is elided 14 px shorter to leave room for the dot after it.
    const int dotSpace = row.isRead ? 0 : 14;
    const QString title = Paint::elided(titleMetrics, row.title, Qt::ElideRight, text.width() - dotSpace);
    // The block is three lines plus two 2 px gaps, centred in the text area. For example,
    // lineHeight 16 in a text area 64 high gives a top offset of (64 - 48 - 4) / 2 = 6.
    const int top = text.top() + (text.height() - 3 * lineHeight - 4) / 2;
    p->setFont(titleFont);
    p->setPen(Palette::ink);
    p->drawText(QRect(text.left(), top, text.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!row.isRead) {
        // The dot follows the drawn, possibly elided, title by 8 px, centred 3 px further with a 4
        // px radius.
        const int x = text.left() + titleMetrics.horizontalAdvance(title) + 8;
        p->setPen(Qt::NoPen);
        p->setBrush(Palette::accent);
        p->drawEllipse(QPoint(x + 3, top + lineHeight / 2), 4, 4);
    }
    p->setFont(option.font);
    const QFontMetrics metrics(option.font);
    p->setPen(Palette::muted);
    p->drawText(QRect(text.left(), top + lineHeight + 2, text.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(metrics, row.message, Qt::ElideRight, text.width()));
    QFont small = option.font;
    // The time line is 85 % of the row font. A pixel-sized font of 13 gives 11, never below 9. A
    // point-sized font reports pixelSize -1 and is scaled by its point size instead.
    if (option.font.pixelSize() > 0)
        small.setPixelSize(qMax(9, option.font.pixelSize() * 85 / 100));
    else
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
    p->setFont(small);
    p->setPen(Palette::mutedLight);
    p->drawText(QRect(text.left(), top + 2 * lineHeight + 4, text.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                CorvaniTimezoneFormatter::formatRelativeOrTime(row.createdAt));
}

}  // namespace

NotificationsScreen::NotificationsScreen(QWidget* parent)
    : DataPage(QStringLiteral("Notifications Center"), true, parent), _model(new Model(this))
{
    setObjectName(QStringLiteral("NotificationsScreen"));
    _model->setSummary([](const NotificationRow& row) { return row.title + QLatin1Char('\n') + row.message; });
    auto* delegate = new CardDelegate(kNotificationRowHeight, [this](QPainter* p, const QRect& body, const QModelIndex& index,
                                                         const QStyleOptionViewItem& option) {
        // The view may paint an index the model no longer holds, so such rows are left unpainted.
        if (index.row() < _model->size())
            paintRow(p, body, _model->at(index.row()), option);
    });
    _list = new RecordList(_model, delegate);
    _list->setObjectName(QStringLiteral("notificationList"));
    _list->setCardsOnly(true);
    _list->cardView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // cards follow the width
    connect(_list, &RecordList::activated, this, &NotificationsScreen::_onTapped);
    setContent(_list);

    _markAllButton = new QPushButton(QStringLiteral("Mark all read"));
    _markAllButton->setObjectName(QStringLiteral("markAllReadButton"));
    _markAllButton->setProperty("flat", true);
    _markAllButton->setCursor(Qt::PointingHandCursor);
    // With autoDefault, Enter presses the button while it has focus.
    _markAllButton->setAutoDefault(true);
    // The button stays hidden until the list has rows; _updateActions shows and hides it after
    // every load and live event.
    _markAllButton->hide();
    connect(_markAllButton, &QPushButton::clicked, this, [this] { _markAllRead(); });
    titleBar()->addWidget(_markAllButton);
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));

    errorPanel()->setIcon(QStringLiteral("alert"));
    errorPanel()->setTitle(QStringLiteral("Unable to Load Notifications"));
    setEmptyState(QStringLiteral("bell"), QStringLiteral("No notifications yet"),
                  QStringLiteral("Live alerts for leads, orders, campaigns, and messages will appear here."),
                  QStringLiteral("Refresh"), [this] { reload(); });
    PushedPage::leaveOnEscape(this);

    // The connection's receiver is this screen, so live events stop arriving once the centre is
    // destroyed.
    connect(LiveNotificationService::instance(), &LiveNotificationService::incomingEventStream, this,
            &NotificationsScreen::_onLiveEvent);
    // The centre fetches its list as soon as it is built.
    reload();
}

QCoro::Task<> NotificationsScreen::load()
{
    const LatestGuard::Ticket ticket = loads().next();
    // This is set before the request so that live events arriving meanwhile leave the loading
    // state showing.
    _loading = true;
    showLoading();
    Result<NotificationList> result = co_await NotificationsRepository::list();
    if (!ticket)
        co_return;  // a newer load owns the list, or the centre closed
    applyLoaded(std::move(result));
}

void NotificationsScreen::applyLoaded(Result<NotificationList> result)
{
    _loading = false;
    if (!result) {
        _model->clear();
        // The identifiers are dropped with the rows, so a later live event is never taken as a
        // duplicate of a row that is no longer shown.
        _seen = {};
        showError(result.message());
    } else {
        NotificationList list = result.take();
        _model->setRecords(std::move(list.rows));
        // The identifier table built while the reply was read moves in with the rows, so the two
        // always describe the same list.
        _seen = std::move(list.ids);
        showContentOrEmpty(!_model->isEmpty());
    }
    _updateActions();
}

void NotificationsScreen::_updateActions()
{
    _markAllButton->setVisible(!_model->isEmpty());
}

void NotificationsScreen::_onLiveEvent(const LiveNotificationEvent& event)
{
    // Looked up, not searched: the list may hold 10,000 rows.
    if (!_seen.seen(event.uid, event.id)) {
        NotificationRow row = NotificationRow::fromEvent(event);
        _seen.remember(row);
        _model->insert(0, std::move(row));
    }
    // A live row clears an error; the spinner of a running load stays.
    if (!_loading)
        showContentOrEmpty(!_model->isEmpty());
    _updateActions();
}

void NotificationsScreen::_onTapped(int index)
{
    // An index outside the model, such as -1 from an empty view, is ignored.
    if (index < 0 || index >= _model->size())
        return;
    // Opening marks it read: only a row the user chose, never one a reload made current.
    QAbstractItemView* view = _list->showsTable() ? static_cast<QAbstractItemView*>(_list->tableView()) : _list->cardView();
    if (!FocusOrigin::rowChosenByUser(view))
        return;
    // The row is copied because _markRead changes the model's row, while navigation still needs
    // its category and address.
    const NotificationRow row = _model->at(index);
    // Rows already read are not reported to the service again.
    if (!row.isRead)
        _markRead(index);
    _navigateToNotificationTarget(row);
}

void NotificationsScreen::_markRead(int index)
{
    NotificationRow& row = _model->at(index);
    row.isRead = true;
    // touch repaints the row, so the title loses its bold weight and the dot.
    _model->touch(index);
    // A row the service cannot name is read on screen only.
    if (row.hasIdentifier())
        LiveNotificationService::instance()->markRead(row.numericId(), row.uid);
}

QCoro::Task<> NotificationsScreen::_markAllRead()
{
    // The coroutine resumes after the service answers, by which time the screen may have been
    // destroyed; the guard below checks for this.
    QPointer<NotificationsScreen> self(this);
    // Rows are marked locally first, and a single dataChanged over the whole column repaints them
    // all at once.
    for (int i = 0; i < _model->size(); ++i)
        _model->at(i).isRead = true;
    // With no rows, index(size - 1) would be invalid, so no signal is sent.
    if (!_model->isEmpty())
        emit _model->dataChanged(_model->index(0, 0), _model->index(_model->size() - 1, 0));
    const bool accepted = co_await LiveNotificationService::instance()->markAllRead();
    if (!self)
        co_return;
    if (accepted) {
        MessageBar::show(this, QStringLiteral("All notifications marked as read."), MessageBar::Tone::success, kNotificationBarMs);
        co_return;
    }
    MessageBar::show(this, QStringLiteral("Failed to mark all notifications as read."), MessageBar::Tone::danger, kNotificationBarMs);
    // After a refusal, reloading brings back the read states the service actually holds.
    reload();
}

void NotificationsScreen::_navigateToNotificationTarget(const NotificationRow& row)
{
    // With no known role, 0 is passed, so the vendors route comes back empty.
    const QString route = notificationTarget(row.category, row.actionUrl, TokenManager::userRole().value_or(0));
    Navigator* nav = Navigator::of(this);
    // Without a route or a navigator, the tap only marks the row read.
    if (route.isEmpty() || !nav)
        return;
    // The vendors page is created and pushed under its own title; every other route is opened
    // through the navigator and given a way back.
    if (route == Routes::name::adminVendors) {
        nav->push(PushedPage::titled(QStringLiteral("Vendors Management"), Routes::create(route)));
        return;
    }
    PushedPage::ensureBack(nav->open(route));
}
