/*
 * Shows one lead as a scrolling column that is rebuilt from its JSON on each load: a summary with
 * value, priority, source and a convert button, a wrapping row of stage chips, the linked contact
 * with a chat button, follow-up cards and notes. _loadDetail fetches through LeadsRepository,
 * stores the JSON in _lead and calls build, which clears the column and adds every section again,
 * so _convert, _chat and _badge point into the current build only. Stage moves and conversion go
 * through runAction, which reloads on success. Deletion leaves the page instead. The yes/no
 * questions come from askLead dialogs that act only when accepted.
 */
#include "features/leads/LeadDetailScreen.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/leads/LeadRecords.h"
#include "features/leads/LeadsRepository.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/Chips.h"
#include "shared/controls/FlowLayout.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/TitleBar.h"
#include "shared/page/Action.h"
#include "shared/page/Layouts.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Milliseconds the conversion and follow-up messages stay on screen.
constexpr int kLeadMessageMs = 4000;
using Palette::ToneName;

// A missing key and a null value both give the fallback. Any other value, string or not, is turned
// into text by cjson::toText.
QString leadText(const Json& object, const char* key, const QString& fallback = {})
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    return cjson::toText(*it);
}

// Returns the card and hands its inner layout back through inner, so the caller fills the card.
// WA_StyledBackground lets a stylesheet paint the background of a plain QWidget marked with the
// card property.
QWidget* leadCard(QVBoxLayout** inner)
{
    auto* card = new QWidget;
    card->setProperty("card", true);
    card->setAttribute(Qt::WA_StyledBackground);
    *inner = new QVBoxLayout(card);
    (*inner)->setContentsMargins(16, 14, 16, 14);
    (*inner)->setSpacing(10);
    return card;
}

// A pill in a tone's colours, or filled with it.
QLabel* leadPill(const QString& text, ToneName tone, bool filled)
{
    QLabel* pill = Labels::plain(text);
    // Sets either the fill or the tag property to the tone's key, so one label can take either
    // style.
    pill->setProperty(filled ? "fill" : "tag", Palette::toneKey(tone));
    return pill;
}

// A yes/no question whose confirming button is in `colour`; Cancel holds the focus.
FormDialog* askLead(QWidget* parent, const QString& name, const QString& title, const QString& text, const QString& confirm,
                    ToneName tone, std::function<void()> onYes)
{
    // The dialog deletes itself when closed. onYes is connected with parent as its context, so it
    // does not run once the parent is gone. Cancel gets the focus after open, so keyboard
    // activation starts on Cancel rather than on the confirming button.
    auto* dialog = new FormDialog(parent, title, confirm);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->body()->addWidget(Labels::wrapped(text));
    Looks::setFill(dialog->submitRow()->submitButton(), tone);
    QObject::connect(dialog, &QDialog::accepted, parent, std::move(onYes));
    dialog->open();
    dialog->submitRow()->cancelButton()->setFocus();
    return dialog;
}

}  // namespace

// --- LeadFollowUpDialog ----------------------------------------------------------------------

LeadFollowUpDialog::LeadFollowUpDialog(QWidget* parent, const QString& leadUid)
    : FollowUpDialog(parent,
                     {QStringLiteral("Follow-Up Title *"), QStringLiteral("e.g. Call to finalize order terms"), QStringLiteral("Notes")},
                     [leadUid](QString title, QString when, QString notes) {
                         // The callback sends the dialog's title, time and notes for the captured
                         // lead uid and returns the repository's request to FollowUpDialog.
                         return LeadsRepository::scheduleFollowUp(leadUid, title, when, notes);
                     })
{
    setObjectName(QStringLiteral("leadFollowUpDialog"));
    // Closing while the request runs leaves its answer unread: no message, no reload.
    submitRow()->setCancellableWhileBusy(true);
}

// --- LeadDetailScreen ------------------------------------------------------------------------

