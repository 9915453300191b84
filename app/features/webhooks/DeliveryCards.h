#pragma once
#include "features/webhooks/WebhookRecords.h"
#include "shared/list/RecordList.h"
#include "shared/list/RecordModel.h"

#include <QSortFilterProxyModel>
#include <functional>

using DeliveryModel = RecordModel<WebhookDelivery>;

// The deliveries that pass the chip's filter; the look of each row comes from the page.
class DeliveryFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    DeliveryFilterModel(DeliveryModel* source, std::function<bool(int sourceRow)> accepts, QObject* parent = nullptr);
    // One layout change for the views: refiltering row by row signals every run of rows that
    // comes or goes, and the list's views (its hidden table's header too) redo their sections for
    // each, which on 10,000 deliveries held the window past a frame.
    void refilter() { invalidate(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::function<bool(int)> _accepts;
};

// One delivery as a card: the status badge, the event and when, attempts, the "Payload"
// button and the retry button or, while retrying, a spinner. Clicks on the two buttons are
// reported; everything else is painting.
class DeliveryDelegate : public CardDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    DeliveryDelegate(const DeliveryModel* model, std::function<DeliveryLook(int sourceRow)> lookOf,
                     QObject* parent = nullptr);

    // Where the buttons of a card sit, inside the row's rectangle.
    static QRect payloadRect(const QRect& row);
    static QRect retryRect(const QRect& row);
    // The angle of the retry spinners, advanced by the page's timer.
    void setSpinnerAngle(int degrees) { _angle = degrees; }

signals:
    void payloadClicked(int sourceRow);
    void retryClicked(int sourceRow);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintCard(QPainter* painter, const QRect& body, const QModelIndex& index) const;
    const DeliveryModel* _model;
    std::function<DeliveryLook(int)> _lookOf;
    int _angle = 0;
};
