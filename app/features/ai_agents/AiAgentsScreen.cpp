/*
 * Builds the AI agents page: two tabs, one listing the service's agent sections as cards and one
 * holding the global engine form, plus a title-bar action that opens the sandbox sheet. load()
 * fetches the engine settings and, through loadSections(), the sections at the same time. Only an
 * engine failure turns the whole page to its error state; a sections failure shows inside the
 * first tab with its own Retry. The first tab switches among four faces in one stacked widget, and
 * showSections() rebuilds every card from _sections after each load, so the cards follow the
 * service and not the user's clicks.
 */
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
// The three known keys each get their own icon and tone. Any other key falls back to the bot icon
// in violet, so every section key still gets a look.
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

// A section's switch and reset: the service's message first, and the list reloaded either way
// (a refused change may still have moved the section on the server).
Action::Steps aiSectionSteps(std::function<void()> reload)
{
    Action::Steps steps;
    steps.preferServiceMessage = true;
    steps.successTone = MessageBar::Tone::success;
    steps.barMs = AiAgentsScreen::kAiBarMs;
    steps.reloadOnFailure = true;
    steps.reload = std::move(reload);
    return steps;
}

}  // namespace

AiAgentsScreen::AiAgentsScreen(QWidget* parent) : DataPage(QStringLiteral("AI Business Agents"), true, parent)
{
    setObjectName(QStringLiteral("AiAgentsScreen"));
    setProperty("pageAccent", Palette::toneKey(ToneName::violet));
    // The action is created with the bot icon and then given the flask pixmap and its text beside
    // it, so the button shows its label and not only an icon.
    QToolButton* sandbox = titleBar()->addAction(QStringLiteral("bot"), QStringLiteral("Live Sandbox"), [this] { showTestSandbox(); });
    sandbox->setObjectName(QStringLiteral("liveSandboxButton"));
    sandbox->setIcon(QIcon(Icons::pixmap(QStringLiteral("flask"), Palette::violet, 20, 2.0)));
    sandbox->setText(QStringLiteral("Live Sandbox"));
    sandbox->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setRefreshable(true);
    // The page-level error panel has its title cleared, so an engine failure shows only the
    // message that load() passes to showError().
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
    // Pages are added in the same order as the tab labels because the tab index selects the page
    // directly: 0 is the agents list, 1 the engine form.
    pages->addWidget(buildSpecializedAgentsTab());
    pages->addWidget(buildGlobalEngineTab());
    column->addWidget(pages, 1);
    connect(_tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    setContent(content);
    // Called last because the load writes into the widgets of both tabs, so they must all exist
    // first.
    reload();
}

AiAgentsScreen::~AiAgentsScreen()
{
    // The header notes that sheets live on the window, so a sheet still open is scheduled for
    // deletion with the page. The guarded pointer is null if the sheet has already gone.
    if (_sheet)
        _sheet->deleteLater();
}

// --- loading ---------------------------------------------------------------------------------

QCoro::Task<> AiAgentsScreen::load()
{
    // Taking a ticket marks any earlier page load as stale. A load that finishes after a newer one
    // has started, or after the page is gone, leaves the screen alone.
    const LatestGuard::Ticket ticket = loads().next();
    showLoading();
    // Both start now and run side by side; the body waits for both.
    QCoro::Task<Result<EngineSettings>> engine = AiAgentsRepository::engine();
    // loadSections() takes its own ticket from _sectionLoads, so the tab's Retry and Refresh can
    // restart just the sections without touching the page-level state.
    QCoro::Task<> sections = loadSections();
    Result<EngineSettings> settings = co_await std::move(engine);
    co_await std::move(sections);
    if (!ticket)
        co_return;
    // Only the engine decides the page's state. loadSections() has already shown any failure of
    // its own inside the first tab, so a sections failure still leaves the page showing its
    // content.
    if (!settings) {
        showError(settings.message());
        co_return;
    }
    // showEngine() must come after this assignment because it copies _engine into the form's
    // widgets.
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
        // On failure the old cards are cleared and showSections() runs first, which makes the
        // empty face current. The error face is chosen after it, so this order decides what the
        // tab shows.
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
    // Retry and Refresh both reload only the sections, never the engine settings.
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

    // All four faces share one stacked widget and are picked with setCurrentWidget, so their order
    // here does not matter.
    for (QWidget* face : {static_cast<QWidget*>(_sectionsLoading), static_cast<QWidget*>(_sectionsError),
                          static_cast<QWidget*>(_sectionsEmpty), _sectionsList})
        _sectionsFaces->addWidget(face);
    return _sectionsFaces;
}

void AiAgentsScreen::showSections()
{
    // takeAt(0) empties the layout from the front. This also removes the stretch added at the end
    // of the previous run, which has no widget and is freed with its item.
    while (QLayoutItem* item = _cards->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Each old card is hidden and detached at once so it leaves the list now. deleteLater
            // puts its destruction off to the event loop, which keeps a card alive while its own
            // click handler may still be running.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    for (const AgentSection& section : _sections)
        _cards->addWidget(buildSectionCard(section));
    // The trailing stretch keeps the cards packed at the top of the scroll column.
    _cards->addStretch(1);
    // An empty list shows the empty face; one or more sections show the scrolling list.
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
    QLabel* name = Labels::plain(section.cardName(), QStringLiteral("subtitle"));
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
    // An ignored horizontal size policy with a 40-pixel floor lets a long model name be cut short
    // instead of widening the card.
    model->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    model->setMinimumWidth(40);
    meta->addWidget(model, 1);
    names->addLayout(meta);
    head->addLayout(names, 1);
    auto* toggle = new Switch(active ? QStringLiteral("Active") : QStringLiteral("Inactive"));
    toggle->setObjectName(QStringLiteral("agentSwitch_%1").arg(section.key));
    toggle->setTone(look.tone);
    toggle->setChecked(active);
    toggle->setEnabled(addressable);
    toggle->setCursor(Qt::PointingHandCursor);
    // active holds the state from when the card was built, so the switch snaps back to the
    // service's last known state. requested is the state the user asked for, and that is what gets
    // sent.
    connect(toggle, &QCheckBox::clicked, this, [this, toggle, key = section.key, active](bool requested) {
        // The switch keeps the service's state; the reload after the request moves it.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(active);
        toggleSection(key, requested);
    });
    head->addWidget(toggle, 0, Qt::AlignTop);
    column->addLayout(head);

    QLabel* description = Labels::longForm(section.cardDescription(), QStringLiteral("muted"));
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
    auto* configure = new QPushButton(Icons::pixmap(QStringLiteral("edit"), Palette::violet, 16, 2.0),
                                      Mnemonics::escaped(QStringLiteral("Configure & Knowledge")));
    configure->setObjectName(QStringLiteral("agentConfigure_%1").arg(section.key));
    configure->setProperty("flat", true);
    configure->setProperty("tone", Palette::toneKey(ToneName::violet));
    configure->setEnabled(addressable);
    // The section is captured by value, so the sheet opens with the data this card was built from
    // even after a reload has replaced _sections.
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
    // The reload refetches only the sections, and the rebuilt card shows the service's real state.
    // A request to turn the agent on (active true) reports "Agent activated." on success.
    Action::Steps steps = aiSectionSteps([this] { loadSections(); });
    steps.successText = active ? QStringLiteral("Agent activated.") : QStringLiteral("Agent deactivated.");
    co_await Action::run(this, AiAgentsRepository::toggleSection(key, active), std::move(steps));
}

void AiAgentsScreen::confirmReset(const QString& key)
{
    auto* dialog = new FormDialog(this, QStringLiteral("Reset to Factory Template?"), QStringLiteral("Reset"));
    dialog->setObjectName(QStringLiteral("resetDialog"));
    // The dialog deletes itself when it closes, whether accepted or not. open() shows it without
    // blocking, so the reset starts only from the accepted signal.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The raw section key, not the agent's display name, is quoted in the question.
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
    // Reset shares the switch's steps, so a refused reset also refetches the list.
    Action::Steps steps = aiSectionSteps([this] { loadSections(); });
    steps.successText = QStringLiteral("Agent reset to default.");
    co_await Action::run(this, AiAgentsRepository::resetSection(key), std::move(steps));
}
