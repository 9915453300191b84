/*
 * Shows the workspace's synced WhatsApp flows as cards on a data page; each card can be inspected
 * in a bottom sheet and tried in a local three-screen sandbox dialog. Loading goes through runLoad
 * with FlowsRepository::flows, and the reply replaces _flows before showFlows rebuilds every card
 * from it. View Structure opens one sheet at a time, tracked in _sheet, and its Test in Sandbox
 * button dismisses that sheet before opening a FlowSandboxDialog. The dialog keeps its progress in
 * a FlowSandboxState, copies the edit fields into it before every step change and writes the
 * payload whenever the last step shows.
 */
#include "features/flows/InteractiveFlowsScreen.h"

#include "features/flows/FlowsRepository.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/Tooltips.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/Layouts.h"
#include "ui/theme/AppTheme.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace {

using Palette::ToneName;
// Passed to Layouts::scrollColumn as the width for the column of flow cards.
constexpr int kContentMaxWidth = 880;

// A function-local static, so one clock serves every sandbox dialog; while it is empty, showStep
// falls back to the current local time.
std::function<QDateTime()>& sandboxClock()
{
    static std::function<QDateTime()> c;
    return c;
}

// The chip sets no colours itself: its look is left to whatever styling keys on the statusChip
// name and the tag property.
QLabel* chip(const QString& text, ToneName tone)
{
    QLabel* label = Labels::plain(text);
    label->setObjectName(QStringLiteral("statusChip"));
    label->setProperty("tag", Palette::toneKey(tone));
    return label;
}

QLabel* mono(const QString& text)
{
    QLabel* label = Labels::plain(text, QStringLiteral("mono"));
    label->setProperty("tone", Palette::toneKey(ToneName::muted));
    return label;
}

// One numbered row of the outline in the detail sheet. A 28-pixel circle holds the number and is
// top-aligned, so a wrapped subtitle grows downward beside it. The title and muted subtitle take
// the spare width.
QWidget* flowNodeStep(int number, const QString& title, const QString& subtitle)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(12);
    QLabel* circle = Labels::plain(QString::number(number));
    circle->setAlignment(Qt::AlignCenter);
    circle->setFixedSize(28, 28);
    circle->setProperty("role", QStringLiteral("bold"));
    circle->setProperty("tint", Palette::toneKey(ToneName::accent));
    layout->addWidget(circle, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    QLabel* heading = Labels::plain(title, QStringLiteral("value"));
    text->addWidget(heading);
    QLabel* hint = Labels::wrapped(subtitle, QStringLiteral("small"));
    hint->setProperty("tone", Palette::toneKey(ToneName::muted));
    text->addWidget(hint);
    layout->addLayout(text, 1);
    return row;
}

// Wrapped so that a long banner text breaks into lines inside the narrow dialog instead of
// widening it.
QLabel* banner(const QString& text, ToneName tone)
{
    QLabel* label = Labels::wrapped(text, QStringLiteral("strong"));
    label->setObjectName(QStringLiteral("stepBanner"));
    label->setProperty("box", Palette::toneKey(tone));
    return label;
}

}  // namespace

// --- the sandbox -----------------------------------------------------------------------------

void FlowSandboxDialog::setClockForTesting(std::function<QDateTime()> c) { sandboxClock() = std::move(c); }

