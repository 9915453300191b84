#pragma once
#include "features/campaigns/CampaignRecords.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <QColor>
#include <QPointer>
#include <memory>

class ChipGroup;
class CreateCampaignSheet;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class RecordList;
class ServiceLabel;
class QVBoxLayout;
class TabStrip;
class WrappedTextMeasure;

using CampaignModel = RecordModel<BroadcastCampaign>;
using CampaignLogModel = RecordModel<CampaignLogEntry>;

// One tab of the logs sheet: spinner, rows, the empty text or the failure in red.
class CampaignLogTab : public QWidget {
    Q_OBJECT
public:
    CampaignLogTab(const QString& emptyText, QWidget* parent = nullptr);
    ~CampaignLogTab() override;
    QCoro::Task<> load(QString path);
    CampaignLogModel* model() const { return _model; }
    ServiceLabel* message() const { return _message; }
    bool isLoading() const;

private:
    QStackedWidget* _faces;
    ServiceLabel* _message;
    QString _emptyText;
    CampaignLogModel* _model;
    QListView* _list;
    // The errors' font measured once, for the rows' heights.
    mutable std::unique_ptr<WrappedTextMeasure> _errorMeasure;
};

// The broadcast campaigns: list by status, detail with telemetry, logs, and the actions.
class CampaignsScreen : public DataPage {
    Q_OBJECT
public:
    explicit CampaignsScreen(QWidget* parent = nullptr);
    // The colours a campaign's state and a log row's outcome are drawn in.
    static QColor statusColour(int code);
    static QColor outcomeColour(CampaignLogEntry::Outcome outcome);
    CampaignModel* model() const { return _model; }
    RecordList* list() const { return _list; }
    qint64 total() const { return _total; }
    // The card's menu for a row, as its menu button opens it.
    QMenu* cardMenu(int row);
    BottomSheet* showCampaignDetail(const BroadcastCampaign& row);
    BottomSheet* showCampaignLogsSheet(const BroadcastCampaign& campaign);
    // "New Campaign": the create sheet; a created campaign reloads the list.
    CreateCampaignSheet* _showCreateCampaignSheet();
    // Where a card's menu button sits, in the card view's viewport.
    QRect menuButtonRect(int row) const;

protected:
    QCoro::Task<> load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The detail sheet's content for `c`; the sheet or the page may be gone by the time it is
    // filled or its buttons are pressed.
    static void fillCampaignDetail(QPointer<CampaignsScreen> self, QPointer<BottomSheet> guard, QWidget* holder,
                                   const BroadcastCampaign& c);
    static void addDetailActions(QVBoxLayout* column, QPointer<CampaignsScreen> self, QPointer<BottomSheet> guard,
                                 QWidget* holder, const BroadcastCampaign& c);
    void confirmDeleteCampaign(const QString& uid, const QString& title);
    QCoro::Task<> runAction(QString path, QString done, QString failed);
    void setTotal(qint64 total);

    ChipGroup* _filters;
    CampaignModel* _model;
    RecordList* _list;
    QString _filter = QStringLiteral("all");
    qint64 _total = 0;
    bool _totalRead = false;  // a load answered: the title's count is the service's
};
