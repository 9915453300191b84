/*
 * Runs a two-tab dialog: the tab strip switches a page stack, and each tab's page is its own stack
 * of faces, with a spinner at 0, an error face at 1 and the content at 2. The numbers tab lists
 * phone numbers as cards. It can make one of them active or sync them, and either success reloads
 * both tabs and calls the caller's callback. The profile tab loads the active number's business
 * profile into limited fields and saves them back. Each tab's loads go through a LatestGuard, so
 * only the newest reply fills its face. `_selectedId` is shared by the cards, the switch and the
 * active marks.
 */
#include "features/whatsapp/screens/WhatsAppPhoneNumbersDialog.h"

#include "core/api/BuildConfig.h"
#include "core/messaging/WhatsAppService.h"
#include "shared/controls/BusyButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/TextInput.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/page/Action.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/Tooltips.h"
#include "shared/page/Layouts.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// A field's count against the limit on what is typed into it (TextInput's typed limit): the
// field refuses what is typed past it, while a longer text that was loaded, or that undo brings
// back, stays whole, its count in red, until the user shortens it.
class ProfileFieldLimit : public QObject {
public:
    // Parented to `edit`, so the field owns the guard. `text` supplies the text to count, which
    // may be the field's whole kept text rather than what it displays.
    ProfileFieldLimit(QWidget* edit, int limit, QLabel* counter, std::function<QString()> text)
        : QObject(edit), _limit(limit), _counter(counter), _text(std::move(text))
    {
        TextInput::setTypedLimit(edit, limit);
        _counter->setProperty("limitCounter", true);
    }
    // Called after every change of the field's text.
    void changed()
    {
        // With the limit at 139, a loaded 150-character text gives "150/139" and sets "over" to
        // true. It goes back to false once the text is 139 characters or fewer.
        const qsizetype now = _text().size();
        Labels::setText(_counter, QStringLiteral("%1/%2").arg(now).arg(_limit));
        Looks::set(_counter, "over", now > _limit ? QStringLiteral("true") : QStringLiteral("false"));
    }

private:
    int _limit;
    QLabel* _counter;
    std::function<QString()> _text;
};

namespace {

// Makes a bold heading label for a form field, using the theme's "strong" role.
QLabel* fieldLabel(const QString& text)
{
    QLabel* label = Labels::plain(text);
    label->setProperty("role", QStringLiteral("strong"));
    return label;
}

// Builds a centred error face with an alert icon, a message label handed back through `text` for
// later filling, and a Retry button that calls `retry`. Object names are derived from
// `objectName`, for example "numbersErrorText" and "numbersErrorRetry".
QWidget* errorFace(const QString& objectName, QLabel** text, std::function<void()> retry)
{
    auto* face = new QWidget;
    face->setObjectName(objectName);
    auto* column = new QVBoxLayout(face);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("alert"), Palette::danger, 40));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    *text = Labels::wrapped(QString(), QStringLiteral("muted"));
    (*text)->setObjectName(objectName + QStringLiteral("Text"));
    (*text)->setAlignment(Qt::AlignCenter);
    column->addWidget(*text);
    auto* button = new QPushButton(Icons::icon(QStringLiteral("refresh"), Palette::ink, 16), QStringLiteral("Retry"));
    button->setObjectName(objectName + QStringLiteral("Retry"));
    // Connected with `face` as context, so the retry lambda stops being called once the face is
    // destroyed.
    QObject::connect(button, &QPushButton::clicked, face, std::move(retry));
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return face;
}

QWidget* spinnerFace()
{
    return new StatePanel(StatePanel::Kind::loading);
}

}  // namespace

// The dialog deletes itself on close, so the returned pointer is only valid while it is open.
// `open()` shows it modally and returns without waiting.
WhatsAppPhoneNumbersDialog* WhatsAppPhoneNumbersDialog::show(QWidget* parent, std::function<void()> onNumbersChanged)
{
    auto* dialog = new WhatsAppPhoneNumbersDialog(parent, std::move(onNumbersChanged));
    dialog->open();
    return dialog;
}