LeadDetailScreen::LeadDetailScreen(const QString& leadUid, QWidget* parent)
    : DataPage(QStringLiteral("Lead Profile"), true, parent), _leadUid(leadUid), _column(new QWidget),
      _layout(new QVBoxLayout(_column))
{
    setObjectName(QStringLiteral("LeadDetailScreen"));
    // The title bar's delete action opens the confirmation. It stays hidden until _loadDetail has
    // a lead to show.
    _delete = titleBar()->addAction(QStringLiteral("trash"), QStringLiteral("Delete Lead"), [this] { _confirmDelete(); });
    _delete->setObjectName(QStringLiteral("deleteLeadButton"));
    _delete->setIcon(Icons::icon(QStringLiteral("trash"), Palette::danger, 20));
    _delete->hide();
    _layout->setContentsMargins(16, 16, 16, 24);
    _layout->setSpacing(14);
    setContent(Layouts::scrollColumn(_column, 760));
    reload();
}

// DataPage's load hook forwards to _loadDetail, which is public so it can also be called directly.
QCoro::Task<> LeadDetailScreen::load() { return _loadDetail(); }

QCoro::Task<> LeadDetailScreen::_loadDetail()
{
    // Of overlapping loads only the latest applies.
    const LatestGuard::Ticket ticket = loads().next();
    // Resetting the title and hiding delete before the request means a failed reload shows neither
    // the old lead's title nor a delete action for it.
    titleBar()->setTitle(QStringLiteral("Lead Profile"));
    _delete->hide();
    showLoading();
    Result<Json> result = co_await LeadsRepository::detail(_leadUid);
    // A ticket that is no longer the latest drops its result. For example, if a stage move reloads
    // while an earlier load is still running, only the later response builds the page.
    if (!ticket)
        co_return;
    // On failure _lead still holds the previous lead, but the page shows the error and delete
    // stays hidden.
    if (!result) {
        showError(result.message());
        co_return;
    }
    // take moves the JSON out of the result into _lead, and build reads it from there.
    _lead = result.take();
    build();
    titleBar()->setTitle(leadText(*_lead, "title", QStringLiteral("Lead Details")));
    _delete->show();
    showContent();
}

// Looks up the chip by object name, "stage_" plus the key; for example, "new_lead" finds
// "stage_new_lead".
QPushButton* LeadDetailScreen::stageChip(const QString& key) const
{
    // Chips of an earlier build wait hidden for their deletion.
    for (QPushButton* chip : _column->findChildren<QPushButton*>(QStringLiteral("stage_") + key))
        if (!chip->isHidden())
            return chip;
    return nullptr;
}

void LeadDetailScreen::build()
{
    // Resetting _convert and _chat before rebuilding keeps them null when the new lead is
    // converted and gets no convert button, or has no contact object.
    Layouts::clear(_layout);
    _convert = nullptr;
    _chat = nullptr;
    const Json& lead = *_lead;
    // A lead without a stage is treated as "new_lead", so that chip is the current one.
    const QString stage = leadText(lead, "stage", QStringLiteral("new_lead"));

    addSummary(lead, stage);
    addStageChips(stage);
    addContact(lead);
    addFollowUps(lead);
    addNotes(lead);
    _layout->addStretch(1);
}

