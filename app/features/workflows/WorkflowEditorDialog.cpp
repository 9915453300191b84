/*
 * Edits a workflow draft, either loaded from a stored record or new, through a form in a scrolling
 * dialog: title, description, active switch, trigger choice, and lists of condition and action
 * rows. Every control writes straight into `_draft` as the user changes it, and saving sends
 * `_draft.body()` to the repository. Rule rows are torn down and built again by `rebuildRows`
 * whenever a rule is added or removed. The rules' value edits are kept across rebuilds in
 * `_conditionValues` and `_actionValues`, indexed like the draft's rules, so typed text, undo and
 * refusals survive. Rule combos keep any stored value they do not offer.
 */
#include "features/workflows/WorkflowEditorDialog.h"

#include "features/workflows/WorkflowsRepository.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Switch.h"
#include "shared/page/Action.h"
#include "ui/theme/AppTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A drop-down of `options`; a stored value it does not offer is shown, selected, as it is.
ChoiceBox* ruleCombo(const QString& name, const QList<QPair<QString, QString>>& options, const Json& current)
{
    // Each option is added with its label as display text and its value as item data, so
    // `findData` below looks up by value.
    auto* box = new ChoiceBox;
    box->setObjectName(name);
    for (const auto& [value, label] : options)
        box->addChoice(label, value);
    // Only a string can match an offered value, so a number, object or null stored here always
    // falls through to the extra entry.
    const int known = current.is_string() ? box->findData(QString::fromStdString(current.get<std::string>())) : -1;
    if (known >= 0) {
        box->setCurrentIndex(known);
    } else {
        // The extra entry shows the stored JSON as text, and its item data begins with the 0x01
        // character; the row's activation handlers test for that character to put back the
        // original JSON.
        box->addChoice(cjson::toText(current), QStringLiteral("\x01stored"));
        box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

// A record's text in a plain line edit, kept whole (KeptLine); its refusal shows in a line the
// caller puts under the edit.
KeptLine* keptLine(QLineEdit* edit, const QString& text)
{
    // The returned pointer may be dropped, as `valueEdit` does, because the KeptLine is reached
    // again through `KeptLine::of(edit)`.
    auto* kept = new KeptLine(edit, fieldErrorLabel());
    kept->setText(text);
    return kept;
}

// A rule's row: its controls side by side, the value's refusal under them.
QHBoxLayout* ruleRow(QWidget* row, KeptLine* value)
{
    // The row widget owns a vertical column: a horizontal line on top, returned for the caller to
    // fill, and the value's error line below it.
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    column->addLayout(line);
    column->addWidget(value->errorLine());
    return line;
}

// Rule `i`'s value edit, its rule removed.
void dropValue(std::vector<QLineEdit*>& values, int i)
{
    // An index past the end does nothing.
    if (size_t(i) >= values.size())
        return;
    QLineEdit* edit = values[size_t(i)];
    values.erase(values.begin() + i);
    // At once: its name passes to the next rule's edit.
    delete KeptLine::of(edit)->errorLine();
    delete edit;
}

QToolButton* removeButton(const QString& name)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(Icons::icon(QStringLiteral("close"), Palette::danger, 18));
    b->setToolTip(QStringLiteral("Remove"));
    return b;
}

// Wraps a section in a frame flagged with the `card` property, with an icon and title header, an
// optional button on the header's right and the section's content below.
QFrame* sectionCard(const QString& icon, const QColor& color, const QString& title, QWidget* content, QPushButton* action = nullptr)
{
    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* glyph = new QLabel;
    glyph->setPixmap(Icons::pixmap(icon, color, 18));
    header->addWidget(glyph);
    header->addWidget(Labels::wrapped(title, QStringLiteral("subtitle")), 1);  // long titles wrap on narrow windows
    if (action)
        header->addWidget(action);
    column->addLayout(header);
    column->addWidget(content);
    return card;
}

}  // namespace

