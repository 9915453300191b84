#pragma once
#include "features/workflows/WorkflowRecords.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <QPointer>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RecordList;
class SearchField;
class StatePanel;

using WorkflowModel = RecordModel<AutomationWorkflow>;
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

// Creates or edits a workflow: trigger, conditions and actions, saved whole.
class WorkflowEditorDialog : public FormDialog {
    Q_OBJECT
public:
    WorkflowEditorDialog(std::optional<Json> workflow, std::function<void()> onSaved, QWidget* parent);
    const WorkflowDraft& draft() const { return _draft; }
    void addCondition();
    void addAction();
    void reject() override;

private:
    void rebuildRows();
    QWidget* conditionRow(int index);
    QWidget* actionRow(int index);
    QCoro::Task<bool> save();

    WorkflowDraft _draft;
    std::function<void()> _onSaved;
    QLineEdit* _title;
    QLabel* _titleError;
    QLineEdit* _description;
    QCheckBox* _active;
    QComboBox* _trigger;
    QWidget* _keywordBox;
    QLineEdit* _keyword;
    QVBoxLayout* _conditionRows;
    QVBoxLayout* _actionRows;
};

// The automation workflows: search, switch, duplicate, history and the editor.
class WorkflowsScreen : public DataPage {
    Q_OBJECT
public:
    explicit WorkflowsScreen(QWidget* parent = nullptr);
    WorkflowModel* model() const { return _model; }
    RecordList* list() const { return _list; }
    int loadedCount() const { return int(_all.size()); }
    void setSearch(const QString& text);
    WorkflowEditorDialog* openEditor(std::optional<Json> workflow);
    BottomSheet* openLogsSheet(int row);
    void toggleWorkflowStatus(int row, bool on);
    void duplicateWorkflow(int row);
    // Hit areas of a row's controls, in the showing view's viewport: the switch, and the
    // history, duplicate and edit buttons (cards have no duplicate).
    enum class Control { none, toggle, logs, duplicate, edit };
    QRect controlRect(int row, Control control) const;

protected:
    QCoro::Task<> load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> setStatus(Json id, bool on, QString title);
    QCoro::Task<> duplicate(Json id);
    void applyFilter();
    void updateTitle();
    Control controlAt(int row, const QPoint& pos) const;
    void trigger(int row, Control control);

    SearchField* _search;
    QPushButton* _createInline;
    WorkflowModel* _model;
    RecordList* _list;
    std::vector<AutomationWorkflow> _all;
};
