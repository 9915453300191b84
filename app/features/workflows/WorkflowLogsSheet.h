#pragma once
#include "features/workflows/WorkflowRecords.h"
#include "shared/list/RecordModel.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QStackedWidget;
class StatePanel;

using ExecutionModel = RecordModel<WorkflowExecution>;

// The execution history of one workflow, with a retry for failed runs that say why.
class WorkflowLogsSheet : public QWidget {
    Q_OBJECT
public:
    explicit WorkflowLogsSheet(AutomationWorkflow workflow, QWidget* parent = nullptr);
    ExecutionModel* model() const { return _model; }
    QListView* list() const { return _list; }
    StatePanel* errorPanel() const { return _error; }
    bool isLoading() const;
    QString retrying() const { return _retrying; }
    QRect retryButtonRect(int row) const;
    void loadLogs();
    void retryExecution(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> retry(Json execution);
    AutomationWorkflow _workflow;
    QStackedWidget* _faces;
    StatePanel* _error;
    QLabel* _empty;
    ExecutionModel* _model;
    QListView* _list;
    QString _retrying;  // the one execution whose retry runs, as text
    quint64 _loadTicket = 0;
};