WhatsAppPhoneNumbersDialog::WhatsAppPhoneNumbersDialog(QWidget* parent, std::function<void()> onNumbersChanged)
    : QDialog(parent), _onNumbersChanged(std::move(onNumbersChanged))
{
    setObjectName(QStringLiteral("WhatsAppPhoneNumbersDialog"));
    // Deletes the dialog on close. This is why `show` does not need to keep or free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("sheet", true);  // the theme's dialog surface
    setModal(true);
    setWindowTitle(QStringLiteral("WhatsApp Number & Profile"));
    setMaximumSize(560, 680);
    resize(560, 640);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->addWidget(Icons::badge(QStringLiteral("settings"), Palette::accent, Palette::accentSoft, 40, 20));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    QLabel* title = Labels::plain(QStringLiteral("WhatsApp Number & Profile"), QStringLiteral("title"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    titles->addWidget(title);
    titles->addWidget(Labels::plain(QStringLiteral("Meta Cloud API Phone Identities & Business Information"),
                                    QStringLiteral("muted")));
    head->addLayout(titles, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Palette::muted, 18));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);

    _tabs = new TabStrip;
    _tabs->setObjectName(QStringLiteral("profileTabs"));
    // Tab order must match the order in which the build methods add pages below: index 0 is
    // numbers and index 1 is the profile.
    _tabs->setTabs({QStringLiteral("Phone Numbers"), QStringLiteral("Business Profile")});
    _tabs->setTabIcon(0, Icons::icon(QStringLiteral("phone"), Palette::muted, 16));
    _tabs->setTabIcon(1, Icons::icon(QStringLiteral("briefcase"), Palette::muted, 16));
    column->addWidget(_tabs);
    _pages = new QStackedWidget;
    column->addWidget(_pages, 1);
    // Tab index maps straight to page index, which relies on `buildNumbersPage` running before
    // `buildProfilePage`.
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);

    buildNumbersPage();
    buildProfilePage();
    // Runs after both pages exist, so the buttons already built stop being auto-default. Cards
    // built later get the same treatment in `showNumbers`.
    plainButtons();
    // Both loads start at once and run independently. Each one shows its tab's spinner until its
    // reply arrives.
    loadPhoneNumbers();
    loadBusinessProfile();
}

// A record counts as active if the service marked it selected, or if its id matches the locally
// held current id. Either one alone is enough.
bool WhatsAppPhoneNumbersDialog::isActive(const WhatsAppPhoneNumber& record) const
{
    return record.selected || record.id == _selectedId;
}

// "RED" gives the danger colour and "YELLOW" gives amber. Any other rating, including an empty or
// unknown one, gives the confirm colour.
QColor WhatsAppPhoneNumbersDialog::qualityColour(const QString& rating)
{
    if (rating == u"RED")
        return Palette::dangerDark;
    if (rating == u"YELLOW")
        return Palette::amber;
    return Palette::confirm;
}

