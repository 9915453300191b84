/*
 * Runs the platform-settings tab: a form of identity, regional and access controls that loads from
 * the settings part of the governance state and saves back through
 * GovernanceRepository::saveSettings. setPart is the entry point for each load result. It switches
 * a stacked page between the form and a full failure panel, and calls fill on success. fill
 * refreshes only the controls the user has not edited, tracked in _edited by slots on user-only
 * signals. Save stays disabled until a load has answered; send then posts the form's values,
 * applies the saved timezone and forgets the edits.
 */
#include "features/super_admin/governance/GovernanceRepository.h"
#include "features/super_admin/governance/GovernanceTabs.h"
#include "features/super_admin/governance/GovernanceWidgets.h"

#include "core/api/BuildConfig.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/super_admin/AdminWidgets.h"
#include "shared/controls/StatePanels.h"
#include "shared/page/FailureNotice.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Switch.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace GovernanceWidgets;

namespace {

// Each entry pairs a label with a stored value; form() reads the value, so the label text is
// display only.
const QList<Entry> kGovZones = {
    {QStringLiteral("Asia/Kolkata (IST +5:30)"), QStringLiteral("Asia/Kolkata")},
    {QStringLiteral("UTC (+0:00)"), QStringLiteral("UTC")},
    {QStringLiteral("America/New_York (EST)"), QStringLiteral("America/New_York")},
    {QStringLiteral("Europe/London (GMT)"), QStringLiteral("Europe/London")},
    {QStringLiteral("Asia/Dubai (GST +4:00)"), QStringLiteral("Asia/Dubai")},
    {QStringLiteral("Asia/Singapore (SGT +8:00)"), QStringLiteral("Asia/Singapore")},
};
// The currency labels carry the symbol for display, while the code after them is what gets saved.
const QList<Entry> kGovCurrencies = {
    {QStringLiteral("INR (\u20B9)"), QStringLiteral("INR")},
    {QStringLiteral("USD ($)"), QStringLiteral("USD")},
    {QStringLiteral("EUR (\u20AC)"), QStringLiteral("EUR")},
    {QStringLiteral("GBP (\u00A3)"), QStringLiteral("GBP")},
    {QStringLiteral("AED (\u062F.\u0625)"), QStringLiteral("AED")},
};

}  // namespace

