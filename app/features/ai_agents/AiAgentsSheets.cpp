/*
 * Builds the engine form and the two sheets the AI agents page opens, and sends their edits. The
 * engine form keeps no copy of its own: each control writes into _engine as the user changes it,
 * showEngine() pushes _engine back into the controls with their signals held, and handleSave()
 * sends whatever _engine holds. The configure sheet gathers its fields into a SectionEdit on
 * submit for saveSection(). The sandbox asks with the engine's current provider and model and
 * shows the reply or the failure in one box. _sheet holds the one open sheet.
 */
#include "features/ai_agents/AiAgentsScreen.h"

#include "features/ai_agents/AiAgentsRepository.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Painting.h"
#include "shared/controls/Switch.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/Action.h"
#include "shared/page/Layouts.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

// The AI agents page's global engine tab and its two sheets: an agent's configuration and the
// sandbox.

namespace {

using Palette::ToneName;

QLabel* caption(const QString& text) { return Labels::plain(text, QStringLiteral("caption")); }

// A record's text in the kit's multi-line field.
CorvaniTextArea* recordArea(const QString& objectName, int lines, const QString& text = {})
{
    auto* area = new CorvaniTextArea(objectName, {}, lines);
    area->setText(text);
    return area;
}

// Fills a provider picker: upper-case labels, lower-case keys as data.
void fillProviders(ChoiceBox* box, const QString& held)
{
    // The blocker keeps clear() and the refill from emitting the box's signals to anything
    // connected to it.
    const QSignalBlocker quiet(box);
    box->clear();
    for (const QString& key : AiProviders::choices(held))
        box->addChoice(key.toUpper(), key);
    // There is no fallback here: a held key missing from the list makes findData() return -1,
    // which leaves no provider selected, unlike in fillModels().
    box->setCurrentIndex(box->findData(held));
}

void fillModels(ChoiceBox* box, const QString& provider, const QString& held)
{
    const QSignalBlocker quiet(box);
    box->clear();
    box->addChoices(AiProviders::modelChoices(provider, held));
    // When the held model is not among the choices, findData() returns -1 and qMax turns that into
    // 0, so the first model is selected instead.
    box->setCurrentIndex(qMax(0, box->findData(held)));
}

// The configure sheet's heading: the agent's name and its switch.
Switch* addConfigureHeading(BottomSheet* sheet, const AgentSection& section, const QString& loadedName)
{
    auto* head = new QHBoxLayout;
    QLabel* heading = Labels::plain(
        QStringLiteral("Configure ") + (loadedName.isEmpty() ? section.key.toUpper() : loadedName), QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("configureTitle"));
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(heading, 1);
    auto* active = new Switch(QStringLiteral("Active"));
    active->setObjectName(QStringLiteral("configureActive"));
    // The switch starts at the section's state. A change to it goes to the service only as part of
    // the saved edit, not on its own like a card's switch.
    active->setChecked(section.active());
    head->addWidget(active);
    sheet->body()->addLayout(head);
    return active;
}

}  // namespace

