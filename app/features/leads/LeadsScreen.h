#pragma once
#include "features/leads/CreateLeadDialog.h"
#include "features/leads/LeadRecords.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <QColor>
#include <QHash>
#include <QPointer>

class ChipGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class RecordList;
class SearchField;
class TabStrip;

using LeadModel = RecordModel<CrmLead>;

// One stage of the board: its header and its own scrolling list of lead cards.
class PipelineColumnView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 290;
    explicit PipelineColumnView(PipelineColumn column, QWidget* parent = nullptr);
    const PipelineColumn& column() const { return _column; }
    // Shows a newer reading of the same stage: the leads go into the model, the widgets stay.
    void setColumn(PipelineColumn column);
    LeadModel* model() const { return _model; }
    QListView* list() const { return _list; }
    // Where a card's "Move Stage" button sits, in the list's viewport.
    QRect moveButtonRect(int row) const;

signals:
    void leadActivated(const QString& uid);
    void moveRequested(const QString& uid, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void activate(int row, bool viaMoveButton, const QPoint& globalPos);
    void showEmptyOrList();
    PipelineColumn _column;
    LeadModel* _model;
    QListView* _list;
    QLabel* _empty = nullptr;
};

// The kanban tab: every stage side by side, scrolling sideways.
class PipelinePane : public DataPage {
    Q_OBJECT
public:
    explicit PipelinePane(QWidget* parent = nullptr);
    QList<PipelineColumnView*> columns() const { return _columns; }
    PipelineColumnView* column(const QString& stageKey) const;
    // Rebuilds the board's columns from what a load read.
    void setColumns(std::vector<PipelineColumn> columns);

signals:
    void leadActivated(const QString& uid);
    void moveRequested(const QString& uid, const QPoint& globalPos);

protected:
    QCoro::Task<> load() override;

private:
    QWidget* _row;
    QHBoxLayout* _rowLayout;
    QList<PipelineColumnView*> _columns;
};

// The list tab: search, stage chips and the rows.
class LeadListPane : public DataPage {
    Q_OBJECT
public:
    explicit LeadListPane(QWidget* parent = nullptr);
    // Loads with this search text (blank sends none) and the current stage filter.
    void loadWith(const QString& search);
    QString searchText() const;
    QString selectedStage() const { return _stage; }
    LeadModel* model() const { return _model; }
    RecordList* list() const { return _list; }

signals:
    void leadActivated(const QString& uid);

protected:
    QCoro::Task<> load() override;

private:
    void onChipsChanged();
    SearchField* _search;
    ChipGroup* _chips;
    LeadModel* _model;
    RecordList* _list;
    QString _stage;
    QString _query;
};

// The sales pipeline: a kanban board and a searchable list of leads.
class LeadsScreen : public DataPage {
    Q_OBJECT
public:
    explicit LeadsScreen(QWidget* parent = nullptr);
    // A stage's colour; an unknown key takes the accent green.
    static QColor stageColour(const QString& key);
    PipelinePane* pipeline() const { return _pipeline; }
    LeadListPane* leadList() const { return _list; }
    TabStrip* tabs() const { return _tabs; }
    void showCreateLeadDialog();
    void showMoveMenu(const QString& uid, const QPoint& globalPos);

protected:
    QCoro::Task<> load() override;

private:
    QCoro::Task<> updateLeadStage(QString uid, QString stage);
    void openDetail(const QString& uid, bool fromBoard);
    TabStrip* _tabs;
    QStackedWidget* _panes;
    PipelinePane* _pipeline;
    LeadListPane* _list;
};
