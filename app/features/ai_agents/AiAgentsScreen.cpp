#include "features/ai_agents/AiAgentsScreen.h"

#include "core/api/ApiEndpoints.h"
#include "features/ai_agents/AiAgentsRepository.h"
#include "shared/page/Action.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Painting.h"
#include "shared/page/Layouts.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/controls/Switch.h"
#include "shared/controls/Mnemonics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <cmath>

namespace {

using Palette::ToneName;

// A section's icon and tone, by its key.
struct AgentLook {
    QString icon;
    ToneName tone;
};
AgentLook agentLook(const QString& key)
{
    if (key == QLatin1String("sales"))
        return {QStringLiteral("trend"), ToneName::accent};
    if (key == QLatin1String("support"))
        return {QStringLiteral("headset"), ToneName::info};
    if (key == QLatin1String("product"))
        return {QStringLiteral("shopping-bag"), ToneName::amber};
    return {QStringLiteral("bot"), ToneName::violet};
}
const QColor kViolet = Palette::violet;

constexpr int kBarMs = 4000;

// A section's switch and reset: the service's message first, and the list reloaded either way
// (a refused change may still have moved the section on the server).
Action::Steps aiSectionSteps(std::function<void()> reload)
{
    Action::Steps steps;
    steps.preferServiceMessage = true;
    steps.successTone = MessageBar::Tone::success;
    steps.barMs = kBarMs;
    steps.reloadOnFailure = true;
    steps.reload = std::move(reload);
    return steps;
}

QLabel* caption(const QString& text) { return Labels::plain(text, QStringLiteral("caption")); }

QPlainTextEdit* textArea(const QString& objectName, int lines, const QString& text = {})
{
    auto* edit = new QPlainTextEdit(text);
    edit->setObjectName(objectName);
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setFixedHeight(lines * line + 26);
    return edit;
}

// Fills a provider picker: upper-case labels, lower-case keys as data.
void fillProviders(QComboBox* box, const QString& held)
{
    const QSignalBlocker quiet(box);
    box->clear();
    for (const QString& key : AiProviders::choices(held))
        box->addItem(key.toUpper(), key);
    box->setCurrentIndex(box->findData(held));
}

void fillModels(QComboBox* box, const QString& provider, const QString& held)
{
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(AiProviders::modelChoices(provider, held));
    box->setCurrentIndex(qMax(0, box->findText(held)));
}

QLabel* title(const QString& text)
{
    QLabel* label = Labels::plain(text, QStringLiteral("subtitle"));
    return label;
}

}  // namespace

