/*
 * Builds the help page as one scrolling column under a title bar: a dark desk card with buttons
 * that open a ticket form or copy the support phone number, an expandable list of common
 * questions, and a diagnostics card whose button copies the report built by
 * support::diagnosticsReport. The ticket form validates its two required fields, locks its inputs
 * and sends the body built by SupportRepository::ticketBody through Action::run. On failure,
 * Action::run hands the message back so the inputs are unlocked and the error is shown in the
 * form.
 */
#include "features/support/HelpSupportScreen.h"

#include "core/api/BuildConfig.h"
#include "features/support/Diagnostics.h"
#include "features/support/SupportRepository.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/page/Action.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/Layouts.h"
#include "shared/platform/Clipboard.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A fixed option: `value` is what the request carries, `label` is what the combo box shows.
struct SupportChoice {
    const char* value;
    const char* label;
};

// Category keys sent with a ticket. showTicketDialog starts on the first entry by passing its
// value as `start`.
const SupportChoice kTicketCategories[] = {
    {"whatsapp", "WhatsApp Cloud API"},          {"billing", "Billing & Invoicing"},
    {"campaigns", "Broadcast Campaigns"},        {"commerce", "Digital Commerce & Orders"},
    {"general", "General Support"},
};
// Priorities in rising order; the ticket dialog starts on "normal".
const SupportChoice kTicketPriorities[] = {
    {"low", "Low - General Query"},
    {"normal", "Normal - Standard Issue"},
    {"high", "High - Feature Disruption"},
    {"urgent", "Urgent - Production Blocker"},
};

// Question and answer pairs. faqEntry indexes into this table and the constructor builds one entry
// per row using std::size, so adding a pair needs no other change.
const char* const kQuestions[][2] = {
    {"How do I verify my Meta WhatsApp Business Account?",
     "In Meta Business Suite, complete Legal Business Verification with registration certificates and configure "
     "2-step verification for your dedicated phone number."},
    {"Why are broadcast message templates rejected by Meta?",
     "Meta enforces strict category guidelines. Marketing messages must have opt-out buttons and must not contain "
     "shortened generic URLs or misleading content."},
    {"How does Cashfree AutoPay recurring subscription work?",
     "Vendors authorize a UPI AutoPay mandate or e-mandate card. Billing occurs automatically upon renewal without "
     "service interruptions."},
};

// Each item keeps its value as item data, which the dialog later reads with currentData. `start`
// is looked up by that data; a value not in `choices` makes findData return -1, and
// setCurrentIndex(-1) leaves the box with nothing selected.
QComboBox* choiceBox(const char* name, const SupportChoice* choices, int count, const char* start)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < count; ++i)
        box->addItem(QString::fromUtf8(choices[i].label), QString::fromLatin1(choices[i].value));
    box->setCurrentIndex(box->findData(QString::fromLatin1(start)));
    return box;
}

// One question that opens to its answer.
QWidget* faqEntry(int index)
{
    auto* entry = new QWidget;
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 4, 0, 4);
    // The question is a checkable tool button whose toggled signal drives the answer's visibility.
    // The hidden answer therefore opens on the first click and closes on the next without any
    // extra state.
    auto* question = new QToolButton;
    // The index in the object names keeps each question and its answer addressable by name.
    question->setObjectName(QStringLiteral("faqQuestion%1").arg(index));
    question->setText(QString::fromUtf8(kQuestions[index][0]));
    question->setCheckable(true);
    question->setAutoRaise(true);
    question->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    question->setIcon(Icons::icon(QStringLiteral("chevron-right"), Palette::muted, 16));
    question->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QLabel* answer = Labels::wrapped(QString::fromUtf8(kQuestions[index][1]), QStringLiteral("muted"));
    answer->setObjectName(QStringLiteral("faqAnswer%1").arg(index));
    answer->setContentsMargins(22, 0, 0, 6);
    answer->setVisible(false);
    QObject::connect(question, &QToolButton::toggled, answer, &QWidget::setVisible);
    column->addWidget(question);
    column->addWidget(answer);
    return entry;
}

}  // namespace