// A given record makes this an edit dialog with edit wording and a draft built from that record;
// without one it creates a new workflow.
WorkflowEditorDialog::WorkflowEditorDialog(std::optional<Json> workflow, std::function<void()> onSaved, QWidget* parent)
    : FormDialog(parent, workflow ? QStringLiteral("Edit Automation Workflow") : QStringLiteral("Create Automation Workflow"),
                 workflow ? QStringLiteral("Save Workflow") : QStringLiteral("Create Workflow")),
      _draft(workflow ? WorkflowDraft::fromRecord(*workflow) : WorkflowDraft::newWorkflow()), _onSaved(std::move(onSaved)),
      _title(new QLineEdit), _titleError(Labels::plain(QStringLiteral("Title required"), QStringLiteral("error"))),
      _description(new QLineEdit), _active(new Switch(QStringLiteral("Active: "))), _trigger(new ChoiceBox),
      _keywordBox(new QWidget), _keyword(new QLineEdit), _conditionRows(new QVBoxLayout), _actionRows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("workflowEditor"));
    setMaximumWidth(680);
    // The minimum width is capped by the parent window: in a 600 px wide window it is 560, so the
    // dialog fits. Without a parent it is 680, equal to the maximum.
    setMinimumWidth(qMin(680, parent ? parent->window()->width() - 40 : 680));
    addHeader();

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);
    addDetails(column);
    column->addWidget(sectionCard(QStringLiteral("zap"), Palette::warning, QStringLiteral("1. TRIGGER SELECTION"), triggerSection()));

    // 2. Conditions, 3. actions.
    auto* addRule = new QPushButton(QStringLiteral("Add Rule"));
    addRule->setObjectName(QStringLiteral("addRuleButton"));
    auto* conditions = new QWidget;
    _conditionRows->setContentsMargins(0, 0, 0, 0);
    conditions->setLayout(_conditionRows);
    column->addWidget(sectionCard(QStringLiteral("sliders"), Palette::info, QStringLiteral("2. CONDITION BUILDER (AND / OR RULES)"), conditions, addRule));
    auto* addActionButton = new QPushButton(QStringLiteral("Add Action"));
    addActionButton->setObjectName(QStringLiteral("addActionButton"));
    auto* actions = new QWidget;
    _actionRows->setContentsMargins(0, 0, 0, 0);
    actions->setLayout(_actionRows);
    column->addWidget(sectionCard(QStringLiteral("rocket"), Palette::accent, QStringLiteral("3. ACTION BUILDER (TRIGGER TO ACTION EXECUTION)"), actions, addActionButton));
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("editorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the form follows the dialog's width
    // For a parent window 700 px high the scroll area needs at least 500 px; with no parent or a
    // tall window it needs 520.
    scroll->setMinimumHeight(qMin(520, parent ? parent->window()->height() - 200 : 520));
    body()->addWidget(scroll, 1);

    // The switch only writes the flag into the draft; nothing reaches the server before a save.
    connect(_active, &QCheckBox::toggled, this, [this](bool on) { _draft.active = on; });
    // `activated` fires only on a user's pick, not on the `setCurrentIndex` call in
    // `triggerSection`, so building the form does not rewrite the draft's trigger.
    connect(_trigger, &QComboBox::activated, this, [this](int index) {
        _draft.trigger = _trigger->itemData(index).toString();
        _keywordBox->setVisible(_draft.trigger == QLatin1String("keyword_match"));
    });
    connect(addRule, &QPushButton::clicked, this, &WorkflowEditorDialog::addCondition);
    connect(addActionButton, &QPushButton::clicked, this, &WorkflowEditorDialog::addAction);
    // The value vectors are still empty here, so this first build creates one new value edit for
    // each stored rule.
    rebuildRows();
    // The dialog's submit runs `save`; its boolean result reports whether the workflow was stored.
    setAction([this] { return save(); });
}