void AiAgentsScreen::showConfigureSectionSheet(const AgentSection& section)
{
    // Only one sheet is kept at a time: a sheet still open is dismissed before the new one takes
    // _sheet.
    if (_sheet)
        _sheet->dismiss();
    auto* sheet = new BottomSheet(this);
    _sheet = sheet;
    sheet->setObjectName(QStringLiteral("configureSheet"));
    sheet->panel()->setProperty("pageAccent", Palette::toneKey(ToneName::violet));

    // The loaded name both titles the sheet and fills the name field.
    const QString loadedName = section.text("agent_name", "agentName");
    Switch* active = addConfigureHeading(sheet, section, loadedName);

    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 8, 0);
    fields->setSpacing(6);
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("configureName"));
    // The line edit is wrapped together with a field error label, whose line is placed just under
    // the field; the wrapper's text() supplies the name for the edit.
    auto* nameText = new KeptLine(name, fieldErrorLabel());
    nameText->setText(loadedName);
    fields->addWidget(caption(QStringLiteral("Agent Name")));
    fields->addWidget(name);
    fields->addWidget(nameText->errorLine());

    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    auto* providerColumn = new QVBoxLayout;
    auto* provider = new ChoiceBox;
    provider->setObjectName(QStringLiteral("configureProvider"));
    // Both pickers start from the section's sheet values. The model picker falls back to its first
    // entry when the stored model is not offered.
    fillProviders(provider, section.sheetProvider());
    providerColumn->addWidget(caption(QStringLiteral("Provider")));
    providerColumn->addWidget(provider);
    auto* modelColumn = new QVBoxLayout;
    auto* model = new ChoiceBox;
    model->setObjectName(QStringLiteral("configureModel"));
    fillModels(model, section.sheetProvider(), section.sheetModel());
    modelColumn->addWidget(caption(QStringLiteral("Model")));
    modelColumn->addWidget(model);
    pickers->addLayout(providerColumn, 1);
    pickers->addLayout(modelColumn, 1);
    fields->addLayout(pickers);
    // Choosing another provider refills the model list and selects that provider's first model, so
    // the model shown comes from the newly chosen provider's list.
    connect(provider, &QComboBox::activated, model, [provider, model] {
        const QString key = provider->currentData().toString();
        fillModels(model, key, AiProviders::firstModel(key));
    });

    CorvaniTextArea* description = recordArea(QStringLiteral("configureDescription"), 2, section.text("agent_description", "agentDescription"));
    CorvaniTextArea* instructions = recordArea(QStringLiteral("configureInstructions"), 4, section.text("instructions"));
    CorvaniTextArea* company = recordArea(QStringLiteral("configureCompanyInfo"), 3, section.text("company_info", "companyInfo"));
    CorvaniTextArea* products = recordArea(QStringLiteral("configureProductKnowledge"), 3, section.text("product_knowledge", "productKnowledge"));
    fields->addWidget(caption(QStringLiteral("Description / Responsibility")));
    fields->addWidget(description);
    fields->addWidget(caption(QStringLiteral("Agent Instructions (System Prompt)")));
    fields->addWidget(instructions);
    fields->addWidget(caption(QStringLiteral("Company Info Knowledge Base")));
    fields->addWidget(company);
    fields->addWidget(caption(QStringLiteral("Product & Catalog Knowledge Base")));
    fields->addWidget(products);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    // The scroll area asks for the form's full height up to 420 pixels; a taller form scrolls
    // inside it.
    scroll->setMinimumHeight(qMin(form->sizeHint().height(), 420));
    sheet->body()->addWidget(scroll, 1);

    SubmitRow* row = sheet->addSubmitRow(QStringLiteral("Save Agent Configuration"), QString());
    row->submitButton()->setMinimumHeight(48);
    // The key is copied out so the action below does not depend on the section reference passed
    // in, which may be gone by the time the action runs.
    const QString key = section.key;
    // The fields are read only when the user submits. The widgets are captured as pointers and
    // belong to the sheet, so they live as long as the action can run. The heading's switch
    // supplies the edit's active flag.
    row->setAction([=, this] {
        const SectionEdit edit{nameText->text(), description->text(), provider->currentData().toString(),
                               model->currentData().toString(), instructions->text(), company->text(),
                               products->text(), active->isChecked()};
        // The Task<bool> from saveSection() is what the submit row gets back as the action's
        // outcome.
        return saveSection(sheet, key, edit);
    });
    sheet->open();
    name->setFocus();
}

QCoro::Task<bool> AiAgentsScreen::saveSection(BottomSheet* sheet, QString key, std::optional<SectionEdit> edit)
{
    // An absent edit sends nothing and reports false.
    if (!edit)
        co_return false;
    Action::Steps steps;
    steps.tracked = sheet;  // the page or its sheet gone: nothing to show
    steps.successText = QStringLiteral("Agent configured successfully!");
    steps.successTone = MessageBar::Tone::plain;
    steps.barMs = kAiBarMs;
    // Only the sections are reloaded, and reloadOnFailure is left unset here, unlike the steps the
    // switch and reset use.
    steps.reload = [this] { loadSections(); };
    const std::optional<bool> saved = co_await Action::run(this, AiAgentsRepository::saveSection(key, *edit), std::move(steps));
    // Reports true when Action::run produced a result and false when it produced none.
    co_return saved.has_value();
}