GovernanceSettingsTab::GovernanceSettingsTab(QWidget* anchor) : QObject(anchor), _anchor(anchor)
{
    QVBoxLayout* column = nullptr;
    _form = AdminWidgets::scrollingPage(QStringLiteral("platformForm"), column);
    _page = new QStackedWidget;
    _page->setObjectName(QStringLiteral("platformPage"));
    _failure = StatePanel::loadFailure({}, {});
    _page->addWidget(_form);
    _page->addWidget(_failure);
    // The notice's retry runs whatever setPart stored last; before any setPart call it does
    // nothing.
    _notice = new FailureNotice([this] {
        if (_retry)
            _retry();
    });
    column->addWidget(_notice);
    // edited(control) builds a slot that records control as touched by the user, and fill then
    // leaves that control's value alone.
    const auto edited = [this](QObject* control) { return [this, control] { _edited.insert(control); }; };

    QFrame* identity = AdminWidgets::card(QStringLiteral("identityCard"));
    auto* identityColumn = static_cast<QVBoxLayout*>(identity->layout());
    identityColumn->addWidget(Labels::plain(QStringLiteral("Platform Identity & Support"), QStringLiteral("subtitle")));
    _siteName = new CorvaniTextField(QStringLiteral("Platform Brand Name"), QStringLiteral("e.g. Corvani OS"));
    _siteName->setObjectName(QStringLiteral("settingsSiteName"));
    _contactEmail = new CorvaniTextField(QStringLiteral("Support Contact Email"), BuildConfig::supportEmail(), false,
                                         CorvaniTextField::KeyboardType::emailAddress);
    _contactEmail->setObjectName(QStringLiteral("settingsContactEmail"));
    _whatsapp = new CorvaniTextField(QStringLiteral("Official Support WhatsApp Number"), BuildConfig::supportPhone(), false,
                                     CorvaniTextField::KeyboardType::phone);
    _whatsapp->setObjectName(QStringLiteral("settingsWhatsapp"));
    for (CorvaniTextField* field : {_siteName, _contactEmail, _whatsapp}) {
        identityColumn->addWidget(field);
        // textEdited fires only for typing, not for setText, so fill's own writes never mark a
        // field as edited.
        connect(field->controller(), &QLineEdit::textEdited, this, edited(field));
    }
    column->addWidget(identity);

    QFrame* regional = AdminWidgets::card(QStringLiteral("regionalCard"));
    auto* regionalColumn = static_cast<QVBoxLayout*>(regional->layout());
    regionalColumn->addWidget(Labels::plain(QStringLiteral("Regional & Financial Defaults"), QStringLiteral("subtitle")));
    _zone = combo(QStringLiteral("settingsTimezone"), kGovZones);
    _currency = combo(QStringLiteral("settingsCurrency"), kGovCurrencies);
    auto* pair = new QHBoxLayout;
    for (auto [box, label, stretch] : {std::tuple{_zone, QStringLiteral("System Timezone"), 3},
                                       std::tuple{_currency, QStringLiteral("Currency"), 2}}) {
        auto* labelled = new QVBoxLayout;
        labelled->addWidget(Labels::plain(label, QStringLiteral("caption")));
        labelled->addWidget(box);
        pair->addLayout(labelled, stretch);
        // activated, like clicked for the switches below, fires only on user action, so choose()
        // and setChecked in fill are not counted as edits.
        connect(box, &QComboBox::activated, this, edited(box));
    }
    regionalColumn->addLayout(pair);
    column->addWidget(regional);

    QFrame* access = AdminWidgets::card(QStringLiteral("accessCard"));
    auto* accessColumn = static_cast<QVBoxLayout*>(access->layout());
    accessColumn->addWidget(Labels::plain(QStringLiteral("Availability & Access Governance"), QStringLiteral("subtitle")));
    _registration = new Switch;
    _registration->setObjectName(QStringLiteral("settingsRegistration"));
    // Registration starts on and maintenance off until a load sets them.
    _registration->setChecked(true);
    _maintenance = new Switch;
    _maintenance->setObjectName(QStringLiteral("settingsMaintenance"));
    const auto switchRow = [&](Switch* control, const QString& title, const QString& line) {
        auto* row = new QHBoxLayout;
        auto* text = new QVBoxLayout;
        text->addWidget(Labels::plain(title, QStringLiteral("value")));
        text->addWidget(Labels::wrapped(line, QStringLiteral("muted")));
        row->addLayout(text, 1);
        row->addWidget(control);
        setCappedAccessibleName(control, title);
        connect(control, &QCheckBox::clicked, this, edited(control));
        accessColumn->addLayout(row);
    };
    switchRow(_registration, QStringLiteral("Vendor Self-Registration"),
              QStringLiteral("Allow new business vendors to create workspace accounts online."));
    accessColumn->addWidget(AdminWidgets::divider());
    switchRow(_maintenance, QStringLiteral("Platform Maintenance Mode"),
              QStringLiteral("Restrict public vendor operations during scheduled platform upgrades."));
    column->addWidget(access);

    _save = new CorvaniButton(QStringLiteral("Save Platform Settings"), [this] { save(); });
    _save->setObjectName(QStringLiteral("saveSettings"));
    _save->setIcon(Icons::icon(QStringLiteral("save"), Palette::surface, 18));
    column->addWidget(_save);
    column->addStretch(1);
    // With no settings answered yet, this leaves Save disabled with its not-loaded tooltip.
    setSaving(false);
}