// Builds all three screens up front in a stacked widget and only switches between them. The edit
// fields start from the FlowSandboxState defaults, so _state must stay declared before _name,
// _phone and _notes for its values to exist when they are read.
FlowSandboxDialog::FlowSandboxDialog(const FlowRecord& flow, QWidget* parent)
    : QDialog(parent), _flow(flow), _steps(new QStackedWidget), _name(new QLineEdit(_state.name)),
      _phone(new QLineEdit(_state.phone)), _notes(new QPlainTextEdit(_state.notes)), _payload(Labels::wrapped({})),
      _back(new QPushButton(QStringLiteral("Back"))), _primary(new QPushButton)
{
    setObjectName(QStringLiteral("flowSandbox"));
    setWindowTitle(QStringLiteral("Flow Sandbox Simulator"));
    setModal(true);
    setProperty("sheet", true);
    setMaximumSize(480, 600);
    resize(480, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    auto* head = new QHBoxLayout;
    auto* flask = new QLabel;
    flask->setPixmap(Icons::pixmap(QStringLiteral("flow"), Palette::accent, 22, devicePixelRatioF()));
    head->addWidget(flask);
    head->addWidget(Labels::plain(QStringLiteral("Flow Sandbox Simulator"), QStringLiteral("subtitle")), 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("sandboxClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Palette::muted, 18));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(close);
    column->addLayout(head);
    QLabel* subtitle = Labels::plain(QStringLiteral("Simulating: ") + flow.name(), QStringLiteral("muted"));
    subtitle->setObjectName(QStringLiteral("sandboxSubtitle"));
    column->addWidget(subtitle);

    // A factory rather than one widget, because a widget can sit in only one place, and each
    // addWidget call needs its own divider.
    const auto divider = [] { return Looks::divider(); };
    column->addWidget(divider());

    // Screen 1: who the customer is.
    auto* first = new QWidget;
    auto* firstLayout = new QVBoxLayout(first);
    firstLayout->setContentsMargins(0, 0, 0, 0);
    firstLayout->addWidget(banner(QStringLiteral("Screen 1 of 3: Customer Information"), ToneName::accent));
    _name->setObjectName(QStringLiteral("sandboxName"));
    _phone->setObjectName(QStringLiteral("sandboxPhone"));
    firstLayout->addWidget(Labels::plain(QStringLiteral("Customer Full Name"), QStringLiteral("caption")));
    firstLayout->addWidget(_name);
    firstLayout->addWidget(Labels::plain(QStringLiteral("WhatsApp Mobile Number"), QStringLiteral("caption")));
    firstLayout->addWidget(_phone);
    firstLayout->addStretch(1);

    // Screen 2: what it is about.
    auto* second = new QWidget;
    auto* secondLayout = new QVBoxLayout(second);
    secondLayout->setContentsMargins(0, 0, 0, 0);
    secondLayout->addWidget(banner(QStringLiteral("Screen 2 of 3: Service Selection"), ToneName::accent));
    secondLayout->addWidget(Labels::plain(QStringLiteral("Select Inquiry Topic:"), QStringLiteral("value")));
    // Parented to the dialog; the group keeps the four radio buttons exclusive, so checking one
    // unchecks the rest.
    auto* topics = new QButtonGroup(this);
    for (int i = 0; i < FlowSandboxState::topics().size(); ++i) {
        const QString topic = FlowSandboxState::topics().at(i);
        // Escaped because Billing & Invoice holds an ampersand, which a button label would
        // otherwise read as a shortcut marker.
        auto* choice = new QRadioButton(Mnemonics::escaped(topic));
        choice->setObjectName(QStringLiteral("topic_%1").arg(i));
        // Only the current topic starts checked. Setting it here, before the toggled connection
        // below, sends no pick back into the state.
        choice->setChecked(topic == _state.topic);
        topics->addButton(choice);
        // The button turning off also emits toggled, with false, and is ignored, so each change of
        // choice picks exactly once.
        connect(choice, &QRadioButton::toggled, this, [this, topic](bool on) {
            if (on)
                _state.pick(topic);
        });
        secondLayout->addWidget(choice);
    }
    _notes->setObjectName(QStringLiteral("sandboxNotes"));
    // Tab moves focus on instead of typing a tab character into the notes.
    _notes->setTabChangesFocus(true);
    // About two lines high: with a 16-pixel line spacing, for example, the box is 2 × 16 + 26 = 58
    // pixels.
    _notes->setFixedHeight(2 * _notes->fontMetrics().lineSpacing() + 26);
    secondLayout->addWidget(Labels::plain(QStringLiteral("Additional Notes"), QStringLiteral("caption")));
    secondLayout->addWidget(_notes);
    secondLayout->addStretch(1);

    // Screen 3: the payload.
    auto* third = new QWidget;
    auto* thirdLayout = new QVBoxLayout(third);
    thirdLayout->setContentsMargins(0, 0, 0, 0);
    thirdLayout->addWidget(banner(QStringLiteral("✓  Flow Execution Completed Successfully!"), ToneName::success));
    thirdLayout->addWidget(Labels::plain(QStringLiteral("Generated Meta Flow Ingress Payload:"), QStringLiteral("value")));
    _payload->setObjectName(QStringLiteral("sandboxPayload"));
    _payload->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _payload->setProperty("role", QStringLiteral("mono"));
    _payload->setProperty("box", Palette::toneKey(ToneName::code));
    thirdLayout->addWidget(_payload);
    thirdLayout->addStretch(1);

    // Each screen sits in its own frameless scroll area, so a screen taller than the 600-pixel cap
    // scrolls instead of squeezing its fields. The stack index therefore equals the step number, 0
    // to 2.
    for (QWidget* step : {first, second, third}) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(step);
        _steps->addWidget(scroll);
    }
    column->addWidget(_steps, 1);
    column->addWidget(divider());

    auto* footer = new QHBoxLayout;
    _back->setObjectName(QStringLiteral("sandboxBack"));
    _back->setProperty("flat", true);
    // Back saves what was typed first, so screen 1 shows the edits again; FlowSandboxState::back
    // moves only from step 1 to step 0.
    connect(_back, &QPushButton::clicked, this, [this] {
        collect();
        _state.back();
        showStep(_state.step);
    });
    footer->addWidget(_back);
    footer->addStretch(1);
    _primary->setObjectName(QStringLiteral("sandboxPrimary"));
    _primary->setProperty("primary", true);
    _primary->setMinimumWidth(160);
    _primary->setDefault(true);
    // The same button advances from steps 0 and 1 and restarts from step 2. A restart resets only
    // the step, so the typed fields and the topic carry over into the next run.
    connect(_primary, &QPushButton::clicked, this, [this] {
        collect();
        if (_state.step == 2)
            _state.restart();
        else
            _state.next();
        showStep(_state.step);
    });
    footer->addWidget(_primary);
    column->addLayout(footer);
    // Showing step 0 sets the first label, hides Back and gives the primary button focus.
    showStep(0);
}

// Called before every step change, so the payload built for step 2 reflects the latest typing.
void FlowSandboxDialog::collect()
{
    _state.name = _name->text();
    _state.phone = _phone->text();
    _state.notes = _notes->toPlainText();
}

// step indexes the labels table directly, so it must stay within 0 to 2, a range that
// FlowSandboxState::next and restart keep.
void FlowSandboxDialog::showStep(int step)
{
    _steps->setCurrentIndex(step);
    // Back shows only on step 1: step 0 has nowhere to return to, and step 2 offers only Restart
    // Test.
    _back->setVisible(_state.canGoBack());
    static const char* const labels[] = {"Next Screen", "Submit Flow", "Restart Test"};
    Mnemonics::setText(_primary, QString::fromLatin1(labels[step]));
    if (step == 2) {
        // Rebuilt each time the step shows, so the time is that of this showing.
        const QDateTime now = sandboxClock() ? sandboxClock()() : QDateTime::currentDateTime();
        Labels::setText(_payload, flowPayloadText(_flow.flowId(), _state, now));
    }
    // Focus returns to the primary button, so Return carries on through the flow.
    _primary->setFocus();
}

// --- the page --------------------------------------------------------------------------------

InteractiveFlowsScreen::InteractiveFlowsScreen(QWidget* parent)
    : DataPage(QStringLiteral("WhatsApp Interactive Flows"), true, parent)
{
    setObjectName(QStringLiteral("InteractiveFlowsScreen"));
    setRefreshable(true);
    errorPanel()->setTitle(QStringLiteral("Unable to Load Interactive Flows"));
    // Shown when a load yields no flows; its button reloads the page.
    setEmptyState(QStringLiteral("node-tree"), QStringLiteral("No interactive flows found"),
                  QStringLiteral("Published Meta WhatsApp Flows synced to your workspace will appear here."),
                  QStringLiteral("Refresh"), [this] { reload(); });
    emptyPanel()->actionButton()->setObjectName(QStringLiteral("emptyRefresh"));

    auto* list = new QWidget;
    // _cards is the layout that showFlows empties and refills on every load, while the list widget
    // itself stays in a column capped at kContentMaxWidth.
    _cards = new QVBoxLayout(list);
    _cards->setContentsMargins(0, 0, 0, 0);
    _cards->setSpacing(12);
    QScrollArea* scroll = Layouts::scrollColumn(list, kContentMaxWidth);
    scroll->setObjectName(QStringLiteral("flowsList"));
    setContent(scroll);
    // The first load starts while the page is being built, so the caller needs no separate call.
    reload();
}

// _sheet is a QPointer, so a sheet that is already gone leaves it null and is skipped; an open one
// is deleted later along with the page.
InteractiveFlowsScreen::~InteractiveFlowsScreen()
{
    if (_sheet)
        _sheet->deleteLater();
}

QCoro::Task<> InteractiveFlowsScreen::load()
{
    // The callback stores and shows the flows, then returns whether any arrived, which tells
    // runLoad the list is non-empty.
    co_await runLoad<std::vector<FlowRecord>>(FlowsRepository::flows(), [this](std::vector<FlowRecord>&& flows) {
        _flows = std::move(flows);
        showFlows();
        return !_flows.empty();
    });
}

void InteractiveFlowsScreen::showFlows()
{
    // Removes every item, the trailing stretch included. Widgets are hidden and detached so they
    // vanish at once, while deleteLater defers their destruction to the event loop rather than
    // freeing them inside the current call.
    while (QLayoutItem* item = _cards->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    // Object names carry the index, for example flowCard_0 and viewStructure_0 for the first flow,
    // so they are unique within one build.
    for (size_t i = 0; i < _flows.size(); ++i) {
        const FlowRecord& flow = _flows[i];
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("flowCard_%1").arg(i));
        card->setProperty("card", true);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 14, 16, 12);
        column->setSpacing(6);
        auto* head = new QHBoxLayout;
        QLabel* name = Labels::plain(flow.name(), QStringLiteral("subtitle"));
        name->setObjectName(QStringLiteral("flowName"));
        // The Ignored horizontal policy lets a long name shrink instead of widening the card and
        // pushing the status chip out.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        head->addWidget(name, 1);
        // The success tone appears only for exactly PUBLISHED; any other status, the DRAFT
        // fallback included, uses the warning tone.
        head->addWidget(chip(flow.status(), flow.published() ? ToneName::success : ToneName::warning));
        column->addLayout(head);
        QLabel* id = mono(QStringLiteral("ID: ") + flow.flowIdText());
        id->setObjectName(QStringLiteral("flowId"));
        column->addWidget(id);
        auto* foot = new QHBoxLayout;
        QLabel* created = Labels::plain(QStringLiteral("Created: ") + flow.createdText(), QStringLiteral("muted"));
        created->setObjectName(QStringLiteral("flowCreated"));
        foot->addWidget(created, 1);
        auto* inspect = new QPushButton(QStringLiteral("View Structure"));
        inspect->setObjectName(QStringLiteral("viewStructure_%1").arg(i));
        // The record is captured by value, so the button keeps showing its own flow after a later
        // load replaces _flows.
        connect(inspect, &QPushButton::clicked, this, [this, flow] { inspectFlowDetails(flow); });
        foot->addWidget(inspect);
        column->addLayout(foot);
        _cards->addWidget(card);
    }
    // The stretch after the cards keeps them packed at the top when they do not fill the column.
    _cards->addStretch(1);
}

// Builds a new sheet on each call with the flow's name and id, a fixed three-node outline that is
// not read from the record, and two actions.
void InteractiveFlowsScreen::inspectFlowDetails(const FlowRecord& flow)
{
    // Only one detail sheet at a time: an open one is dismissed before the new one takes its place
    // in _sheet.
    if (_sheet)
        _sheet->dismiss();
    auto* sheet = new BottomSheet(this);
    _sheet = sheet;
    sheet->setObjectName(QStringLiteral("flowDetailSheet"));
    auto* head = new QHBoxLayout;
    QLabel* name = Labels::plain(flow.name(), QStringLiteral("title"));
    name->setObjectName(QStringLiteral("detailName"));
    head->addWidget(name, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("detailClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Palette::muted, 18));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, sheet, &BottomSheet::dismiss);
    head->addWidget(close);
    sheet->body()->addLayout(head);
    QLabel* id = mono(QStringLiteral("Meta Flow ID: ") + flow.flowIdText());
    id->setObjectName(QStringLiteral("detailFlowId"));
    sheet->body()->addWidget(id);
    QLabel* note = Labels::wrapped(QStringLiteral("Interactive Flows allow native multi-screen form input directly inside "
                                                  "WhatsApp chat without redirecting users to external browsers."));
    note->setProperty("box", Palette::toneKey(ToneName::ink));
    sheet->body()->addWidget(note);
    sheet->body()->addWidget(Labels::plain(QStringLiteral("Flow Screen Nodes Architecture:"), QStringLiteral("value")));
    sheet->body()->addWidget(flowNodeStep(1, QStringLiteral("Initial Screen"), QStringLiteral("Capture customer intent & contact details")));
    sheet->body()->addWidget(flowNodeStep(2, QStringLiteral("Options / Selection"), QStringLiteral("Present choice items or service catalog")));
    sheet->body()->addWidget(flowNodeStep(3, QStringLiteral("Completion / Summary"), QStringLiteral("Confirm submission & trigger CRM sync")));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* test = new QPushButton(QStringLiteral("Test in Sandbox"));
    test->setObjectName(QStringLiteral("testInSandbox"));
    test->setMinimumHeight(44);
    // The sheet is dismissed before the sandbox opens, so the dialog is the only thing left in
    // front of the page.
    connect(test, &QPushButton::clicked, this, [this, sheet, flow] {
        sheet->dismiss();
        launchSandboxSimulator(flow);
    });
    // Sending needs a recipient and a service call the client does not have yet; a button that
    // claimed a dispatch would report something that never happened.
    auto* send = new QPushButton(QStringLiteral("Send to Chat"));
    send->setObjectName(QStringLiteral("sendToChat"));
    send->setProperty("primary", true);
    send->setMinimumHeight(44);
    // Kept visible but disabled, and wrapped in a holder widget that carries the same tooltip, so
    // hovering still explains why.
    send->setEnabled(false);
    send->setToolTip(QStringLiteral("Sending a flow to a chat is not available yet."));
    auto* sendHolder = new QWidget;  // a disabled button shows no tooltip of its own
    Tooltips::setPlain(sendHolder, send->toolTip());
    auto* holderLayout = new QHBoxLayout(sendHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(send);
    buttons->addWidget(test, 1);
    buttons->addWidget(sendHolder, 1);
    sheet->body()->addLayout(buttons);
    // Focus goes to Test in Sandbox, the only action that can take it.
    sheet->open();
    test->setFocus();
}

void InteractiveFlowsScreen::launchSandboxSimulator(const FlowRecord& flow)
{
    auto* dialog = new FlowSandboxDialog(flow, this);
    // open() shows the dialog window-modal and returns at once; WA_DeleteOnClose frees it on
    // close, so nothing here keeps a pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