// The summary card.
void LeadDetailScreen::addSummary(const Json& lead, const QString& stage)
{
    QVBoxLayout* summary = nullptr;
    QWidget* summaryCard = leadCard(&summary);
    summaryCard->setObjectName(QStringLiteral("leadSummary"));
    auto* headingRow = new QHBoxLayout;
    QLabel* heading = Labels::wrapped(leadText(lead, "title", QStringLiteral("Lead")), QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("leadHeading"));
    headingRow->addWidget(heading, 1);
    // _badge keeps the stage pill so stageBadge can return it.
    _badge = leadPill(LeadStage::shownKey(stage), ToneName::accent, true);
    _badge->setObjectName(QStringLiteral("stageBadge"));
    headingRow->addWidget(_badge, 0, Qt::AlignTop);
    summary->addLayout(headingRow);
    auto* figures = new QHBoxLayout;
    // Adds one caption-and-value column to figures with equal stretch. A money value also gets the
    // heading role and the accent tone on top of the value style.
    const auto figure = [&](const QString& caption, const QString& value, const QString& name, bool money) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(Labels::plain(caption, QStringLiteral("muted")));
        QLabel* shown = Labels::plain(value, QStringLiteral("value"));
        shown->setObjectName(name);
        if (money)
        {
            shown->setProperty("role", QStringLiteral("heading"));
            shown->setProperty("tone", Palette::toneKey(ToneName::accent));
        }
        box->addWidget(shown);
        figures->addLayout(box, 1);
    };
    // A missing or null value is shown as LeadMoney's text for 0.
    const auto value = lead.find("value");
    figure(QStringLiteral("Opportunity Value"), LeadMoney::valueText(value == lead.end() || value->is_null() ? Json(0) : *value),
           QStringLiteral("leadValue"), true);
    // Priority and source fall back to "medium" and "direct" and are shown in upper case, so
    // "medium" appears as "MEDIUM".
    figure(QStringLiteral("Priority"), leadText(lead, "priority", QStringLiteral("medium")).toUpper(), QStringLiteral("leadPriority"),
           false);
    figure(QStringLiteral("Source"), leadText(lead, "source", QStringLiteral("direct")).toUpper(), QStringLiteral("leadSource"), false);
    summary->addLayout(figures);
    // A converted lead gets no convert button, so _convert stays null from build.
    if (stage != QLatin1String("converted")) {
        _convert = new QPushButton(Icons::icon(QStringLiteral("check-circle"), Palette::onAccent, 18),
                                   QStringLiteral("Convert Opportunity to Customer"));
        _convert->setObjectName(QStringLiteral("convertButton"));
        _convert->setMinimumHeight(46);
        _convert->setAutoDefault(true);
        Looks::setFill(_convert, ToneName::confirm);
        connect(_convert, &QPushButton::clicked, this, [this] { _convertToCustomer(); });
        summary->addWidget(_convert);
    }
    _layout->addWidget(summaryCard);
}

// The stage progression: every stage but the current one is a move.
void LeadDetailScreen::addStageChips(const QString& stage)
{
    _layout->addWidget(Labels::plain(QStringLiteral("Stage Progression"), QStringLiteral("subtitle")));
    // The chips wrap, so every stage shows whole at any width.
    auto* chips = new QWidget;
    auto* chipRow = new FlowLayout(chips, 8);
    chipRow->setContentsMargins(0, 0, 0, 4);
    // Every stage in LeadStage::all gets a chip. The current one is checked, disabled and filled,
    // so it cannot be clicked. Each other chip captures its own key by value and passes it to
    // _updateStage.
    for (const LeadStage& s : LeadStage::all()) {
        auto* chip = new ChipButton(LeadStage::chipLabel(s.key));
        chip->setObjectName(QStringLiteral("stage_") + s.key);
        chip->setProperty("chip", true);
        chip->setAutoDefault(true);
        chip->setCursor(Qt::PointingHandCursor);
        const bool current = s.key == stage;
        chip->setChecked(current);
        chip->setEnabled(!current);
        if (current)
            chip->setProperty("fill", Palette::toneKey(ToneName::accent));
        connect(chip, &QPushButton::clicked, this, [this, key = s.key] { _updateStage(key); });
        chipRow->addWidget(chip);
    }
    _layout->addWidget(chips);
}

// The linked contact.
void LeadDetailScreen::addContact(const Json& lead)
{
    // Only an object counts as a contact. Otherwise no heading, card or chat button is made, and
    // _chat stays null.
    const auto contact = lead.find("contact");
    if (contact != lead.end() && contact->is_object()) {
        _layout->addWidget(Labels::plain(QStringLiteral("Linked Customer Contact"), QStringLiteral("subtitle")));
        QVBoxLayout* inner = nullptr;
        QWidget* card = leadCard(&inner);
        card->setObjectName(QStringLiteral("leadContact"));
        auto* row = new QHBoxLayout;
        auto* avatar = new QLabel;
        avatar->setPixmap(Icons::pixmap(QStringLiteral("user"), Palette::accent, 28, devicePixelRatioF()));
        row->addWidget(avatar);
        auto* names = new QVBoxLayout;
        QLabel* name = Labels::plain(leadText(*contact, "name", QStringLiteral("Contact")), QStringLiteral("value"));
        name->setObjectName(QStringLiteral("contactName"));
        names->addWidget(name);
        QLabel* phone = Labels::plain(leadText(*contact, "phone"), QStringLiteral("muted"));
        phone->setObjectName(QStringLiteral("contactPhone"));
        names->addWidget(phone);
        row->addLayout(names, 1);
        _chat = new QPushButton(Icons::icon(QStringLiteral("chat"), Palette::onAccent, 20), QString());
        _chat->setObjectName(QStringLiteral("chatButton"));
        _chat->setToolTip(QStringLiteral("Open WhatsApp Chat"));
        _chat->setAccessibleName(QStringLiteral("Open WhatsApp Chat"));
        _chat->setFixedSize(44, 44);
        _chat->setAutoDefault(true);
        _chat->setProperty("round", true);
        Looks::setFill(_chat, ToneName::whatsApp);
        // The chat button goes through openChat, which reads the contact again from _lead rather
        // than from this build.
        connect(_chat, &QPushButton::clicked, this, &LeadDetailScreen::openChat);
        row->addWidget(_chat);
        inner->addLayout(row);
        _layout->addWidget(card);
    }
}