HelpSupportScreen::HelpSupportScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpSupportScreen"));
    // Zero margins and spacing on the outer layout let the title bar and the scroll area meet edge
    // to edge. Everything else goes into `column`, which is wrapped in the scroll area last.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new TitleBar(QStringLiteral("Help & Support Center"), true));

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 24);
    layout->setSpacing(12);

    auto* desk = new QFrame;
    desk->setObjectName(QStringLiteral("supportDesk"));
    Looks::setBox(desk, Palette::ToneName::night);  // the dark desk card
    auto* deskColumn = new QVBoxLayout(desk);
    deskColumn->setContentsMargins(18, 16, 18, 16);
    QLabel* deskTitle = Labels::plain(QStringLiteral("Moltrix Group Support Desk"), QStringLiteral("title"));
    Looks::setTone(deskTitle, Palette::ToneName::onDark);
    deskColumn->addWidget(deskTitle);
    QLabel* deskText = Labels::wrapped(
        QStringLiteral("Direct support for WhatsApp Cloud API onboarding, Cashfree payments, and enterprise AI configuration."));
    Looks::setTone(deskText, Palette::ToneName::mist);
    deskColumn->addWidget(deskText);
    auto* buttons = new QHBoxLayout;
    auto* ticket = new QPushButton(Icons::icon(QStringLiteral("receipt"), Palette::surface, 18), QStringLiteral("Open Ticket"));
    ticket->setObjectName(QStringLiteral("openTicket"));
    ticket->setProperty("primary", true);
    connect(ticket, &QPushButton::clicked, this, &HelpSupportScreen::showTicketDialog);
    auto* whatsapp = new QPushButton(Icons::icon(QStringLiteral("chat"), Palette::surface, 18), QStringLiteral("WhatsApp Us"));
    whatsapp->setObjectName(QStringLiteral("whatsappUs"));
    whatsapp->setProperty("primary", true);
    Looks::setFill(whatsapp, Palette::ToneName::confirm);
    connect(whatsapp, &QPushButton::clicked, this, &HelpSupportScreen::copySupportNumber);
    // Both desk buttons take equal stretch, so they split the row evenly.
    buttons->addWidget(ticket, 1);
    buttons->addWidget(whatsapp, 1);
    deskColumn->addLayout(buttons);
    layout->addWidget(desk);

    layout->addWidget(Labels::plain(QStringLiteral("FREQUENTLY ASKED QUESTIONS"), QStringLiteral("caption")));
    auto* faq = new QFrame;
    faq->setObjectName(QStringLiteral("faqCard"));
    faq->setProperty("card", true);
    auto* faqColumn = new QVBoxLayout(faq);
    faqColumn->setContentsMargins(12, 8, 12, 8);
    // A divider goes only between entries (i > 0), never above the first or below the last.
    for (int i = 0; i < int(std::size(kQuestions)); ++i) {
        if (i > 0)
            faqColumn->addWidget(Looks::divider());
        faqColumn->addWidget(faqEntry(i));
    }
    layout->addWidget(faq);

    auto* diagnostics = new QFrame;
    diagnostics->setProperty("card", true);
    auto* diagColumn = new QVBoxLayout(diagnostics);
    diagColumn->setContentsMargins(18, 12, 18, 12);
    auto* diagHeader = new QHBoxLayout;
    diagHeader->addWidget(Labels::plain(QStringLiteral("SYSTEM DIAGNOSTICS"), QStringLiteral("caption")), 1);
    auto* copy = new QPushButton(Icons::icon(QStringLiteral("copy"), Palette::accent, 16), QStringLiteral("Copy Info"));
    copy->setObjectName(QStringLiteral("copyInfo"));
    copy->setProperty("flat", true);
    connect(copy, &QPushButton::clicked, this, &HelpSupportScreen::copyDiagnostics);
    diagHeader->addWidget(copy);
    diagColumn->addLayout(diagHeader);
    // These lines are fixed when the page is built. The copied report is rebuilt on each click in
    // copyDiagnostics and also carries the OS version and a timestamp.
    diagColumn->addWidget(Labels::plain(QStringLiteral("Build: Corvani OS v%1 (Build %2)")
                                            .arg(BuildConfig::versionName())
                                            .arg(BuildConfig::versionCode())));
    diagColumn->addWidget(Labels::plain(QStringLiteral("OS: windows")));
    diagColumn->addWidget(Labels::plain(QStringLiteral("Domain: %1").arg(BuildConfig::backendOrigin())));
    QLabel* status = Labels::plain(QStringLiteral("Status: Authenticated & Connected to Live Production Backend"));
    status->setObjectName(QStringLiteral("diagnosticsStatus"));
    Looks::setTone(status, Palette::ToneName::confirm);
    diagColumn->addWidget(status);
    layout->addWidget(diagnostics);
    layout->addStretch(1);
    outer->addWidget(Layouts::scrollColumn(column, 600), 1);
}

// Puts the support number from the build configuration on the clipboard and confirms it in a
// four-second bar.
void HelpSupportScreen::copySupportNumber()
{
    Clipboard::setText(BuildConfig::supportPhone());
    MessageBar::show(this, QStringLiteral("WhatsApp support number copied!"), MessageBar::Tone::confirm, 4000);
}