// --- the Global Engine tab -------------------------------------------------------------------

QWidget* AiAgentsScreen::buildGlobalEngineTab()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* master = new QFrame;
    master->setProperty("card", true);
    auto* masterLayout = new QHBoxLayout(master);
    masterLayout->setContentsMargins(16, 14, 16, 14);
    masterLayout->setSpacing(12);
    masterLayout->addWidget(Icons::badge(QStringLiteral("bot"), Palette::violet, Paint::tint(Palette::violet, 0.12), 44, 11));
    auto* masterText = new QVBoxLayout;
    masterText->setSpacing(2);
    masterText->addWidget(Labels::plain(QStringLiteral("Autonomous Master AI"), QStringLiteral("subtitle")));
    _interactions = Labels::plain(QString(), QStringLiteral("muted"));
    _interactions->setObjectName(QStringLiteral("totalInteractions"));
    masterText->addWidget(_interactions);
    masterLayout->addLayout(masterText, 1);
    _enabledSwitch = new Switch(QStringLiteral("Enabled"));
    _enabledSwitch->setObjectName(QStringLiteral("engineEnabled"));
    // The switch writes straight into _engine; nothing is sent until Save.
    connect(_enabledSwitch, &QCheckBox::toggled, this, [this](bool on) { _engine.enabled = on; });
    masterLayout->addWidget(_enabledSwitch);
    layout->addWidget(master);
    layout->addSpacing(8);

    _provider = new ChoiceBox;
    _provider->setObjectName(QStringLiteral("engineProvider"));
    connect(_provider, &QComboBox::activated, this, [this] {
        // Changing provider also resets the model to that provider's first one. Both boxes are
        // then refilled around the new values, so AiProviders::choices() builds its list from the
        // newly held key.
        _engine.provider = _provider->currentData().toString();
        _engine.model = AiProviders::firstModel(_engine.provider);
        fillProviders(_provider, _engine.provider);
        fillModelChoices();
    });
    layout->addWidget(caption(QStringLiteral("AI CLOUD PROVIDER")));
    layout->addWidget(_provider);
    layout->addSpacing(6);

    _model = new ChoiceBox;
    _model->setObjectName(QStringLiteral("engineModel"));
    connect(_model, &QComboBox::activated, this, [this] { _engine.model = _model->currentData().toString(); });
    layout->addWidget(caption(QStringLiteral("MODEL")));
    layout->addWidget(_model);
    layout->addSpacing(6);

    _prompt = recordArea(QStringLiteral("enginePrompt"), 4);
    _prompt->edit()->setPlaceholderText(QStringLiteral("Define global baseline behavior across all autonomous interactions..."));
    // Every keystroke copies the whole prompt into _engine.systemPrompt.
    connect(_prompt->edit(), &QPlainTextEdit::textChanged, this, [this] { _engine.systemPrompt = _prompt->text(); });
    layout->addWidget(caption(QStringLiteral("MASTER SYSTEM PROMPT")));
    layout->addWidget(_prompt);
    layout->addSpacing(6);

    auto* temperatureHead = new QHBoxLayout;
    temperatureHead->addWidget(caption(QStringLiteral("CREATIVITY TEMPERATURE")));
    temperatureHead->addStretch(1);
    _temperatureText = Labels::plain(QString(), QStringLiteral("value"));
    _temperatureText->setObjectName(QStringLiteral("temperatureText"));
    _temperatureText->setProperty("tone", Palette::toneKey(ToneName::violet));
    temperatureHead->addWidget(_temperatureText);
    layout->addLayout(temperatureHead);
    _temperature = new QSlider(Qt::Horizontal);
    _temperature->setObjectName(QStringLiteral("engineTemperature"));
    // The slider counts tenths: the range 0 to 10 stands for temperatures 0.0 to 1.0, and a page
    // step moves one tenth.
    _temperature->setRange(0, 10);
    _temperature->setPageStep(1);
    _temperature->setTickPosition(QSlider::TicksBelow);
    connect(_temperature, &QSlider::valueChanged, this, [this](int tenths) {
        // For example, slider value 7 stores 0.7 in _engine and shows it in the label.
        _engine.temperature = tenths / 10.0;
        Labels::setText(_temperatureText, AiText::temperature(_engine.temperature));
    });
    layout->addWidget(_temperature);
    layout->addSpacing(12);

    _save = new CorvaniButton(QStringLiteral("Save Global Settings"), [this] { handleSave(); });
    _save->setObjectName(QStringLiteral("saveEngineButton"));
    _save->setIcon(Icons::pixmap(QStringLiteral("save"), Palette::onAccent, 18, 2.0));
    _save->setMinimumHeight(48);
    layout->addWidget(_save);
    layout->addStretch(1);
    // Filling from the default _engine lets the form show values before the first load returns.
    // load() calls showEngine() again with the service's settings.
    showEngine();
    return Layouts::scrollColumn(column);
}