AiAgentsScreen::AiAgentsScreen(QWidget* parent) : DataPage(QStringLiteral("AI Business Agents"), true, parent)
{
    setObjectName(QStringLiteral("AiAgentsScreen"));
    setProperty("pageAccent", Palette::toneKey(ToneName::violet));
    QToolButton* sandbox = titleBar()->addAction(QStringLiteral("bot"), QStringLiteral("Live Sandbox"), [this] { showTestSandbox(); });
    sandbox->setObjectName(QStringLiteral("liveSandboxButton"));
    sandbox->setIcon(QIcon(Icons::pixmap(QStringLiteral("flask"), kViolet, 20, 2.0)));
    sandbox->setText(QStringLiteral("Live Sandbox"));
    sandbox->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setRefreshable(true);
    errorPanel()->setTitle({});

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _tabs = new TabStrip;
    _tabs->setObjectName(QStringLiteral("aiTabs"));
    _tabs->setTabs({QStringLiteral("Specialized Agents"), QStringLiteral("Global Engine")});
    auto* tabRow = new QWidget;
    tabRow->setObjectName(QStringLiteral("aiTabRow"));
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(12, 0, 12, 0);
    tabLayout->addWidget(_tabs);
    tabLayout->addStretch(1);
    column->addWidget(tabRow);
    auto* pages = new QStackedWidget;
    pages->addWidget(buildSpecializedAgentsTab());
    pages->addWidget(buildGlobalEngineTab());
    column->addWidget(pages, 1);
    connect(_tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    setContent(content);
    reload();
}

AiAgentsScreen::~AiAgentsScreen()
{
    if (_sheet)
        _sheet->deleteLater();
}

// --- loading ---------------------------------------------------------------------------------

QCoro::Task<> AiAgentsScreen::load()
{
    const LatestGuard::Ticket ticket = loads().next();
    showLoading();
    // Both start now and run side by side; the body waits for both.
    QCoro::Task<Result<EngineSettings>> engine = AiAgentsRepository::engine();
    QCoro::Task<> sections = loadSections();
    Result<EngineSettings> settings = co_await std::move(engine);
    co_await std::move(sections);
    if (!ticket)
        co_return;
    if (!settings) {
        showError(settings.message());
        co_return;
    }
    _engine = settings.take();
    showEngine();
    showContent();
}

QCoro::Task<> AiAgentsScreen::loadSections()
{
    const LatestGuard::Ticket ticket = _sectionLoads.next();
    _sectionsFaces->setCurrentWidget(_sectionsLoading);
    Result<std::vector<AgentSection>> result = co_await AiAgentsRepository::sections();
    if (!ticket)
        co_return;  // a newer load owns the tab, or the page is gone
    if (!result) {
        _sections.clear();
        showSections();
        _sectionsError->setMessage(result.message());
        _sectionsFaces->setCurrentWidget(_sectionsError);
        co_return;
    }
    _sections = result.take();
    showSections();
}

// --- the Specialized Agents tab --------------------------------------------------------------

QWidget* AiAgentsScreen::buildSpecializedAgentsTab()
{
    _sectionsFaces = new QStackedWidget;
    _sectionsFaces->setObjectName(QStringLiteral("sectionsFaces"));
    _sectionsLoading = new StatePanel(StatePanel::Kind::loading);
    _sectionsLoading->setObjectName(QStringLiteral("sectionsLoading"));
    _sectionsError = new StatePanel(StatePanel::Kind::error);
    _sectionsError->setObjectName(QStringLiteral("sectionsError"));
    _sectionsError->setAction(QStringLiteral("Retry"), [this] { loadSections(); });
    _sectionsError->actionButton()->setObjectName(QStringLiteral("sectionsRetry"));
    _sectionsError->actionButton()->setIcon(Icons::icon(QStringLiteral("refresh"), Palette::ink, 16));
    _sectionsEmpty = new StatePanel(StatePanel::Kind::empty);
    _sectionsEmpty->setObjectName(QStringLiteral("sectionsEmpty"));
    _sectionsEmpty->setIcon(QStringLiteral("hub"));
    _sectionsEmpty->setTitle(QStringLiteral("No specialized AI agents returned by server."));
    _sectionsEmpty->setAction(QStringLiteral("Refresh"), [this] { loadSections(); });
    _sectionsEmpty->actionButton()->setObjectName(QStringLiteral("sectionsRefresh"));

    auto* list = new QWidget;
    _cards = new QVBoxLayout(list);
    _cards->setContentsMargins(0, 0, 0, 0);
    _cards->setSpacing(12);
    _sectionsList = Layouts::scrollColumn(list);
    _sectionsList->setObjectName(QStringLiteral("sectionsList"));

    for (QWidget* face : {static_cast<QWidget*>(_sectionsLoading), static_cast<QWidget*>(_sectionsError),
                          static_cast<QWidget*>(_sectionsEmpty), _sectionsList})
        _sectionsFaces->addWidget(face);
    return _sectionsFaces;
}

void AiAgentsScreen::showSections()
{
    while (QLayoutItem* item = _cards->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    for (const AgentSection& section : _sections)
        _cards->addWidget(buildSectionCard(section));
    _cards->addStretch(1);
    _sectionsFaces->setCurrentWidget(_sections.empty() ? static_cast<QWidget*>(_sectionsEmpty) : _sectionsList);
}

QWidget* AiAgentsScreen::buildSectionCard(const AgentSection& section)
{
    const AgentLook look = agentLook(section.key);
    const QColor lookColour = Palette::tone(look.tone).text;
    const bool active = section.active();
    // A key the endpoint table refuses names no section on the service: nothing may be sent.
    const bool addressable = !ApiEndpoints::segment(section.key).isNull();

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("agentCard_%1").arg(section.key));
    card->setProperty("card", true);
    if (active)
        card->setProperty("cardEdge", Palette::toneKey(look.tone));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(Icons::badge(look.icon, lookColour, Paint::tint(lookColour, 0.12), 40, 10), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    QLabel* name = title(section.cardName());
    name->setObjectName(QStringLiteral("agentName"));
    names->addWidget(name);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(8);
    QLabel* provider = Labels::plain(section.cardProvider().toUpper());
    provider->setObjectName(QStringLiteral("agentProvider"));
    provider->setProperty("tag", Palette::toneKey(ToneName::muted));
    meta->addWidget(provider);
    QLabel* model = Labels::plain(section.cardModel(), QStringLiteral("muted"));
    model->setObjectName(QStringLiteral("agentModel"));
    model->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    model->setMinimumWidth(40);
    meta->addWidget(model, 1);
    names->addLayout(meta);
    head->addLayout(names, 1);
    auto* toggle = new Switch(active ? QStringLiteral("Active") : QStringLiteral("Inactive"));
    toggle->setObjectName(QStringLiteral("agentSwitch_%1").arg(section.key));
    toggle->setChecked(active);
    toggle->setEnabled(addressable);
    toggle->setCursor(Qt::PointingHandCursor);
    connect(toggle, &QCheckBox::clicked, this, [this, toggle, key = section.key, active](bool requested) {
        // The switch keeps the service's state; the reload after the request moves it.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(active);
        toggleSection(key, requested);
    });
    head->addWidget(toggle, 0, Qt::AlignTop);
    column->addLayout(head);

    QLabel* description = Labels::wrapped(section.cardDescription(), QStringLiteral("muted"));
    description->setObjectName(QStringLiteral("agentDescription"));
    column->addWidget(description);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* reset = new QPushButton(Icons::icon(QStringLiteral("refresh"), Palette::muted, 16), QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("agentReset_%1").arg(section.key));
    reset->setProperty("flat", true);
    reset->setProperty("tone", Palette::toneKey(ToneName::muted));
    reset->setEnabled(addressable);
    connect(reset, &QPushButton::clicked, this, [this, key = section.key] { confirmReset(key); });
    auto* configure = new QPushButton(Icons::pixmap(QStringLiteral("edit"), kViolet, 16, 2.0),
                                      Mnemonics::escaped(QStringLiteral("Configure & Knowledge")));
    configure->setObjectName(QStringLiteral("agentConfigure_%1").arg(section.key));
    configure->setProperty("flat", true);
    configure->setProperty("tone", Palette::toneKey(ToneName::violet));
    configure->setEnabled(addressable);
    connect(configure, &QPushButton::clicked, this, [this, section] { showConfigureSectionSheet(section); });
    actions->addWidget(reset);
    actions->addWidget(configure);
    column->addLayout(actions);
    // The scroll area would otherwise squeeze the wrapped description out of the card.
    card->setMinimumHeight(card->sizeHint().height());
    return card;
}

QCoro::Task<> AiAgentsScreen::toggleSection(QString key, bool active)
{
    Action::Steps steps = aiSectionSteps([this] { loadSections(); });
    steps.successText = active ? QStringLiteral("Agent activated.") : QStringLiteral("Agent deactivated.");
    co_await Action::run(this, AiAgentsRepository::toggleSection(key, active), std::move(steps));
}

void AiAgentsScreen::confirmReset(const QString& key)
{
    auto* dialog = new FormDialog(this, QStringLiteral("Reset to Factory Template?"), QStringLiteral("Reset"));
    dialog->setObjectName(QStringLiteral("resetDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QLabel* text = Labels::wrapped(QStringLiteral("Are you sure you want to reset the \"%1\" agent to default template? "
                                                  "Any custom prompts will be replaced.")
                                       .arg(key));
    text->setObjectName(QStringLiteral("resetText"));
    dialog->body()->addWidget(text);
    dialog->submitRow()->submitButton()->setProperty("fill", Palette::toneKey(ToneName::danger));
    connect(dialog, &QDialog::accepted, this, [this, key] { resetSection(key); });
    dialog->open();
}

QCoro::Task<> AiAgentsScreen::resetSection(QString key)
{
    Action::Steps steps = aiSectionSteps([this] { loadSections(); });
    steps.successText = QStringLiteral("Agent reset to default.");
    co_await Action::run(this, AiAgentsRepository::resetSection(key), std::move(steps));
}

void AiAgentsScreen::showConfigureSectionSheet(const AgentSection& section)
{
    if (_sheet)
        _sheet->dismiss();
    auto* sheet = new BottomSheet(this);
    _sheet = sheet;
    sheet->setObjectName(QStringLiteral("configureSheet"));
    sheet->panel()->setProperty("pageAccent", Palette::toneKey(ToneName::violet));

    const QString loadedName = section.text("agent_name", "agentName");
    auto* head = new QHBoxLayout;
    QLabel* heading = Labels::plain(
        QStringLiteral("Configure ") + (loadedName.isEmpty() ? section.key.toUpper() : loadedName), QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("configureTitle"));
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(heading, 1);
    auto* active = new Switch(QStringLiteral("Active"));
    active->setObjectName(QStringLiteral("configureActive"));
    active->setChecked(section.active());
    head->addWidget(active);
    sheet->body()->addLayout(head);

    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 8, 0);
    fields->setSpacing(6);
    auto* name = new QLineEdit(loadedName);
    name->setObjectName(QStringLiteral("configureName"));
    fields->addWidget(caption(QStringLiteral("Agent Name")));
    fields->addWidget(name);

    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    auto* providerColumn = new QVBoxLayout;
    auto* provider = new QComboBox;
    provider->setObjectName(QStringLiteral("configureProvider"));
    fillProviders(provider, section.sheetProvider());
    providerColumn->addWidget(caption(QStringLiteral("Provider")));
    providerColumn->addWidget(provider);
    auto* modelColumn = new QVBoxLayout;
    auto* model = new QComboBox;
    model->setObjectName(QStringLiteral("configureModel"));
    fillModels(model, section.sheetProvider(), section.sheetModel());
    modelColumn->addWidget(caption(QStringLiteral("Model")));
    modelColumn->addWidget(model);
    pickers->addLayout(providerColumn, 1);
    pickers->addLayout(modelColumn, 1);
    fields->addLayout(pickers);
    connect(provider, &QComboBox::activated, model, [provider, model] {
        const QString key = provider->currentData().toString();
        fillModels(model, key, AiProviders::firstModel(key));
    });

    QPlainTextEdit* description = textArea(QStringLiteral("configureDescription"), 2, section.text("agent_description", "agentDescription"));
    QPlainTextEdit* instructions = textArea(QStringLiteral("configureInstructions"), 4, section.text("instructions"));
    QPlainTextEdit* company = textArea(QStringLiteral("configureCompanyInfo"), 3, section.text("company_info", "companyInfo"));
    QPlainTextEdit* products = textArea(QStringLiteral("configureProductKnowledge"), 3, section.text("product_knowledge", "productKnowledge"));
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
    scroll->setMinimumHeight(qMin(form->sizeHint().height(), 420));
    sheet->body()->addWidget(scroll, 1);

    SubmitRow* row = sheet->addSubmitRow(QStringLiteral("Save Agent Configuration"), QString());
    row->submitButton()->setMinimumHeight(48);
    const QString key = section.key;
    row->setAction([=, this] {
        const SectionEdit edit{name->text(), description->toPlainText(), provider->currentData().toString(),
                               model->currentText(), instructions->toPlainText(), company->toPlainText(),
                               products->toPlainText(), active->isChecked()};
        return saveSection(sheet, key, edit);
    });
    sheet->open();
    name->setFocus();
}

QCoro::Task<bool> AiAgentsScreen::saveSection(BottomSheet* sheet, QString key, SectionEdit edit)
{
    Action::Steps steps;
    steps.tracked = sheet;  // the page or its sheet gone: nothing to show
    steps.successText = QStringLiteral("Agent configured successfully!");
    steps.successTone = MessageBar::Tone::plain;
    steps.barMs = kBarMs;
    steps.reload = [this] { loadSections(); };
    const std::optional<bool> saved = co_await Action::run(this, AiAgentsRepository::saveSection(key, edit), std::move(steps));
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
    masterLayout->addWidget(Icons::badge(QStringLiteral("bot"), kViolet, Paint::tint(kViolet, 0.12), 44, 11));
    auto* masterText = new QVBoxLayout;
    masterText->setSpacing(2);
    masterText->addWidget(title(QStringLiteral("Autonomous Master AI")));
    _interactions = Labels::plain(QString(), QStringLiteral("muted"));
    _interactions->setObjectName(QStringLiteral("totalInteractions"));
    masterText->addWidget(_interactions);
    masterLayout->addLayout(masterText, 1);
    _enabledSwitch = new Switch(QStringLiteral("Enabled"));
    _enabledSwitch->setObjectName(QStringLiteral("engineEnabled"));
    connect(_enabledSwitch, &QCheckBox::toggled, this, [this](bool on) { _engine.enabled = on; });
    masterLayout->addWidget(_enabledSwitch);
    layout->addWidget(master);
    layout->addSpacing(8);

    _provider = new QComboBox;
    _provider->setObjectName(QStringLiteral("engineProvider"));
    connect(_provider, &QComboBox::activated, this, [this] {
        _engine.provider = _provider->currentData().toString();
        _engine.model = AiProviders::firstModel(_engine.provider);
        fillProviders(_provider, _engine.provider);
        fillModelChoices();
    });
    layout->addWidget(caption(QStringLiteral("AI CLOUD PROVIDER")));
    layout->addWidget(_provider);
    layout->addSpacing(6);

    _model = new QComboBox;
    _model->setObjectName(QStringLiteral("engineModel"));
    connect(_model, &QComboBox::activated, this, [this] { _engine.model = _model->currentText(); });
    layout->addWidget(caption(QStringLiteral("MODEL")));
    layout->addWidget(_model);
    layout->addSpacing(6);

    _prompt = textArea(QStringLiteral("enginePrompt"), 4);
    _prompt->setPlaceholderText(QStringLiteral("Define global baseline behavior across all autonomous interactions..."));
    connect(_prompt, &QPlainTextEdit::textChanged, this, [this] { _engine.systemPrompt = _prompt->toPlainText(); });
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
    _temperature->setRange(0, 10);
    _temperature->setPageStep(1);
    _temperature->setTickPosition(QSlider::TicksBelow);
    connect(_temperature, &QSlider::valueChanged, this, [this](int tenths) {
        _engine.temperature = tenths / 10.0;
        _temperatureText->setText(AiText::temperature(_engine.temperature));
    });
    layout->addWidget(_temperature);
    layout->addSpacing(12);

    _save = new CorvaniButton(QStringLiteral("Save Global Settings"), [this] { handleSave(); });
    _save->setObjectName(QStringLiteral("saveEngineButton"));
    _save->setIcon(Icons::pixmap(QStringLiteral("save"), Palette::onAccent, 18, 2.0));
    _save->setMinimumHeight(48);
    layout->addWidget(_save);
    layout->addStretch(1);
    showEngine();
    return Layouts::scrollColumn(column);
}

void AiAgentsScreen::fillModelChoices() { fillModels(_model, _engine.provider, _engine.model); }

void AiAgentsScreen::showEngine()
{
    const EngineSettings held = _engine;  // the widgets' signals are quiet, the values stay as loaded
    {
        const QSignalBlocker a(_enabledSwitch), b(_prompt), c(_temperature);
        _enabledSwitch->setChecked(held.enabled);
        _prompt->setPlainText(held.systemPrompt);
        _temperature->setValue(qBound(0, int(std::lround(held.temperature * 10)), 10));
    }
    _engine = held;
    _interactions->setText(QStringLiteral("Total Interactions: %1").arg(held.totalInteractions));
    _temperatureText->setText(AiText::temperature(held.temperature));
    fillProviders(_provider, held.provider);
    fillModelChoices();
}

QCoro::Task<> AiAgentsScreen::handleSave()
{
    if (_saving)
        co_return;
    Action::Steps steps;
    steps.busy = _save;
    steps.busyText = QStringLiteral("Saving...");
    steps.busyFlag = &_saving;
    steps.successText = QStringLiteral("AI Business Agent settings saved.");
    steps.successTone = MessageBar::Tone::plain;
    steps.barMs = kBarMs;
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
    flask->setPixmap(Icons::pixmap(QStringLiteral("flask"), kViolet, 24, flask->devicePixelRatioF()));
    head->addWidget(flask);
    head->addWidget(Labels::plain(QStringLiteral("AI Sandbox Live Tester"), QStringLiteral("title")), 1);
    sheet->body()->addLayout(head);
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
    robot->setPixmap(Icons::pixmap(QStringLiteral("bot"), kViolet, 18, robot->devicePixelRatioF()));
    resultHead->addWidget(robot);
    QLabel* resultTitle = Labels::plain(QStringLiteral("Simulated Response"), QStringLiteral("value"));
    resultTitle->setProperty("tone", Palette::toneKey(ToneName::violet));
    resultHead->addWidget(resultTitle, 1);
    resultColumn->addLayout(resultHead);
    QLabel* resultText = Labels::wrapped(QString());
    resultText->setObjectName(QStringLiteral("sandboxResult"));
    resultText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultColumn->addWidget(resultText);
    result->hide();
    sheet->body()->addWidget(result);
    sheet->body()->addStretch(1);

    QPointer<BottomSheet> guard(sheet);
    const auto run = [this, guard] { simulate(guard); };
    simulateButton->setOnPressed(run);
    connect(question, &QLineEdit::returnPressed, sheet, run);
    sheet->open();
    question->setFocus();
}

QCoro::Task<> AiAgentsScreen::simulate(QPointer<BottomSheet> sheet)
{
    QPointer<AiAgentsScreen> self(this);
    auto* question = sheet ? sheet->findChild<QLineEdit*>(QStringLiteral("sandboxQuestion")) : nullptr;
    auto* button = sheet ? sheet->findChild<CorvaniButton*>(QStringLiteral("simulateButton")) : nullptr;
    const QString prompt = question ? question->text().trimmed() : QString();
    if (prompt.isEmpty() || button->isLoading())
        co_return;
    button->setLoading(true);
    const QString text = co_await AiAgentsRepository::testConnection(prompt, _engine.provider, _engine.model);
    if (!self || !sheet)
        co_return;  // closed meanwhile
    button->setLoading(false);
    sheet->findChild<QLabel*>(QStringLiteral("sandboxResult"))->setText(text);
    sheet->findChild<QFrame*>(QStringLiteral("sandboxResultBox"))->show();
    sheet->setMaximumPanelWidth(640);  // places the panel again for its new height
}
