/*
 * Builds the create-lead form as a grid of labelled fields inside a FormDialog, with a validator
 * that checks the amount and an action that sends the lead and emits created only when the request
 * succeeds. The validator and the action both read the widgets directly, so they see the values as
 * they are when the user submits.
 */
#include "features/leads/CreateLeadDialog.h"

#include "features/leads/LeadRecords.h"
#include "features/leads/LeadsRepository.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/Labels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QLineEdit* lineField(const QString& name, const QString& hint = {})
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    return field;
}

// Each pair is (key, label). The label is shown and the key is stored as item data. If initial
// matches no key, findData returns -1 and the box starts with nothing selected.
QComboBox* choiceBox(const QString& name, const QList<QPair<QString, QString>>& choices, const QString& initial)
{
    auto* box = new ChoiceBox;
    box->setObjectName(name);
    for (const auto& [key, label] : choices)
        box->addChoice(label, key);
    box->setCurrentIndex(box->findData(initial));
    return box;
}

// A label over its control.
QWidget* labelled(const QString& label, QWidget* control)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = Labels::plain(label, QStringLiteral("caption"));
    // Makes the caption the control's buddy, so a mnemonic in the caption moves focus to the
    // control.
    caption->setBuddy(control);
    column->addWidget(caption);
    column->addWidget(control);
    return box;
}

}  // namespace

CreateLeadDialog::CreateLeadDialog(QWidget* parent)
    : FormDialog(parent, QStringLiteral("Create New Lead"), QStringLiteral("Save Lead")),
      _title(lineField(QStringLiteral("leadTitleField"), QStringLiteral("e.g. Enterprise WhatsApp Bundle"))),
      _contactName(lineField(QStringLiteral("contactNameField"))), _phone(lineField(QStringLiteral("phoneField"))),
      _value(lineField(QStringLiteral("valueField"))),
      _priority(choiceBox(QStringLiteral("priorityBox"), LeadChoices::priorities(), QStringLiteral("medium"))),
      _stage(choiceBox(QStringLiteral("stageBox"), LeadChoices::initialStages(), QStringLiteral("new_lead"))),
      _source(choiceBox(QStringLiteral("sourceBox"), LeadChoices::sources(), QStringLiteral("whatsapp"))),
      _notes(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("createLeadDialog"));
    setMinimumWidth(440 + 48);
    // Input-method hints only guide on-screen keyboards and do not reject typed text, so the
    // validator still has to check the amount.
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _notes->setObjectName(QStringLiteral("notesField"));
    _notes->setPlaceholderText(QStringLiteral("Customer requirements or background info..."));
    _notes->setTabChangesFocus(true);
    _notes->setFixedHeight(64);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(labelled(QStringLiteral("Lead Opportunity Title *"), _title), 0, 0, 1, 2);
    grid->addWidget(labelled(QStringLiteral("Contact Name"), _contactName), 1, 0);
    grid->addWidget(labelled(QStringLiteral("Phone Number"), _phone), 1, 1);
    grid->addWidget(labelled(QStringLiteral("Estimated Value (\u20B9)"), _value), 2, 0);
    grid->addWidget(labelled(QStringLiteral("Priority"), _priority), 2, 1);
    grid->addWidget(labelled(QStringLiteral("Initial Stage"), _stage), 3, 0);
    grid->addWidget(labelled(QStringLiteral("Source"), _source), 3, 1);
    grid->addWidget(labelled(QStringLiteral("Lead Notes"), _notes), 4, 0, 1, 2);
    body()->addLayout(grid);

    // An empty title returns no message, so validation passes and the action then returns false.
    // With a title, the amount must parse: text that LeadMoney::parseAmount rejects gives the
    // error message.
    setValidator([this]() -> QString {
        if (_title->text().trimmed().isEmpty())
            return {};  // the save does nothing; see the action
        return LeadMoney::parseAmount(_value->text()) ? QString() : QStringLiteral("Estimated value must be a number.");
    });
    setAction([this]() -> QCoro::Task<bool> {
        if (_title->text().trimmed().isEmpty())
            co_return false;  // nothing is sent without a title
        // The amount is parsed again here. The 0.0 is used only if parsing fails, which the
        // validator normally catches first. The combo boxes send their stored keys, not the labels
        // they show.
        NewLead lead{_title->text(), _contactName->text(), _phone->text(), LeadMoney::parseAmount(_value->text()).value_or(0.0),
                     _priority->currentData().toString(), _stage->currentData().toString(), _source->currentData().toString(),
                     _notes->toPlainText()};
        // A dialog closed meanwhile reloads nothing and shows nothing, even on success.
        if (!co_await outcome(LeadsRepository::create(std::move(lead))))
            co_return false;
        emit created();
        co_return true;
    });
    // Lets the user close the dialog while the create request is still running.
    submitRow()->setCancellableWhileBusy(true);
}