// countLine(1) gives "1 Phone Number Configured", while countLine(0) gives "0 Phone Numbers
// Configured" and countLine(3) gives "3 Phone Numbers Configured".
QString WhatsAppPhoneNumbersDialog::countLine(int count)
{
    return QStringLiteral("%1 Phone Number%2 Configured").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

void WhatsAppPhoneNumbersDialog::buildNumbersPage()
{
    _numbersFaces = new QStackedWidget;
    _numbersFaces->setObjectName(QStringLiteral("numbersFaces"));
    // Face indices matter: the spinner is 0 (used by `loadPhoneNumbers`), the error face is 1 and
    // the list is 2.
    _numbersFaces->addWidget(spinnerFace());
    _numbersError = errorFace(QStringLiteral("numbersError"), &_numbersErrorText, [this] { loadPhoneNumbers(); });
    _numbersFaces->addWidget(_numbersError);

    _numbersList = new QWidget;
    _numbersList->setObjectName(QStringLiteral("numbersList"));
    auto* column = new QVBoxLayout(_numbersList);
    column->setContentsMargins(0, 8, 0, 0);
    auto* head = new QHBoxLayout;
    _countLabel = Labels::plain(QString(), QStringLiteral("value"));
    _countLabel->setObjectName(QStringLiteral("numbersCount"));
    head->addWidget(_countLabel, 1);
    _syncButton = new BusyButton(14, Palette::accent);
    _syncButton->setObjectName(QStringLiteral("syncButton"));
    connect(_syncButton, &QPushButton::clicked, this, [this] { syncPhoneNumbers(); });
    head->addWidget(_syncButton);
    column->addLayout(head);
    auto* cardsHost = new QWidget;
    _cards = new QVBoxLayout(cardsHost);
    _cards->setContentsMargins(0, 0, 0, 0);
    _cards->setSpacing(10);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 4, 0);
    innerColumn->addWidget(cardsHost);
    // The trailing stretch inside the scrolled widget keeps a short list of cards at the top
    // instead of spreading them out.
    innerColumn->addStretch(1);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    _numbersFaces->addWidget(_numbersList);
    _pages->addWidget(_numbersFaces);
    // Gives the sync button its idle text and icon before any sync has happened.
    setSyncing(false);
}

// Drives the button's busy look, enabled state, text and icon from one flag. While syncing, the
// icon is cleared so the busy indicator stands alone.
void WhatsAppPhoneNumbersDialog::setSyncing(bool syncing)
{
    _syncing = syncing;
    _syncButton->setBusy(syncing);
    _syncButton->setEnabled(!syncing);
    _syncButton->setText(syncing ? QStringLiteral("Syncing...") : QStringLiteral("Sync from Meta"));
    _syncButton->setIcon(syncing ? QIcon() : Icons::icon(QStringLiteral("sync"), Palette::accent, 16));
}

QCoro::Task<> WhatsAppPhoneNumbersDialog::loadPhoneNumbers()
{
    // Shows the spinner before waiting, so a retry or reload visibly restarts even when the list
    // was already shown.
    _numbersFaces->setCurrentIndex(0);
    const LatestGuard::Ticket ticket = _numberLoads.next();
    Result<WhatsAppPhoneNumbers> reply = co_await WhatsAppService::fetchPhoneNumbers();
    // The ticket fails when a later load on this tab has started or the dialog is gone. In that
    // case this reply must not touch any widgets.
    if (!ticket)
        co_return;
    if (!reply) {
        Labels::setText(_numbersErrorText, reply.message());
        _numbersFaces->setCurrentWidget(_numbersError);
        co_return;
    }
    WhatsAppPhoneNumbers numbers = reply.take();
    // The service's current id replaces the local one, undoing any local id set by a switch.
    _selectedId = numbers.currentId;
    _numbers = std::move(numbers.numbers);
    showNumbers();
}