// The clock is cut to whole microseconds to match support::Microseconds. The report is rebuilt on
// every click, so its timestamp is the moment of copying.
void HelpSupportScreen::copyDiagnostics()
{
    const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    Clipboard::setText(support::diagnosticsReport(now, QSysInfo::productVersion()));
    MessageBar::show(this, QStringLiteral("System diagnostics copied to clipboard!"), MessageBar::Tone::success, 4000);
}

void HelpSupportScreen::showTicketDialog()
{
    // The dialog deletes itself when closed, so the widgets captured by the action below live only
    // as long as it does.
    auto* dialog = new FormDialog(this, QStringLiteral("Submit Support Request"), QStringLiteral("Submit Ticket"));
    dialog->setObjectName(QStringLiteral("ticketDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumWidth(460);
    dialog->setHeaderIcon(QStringLiteral("ticket"), Palette::accent);
    dialog->body()->addWidget(Labels::plain(QStringLiteral("Category"), QStringLiteral("subtitle")));
    QComboBox* category = choiceBox("ticketCategory", kTicketCategories, int(std::size(kTicketCategories)), "whatsapp");
    dialog->body()->addWidget(category);
    dialog->body()->addWidget(Labels::plain(QStringLiteral("Priority Level"), QStringLiteral("subtitle")));
    QComboBox* priority = choiceBox("ticketPriority", kTicketPriorities, int(std::size(kTicketPriorities)), "normal");
    dialog->body()->addWidget(priority);
    auto* subject = new CorvaniTextField(QStringLiteral("Subject *"), QStringLiteral("e.g. WhatsApp Template Verification Delay"),
                                         false, CorvaniTextField::KeyboardType::text, {},
                                         [](const QString& text) -> std::optional<QString> {
                                             if (text.trimmed().isEmpty())
                                                 return QStringLiteral("Subject is required");
                                             return std::nullopt;
                                         });
    subject->controller()->setObjectName(QStringLiteral("ticketSubject"));
    dialog->body()->addWidget(subject);
    dialog->body()->addWidget(Labels::plain(QStringLiteral("Detailed Description *"), QStringLiteral("subtitle")));
    QPlainTextEdit* description =
        textArea(QStringLiteral("ticketDescription"), QStringLiteral("Provide detailed context, error logs, or request notes..."), 4);
    dialog->body()->addWidget(description);
    QLabel* descriptionError = fieldErrorLabel();
    descriptionError->setObjectName(QStringLiteral("ticketDescriptionError"));
    dialog->body()->addWidget(descriptionError);
    CorvaniButton* submit = dialog->submitRow()->submitButton();
    submit->setLabelIcon(Icons::icon(QStringLiteral("send"), Palette::onAccent, 18));
    dialog->submitRow()->setBusyText(QStringLiteral("Submitting..."));
    // The coroutine's bool goes back to the dialog: false when validation fails and no request is
    // sent, otherwise whether Action::run produced a value.
    dialog->setAction([this, dialog, subject, description, descriptionError, category, priority]() -> QCoro::Task<bool> {
        // Both fields are checked at once, each message under its own field.
        const bool subjectOk = subject->validate();
        const bool descriptionOk = showFieldError(
            descriptionError, description->toPlainText().trimmed().isEmpty()
                                  ? std::optional<QString>(QStringLiteral("Description is required"))
                                  : std::nullopt);
        if (!subjectOk || !descriptionOk)
            co_return false;
        // Inputs are disabled before the request so they cannot change while it is in flight.
        // onError re-enables the same list and puts the message in the submit row, leaving the
        // dialog open for another try.
        const QList<QWidget*> inputs{subject, description, category, priority};
        for (QWidget* w : inputs)
            w->setEnabled(false);
        Action::Steps steps;
        steps.tracked = dialog;
        steps.successText = QStringLiteral("Support ticket submitted to Central Control Center.");
        steps.preferServiceMessage = true;
        steps.onError = [dialog, inputs](const QString& message) {
            for (QWidget* w : inputs)
                w->setEnabled(true);
            dialog->submitRow()->setError(message);
        };
        // Both texts are trimmed as in validation, so the sent subject and description never begin
        // or end with whitespace.
        const Json body = SupportRepository::ticketBody(subject->text().trimmed(), description->toPlainText().trimmed(),
                                                        category->currentData().toString(), priority->currentData().toString());
        const std::optional<bool> sent = co_await Action::run(this, SupportRepository::submitTicket(body), std::move(steps));
        co_return sent.has_value();
    });
    dialog->open();
    // Focus is set after open() so typing starts in the subject field.
    subject->controller()->setFocus();
}