void GovernanceSettingsTab::fill(const Json& settings)
{
    const PlatformSettingsForm loaded = PlatformSettingsForm::fromSettings(settings);
    // The loaded zone is the console's, whatever the form shows.
    CorvaniTimezoneFormatter::setWorkspaceTimezone(loaded.timezone);
    // Before the first fill every control is overwritten; after that, only controls missing from
    // _edited are. Example: the user types a new brand name and then a reload arrives; the brand
    // name keeps the typed text while the email, combos and switches take the loaded values.
    const auto refill = [this](QObject* control) { return !_formFilled || !_edited.contains(control); };
    if (refill(_siteName))
        _siteName->setText(loaded.siteName);
    if (refill(_contactEmail))
        _contactEmail->setText(loaded.contactEmail);
    if (refill(_whatsapp))
        _whatsapp->setText(loaded.supportWhatsapp);
    if (refill(_zone))
        choose(_zone, loaded.timezone);
    if (refill(_currency))
        choose(_currency, loaded.currency);
    if (refill(_registration))
        _registration->setChecked(loaded.registration);
    if (refill(_maintenance))
        _maintenance->setChecked(loaded.maintenance);
    // Edits made before the first fill were overwritten just above, so they are dropped from
    // _edited as well.
    if (!_formFilled)
        _edited.clear();
    _formFilled = true;
}

void GovernanceSettingsTab::setPart(const Result<std::optional<Json>>& settings, std::function<void()> retry)
{
    // Kept for the notice's retry button, which can fire long after this call.
    _retry = retry;
    if (!settings) {
        // A form never filled would show defaults as the platform's settings; a filled one keeps
        // what was loaded and typed, under the failure.
        if (_formFilled || _settingsAnswered) {
            _notice->showFailure(settings.message());
            _page->setCurrentWidget(_form);
        } else {
            _failure->setMessage(settings.message());
            // The panel's action takes this copy of retry, while _retry keeps its own copy for the
            // notice.
            _failure->setAction(QStringLiteral("Retry"), std::move(retry));
            _page->setCurrentWidget(_failure);
        }
        return;
    }
    _notice->clear();
    _page->setCurrentWidget(_form);
    // An answer with no settings object still counts as answered: the form keeps what it shows,
    // and Save becomes usable.
    if (settings.value())
        fill(*settings.value());
    _settingsAnswered = true;
    // Reapplying the current saving state lets the button pick up the new _settingsAnswered.
    setSaving(_saving);
}

PlatformSettingsForm GovernanceSettingsTab::form() const
{
    PlatformSettingsForm f;
    f.siteName = _siteName->text();
    f.contactEmail = _contactEmail->text();
    f.supportWhatsapp = _whatsapp->text();
    // Combos give their stored data, e.g. "Asia/Kolkata", not the label shown.
    f.timezone = _zone->currentData().toString();
    f.currency = _currency->currentData().toString();
    f.maintenance = _maintenance->isChecked();
    f.registration = _registration->isChecked();
    return f;
}

void GovernanceSettingsTab::setSaving(bool saving)
{
    _saving = saving;
    _save->setLoading(saving, QStringLiteral("Saving Configuration..."));
    // Save is enabled only when no save is running and a load has answered; while saving,
    // setLoading shows the busy text.
    _save->setEnabled(!saving && _settingsAnswered);
    _save->setToolTip(_settingsAnswered ? QString() : QStringLiteral("The platform settings have not loaded yet."));
}

void GovernanceSettingsTab::save()
{
    // Blocks a second send while one runs, and blocks saving form defaults before any load has
    // answered; send's task is started and not awaited.
    if (!_saving && _settingsAnswered)
        send();
}

QCoro::Task<> GovernanceSettingsTab::send()
{
    // The form is read once here, so anything typed while the request runs is not part of this
    // save.
    const PlatformSettingsForm sent = form();
    // The tab is a child of its anchor: the anchor there, so is the tab.
    Action::Steps steps;
    steps.busy = _save;
    steps.busyText = QStringLiteral("Saving Configuration...");
    // Action::run receives the button and the _saving flag as its busy markers.
    steps.busyFlag = &_saving;
    steps.successText = QStringLiteral("Platform settings saved successfully.");
    steps.errorFallback.clear();  // the service's refusal as sent
    const std::optional<bool> saved = co_await Action::run(_anchor, GovernanceRepository::saveSettings(sent.body()), std::move(steps));
    // On failure the edits stay in _edited, so a later reload still keeps what the user typed.
    if (!saved)
        co_return;
    // The saved timezone, rather than a reloaded one, becomes the console's.
    CorvaniTimezoneFormatter::setWorkspaceTimezone(sent.timezone);
    _edited.clear();  // what the form shows is stored now
}
