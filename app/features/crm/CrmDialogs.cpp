/*
 * Builds the CRM screen's four dialogs. Three of them, for a new contact, a new tag and an import,
 * are FormDialogs: each constructor lays its fields into body() and passes setAction a coroutine
 * that reads the fields, calls CrmRepository and returns outcome(...) of that call. The
 * new-contact dialog also sets a validator and reruns a duplicate check on every phone or e-mail
 * edit. A LatestGuard makes sure only the newest answer touches the warning. The export dialog is
 * a plain QDialog with three stacked pages (loading, result, failure). Its load() also sits behind
 * a LatestGuard, and copying puts the text on the clipboard, accepts, then emits copied.
 */
#include "features/crm/CrmDialogs.h"

#include "features/crm/ContactsExchange.h"
#include "features/crm/CrmRepository.h"
#include "features/crm/CrmScreen.h"
#include "shared/controls/Chips.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/Tooltips.h"
#include "shared/page/Layouts.h"
#include "shared/platform/Clipboard.h"
#include "ui/theme/AppTheme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace crm {

namespace {

// A caption label that heads a field or list in these forms.
QLabel* crmCaption(const QString& text) { return Labels::plain(text, QStringLiteral("caption")); }

// Where a list the CRM could not read would offer its choices: why there are none.
QLabel* unloadedNote(const QString& objectName, const QString& what)
{
    QLabel* note = Labels::wrapped(what + QStringLiteral(" could not be loaded, so none can be assigned now. Save the contact "
                                                         "without them, or close this and press F5 to load them again."));
    note->setObjectName(objectName);
    note->setProperty("role", QStringLiteral("error"));
    return note;
}

}  // namespace

// --- CreateContactDialog ---------------------------------------------------------------------