// The follow-ups.
void LeadDetailScreen::addFollowUps(const Json& lead)
{
    auto* followHead = new QHBoxLayout;
    followHead->addWidget(Labels::plain(QStringLiteral("Scheduled Follow-Ups"), QStringLiteral("subtitle")), 1);
    auto* add = new QPushButton(Icons::icon(QStringLiteral("plus"), Palette::accent, 18), QStringLiteral("Add Follow-Up"));
    add->setObjectName(QStringLiteral("addFollowUpButton"));
    add->setFlat(true);
    add->setAutoDefault(true);
    add->setProperty("flat", true);
    connect(add, &QPushButton::clicked, this, [this] { _showAddFollowUpDialog(); });
    followHead->addWidget(add);
    _layout->addLayout(followHead);
    // Entries that are not objects are skipped and not counted, so a list containing only such
    // entries still shows the empty-list message.
    const Json followUps = cjson::list(lead, {"follow_ups"});
    int shown = 0;
    for (const Json& task : followUps) {
        if (!task.is_object())
            continue;
        ++shown;
        QVBoxLayout* inner = nullptr;
        QWidget* card = leadCard(&inner);
        card->setObjectName(QStringLiteral("followUpCard"));
        auto* row = new QHBoxLayout;
        auto* alarm = new QLabel;
        alarm->setPixmap(Icons::pixmap(QStringLiteral("alarm"), Palette::accent, 22, devicePixelRatioF()));
        row->addWidget(alarm, 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->addWidget(Labels::wrapped(leadText(task, "title"), QStringLiteral("value")));
        // A missing scheduled_at leaves just "Scheduled: ". A present value goes through the
        // timezone formatter.
        const auto when = task.find("scheduled_at");
        QLabel* scheduled = Labels::plain(
            QStringLiteral("Scheduled: ")
                + (when == task.end() ? QString() : CorvaniTimezoneFormatter::formatDateDisplay(CorvaniTimezoneFormatter::fromJson(*when))),
            QStringLiteral("muted"));
        scheduled->setObjectName(QStringLiteral("followUpWhen"));
        text->addWidget(scheduled);
        row->addLayout(text, 1);
        // A missing status counts as "pending". Only "completed" gets the confirm tone; every
        // other status is amber.
        const QString status = leadText(task, "status", QStringLiteral("pending"));
        const bool done = status == QLatin1String("completed");
        QLabel* pill = leadPill(status.toUpper(), done ? ToneName::confirm : ToneName::amber, false);
        pill->setObjectName(QStringLiteral("followUpStatus"));
        row->addWidget(pill, 0, Qt::AlignTop);
        inner->addLayout(row);
        _layout->addWidget(card);
    }
    if (!shown) {
        QLabel* none = Labels::plain(QStringLiteral("No follow-ups scheduled for this lead."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("noFollowUps"));
        _layout->addWidget(none);
    }
}

// The notes.
void LeadDetailScreen::addNotes(const Json& lead)
{
    const auto notes = lead.find("notes");
    // Notes are shown only when present as a non-empty string. A null, a number or an empty string
    // shows no notes section.
    if (notes != lead.end() && notes->is_string() && !notes->get_ref<const std::string&>().empty()) {
        _layout->addWidget(Labels::plain(QStringLiteral("Opportunity Notes"), QStringLiteral("subtitle")));
        QLabel* box = Labels::longForm(QString::fromStdString(notes->get<std::string>()));
        box->setObjectName(QStringLiteral("leadNotes"));
        Looks::setBox(box, ToneName::ink);
        _layout->addWidget(box);
    }
}

// Sets only the success text, its snackbar tone, its duration and the reload. The remaining
// behaviour comes from the defaults of Action::Steps and Action::run.
QCoro::Task<> LeadDetailScreen::runAction(QCoro::Task<Result<bool>> request, QString done, int ms)
{
    Action::Steps steps;
    steps.successText = done;
    steps.successTone = MessageBar::Tone::snackbar;
    steps.barMs = ms;
    steps.reload = [this] { reload(); };
    co_await Action::run(this, std::move(request), std::move(steps));
}

QCoro::Task<> LeadDetailScreen::_updateStage(QString key)
{
    // The message names the target stage in its shown form from LeadStage::shownKey, and uses
    // MessageBar's default duration.
    return runAction(LeadsRepository::updateStage(_leadUid, key), QStringLiteral("Lead moved to ") + LeadStage::shownKey(key),
                     MessageBar::kDefaultMs);
}

FormDialog* LeadDetailScreen::_convertToCustomer()
{
    // The conversion runs only when the dialog is accepted. Its message stays up for
    // kLeadMessageMs.
    return askLead(this, QStringLiteral("convertLeadDialog"), QStringLiteral("Convert Lead to Customer"),
                   QStringLiteral("Mark this opportunity as converted and promote the contact to an active customer?"),
                   QStringLiteral("Convert"), ToneName::confirm, [this] {
                       runAction(LeadsRepository::convert(_leadUid), QStringLiteral("Lead converted to active customer."), kLeadMessageMs);
                   });
}

FormDialog* LeadDetailScreen::_confirmDelete()
{
    return askLead(this, QStringLiteral("deleteLeadDialog"), QStringLiteral("Delete Lead"),
                   QStringLiteral("Are you sure you want to permanently delete this lead?"), QStringLiteral("Delete"),
                   ToneName::danger, [this] { deleteNow(); });
}

QCoro::Task<> LeadDetailScreen::deleteNow()
{
    // Whatever the answer, and without a bar: the pipeline below reloads and lists what the
    // service kept.
    Action::Steps steps;
    // Both bars are off and reloadOnFailure is set, so the reload step, which here leaves the
    // page, runs after success and failure alike.
    steps.showSuccess = false;
    steps.showError = false;
    steps.reloadOnFailure = true;
    steps.reload = [this] {
        // Pops only while this page is on top, so if the user has already left, or another page is
        // pushed over it, nothing else is popped.
        if (Navigator* nav = Navigator::of(this); nav && nav->current() == this)
            nav->pop();
    };
    QCoro::Task<Result<bool>> request = LeadsRepository::remove(_leadUid);
    co_await Action::run(this, std::move(request), std::move(steps));
}

LeadFollowUpDialog* LeadDetailScreen::_showAddFollowUpDialog()
{
    // The page owns the dialog, which is deleted when closed. Only an accepted dialog reloads the
    // lead and shows the message.
    auto* dialog = new LeadFollowUpDialog(this, _leadUid);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        reload();
        MessageBar::show(this, QStringLiteral("Follow-up scheduled."), MessageBar::Tone::snackbar, kLeadMessageMs);
    });
    dialog->open();
    return dialog;
}

void LeadDetailScreen::openChat()
{
    // Returns quietly when no lead has loaded yet, when the contact is not an object, or when it
    // has no uid.
    if (!_lead)
        return;
    const auto contact = _lead->find("contact");
    if (contact == _lead->end() || !contact->is_object())
        return;
    const QString uid = leadText(*contact, "uid");
    if (uid.isEmpty())
        return;  // nothing the chat could open
    // Passes the contact's uid, its name (or "Contact"), its phone and true to the chat route.
    // Nothing happens when the page has no navigator.
    if (Navigator* nav = Navigator::of(this))
        nav->open(Routes::name::whatsAppChat, Routes::whatsAppChatArgs(uid, leadText(*contact, "name", QStringLiteral("Contact")),
                                                                          leadText(*contact, "phone"), true));
}
