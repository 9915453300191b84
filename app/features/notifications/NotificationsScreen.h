#pragma once
#include "core/api/Result.h"
#include "features/notifications/NotificationRecords.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <vector>

class QPushButton;
class RecordList;
struct LiveNotificationEvent;

// The workspace's notifications, newest first as the service sends them, kept up to date by
// the live poller while open. A tap marks the row read and opens the screen it concerns.
class NotificationsScreen : public DataPage {
    Q_OBJECT
public:
    using Model = RecordModel<NotificationRow>;

    explicit NotificationsScreen(QWidget* parent = nullptr);

    Model* model() const { return _model; }
    RecordList* list() const { return _list; }
    // Shows what a list request gave: the rows, or the error with an empty list.
    void applyLoaded(Result<NotificationList> result);

protected:
    QCoro::Task<> load() override;

private:
    void _onLiveEvent(const LiveNotificationEvent& event);
    void _onTapped(int index);
    void _markRead(int index);
    QCoro::Task<> _markAllRead();
    void _navigateToNotificationTarget(const NotificationRow& row);
    void _updateActions();

    Model* _model;
    RecordList* _list;
    QPushButton* _markAllButton;
    bool _loading = true;
    // Identifiers of the rows, for the duplicate test of live events.
    NotificationIds _seen;
};