void AiAgentsScreen::fillModelChoices() { fillModels(_model, _engine.provider, _engine.model); }

void AiAgentsScreen::showEngine()
{
    const EngineSettings held = _engine;  // the widgets' signals are quiet, the values stay as loaded
    {
        const QSignalBlocker a(_enabledSwitch), b(_prompt->edit()), c(_temperature);
        _enabledSwitch->setChecked(held.enabled);
        _prompt->setText(held.systemPrompt);
        // The temperature is rounded to whole tenths and clamped to the slider's range: 0.73
        // becomes 7, and 1.5 becomes 15 and then 10. The label below still shows the unrounded
        // value.
        _temperature->setValue(qBound(0, int(std::lround(held.temperature * 10)), 10));
    }
    // Writing the copy back makes _engine exactly the loaded settings again, whatever the widget
    // updates above did to it.
    _engine = held;
    Labels::setText(_interactions, QStringLiteral("Total Interactions: %1").arg(held.totalInteractions));
    Labels::setText(_temperatureText, AiText::temperature(held.temperature));
    // The boxes are refilled after the restore. Their helpers block the boxes' own signals, so
    // _engine keeps the loaded provider and model.
    fillProviders(_provider, held.provider);
    fillModelChoices();
}

QCoro::Task<> AiAgentsScreen::handleSave()
{
    // While a save is running a second click does nothing. The busy flag passed below points at
    // this same field.
    if (_saving)
        co_return;
    Action::Steps steps;
    steps.busy = _save;
    steps.busyText = QStringLiteral("Saving...");
    steps.busyFlag = &_saving;
    steps.successText = QStringLiteral("AI Business Agent settings saved.");
    steps.successTone = MessageBar::Tone::plain;
    steps.barMs = kAiBarMs;
    // saveEngine takes its settings by value, so the request carries _engine as it is at this
    // moment; later edits in the form do not change it.
    co_await Action::run(this, AiAgentsRepository::saveEngine(_engine), std::move(steps));
}

// --- the sandbox -----------------------------------------------------------------------------