void WhatsAppPhoneNumbersDialog::showNumbers()
{
    // Removes every existing card before rebuilding, so reloads do not stack duplicate cards.
    Layouts::clear(_cards);
    Labels::setText(_countLabel, countLine(int(_numbers.size())));
    if (_numbers.isEmpty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("noNumbers"));
        auto* column = new QVBoxLayout(empty);
        auto* icon = new QLabel;
        icon->setPixmap(Icons::pixmap(QStringLiteral("phone"), Palette::mutedLight, 40, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        QLabel* text = Labels::wrapped(QStringLiteral("No phone numbers registered in Meta Business Manager."),
                                       QStringLiteral("muted"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* fetch = new QPushButton(Icons::icon(QStringLiteral("sync"), Palette::ink, 16),
                                      QStringLiteral("Fetch Numbers from Meta"));
        fetch->setObjectName(QStringLiteral("fetchNumbersButton"));
        // In the empty state, the fetch button runs the same sync as the header's sync button.
        connect(fetch, &QPushButton::clicked, this, [this] { syncPhoneNumbers(); });
        column->addWidget(fetch, 0, Qt::AlignHCenter);
        _cards->addWidget(empty);
    } else {
        for (const WhatsAppPhoneNumber& record : _numbers)
            _cards->addWidget(numberCard(record));
    }
    // Runs again because the cards just created new "Set Active" and fetch buttons.
    plainButtons();
    _numbersFaces->setCurrentWidget(_numbersList);
}

// Called at the end of the constructor and after each card rebuild, so every push button existing
// at those points is covered.
void WhatsAppPhoneNumbersDialog::plainButtons()
{
    // Return in a field must not also press a button the dialog picked as its default: the
    // focused button answers Return, and the profile's fields save.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
}

// Builds one card: a radio, the number with an ACTIVE pill when active, the verified name, quality
// and id chips, and a "Set Active" button only on inactive cards. The id is copied so the click
// lambdas keep it after `record` is gone.
QWidget* WhatsAppPhoneNumbersDialog::numberCard(const WhatsAppPhoneNumber& record)
{
    const QString id = record.id;
    const bool active = isActive(record);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("numberCard_") + id);
    card->setProperty("active", active);
    card->setProperty("numberCard", true);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    auto* radio = new QRadioButton;
    radio->setObjectName(QStringLiteral("radio_") + id);
    // Auto-exclusivity is off: each card's radio sits in its own layout, and the checked state is
    // set only from `_selectedId`.
    radio->setAutoExclusive(false);
    // The radio is checked only when the id is non-empty and equals the current id. A record with
    // an empty id is never checked, even when no current id is known.
    radio->setChecked(!id.isEmpty() && id == _selectedId);
    Tooltips::setPlain(radio, record.displayNumber);
    connect(radio, &QRadioButton::clicked, this, [this, radio, id] {
        // At click time `_selectedId` still holds the old id, so a clicked inactive radio is
        // unchecked again, and clicking the active one re-checks it. The reload after a successful
        // switch redraws the marks.
        radio->setChecked(id == _selectedId);  // the switch's answer decides what is marked
        selectPhoneNumber(id);
    });
    row->addWidget(radio, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* first = new QHBoxLayout;
    QLabel* number = Labels::plain(record.displayNumber);
    number->setObjectName(QStringLiteral("numberText"));
    number->setProperty("role", QStringLiteral("bold"));
    first->addWidget(number);
    if (active) {
        QLabel* pill = Labels::plain(QStringLiteral("ACTIVE"));
        pill->setObjectName(QStringLiteral("activePill"));
        first->addWidget(pill);
    }
    first->addStretch(1);
    texts->addLayout(first);
    QLabel* name = Labels::plain(record.verifiedName, QStringLiteral("muted"));
    name->setObjectName(QStringLiteral("verifiedName"));
    texts->addWidget(name);
    auto* chips = new QHBoxLayout;
    const QString rating = record.qualityRating;
    const QColor tone = qualityColour(rating);
    QLabel* quality = Labels::plain(QStringLiteral("Quality: ") + rating);
    quality->setObjectName(QStringLiteral("qualityChip"));
    quality->setProperty("tone", AppTheme::hex(tone));
    // The theme colours the chip by its rating; an unknown one reads as green, as its colour does.
    quality->setProperty("rating", rating == u"RED" || rating == u"YELLOW" ? rating : QStringLiteral("GREEN"));
    chips->addWidget(quality);
    QLabel* idChip = Labels::plain(QStringLiteral("ID: ") + id);
    idChip->setObjectName(QStringLiteral("idChip"));
    chips->addWidget(idChip);
    chips->addStretch(1);
    texts->addLayout(chips);
    row->addLayout(texts, 1);
    if (!active) {
        auto* setActive = new QPushButton(QStringLiteral("Set Active"));
        setActive->setObjectName(QStringLiteral("setActive_") + id);
        setActive->setProperty("flat", true);
        setActive->setCursor(Qt::PointingHandCursor);
        connect(setActive, &QPushButton::clicked, this, [this, id] { selectPhoneNumber(id); });
        row->addWidget(setActive, 0, Qt::AlignVCenter);
    }
    return card;
}

// Does nothing when the id is already current. Otherwise it asks the service to switch, and
// `Action::run` shows the success or error message.
QCoro::Task<> WhatsAppPhoneNumbersDialog::selectPhoneNumber(QString id)
{
    if (id == _selectedId)
        co_return;
    // Runs only after the switch succeeds. It sets the local id first, so `isActive` and the
    // radios agree with it even before the reload's reply arrives.
    const auto switched = [this, id] {
        _selectedId = id;
        loadPhoneNumbers();
        // Both tabs reload, and the caller learns the numbers changed.
        loadBusinessProfile();  // the profile belongs to the active number
        if (_onNumbersChanged)
            _onNumbersChanged();
    };
    Action::Steps steps{.successText = QStringLiteral("Active number updated."),
                        .preferServiceMessage = true,
                        .errorFallback = QStringLiteral("Failed to switch active number."),
                        .reload = switched};
    co_await Action::run(this, WhatsAppService::selectPhoneNumber(id), std::move(steps));
}

QCoro::Task<> WhatsAppPhoneNumbersDialog::syncPhoneNumbers()
{
    // Marks the sync busy before the request. The reload step below clears that state whether the
    // request succeeds or fails.
    setSyncing(true);
    Action::Steps steps{.successText = QStringLiteral("Phone numbers synced."),
                        .preferServiceMessage = true,
                        .errorFallback = QStringLiteral("Sync failed."),
                        .reload = [this] { setSyncing(false); },
                        .reloadOnFailure = true};
    const std::optional<bool> synced = co_await Action::run(this, WhatsAppService::syncPhoneNumbers(), std::move(steps));
    // An empty result means the sync did not succeed. In that case neither the reload of the list
    // nor the callback runs.
    if (!synced)
        co_return;
    loadPhoneNumbers();
    if (_onNumbersChanged)
        _onNumbersChanged();
}

void WhatsAppPhoneNumbersDialog::buildProfilePage()
{
    // Same face layout as the numbers tab: spinner at 0, error at 1 and the form at 2, which
    // `loadBusinessProfile` and `showProfileForm` select by index.
    _profileFaces = new QStackedWidget;
    _profileFaces->setObjectName(QStringLiteral("profileFaces"));
    _profileFaces->addWidget(spinnerFace());
    _profileFaces->addWidget(errorFace(QStringLiteral("profileError"), &_profileErrorText, [this] { loadBusinessProfile(); }));

    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("profileForm"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 8, 4, 8);
    column->setSpacing(6);
    column->addWidget(Labels::plain(QStringLiteral("WhatsApp Business Profile Info"), QStringLiteral("subtitle")));
    column->addWidget(Labels::wrapped(
        QStringLiteral("These public details appear on your verified WhatsApp profile card to customers."),
        QStringLiteral("muted")));

    // Lays out a field, then its error line (only for one-line fields, which have a KeptLine),
    // then its right-aligned counter.
    const auto counterRow = [column](QWidget* field, QLabel* counter) {
        column->addWidget(field);
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            column->addWidget(KeptLine::of(edit)->errorLine());
        counter->setAlignment(Qt::AlignRight);
        column->addWidget(counter);
    };
    // The profile's texts are kept whole (KeptLine); the limit counts the whole text.
    const auto lineLimit = [](QLineEdit* edit, int limit, QLabel* counter) {
        KeptLine* kept = KeptLine::of(edit);
        // Counts the kept text, so a stored value longer than the limit shows its true length
        // rather than a clipped one.
        auto* guard = new ProfileFieldLimit(edit, limit, counter, [kept] { return kept->text(); });
        QObject::connect(edit, &QLineEdit::textChanged, guard, [guard] { guard->changed(); });
        // Fills the counter straight away, for example "0/139" on an empty field.
        guard->changed();
        return guard;
    };
    // Each one-line field gets a KeptLine with its own error label. The `KeptLine::of` calls below
    // depend on this being attached first.
    const auto line = [](const QString& name, const QString& hint) {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setPlaceholderText(hint);
        new KeptLine(edit, fieldErrorLabel());
        return edit;
    };

    column->addWidget(fieldLabel(QStringLiteral("About / Status")));
    _about = line(QStringLiteral("aboutField"), QStringLiteral("e.g. Welcome to Moltrix Group Support"));
    auto* aboutCounter = Labels::plain(QString());
    aboutCounter->setObjectName(QStringLiteral("aboutCounter"));
    // About is limited to 139 characters, the address to 256 and the description to 512. Email and
    // website have no counter or limit.
    _aboutLimit = lineLimit(_about, 139, aboutCounter);
    counterRow(_about, aboutCounter);

    column->addWidget(fieldLabel(QStringLiteral("Business Description")));
    _description = new CorvaniTextArea(QStringLiteral("descriptionField"),
                                       QStringLiteral("Detailed description of your products, store or services..."), 2);
    auto* descriptionCounter = Labels::plain(QString());
    descriptionCounter->setObjectName(QStringLiteral("descriptionCounter"));
    _descriptionLimit = new ProfileFieldLimit(_description->edit(), 512, descriptionCounter, [this] { return _description->text(); });
    connect(_description->edit(), &QPlainTextEdit::textChanged, _descriptionLimit, [this] { _descriptionLimit->changed(); });
    // Fills the description counter before any text change, matching what `lineLimit` does for the
    // one-line fields.
    _descriptionLimit->changed();
    counterRow(_description, descriptionCounter);

    column->addWidget(fieldLabel(QStringLiteral("Physical Address")));
    _address = line(QStringLiteral("addressField"), QStringLiteral("e.g. Bengaluru, Karnataka, India"));
    auto* addressCounter = Labels::plain(QString());
    addressCounter->setObjectName(QStringLiteral("addressCounter"));
    _addressLimit = lineLimit(_address, 256, addressCounter);
    counterRow(_address, addressCounter);

    column->addWidget(fieldLabel(QStringLiteral("Customer Support Email")));
    // Placeholders show the build's configured support email and backend origin as examples.
    _email = line(QStringLiteral("emailField"), BuildConfig::supportEmail());
    column->addWidget(_email);
    column->addWidget(KeptLine::of(_email)->errorLine());
    column->addWidget(fieldLabel(QStringLiteral("Business Website URL")));
    _website = line(QStringLiteral("websiteField"), BuildConfig::backendOrigin());
    column->addWidget(_website);
    column->addWidget(KeptLine::of(_website)->errorLine());
    _moreWebsites = Labels::wrapped(QString(), QStringLiteral("muted"));
    _moreWebsites->setObjectName(QStringLiteral("moreWebsites"));
    column->addWidget(_moreWebsites);

    _saveButton = new BusyButton;
    _saveButton->setObjectName(QStringLiteral("saveProfileButton"));
    _saveButton->setProperty("primary", true);
    _saveButton->setText(QStringLiteral("Save Profile to WhatsApp"));
    _saveButton->setIcon(Icons::icon(QStringLiteral("check"), Palette::onAccent, 18));
    connect(_saveButton, &QPushButton::clicked, this, [this] { saveBusinessProfile(); });
    column->addSpacing(8);
    column->addWidget(_saveButton);
    column->addStretch(1);
    // Return in a one-line field saves the form.
    for (QLineEdit* edit : {_about, _address, _email, _website})
        connect(edit, &QLineEdit::returnPressed, this, [this] { saveBusinessProfile(); });

    _profileFaces->addWidget(Layouts::scrollColumn(form, 540));
    _pages->addWidget(_profileFaces);
}

QCoro::Task<> WhatsAppPhoneNumbersDialog::loadBusinessProfile()
{
    // Index 0 is the profile spinner. Index 1 shows the error and index 2 the form.
    _profileFaces->setCurrentIndex(0);
    const LatestGuard::Ticket ticket = _profileLoads.next();
    const Result<WhatsAppBusinessProfile> reply = co_await WhatsAppService::fetchBusinessProfile();
    // A newer profile load, such as the one a number switch starts, makes this reply obsolete.
    if (!ticket)
        co_return;
    if (!reply) {
        Labels::setText(_profileErrorText, reply.message());
        _profileFaces->setCurrentIndex(1);
        co_return;
    }
    showProfileForm(reply.value());
}

// Fills the form from a loaded profile. Only the first website is editable. With websites ["a",
// "b", "c"], the field shows "a", `_otherWebsites` keeps ["b", "c"] and the note reads "Also
// listed: b, c". With no websites, the field is empty and the note is hidden.
void WhatsAppPhoneNumbersDialog::showProfileForm(const WhatsAppBusinessProfile& profile)
{
    // Whole, also when longer than what may be typed.
    KeptLine::of(_about)->setText(profile.about);
    // The description area is set directly, since it has no KeptLine.
    KeptLine::of(_address)->setText(profile.address);
    _description->setText(profile.description);
    KeptLine::of(_email)->setText(profile.email);
    QStringList websites = profile.websites;
    KeptLine::of(_website)->setText(websites.isEmpty() ? QString() : websites.takeFirst());
    _otherWebsites = websites;
    _moreWebsites->setVisible(!websites.isEmpty());
    Labels::setText(_moreWebsites, QStringLiteral("Also listed: ") + websites.join(QStringLiteral(", ")));
    _profileFaces->setCurrentIndex(2);
}

QCoro::Task<> WhatsAppPhoneNumbersDialog::saveBusinessProfile()
{
    // Ignores a second save while one is in progress, such as Return pressed in a field during a
    // click-started save.
    if (_savingProfile)
        co_return;
    _savingProfile = true;
    _saveButton->setEnabled(false);
    _saveButton->setIcon(QIcon());
    // The field edits the first website; the others the profile had go back unchanged.
    QStringList websites;
    // With "  x.org " in the field and ["b"] kept, the list sent is ["x.org", "b"]. With a blank
    // field it is just ["b"], so the first saved site is dropped.
    if (const QString first = KeptLine::of(_website)->text().trimmed(); !first.isEmpty())
        websites << first;
    websites << _otherWebsites;
    // Runs after success and after failure (`reloadOnFailure`). It reopens the button and clears
    // the in-progress flag, so another save is possible.
    const auto saved = [this] {
        _savingProfile = false;
        _saveButton->setEnabled(true);
        _saveButton->setIcon(Icons::icon(QStringLiteral("check"), Palette::onAccent, 18));
    };
    Action::Steps steps{.busy = _saveButton,
                        .busyText = QStringLiteral("Updating Profile..."),
                        .successText = QStringLiteral("Profile saved."),
                        .preferServiceMessage = true,
                        .errorFallback = QStringLiteral("Failed to save."),
                        .reload = saved,
                        .reloadOnFailure = true};
    // All texts are trimmed before sending. The request is built before `Action::run`, which
    // awaits it and shows the busy text on the save button.
    QCoro::Task<Result<bool>> request = WhatsAppService::updateBusinessProfile(
        KeptLine::of(_about)->text().trimmed(), KeptLine::of(_address)->text().trimmed(), _description->text().trimmed(),
        KeptLine::of(_email)->text().trimmed(), websites);
    co_await Action::run(this, std::move(request), std::move(steps));
}
