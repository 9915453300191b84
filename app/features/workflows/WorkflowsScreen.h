#pragma once
#include "features/workflows/WorkflowEditorDialog.h"
#include "features/workflows/WorkflowLogsSheet.h"
#include "features/workflows/WorkflowRecords.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <QColor>
#include <optional>

class QPushButton;
class RecordList;
class SearchField;

using WorkflowModel = RecordModel<AutomationWorkflow>;

// The automation workflows: search, switch, duplicate, history and the editor.
class WorkflowsScreen : public DataPage {
    Q_OBJECT
public:
    explicit WorkflowsScreen(QWidget* parent = nullptr);
    WorkflowModel* model() const { return _model; }
    RecordList* list() const { return _list; }
    int loadedCount() const { return int(_workflows.all().size()); }
    void setSearch(const QString& text);
    WorkflowEditorDialog* openEditor(std::optional<Json> workflow);
    BottomSheet* openLogsSheet(int row);
    void toggleWorkflowStatus(int row, bool on);
    void duplicateWorkflow(int row);
    // Hit areas of a row's controls, in the showing view's viewport: the switch, and the
    // history, duplicate and edit buttons (cards have no duplicate).
    enum class Control { none, toggle, logs, duplicate, edit };
    QRect controlRect(int row, Control control) const;
    // A control's tooltip: its name and the key that does the same on the current row.
    QString controlTip(Control control) const;
    // The colour an execution's outcome is drawn in.
    static QColor executionColour(const WorkflowExecution& execution);

protected:
    QCoro::Task<> load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> setStatus(Json id, bool on, QString title);
    QCoro::Task<> duplicate(Json id);
    // What the search passes; empty while it passes everything.
    FilteredRecords<AutomationWorkflow>::Filter filter() const;
    void applyFilter();
    void updateFace();
    void updateTitle();
    Control controlAt(int row, const QPoint& pos) const;
    void trigger(int row, Control control);

    SearchField* _search;
    QPushButton* _createInline;
    WorkflowModel* _model;
    RecordList* _list;
    FilteredRecords<AutomationWorkflow> _workflows;
    bool _listRead = false;  // a load answered: the title's count is the service's
};