void AiAgentsScreen::showTestSandbox()
{
    if (_sheet)
        _sheet->dismiss();
    auto* sheet = new BottomSheet(this);
    _sheet = sheet;
    sheet->setObjectName(QStringLiteral("sandboxSheet"));
    sheet->panel()->setProperty("pageAccent", Palette::toneKey(ToneName::violet));

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* flask = new QLabel;
    flask->setPixmap(Icons::pixmap(QStringLiteral("flask"), Palette::violet, 24, flask->devicePixelRatioF()));
    head->addWidget(flask);
    head->addWidget(Labels::plain(QStringLiteral("AI Sandbox Live Tester"), QStringLiteral("title")), 1);
    sheet->body()->addLayout(head);
    // The line names the provider and model that _engine holds when the sheet opens, including any
    // unsaved edits made on the engine tab.
    QLabel* about = Labels::wrapped(QStringLiteral("Test how the agent responds using provider \"%1\" and model \"%2\".")
                                        .arg(_engine.provider, _engine.model),
                                    QStringLiteral("muted"));
    about->setObjectName(QStringLiteral("sandboxAbout"));
    sheet->body()->addWidget(about);

    auto* ask = new QHBoxLayout;
    ask->setSpacing(10);
    auto* question = new QLineEdit;
    question->setObjectName(QStringLiteral("sandboxQuestion"));
    question->setPlaceholderText(QStringLiteral("Type a sample customer question..."));
    ask->addWidget(question, 1);
    // The button gets no handler at construction. setOnPressed below gives it the same call that
    // Enter in the question field makes.
    auto* simulateButton = new CorvaniButton(QStringLiteral("Simulate Query"), {});
    simulateButton->setObjectName(QStringLiteral("simulateButton"));
    simulateButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    simulateButton->setMinimumWidth(170);
    ask->addWidget(simulateButton);
    sheet->body()->addLayout(ask);

    auto* result = new QFrame;
    result->setObjectName(QStringLiteral("sandboxResultBox"));
    result->setProperty("box", Palette::toneKey(ToneName::violet));
    auto* resultColumn = new QVBoxLayout(result);
    resultColumn->setContentsMargins(14, 12, 14, 12);
    auto* resultHead = new QHBoxLayout;
    auto* robot = new QLabel;
    robot->setPixmap(Icons::pixmap(QStringLiteral("bot"), Palette::violet, 18, robot->devicePixelRatioF()));
    resultHead->addWidget(robot);
    QLabel* resultTitle = Labels::plain(QStringLiteral("Simulated Response"), QStringLiteral("value"));
    resultTitle->setProperty("tone", Palette::toneKey(ToneName::violet));
    resultHead->addWidget(resultTitle, 1);
    resultColumn->addLayout(resultHead);
    QLabel* resultText = Labels::longForm(QString());
    resultText->setObjectName(QStringLiteral("sandboxResult"));
    resultText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultColumn->addWidget(Labels::scrolled(resultText), 1);
    // The result box stays hidden until the first reply arrives.
    result->hide();
    sheet->body()->addWidget(result, 1);

    // The sheet is passed on as a guarded pointer so simulate() can tell, after its wait, whether
    // the sheet has been closed.
    QPointer<BottomSheet> guard(sheet);
    const auto run = [this, guard] { simulate(guard); };
    simulateButton->setOnPressed(run);
    // The sheet is the connection's context, so the Enter connection ends when the sheet is
    // destroyed.
    connect(question, &QLineEdit::returnPressed, sheet, run);
    sheet->open();
    question->setFocus();
}

QCoro::Task<> AiAgentsScreen::simulate(QPointer<BottomSheet> sheet)
{
    // The page is guarded too, because it may be destroyed while the request is pending.
    QPointer<AiAgentsScreen> self(this);
    // The widgets are looked up by object name under the sheet, so these names must match the ones
    // set in showTestSandbox().
    auto* question = sheet ? sheet->findChild<QLineEdit*>(QStringLiteral("sandboxQuestion")) : nullptr;
    auto* button = sheet ? sheet->findChild<CorvaniButton*>(QStringLiteral("simulateButton")) : nullptr;
    const QString prompt = question ? question->text().trimmed() : QString();
    // Nothing is sent for a blank question, such as one of only spaces, which trims to empty.
    // Nothing is sent either while the button's loading state shows an earlier request still
    // pending.
    if (prompt.isEmpty() || button->isLoading())
        co_return;
    button->setLoading(true);
    // The provider and model are read from _engine at the moment the request starts.
    Result<QString> reply = co_await AiAgentsRepository::testConnection(prompt, _engine.provider, _engine.model);
    if (!self || !sheet)
        co_return;  // closed meanwhile
    // The sandbox shows the engine's answer, or why the check failed, in the same place.
    const QString text = reply ? reply.take() : reply.message();
    // The loading state is cleared only after the checks above; if the sheet has gone, its button
    // went with it.
    button->setLoading(false);
    Labels::setText(sheet->findChild<QLabel*>(QStringLiteral("sandboxResult")), text);
    sheet->findChild<QFrame*>(QStringLiteral("sandboxResultBox"))->show();
    sheet->setMaximumPanelWidth(640);  // places the panel again for its new height
}