// The editor's own header, with a close that works also while a save runs.
void WorkflowEditorDialog::addHeader()
{
    // Hides a title label the base dialog may have made, found by object name, so the heading
    // below is the only one shown.
    if (auto* kitTitle = findChild<QLabel*>(QStringLiteral("dialogTitle")))
        kitTitle->hide();
    auto* header = new QHBoxLayout;
    auto* glyph = new QLabel;
    glyph->setPixmap(Icons::pixmap(QStringLiteral("zap"), Palette::accent, 22, devicePixelRatioF()));
    header->addWidget(glyph);
    QLabel* heading = Labels::wrapped(windowTitle(), QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("editorTitle"));
    header->addWidget(heading, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("closeEditorButton"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Palette::muted, 18));
    close->setToolTip(QStringLiteral("Close"));
    // Wired to the overridden `reject`, which calls `QDialog::reject` directly.
    connect(close, &QToolButton::clicked, this, &WorkflowEditorDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    body()->addLayout(header);
    body()->addWidget(Looks::divider());
}

// Title, description and the active switch, above the three sections.
void WorkflowEditorDialog::addDetails(QVBoxLayout* column)
{
    // A draft whose rules did not load still opens, but the user is warned that saving overwrites
    // the stored rules.
    if (!_draft.rulesLoaded) {
        auto* note = Labels::wrapped(QStringLiteral("The stored rules of this workflow were not loaded; saving replaces its trigger, conditions and actions."),
                                     QStringLiteral("error"));
        note->setObjectName(QStringLiteral("rulesNotLoaded"));
        column->addWidget(note);
    }
    column->addWidget(Labels::plain(QStringLiteral("Workflow Title *"), QStringLiteral("caption")));
    _title->setObjectName(QStringLiteral("workflowTitleField"));
    _title->setPlaceholderText(QStringLiteral("e.g. Order Placed Auto-Responder"));
    KeptLine* title = keptLine(_title, _draft.title);
    // The draft takes the KeptLine's text rather than the edit's, on every change, including the
    // one `keptLine` made while filling the field.
    connect(_title, &QLineEdit::textChanged, this, [this, title] { _draft.title = title->text(); });
    column->addWidget(_title);
    column->addWidget(title->errorLine());
    _titleError->setObjectName(QStringLiteral("titleError"));
    // Stays hidden until `save` finds a blank title; it is not hidden again while typing.
    _titleError->hide();
    column->addWidget(_titleError);
    column->addWidget(Labels::plain(QStringLiteral("Description"), QStringLiteral("caption")));
    auto* descRow = new QHBoxLayout;
    _description->setObjectName(QStringLiteral("workflowDescriptionField"));
    _description->setPlaceholderText(QStringLiteral("Brief summary of what this workflow automates"));
    KeptLine* description = keptLine(_description, _draft.description);
    connect(_description, &QLineEdit::textChanged, this, [this, description] { _draft.description = description->text(); });
    descRow->addWidget(_description, 1);
    _active->setObjectName(QStringLiteral("activeSwitch"));
    _active->setLayoutDirection(Qt::RightToLeft);
    _active->setChecked(_draft.active);
    descRow->addWidget(_active);
    column->addLayout(descRow);
    column->addWidget(description->errorLine());
}

QWidget* WorkflowEditorDialog::triggerSection()
{
    auto* triggerContent = new QWidget;
    auto* triggerColumn = new QVBoxLayout(triggerContent);
    triggerColumn->setContentsMargins(0, 0, 0, 0);
    triggerColumn->addWidget(Labels::plain(QStringLiteral("Select Trigger Source"), QStringLiteral("caption")));
    _trigger->setObjectName(QStringLiteral("triggerBox"));
    for (const auto& [value, label] : WorkflowChoices::triggers()) {
        _trigger->addChoice(label, value);
        // A trigger this build cannot select stays listed but disabled. If the model is not a
        // QStandardItemModel, the cast yields null and nothing is disabled.
        if (!WorkflowChoices::triggerSelectable(value))
            if (auto* items = qobject_cast<QStandardItemModel*>(_trigger->model()))
                items->item(_trigger->count() - 1)->setEnabled(false);
    }
    int current = _trigger->findData(_draft.trigger);
    // An unknown stored trigger is appended with its raw value as both label and data, so the
    // draft keeps it unless the user picks another.
    if (current < 0) {
        _trigger->addChoice(_draft.trigger, _draft.trigger);  // a stored source this build does not know
        current = _trigger->count() - 1;
    }
    _trigger->setCurrentIndex(current);
    triggerColumn->addWidget(_trigger);
    auto* keywordColumn = new QVBoxLayout(_keywordBox);
    keywordColumn->setContentsMargins(0, 4, 0, 0);
    keywordColumn->addWidget(Labels::plain(QStringLiteral("Trigger Keyword / Phrase"), QStringLiteral("caption")));
    _keyword->setObjectName(QStringLiteral("keywordField"));
    _keyword->setPlaceholderText(QStringLiteral("e.g. order, support, catalog, help"));
    KeptLine* keyword = keptLine(_keyword, _draft.keyword);
    connect(_keyword, &QLineEdit::textChanged, this, [this, keyword] { _draft.keyword = keyword->text(); });
    keywordColumn->addWidget(_keyword);
    keywordColumn->addWidget(keyword->errorLine());
    triggerColumn->addWidget(_keywordBox);
    // The keyword field is shown only for `keyword_match`; a keyword typed for another trigger
    // stays in the draft.
    _keywordBox->setVisible(_draft.trigger == QLatin1String("keyword_match"));
    return triggerContent;
}

void WorkflowEditorDialog::addCondition()
{
    // The new rule gets its value edit in the rebuild, where `valueEdit` finds no edit at its
    // index and creates one.
    _draft.conditions.push_back(WorkflowDraft::defaultCondition());
    rebuildRows();
}

void WorkflowEditorDialog::addAction()
{
    _draft.actions.push_back(WorkflowDraft::defaultAction());
    rebuildRows();
}

// Runs after each add or remove. Order matters: the kept edits are saved from the old rows, the
// old rows are cleared, new rows are built, and the saved error-line visibility is restored last.
void WorkflowEditorDialog::rebuildRows()
{
    // The value edits live on in the new rows, with what the user typed, its undo and its
    // refusal.
    std::vector<std::pair<QLabel*, bool>> said;
    for (auto* values : {&_conditionValues, &_actionValues})
        for (QLineEdit* value : *values) {
            // Drops the old rows' connections to this dialog. Their lambdas capture row indices
            // that no longer hold after a removal.
            value->disconnect(this);
            QLabel* error = KeptLine::of(value)->errorLine();
            said.emplace_back(error, !error->isHidden());
            // The edit and its error line leave the old row before it is deleted, since deleting a
            // parent widget deletes its children. Taking a widget off its parent hides it, which
            // is why the visibility was noted first.
            error->setParent(nullptr);
            value->setParent(nullptr);
        }
    for (QVBoxLayout* rows : {_conditionRows, _actionRows})
        while (QLayoutItem* item = rows->takeAt(0)) {
            // `deleteLater`, not `delete`: the remove button whose click started this rebuild sits
            // in one of these rows and must outlive its own handler.
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
    if (_draft.conditions.empty()) {
        auto* none = Labels::wrapped(QStringLiteral("No condition filters. All triggered events proceed to actions."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("noConditions"));
        _conditionRows->addWidget(none);
    }
    // Shown at once rather than on the next turn of the loop, like the rows they replace.
    const auto place = [](QVBoxLayout* rows, QWidget* row) {
        rows->addWidget(row);
        if (rows->parentWidget() && rows->parentWidget()->isVisible())
            row->show();
    };
    for (int i = 0; i < int(_draft.conditions.size()); ++i)
        place(_conditionRows, conditionRow(i));
    for (int i = 0; i < int(_draft.actions.size()); ++i)
        place(_actionRows, actionRow(i));
    // Gives each error line back the visibility it had before reparenting. An error that was shown
    // stays shown.
    for (const auto& [error, shown] : said)
        error->setVisible(shown);
}

QWidget* WorkflowEditorDialog::conditionRow(int i)
{
    // A copy, so the captured stored values stay fixed even when the draft's vector later grows or
    // shrinks.
    const WorkflowRule rule = _draft.conditions[size_t(i)];
    auto* row = new QWidget;
    // Object names carry the row index, for example `conditionField_0` for the first rule; after a
    // removal the rows are renamed to match their new positions.
    auto* field = ruleCombo(QStringLiteral("conditionField_%1").arg(i), WorkflowChoices::fields(), rule.kind);
    auto* op = ruleCombo(QStringLiteral("conditionOperator_%1").arg(i), WorkflowChoices::operators(), rule.op);
    QLineEdit* value = valueEdit(_conditionValues, i, rule.value);
    KeptLine* stored = KeptLine::of(value);
    QHBoxLayout* line = ruleRow(row, stored);
    value->setObjectName(QStringLiteral("conditionValue_%1").arg(i));
    value->setPlaceholderText(QStringLiteral("Target value"));
    auto* remove = removeButton(QStringLiteral("removeCondition_%1").arg(i));
    line->addWidget(field, 2);
    line->addWidget(op, 2);
    line->addWidget(value, 3);
    line->addWidget(remove);
    // A choice writes the chosen value; picking the stored entry again restores the stored one.
    connect(field, &QComboBox::activated, this, [this, i, field, stored = rule.kind](int index) {
        const QString v = field->itemData(index).toString();
        _draft.conditions[size_t(i)].kind = v.startsWith(QLatin1Char('\x01')) ? stored : Json(cjson::toStd(v));
    });
    connect(op, &QComboBox::activated, this, [this, i, op, stored = rule.op](int index) {
        const QString v = op->itemData(index).toString();
        _draft.conditions[size_t(i)].op = v.startsWith(QLatin1Char('\x01')) ? stored : Json(cjson::toStd(v));
    });
    // `textEdited` fires only on user input, so a reused edit carried into a new row does not
    // rewrite the draft. The draft stores the trimmed text as a JSON string even if the stored
    // value was of another type.
    connect(value, &QLineEdit::textEdited, this,
            [this, i, stored] { _draft.conditions[size_t(i)].value = cjson::toStd(stored->text().trimmed()); });
    // The rule and its value edit are both removed at index `i`. The remaining edits shift down
    // along with the draft's rules, so each keeps its text.
    connect(remove, &QToolButton::clicked, this, [this, i] {
        _draft.conditions.erase(_draft.conditions.begin() + i);
        dropValue(_conditionValues, i);
        rebuildRows();
    });
    return row;
}

QWidget* WorkflowEditorDialog::actionRow(int i)
{
    const WorkflowRule rule = _draft.actions[size_t(i)];
    auto* row = new QWidget;
    auto* type = ruleCombo(QStringLiteral("actionType_%1").arg(i), WorkflowChoices::actions(), rule.kind);
    QLineEdit* value = valueEdit(_actionValues, i, rule.value);
    KeptLine* stored = KeptLine::of(value);
    QHBoxLayout* line = ruleRow(row, stored);
    value->setObjectName(QStringLiteral("actionValue_%1").arg(i));
    value->setPlaceholderText(QStringLiteral("Message or payload"));
    auto* remove = removeButton(QStringLiteral("removeAction_%1").arg(i));
    line->addWidget(type, 2);
    line->addWidget(value, 5);
    line->addWidget(remove);
    connect(type, &QComboBox::activated, this, [this, i, type, stored = rule.kind](int index) {
        const QString v = type->itemData(index).toString();
        _draft.actions[size_t(i)].kind = v.startsWith(QLatin1Char('\x01')) ? stored : Json(cjson::toStd(v));
    });
    connect(value, &QLineEdit::textEdited, this,
            [this, i, stored] { _draft.actions[size_t(i)].value = cjson::toStd(stored->text().trimmed()); });
    connect(remove, &QToolButton::clicked, this, [this, i] {
        _draft.actions.erase(_draft.actions.begin() + i);
        dropValue(_actionValues, i);
        rebuildRows();
    });
    return row;
}

// Rows are built in index order, so a missing edit is always requested at `i == values.size()`.
// For example, with two kept edits the third rule creates one and pushes it to index 2.
QLineEdit* WorkflowEditorDialog::valueEdit(std::vector<QLineEdit*>& values, int i, const Json& value)
{
    // A kept edit is returned as it is; the stored `value` is ignored so the user's text is not
    // overwritten.
    if (size_t(i) < values.size())
        return values[size_t(i)];
    auto* edit = new QLineEdit;
    keptLine(edit, cjson::toText(value));
    values.push_back(edit);
    return edit;
}

// The header's close, Esc and a click outside leave also while a save runs; Cancel does not.
void WorkflowEditorDialog::reject() { QDialog::reject(); }

// Checks run in order: a blank title first, then an empty action list. Either stops the save
// before any request.
QCoro::Task<bool> WorkflowEditorDialog::save()
{
    // Whitespace alone does not count as a title.
    const bool titled = !_draft.title.trimmed().isEmpty();
    _titleError->setVisible(!titled);
    if (!titled)
        co_return false;
    if (_draft.actions.empty()) {
        MessageBar::show(this, QStringLiteral("At least one action is required to save a workflow."), MessageBar::Tone::plain, 4000);
        co_return false;
    }
    Action::Steps steps = Action::dialogSteps(this);  // closed meanwhile: no message, no reload
    steps.successText = QStringLiteral("Workflow saved successfully.");
    steps.preferServiceMessage = true;
    steps.onError = [this](const QString& message) { submitRow()->setError(message); };
    // `Action::run` yields no value when the request fails; the service's message then goes to the
    // submit row through `onError`.
    const std::optional<bool> saved = co_await Action::run(this, WorkflowsRepository::save(_draft.body()), std::move(steps));
    if (!saved)
        co_return false;
    // Called only after a successful save, before the dialog's action reports success.
    if (_onSaved)
        _onSaved();
    co_return true;
}
