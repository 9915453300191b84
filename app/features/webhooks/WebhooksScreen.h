#pragma once
#include "features/webhooks/DeliveryCards.h"
#include "shared/page/DataPage.h"

#include <QPointer>
#include <QSet>

class ChipGroup;
class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;
class RecordList;

// The workspace's webhooks: the inbound endpoint and its signing secret, counters over the
// delivery log, the log with its filter, a payload inspector, retries and a test ping.
class WebhooksScreen : public DataPage {
    Q_OBJECT
public:
    explicit WebhooksScreen(QWidget* parent = nullptr);

    DeliveryModel* model() const { return _model; }
    QAbstractItemModel* visibleRows() const { return _filtered; }
    RecordList* list() const { return _list; }
    DeliveryFilter filter() const { return _filter; }
    bool secretRevealed() const { return _revealed; }
    bool holdsSecret() const { return !_secret.isEmpty(); }
    DeliveryLook lookAt(int row) const;

    // What the card buttons do, reachable by row for the keyboard and for tests.
    void _inspectPayload(int row);
    void _retryDelivery(int row);
    void _openTestPingDialog();
    // Shows a loaded overview: the endpoint, the secret, the log and its counters.
    void _applyOverview(WebhooksOverview&& overview);

protected:
    QCoro::Task<> load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildContent();
    QCoro::Task<> retry(QString id);
    void _copy(const QString& text, const QString& label, bool sensitive);
    void setFilter(DeliveryFilter filter);
    // Counters, chip label, the visible rows and their empty line, the spinner clock.
    void redraw();
    void showSecret();

    DeliveryModel* _model;
    DeliveryFilterModel* _filtered;
    DeliveryDelegate* _delegate;
    RecordList* _list = nullptr;
    ChipGroup* _chips = nullptr;
    QStackedWidget* _listStack = nullptr;
    QLabel* _emptyLine = nullptr;
    QLabel* _total = nullptr;
    QLabel* _successful = nullptr;
    QLabel* _failed = nullptr;
    QLabel* _endpointLabel = nullptr;
    QLabel* _secretLabel = nullptr;
    QToolButton* _revealButton = nullptr;
    QTimer* _spinnerClock;

    QString _endpoint;
    QString _secret;  // held in memory only
    bool _revealed = false;
    DeliveryFilter _filter = DeliveryFilter::all;
    QSet<QString> _retriesInFlight;
};