CreateContactDialog::CreateContactDialog(CrmScreen* screen)
    : FormDialog(screen, QStringLiteral("Create New Contact"), QStringLiteral("Save Contact")),
      _first(new CorvaniTextField(QStringLiteral("First Name *"), QString())),
      _last(new CorvaniTextField(QStringLiteral("Last Name"), QString())),
      _phone(new CorvaniTextField(QStringLiteral("Phone Number (E.164 auto-normalized) *"), QStringLiteral("e.g. 9876543210"), false,
                                  CorvaniTextField::KeyboardType::phone, QStringLiteral("phone"))),
      _email(new CorvaniTextField(QStringLiteral("Email Address"), QStringLiteral("e.g. customer@example.in"), false,
                                  CorvaniTextField::KeyboardType::emailAddress, QStringLiteral("mail"))),
      _stage(new ChoiceBox), _notes(textArea(QStringLiteral("contactNotes"),
                                                QStringLiteral("e.g. Inquired about enterprise automation package..."), 2)),
      _warning(Labels::wrapped(QString())), _checking(new Spinner(16))
{
    setObjectName(QStringLiteral("createContactDialog"));
    // All fields go into one column that is wrapped in a scroll area further down, so a long form
    // scrolls instead of stretching the dialog.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // Hidden until checkDuplicate finds a match; it is added first so it shows above all fields.
    _warning->setObjectName(QStringLiteral("duplicateWarning"));
    _warning->setProperty("box", Palette::toneKey(Palette::ToneName::warning));
    _warning->hide();
    layout->addWidget(_warning);

    auto* names = new QHBoxLayout;
    _first->setObjectName(QStringLiteral("firstName"));
    _last->setObjectName(QStringLiteral("lastName"));
    names->addWidget(_first, 1);
    names->addWidget(_last, 1);
    layout->addLayout(names);

    auto* phoneRow = new QHBoxLayout;
    _phone->setObjectName(QStringLiteral("phone"));
    phoneRow->addWidget(_phone, 1);
    // Sits at the bottom of the phone row and shows only while a duplicate check is running.
    _checking->setObjectName(QStringLiteral("duplicateSpinner"));
    _checking->hide();
    phoneRow->addWidget(_checking, 0, Qt::AlignBottom);
    layout->addLayout(phoneRow);
    _email->setObjectName(QStringLiteral("email"));
    layout->addWidget(_email);

    // The lists the screen has loaded, as they stand now.
    if (!screen->groups().empty()) {
        // Shown only when the screen holds groups. When there are none and a load failure is
        // recorded, the note takes its place. When the list loaded but is empty, the section is
        // left out and _group stays null, which the action checks.
        auto* group = new ChoiceBox;
        // _group is declared as QComboBox*, so the local ChoiceBox pointer is what gives access to
        // addChoice.
        _group = group;
        _group->setObjectName(QStringLiteral("groupChoice"));
        _group->setPlaceholderText(QStringLiteral("Choose a group"));
        for (const ContactGroup& g : screen->groups())
            group->addChoice(cjson::str(g.row, {"title"}), g.id ? QVariant(*g.id) : QVariant());
        // Nothing is preselected, so the action sends no group until one is chosen. A group
        // without an id carries an invalid QVariant, which the action also skips.
        _group->setCurrentIndex(-1);
        layout->addWidget(crmCaption(QStringLiteral("Assign Group")));
        layout->addWidget(_group);
    } else if (!screen->groupsFailure().isEmpty()) {
        layout->addWidget(crmCaption(QStringLiteral("Assign Group")));
        layout->addWidget(unloadedNote(QStringLiteral("groupsUnloaded"), QStringLiteral("Groups")));
    }

    // Each entry is {label shown, value sent}. With index -1, currentData() is invalid and the
    // action sends an empty stage.
    static const char* const kStages[][2] = {{"New Lead", "new_lead"},   {"Contacted", "contacted"}, {"Interested", "interested"},
                                             {"Qualified", "qualified"}, {"Proposal", "proposal"},   {"Converted Customer", "converted"},
                                             {"Lost", "lost"}};
    _stage->setObjectName(QStringLiteral("stageChoice"));
    _stage->setPlaceholderText(QStringLiteral("Choose a stage"));
    for (const auto& entry : kStages)
        _stage->addChoice(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
    _stage->setCurrentIndex(-1);
    layout->addWidget(crmCaption(QStringLiteral("Lead Stage")));
    layout->addWidget(_stage);

    if (!screen->tags().empty()) {
        // Only tags with an id become chips. The chip key is the id as decimal text, which
        // onTagsChanged parses back with toLongLong.
        _tags = new ChipGroup(ChipGroup::Mode::filter);
        _tags->setObjectName(QStringLiteral("tagChoice"));
        QList<QPair<QString, QString>> chips;
        for (const ContactTag& t : screen->tags())
            if (t.id)
                chips.append({QString::number(*t.id), cjson::str(t.row, {"title"})});
        _tags->setChips(chips);
        layout->addWidget(crmCaption(QStringLiteral("Assign Tags")));
        layout->addWidget(_tags);
        connect(_tags, &ChipGroup::selectionChanged, this, &CreateContactDialog::onTagsChanged);
    } else if (!screen->tagsFailure().isEmpty()) {
        layout->addWidget(crmCaption(QStringLiteral("Assign Tags")));
        layout->addWidget(unloadedNote(QStringLiteral("tagsUnloaded"), QStringLiteral("Tags")));
    }
    layout->addWidget(crmCaption(QStringLiteral("Customer Notes & Requirements")));
    layout->addWidget(_notes);
    layout->addStretch(1);

    QScrollArea* scroll = Layouts::scrollColumn(column, 480);
    scroll->setMinimumWidth(480);
    body()->addWidget(scroll);
    resize(560, 680);

    // Every keystroke in either field starts a new check. Earlier checks still running are made
    // stale through _checks rather than cancelled.
    connect(_phone->controller(), &QLineEdit::textChanged, this, [this] { checkDuplicate(); });
    connect(_email->controller(), &QLineEdit::textChanged, this, [this] { checkDuplicate(); });

    // Both fields are trimmed first, so a name or phone made only of spaces fails.
    setValidator([this] {
        if (_first->text().trimmed().isEmpty() || _phone->text().trimmed().isEmpty())
            return QStringLiteral("First name and phone number are required.");
        return QString();
    });
    setAction([this]() -> QCoro::Task<bool> {
        // The std::nullopt is the group slot, which is filled just below only when a valid group
        // is chosen.
        NewContact contact{_first->text(), _last->text(), _phone->text(), _email->text(), _notes->toPlainText(), std::nullopt,
                           _chosenTags, _stage->currentData().toString()};
        // Needs a chosen item (index >= 0) that also carries an id; toLongLong reads the id back
        // from the QVariant.
        if (_group && _group->currentIndex() >= 0 && _group->currentData().isValid())
            contact.groupId = _group->currentData().toLongLong();
        co_return co_await outcome(CrmRepository::createContact(std::move(contact)));
    });
    // Closing while the save runs leaves its answer unread: no message, no reload.
    submitRow()->setCancellableWhileBusy(true);
}

void CreateContactDialog::onTagsChanged()
{
    // Kept in the order chosen: the chip group only knows chip order.
    QList<qint64> selected;
    for (const QString& key : _tags->selectedKeys())
        selected.append(key.toLongLong());
    // Drops ids that are no longer selected, then appends new ones at the end. For example, with
    // chosen [5,2] and chips selecting 2,5,7, the list becomes [5,2,7]; unticking 5 then gives
    // [2,7].
    _chosenTags.removeIf([&](qint64 id) { return !selected.contains(id); });
    for (qint64 id : selected)
        if (!_chosenTags.contains(id))
            _chosenTags.append(id);
}

// An empty text hides the warning box altogether, not just its text.
void CreateContactDialog::setWarning(const QString& text)
{
    Labels::setText(_warning, text);
    _warning->setVisible(!text.isEmpty());
}

QCoro::Task<> CreateContactDialog::checkDuplicate()
{
    const QString phone = _phone->text().trimmed();
    const QString email = _email->text().trimmed();
    // A phone under 8 characters with no e-mail is not checked. For example, "98765" alone clears
    // the warning, while any e-mail text sends a check even with an empty phone.
    if (phone.size() < 8 && email.isEmpty()) {
        _checks.invalidate();  // an answer still on its way is out of date
        _checking->hide();
        setWarning({});
        co_return;
    }
    // The ticket is taken before the await. A later next() from another edit, or invalidate(),
    // makes it test false when the answer arrives.
    const LatestGuard::Ticket ticket = _checks.next();
    _checking->show();
    const std::optional<DuplicateMatch> match = co_await CrmRepository::checkDuplicate(phone, email);
    if (!ticket)
        co_return;  // a later edit, or the dialog has gone
    // Only the latest check hides the spinner; a stale answer leaves it showing for the newer
    // check still running.
    _checking->hide();
    if (!match)
        co_return;  // a failed check changes nothing
    if (!match->duplicate) {
        setWarning({});
        co_return;
    }
    // Falls back to a generic phrase when the match has no first name.
    const QString name = match->firstName.isEmpty() ? QStringLiteral("existing contact") : match->firstName;
    setWarning(QStringLiteral("Duplicate Alert: Matches %1 in your CRM.").arg(name));
}

// --- CreateTagDialog -------------------------------------------------------------------------

namespace {
// The tag colours on offer, as the service stores them ("#RRGGBB"), with the theme's tone of each.
const std::vector<std::pair<Palette::ToneName, QString>>& tagSwatches()
{
    // Built once, on first use, from the theme's tone text colours as uppercase "#RRGGBB". The
    // order of the tones is the order of the swatches and of colours(), and its first entry is the
    // dialog's default colour.
    static const std::vector<std::pair<Palette::ToneName, QString>> all = [] {
        std::vector<std::pair<Palette::ToneName, QString>> out;
        for (Palette::ToneName t : {Palette::ToneName::teal, Palette::ToneName::info, Palette::ToneName::violet,
                                    Palette::ToneName::orange, Palette::ToneName::dangerDark, Palette::ToneName::confirm})
            out.emplace_back(t, Palette::tone(t).text.name(QColor::HexRgb).toUpper());
        return out;
    }();
    return all;
}
}  // namespace

const QStringList& CreateTagDialog::colours()
{
    // The same colours in the same order, without the tones, so colours().first() is the first
    // swatch.
    static const QStringList all = [] {
        QStringList out;
        for (const auto& swatch : tagSwatches())
            out << swatch.second;
        return out;
    }();
    return all;
}

CreateTagDialog::CreateTagDialog(QWidget* parent)
    : FormDialog(parent, QStringLiteral("Create Customer Tag"), QStringLiteral("Create Tag")),
      _name(new CorvaniTextField(QStringLiteral("Tag Name *"), QStringLiteral("e.g. High Value, Retail, VIP"))),
      _swatches(new QButtonGroup(this)), _colour(colours().first())
{
    // Cancel stays enabled while the tag request runs.
    setObjectName(QStringLiteral("createTagDialog"));
    submitRow()->setCancellableWhileBusy(true);
    _name->setObjectName(QStringLiteral("tagName"));
    body()->addWidget(_name);
    body()->addWidget(crmCaption(QStringLiteral("Tag Color Accent")));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Exclusive checking unchecks the previous swatch; its toggled(false) then clears its tick
    // icon.
    _swatches->setExclusive(true);
    for (const auto& [tone, colour] : tagSwatches()) {
        auto* swatch = new QPushButton;
        // The name is "swatch_" plus the hex digits without "#"; swatch() rebuilds the same name
        // to find the button.
        swatch->setObjectName(QStringLiteral("swatch_") + colour.mid(1));
        swatch->setCheckable(true);
        swatch->setFixedSize(36, 36);
        swatch->setCursor(Qt::PointingHandCursor);
        Tooltips::setPlain(swatch, colour);
        swatch->setIconSize(QSize(18, 18));
        swatch->setProperty("swatch", Palette::toneKey(tone));
        _swatches->addButton(swatch);
        row->addWidget(swatch);
        // colour is captured by value, so each handler keeps its own swatch's colour after the
        // loop moves on.
        connect(swatch, &QPushButton::toggled, this, [this, swatch, colour = colour](bool on) {
            swatch->setIcon(on ? Icons::icon(QStringLiteral("check"), Palette::onAccent, 18) : QIcon());
            if (on)
                _colour = colour;
        });
        // Checked after the connect so that the toggled handler also draws the tick on the default
        // swatch.
        if (colour == _colour)
            swatch->setChecked(true);
    }
    row->addStretch(1);
    body()->addLayout(row);

    // The trimmed name is what gets sent; the colour is whichever swatch was last checked.
    setAction([this]() -> QCoro::Task<bool> {
        const QString title = _name->text().trimmed();
        if (title.isEmpty())
            co_return false;  // nothing to create: no message, no request
        // Cancelled while it runs, the answer changes nothing.
        co_return co_await outcome(CrmRepository::createTag(title, _colour));
    });
}

QPushButton* CreateTagDialog::swatch(const QString& colour) const
{
    // Returns nullptr for a colour that has no swatch.
    return findChild<QPushButton*>(QStringLiteral("swatch_") + colour.mid(1));
}

// --- ImportContactsDialog --------------------------------------------------------------------

ImportContactsDialog::ImportContactsDialog(QWidget* parent)
    : FormDialog(parent, QStringLiteral("Import Contacts (CSV / JSON)"), QStringLiteral("Import Contacts")),
      _pasted(textArea(QStringLiteral("importText"),
                          QStringLiteral("Rahul,Sharma,9876543210,rahul@example.in\nPriya,Nair,919845012345,priya@example.in"), 8))
{
    setObjectName(QStringLiteral("importContactsDialog"));
    setMinimumWidth(520);
    body()->addWidget(Labels::wrapped(
        QStringLiteral("Paste contacts in CSV format (first_name,last_name,phone_number,email) or JSON array of contact objects."),
        QStringLiteral("muted")));
    body()->addWidget(_pasted);
    setAction([this]() -> QCoro::Task<bool> {
        // Parse errors show in the submit row and return false, so no request is sent.
        exchange::ImportResult parsed = exchange::parseImport(_pasted->toPlainText());
        if (!parsed.error.isEmpty()) {
            submitRow()->setError(parsed.error);
            co_return false;
        }
        // Set before the request, so it counts contacts sent even when the import then fails.
        _sent = int(parsed.contacts.size());
        co_return co_await outcome(CrmRepository::importContacts(exchange::importBody(std::move(parsed.contacts))));
    });
}

// --- ExportContactsDialog --------------------------------------------------------------------

ExportContactsDialog::ExportContactsDialog(QWidget* parent)
    : QDialog(parent), _pages(new QStackedWidget), _heading(Labels::plain(QString(), QStringLiteral("title"))),
      _summary(Labels::wrapped(QString())), _preview(new QPlainTextEdit), _failure(new ServiceLabel),
      _copy(new QPushButton(QStringLiteral("Copy CSV to Clipboard"))), _retry(new QPushButton(QStringLiteral("Retry"))),
      _close(new QPushButton(QStringLiteral("Close")))
{
    // The pages are added in the order loading (0), result (1), failure (2); isLoading, load,
    // showExport and showFailure all rely on these indices.
    setObjectName(QStringLiteral("exportContactsDialog"));
    setWindowTitle(QStringLiteral("Export Contacts"));
    setModal(true);
    setProperty("sheet", true);
    setMinimumWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    auto* headingRow = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("download"), Palette::accent, 22, devicePixelRatioF()));
    headingRow->addWidget(icon);
    _heading->setObjectName(QStringLiteral("exportHeading"));
    _heading->setText(QStringLiteral("Export Contacts"));
    headingRow->addWidget(_heading, 1);
    column->addLayout(headingRow);

    auto* loading = new QWidget;
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->addStretch(1);
    loadingRow->addWidget(new Spinner(22));
    loadingRow->addWidget(Labels::plain(QStringLiteral("Exporting CRM Contacts..."), QStringLiteral("muted")));
    loadingRow->addStretch(1);

    auto* result = new QWidget;
    auto* resultColumn = new QVBoxLayout(result);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    _summary->setObjectName(QStringLiteral("exportSummary"));
    resultColumn->addWidget(_summary);
    resultColumn->addWidget(crmCaption(QStringLiteral("Preview (CSV Format):")));
    _preview->setObjectName(QStringLiteral("exportPreview"));
    _preview->setReadOnly(true);
    _preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    _preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    _preview->setFixedHeight(160);
    _preview->setTabChangesFocus(true);
    resultColumn->addWidget(_preview);

    auto* failed = new QWidget;
    auto* failedColumn = new QVBoxLayout(failed);
    failedColumn->setContentsMargins(0, 0, 0, 0);
    _failure->setObjectName(QStringLiteral("exportError"));
    _failure->setProperty("role", QStringLiteral("error"));
    failedColumn->addWidget(_failure);

    _pages->addWidget(loading);
    _pages->addWidget(result);
    _pages->addWidget(failed);
    column->addWidget(_pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _close->setObjectName(QStringLiteral("closeButton"));
    _retry->setObjectName(QStringLiteral("retryButton"));
    _copy->setObjectName(QStringLiteral("copyButton"));
    _copy->setProperty("primary", true);
    _copy->setIcon(Icons::icon(QStringLiteral("copy"), Palette::onAccent, 18));
    // Every button starts visible here. load(), showExport and showFailure then choose which ones
    // show for each page.
    for (QPushButton* b : {_close, _retry, _copy}) {
        b->setAutoDefault(true);
        b->setMinimumHeight(44);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_retry, &QPushButton::clicked, this, [this] { load(); });
    // The text goes to the clipboard and the dialog is accepted before copied is emitted. The
    // count is read into a local before accept().
    connect(_copy, &QPushButton::clicked, this, [this] {
        Clipboard::setText(_text);
        const int count = _count;
        accept();
        emit copied(count);
    });
    // Fetching starts as soon as the dialog is built, so it opens on the loading page.
    load();
}

