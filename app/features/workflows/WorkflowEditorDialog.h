#pragma once
#include "features/workflows/WorkflowRecords.h"
#include "shared/dialogs/Sheets.h"

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class ChoiceBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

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
    void addHeader();
    void addDetails(QVBoxLayout* column);
    QWidget* triggerSection();
    void rebuildRows();
    QWidget* conditionRow(int index);
    QWidget* actionRow(int index);
    QLineEdit* valueEdit(std::vector<QLineEdit*>& values, int index, const Json& value);
    QCoro::Task<bool> save();

    WorkflowDraft _draft;
    std::function<void()> _onSaved;
    QLineEdit* _title;
    QLabel* _titleError;
    QLineEdit* _description;
    QCheckBox* _active;
    ChoiceBox* _trigger;
    QWidget* _keywordBox;
    QLineEdit* _keyword;
    QVBoxLayout* _conditionRows;
    QVBoxLayout* _actionRows;
    // The rules' value edits, one a rule, kept while the rows are built again.
    std::vector<QLineEdit*> _conditionValues, _actionValues;
};