bool ExportContactsDialog::isLoading() const { return _pages->currentIndex() == 0; }

QCoro::Task<> ExportContactsDialog::load()
{
    // The ticket is taken first, so a Retry pressed while a fetch is running makes the older
    // answer stale.
    const LatestGuard::Ticket ticket = _loads.next();
    _pages->setCurrentIndex(0);
    // While loading there is no button at all, so nothing can be copied or retried halfway.
    for (QPushButton* b : {_close, _retry, _copy})
        b->hide();
    Result<ExportedContacts> result = co_await CrmRepository::exportContacts();
    // A stale or closed load leaves the page and buttons to the newer load.
    if (!ticket)
        co_return;  // closed, or a newer load
    if (!result) {
        showFailure(result.message());
        co_return;
    }
    showExport(result.take());
}

void ExportContactsDialog::showExport(ExportedContacts exported)
{
    // The count shapes the heading and summary; for example, 12 gives "Export Contacts (12
    // contacts)".
    _count = exported.count;
    _text = std::move(exported.text);
    Labels::setText(_heading, QStringLiteral("Export Contacts (%1 contacts)").arg(_count));
    Labels::setText(_summary, QStringLiteral("Successfully retrieved %1 contacts from CRM.").arg(_count));
    _preview->setPlainText(_text);
    _pages->setCurrentIndex(1);
    _close->show();
    _retry->hide();
    _copy->show();
    // Focus goes to Copy, an auto-default button, so Enter copies the export.
    _copy->setFocus();
}

void ExportContactsDialog::showFailure(const QString& message)
{
    // Clears any earlier export, so a failed retry leaves no old text or count behind.
    _text.clear();
    _count = 0;
    _heading->setText(QStringLiteral("Export Contacts"));
    _failure->setText(message);
    _pages->setCurrentIndex(2);
    _close->show();
    _retry->show();
    _copy->hide();
    // Focus goes to Retry, since Copy is hidden on this page.
    _retry->setFocus();
}

}  // namespace crm
