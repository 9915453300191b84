/*
 * Builds the workspace settings page: a scrolling form with three choice lists, the hours field
 * and three switches, plus tiles for the manual update check and for clearing the image cache, and
 * read-only rows about the service connection. The constructor fills the form with defaults and
 * starts a load. load() writes the service's values into the form through _apply, while held()
 * reads the form back into a WorkspaceSettings for a save. _loadedOnce keeps Save off until one
 * load has succeeded. _saving and _checking stop a second save or update check from starting while
 * one runs.
 */
#include "features/settings/SettingsScreen.h"

#include "core/api/BuildConfig.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/BusyButton.h"
#include "shared/controls/Spinner.h"
#include "shared/media/ImageLoader.h"
#include "shared/controls/Switch.h"
#include "shared/page/Layouts.h"
#include "ui/navigation/PushedPage.h"
#include "ui/theme/AppTheme.h"
#include "ui/update/ManualUpdateCheck.h"
#include "shared/page/Action.h"

#include <QToolButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Options = QList<QPair<QString, QString>>;

// Each entry pairs the value sent to the service with the label shown. A zone outside this list
// still appears, because fill adds it.
const Options kZones{
    {"Asia/Kolkata", "Asia/Kolkata (IST UTC+05:30)"},
    {"America/New_York", "America/New_York (EST/EDT UTC-05:00/-04:00)"},
    {"Europe/London", "Europe/London (GMT/BST UTC+00:00/+01:00)"},
    {"UTC", "UTC (Universal Coordinated Time +00:00)"},
    {"Australia/Sydney", "Australia/Sydney (AEST/AEDT UTC+10:00/+11:00)"},
    {"Asia/Dubai", "Asia/Dubai (GST UTC+04:00)"},
    {"Asia/Singapore", "Asia/Singapore (SGT UTC+08:00)"},
    {"America/Los_Angeles", "America/Los_Angeles (PST/PDT UTC-08:00/-07:00)"},
};
const Options kCurrencies{
    {"INR", QStringLiteral("INR (\u20b9 Indian Rupee)")},
    {"USD", "USD ($ US Dollar)"},
    {"EUR", QStringLiteral("EUR (\u20ac Euro)")},
    {"GBP", QStringLiteral("GBP (\u00a3 British Pound)")},
    {"AED", QStringLiteral("AED (\u062f.\u0625 UAE Dirham)")},
    {"CAD", "CAD (C$ Canadian Dollar)"},
    {"AUD", "AUD (A$ Australian Dollar)"},
};
const Options kLanguages{
    {"en", "English (EN)"},
    {"hi", QStringLiteral("Hindi (\u0939\u093f\u0928\u094d\u0926\u0940)")},
    {"es", QStringLiteral("Spanish (Espa\u00f1ol)")},
    {"fr", QStringLiteral("French (Fran\u00e7ais)")},
    {"de", "German (Deutsch)"},
    {"ar", QStringLiteral("Arabic (\u0627\u0644\u0639\u0631\u0628\u064a\u0629)")},
};

// How long the cache-cleared message bar stays up, in milliseconds.
constexpr int kCacheBarMs = 4000;

// The options, and the held value as an extra entry of its own when it is none of them, so
// the list always shows what a save sends.
void fill(ChoiceBox* box, const Options& options, const QString& held)
{
    // Clearing first lets _apply refill the same box on every load without duplicating entries or
    // keeping an extra entry from an earlier load.
    box->clear();
    for (const auto& [value, label] : options)
        box->addChoice(label, value);
    // findData matches the stored value, not the label. For example, a held "Asia/Tokyo" matches
    // none of the eight zones, so it is appended as a ninth entry, labelled with the raw value,
    // and selected.
    int index = box->findData(held);
    if (index < 0) {
        box->addChoice(held, held);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

ChoiceBox* choiceList(const QString& objectName, const Options& options, const QString& held)
{
    auto* box = new ChoiceBox;
    box->setObjectName(objectName);
    box->setMinimumHeight(40);
    fill(box, options, held);
    return box;
}

QLabel* sectionHeading(const QString& text)
{
    // Section headings are shown in upper case whatever text is passed in.
    QLabel* label = Labels::plain(text.toUpper(), QStringLiteral("caption"));
    label->setContentsMargins(4, 10, 0, 0);
    return label;
}

// Returns the card's inner layout through the reference, so the caller can place the frame and
// then add rows to it.
QFrame* card(QVBoxLayout*& column)
{
    auto* frame = new QFrame;
    frame->setProperty("card", true);
    column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    return frame;
}

QWidget* textPair(const QString& title, const QString& subtitle, const QString& subtitleName = {})
{
    auto* box = new QWidget;
    // Clicks pass through the texts to the enclosing tile button.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(Labels::plain(title, QStringLiteral("value")));
    QLabel* sub = Labels::wrapped(subtitle, QStringLiteral("muted"));
    if (!subtitleName.isEmpty())
        sub->setObjectName(subtitleName);
    column->addWidget(sub);
    return box;
}

QLabel* iconView(const QString& icon, const QColor& color)
{
    auto* label = new QLabel;
    // Transparent to the mouse for the same reason, so pressing the icon still presses the tile.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFixedSize(22, 22);
    label->setScaledContents(true);
    label->setPixmap(Icons::pixmap(icon, color, 22, 2.0));
    return label;
}

// A tappable row of a card: icon, title and subtitle, and what sits at its end.
QPushButton* tile(const QString& objectName, const QString& icon, const QString& title, const QString& subtitle,
                  QWidget* trailing)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    setCappedAccessibleName(button, title);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(64);
    button->setAutoDefault(true);  // Return activates the focused tile
    button->setProperty("tile", true);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    row->addWidget(iconView(icon, Palette::accent));
    row->addWidget(textPair(title, subtitle), 1);
    if (trailing) {
        // The trailing widget is made transparent too, so a press anywhere on the row reaches the
        // button.
        trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(trailing);
    }
    return button;
}

QWidget* fixedRow(const QString& icon, const QString& title, const QString& value, const QString& valueName)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(14);
    layout->addWidget(iconView(icon, Palette::muted));
    layout->addWidget(textPair(title, value, valueName), 1);
    return row;
}

QWidget* switchRow(QCheckBox*& box, const QString& objectName, const QString& title, const QString& subtitle)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(14);
    layout->addWidget(textPair(title, subtitle), 1);
    // The Switch is held through a QCheckBox pointer, so the screen reads and sets it with the
    // plain checkbox calls.
    box = new Switch;
    box->setObjectName(objectName);
    setCappedAccessibleName(box, title);
    box->setCursor(Qt::PointingHandCursor);
    layout->addWidget(box);
    return row;
}

}  // namespace

SettingsScreen::SettingsScreen(QWidget* parent) : DataPage(QStringLiteral("Workspace Settings & Preferences"), true, parent)
{
    setObjectName(QStringLiteral("SettingsScreen"));
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));
    PushedPage::leaveOnEscape(this);
    setContent(_buildForm());
    // Defaults go in before the first load so the form is never blank. _setSaving(false) then
    // leaves Save disabled, because _loadedOnce is still false.
    _apply(WorkspaceSettings());
    _setSaving(false);
    // Starts the first fetch at once; Save stays off until a fetch succeeds.
    reload();
}

QWidget* SettingsScreen::_buildForm()
{
    auto* body = new QWidget;
    QScrollArea* scroll = Layouts::scrollColumn(body, 860, QMargins());
    scroll->setObjectName(QStringLiteral("settingsBody"));
    // Both the body and the widget the scroll area holds are styled as page background.
    for (QWidget* panel : {body, scroll->widget()}) {
        panel->setProperty("page", true);
        panel->setAttribute(Qt::WA_StyledBackground);
    }
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 28);
    column->setSpacing(10);

    _errorBox = new QFrame;
    _errorBox->setObjectName(QStringLiteral("settingsError"));
    Looks::setBox(_errorBox, Palette::ToneName::danger);
    auto* errorRow = new QHBoxLayout(_errorBox);
    errorRow->setContentsMargins(14, 8, 8, 8);
    errorRow->addWidget(iconView(QStringLiteral("alert"), Palette::danger));
    _errorText = new ServiceLabel;
    _errorText->setObjectName(QStringLiteral("settingsErrorText"));
    Looks::setTone(_errorText, Palette::ToneName::danger);
    errorRow->addWidget(_errorText, 1);
    auto* retry = new QPushButton(QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setProperty("flat", true);
    retry->setAutoDefault(true);
    // Retry runs the whole load again, and that load hides the box when it succeeds.
    connect(retry, &QPushButton::clicked, this, [this] { reload(); });
    errorRow->addWidget(retry);
    // Stays hidden until a load fails.
    _errorBox->hide();
    column->addWidget(_errorBox);

    column->addWidget(sectionHeading(QStringLiteral("Regional & Localization Settings")));
    QVBoxLayout* regional = nullptr;
    column->addWidget(card(regional));
    regional->addWidget(Labels::plain(QStringLiteral("Workspace Business Timezone"), QStringLiteral("value")));
    regional->addWidget(Labels::wrapped(QStringLiteral("Used across Orders, Invoices, Campaigns, and Message timestamps."),
                                        QStringLiteral("muted")));
    // The lists start with the defaults, and _apply refills them with the loaded values.
    _zone = choiceList(QStringLiteral("timezoneField"), kZones, WorkspaceSettings().timezone);
    regional->addWidget(_zone);
    regional->addSpacing(6);
    regional->addWidget(Labels::plain(QStringLiteral("Default Commerce & Invoicing Currency"), QStringLiteral("value")));
    _currency = choiceList(QStringLiteral("currencyField"), kCurrencies, WorkspaceSettings().defaultCurrency);
    regional->addWidget(_currency);
    regional->addSpacing(6);
    regional->addWidget(Labels::plain(QStringLiteral("Platform Interface Language"), QStringLiteral("value")));
    _language = choiceList(QStringLiteral("languageField"), kLanguages, WorkspaceSettings().language);
    regional->addWidget(_language);
    regional->addSpacing(6);
    regional->addWidget(Labels::plain(QStringLiteral("Business Operating Hours"), QStringLiteral("value")));
    _hours = new QLineEdit;
    _hours->setObjectName(QStringLiteral("hoursField"));
    _hours->setPlaceholderText(QStringLiteral("e.g. 09:00 - 18:00 (Mon-Sat)"));
    _hours->setMinimumHeight(40);
    // Return in the hours field saves only when the button is enabled, so it obeys the same
    // loaded-and-not-saving gate.
    connect(_hours, &QLineEdit::returnPressed, this, [this] {
        if (_saveButton->isEnabled())
            _saveSettings();
    });
    regional->addWidget(_hours);
    // The hours are read and written through _hoursText rather than through _hours directly.
    _hoursText = new KeptLine(_hours, fieldErrorLabel());
    regional->addWidget(_hoursText->errorLine());

    column->addWidget(sectionHeading(QStringLiteral("Messaging & Automation Preferences")));
    QVBoxLayout* switches = nullptr;
    column->addWidget(card(switches));
    switches->addWidget(switchRow(_email, QStringLiteral("emailSwitch"), QStringLiteral("Email Notifications"),
                                  QStringLiteral("Receive digest emails on new orders and critical alerts")));
    switches->addWidget(switchRow(_sound, QStringLiteral("soundSwitch"), QStringLiteral("Sound Notifications"),
                                  QStringLiteral("Play audio notification chime for incoming live chats")));
    switches->addWidget(switchRow(_autoAssign, QStringLiteral("autoAssignSwitch"), QStringLiteral("Auto-Assign Chats"),
                                  QStringLiteral("Automatically round-robin assign new conversations to active agents")));

    column->addSpacing(6);
    _saveButton = new BusyButton;
    _saveButton->setObjectName(QStringLiteral("saveButton"));
    _saveButton->setProperty("primary", true);
    _saveButton->setCursor(Qt::PointingHandCursor);
    _saveButton->setAutoDefault(true);
    _saveButton->setIconSize(QSize(20, 20));
    connect(_saveButton, &QPushButton::clicked, this, [this] { _saveSettings(); });
    column->addWidget(_saveButton);

    column->addWidget(sectionHeading(QStringLiteral("App Updates & Distribution")));
    auto* trailing = new QWidget;
    auto* trailingStack = new QHBoxLayout(trailing);
    trailingStack->setContentsMargins(0, 0, 0, 0);
    _checkArrow = iconView(QStringLiteral("chevron-right"), Palette::muted);
    // The arrow and the spinner share the trailing slot, and _setChecking shows exactly one of
    // them.
    _checkSpinner = new Spinner(18, 2.0);
    trailingStack->addWidget(_checkArrow);
    trailingStack->addWidget(_checkSpinner);
    _checkTile = tile(QStringLiteral("checkUpdateTile"), QStringLiteral("refresh"), QStringLiteral("Check for Updates"),
                      QStringLiteral("Current build: v%1 (Code %2)").arg(BuildConfig::versionName()).arg(BuildConfig::versionCode()),
                      trailing);
    // A click is ignored while a check runs, on top of the tile being disabled then.
    connect(_checkTile, &QPushButton::clicked, this, [this] {
        if (!_checking)
            _checkUpdate();
    });
    column->addWidget(_checkTile);
    // Starts idle: tile enabled, arrow shown, spinner hidden.
    _setChecking(false);

    column->addWidget(sectionHeading(QStringLiteral("Host & API Configuration")));
    QVBoxLayout* host = nullptr;
    column->addWidget(card(host));
    // These rows come from the build configuration and cannot be edited.
    host->addWidget(fixedRow(QStringLiteral("lock"), QStringLiteral("Production Server"), BuildConfig::backendOrigin(),
                             QStringLiteral("serverValue")));
    host->addWidget(fixedRow(QStringLiteral("shield"), QStringLiteral("Signature Verification"),
                             BuildConfig::requestMarker() + QStringLiteral(" (Active)"), QStringLiteral("markerValue")));

    column->addWidget(sectionHeading(QStringLiteral("Storage & Cache")));
    QPushButton* cache = tile(QStringLiteral("clearCacheTile"), QStringLiteral("layers"), QStringLiteral("Clear App Cache"),
                              QStringLiteral("Frees temporary network and asset data"), nullptr);
    connect(cache, &QPushButton::clicked, this, [this] { _clearCache(); });
    column->addWidget(cache);
    column->addStretch(1);
    return scroll;
}

QCoro::Task<> SettingsScreen::load()
{
    // The ticket is taken before the await, which is what lets a later reload make this load's
    // result stale.
    const LatestGuard::Ticket ticket = loads().next();
    // The loading view shows for the whole request and is replaced by showContent whatever the
    // outcome.
    showLoading();
    Result<WorkspaceSettings> result = co_await SettingsRepository::load();
    if (!ticket)
        co_return;  // a newer load owns the form, or the page closed
    // On failure the form keeps what it showed, either the defaults or the last loaded values, and
    // the error box explains why.
    if (result) {
        _apply(result.value());
        // Once set, _loadedOnce never goes back to false, so a later failed reload leaves saving
        // enabled with the earlier values still in the form.
        _loadedOnce = true;
        _errorBox->hide();
    } else {
        _errorText->setText(result.message());
        // The message is the service's own, or the repository's fallback text when the service
        // gives none.
        _errorBox->show();
    }
    // Reapplies the current saving state so the button turns on now that _loadedOnce may have
    // changed, without ending a save that is in flight.
    _setSaving(_saving);
    showContent();
}

void SettingsScreen::_apply(const WorkspaceSettings& s)
{
    fill(_zone, kZones, s.timezone);
    fill(_currency, kCurrencies, s.defaultCurrency);
    fill(_language, kLanguages, s.language);
    _hoursText->setText(s.businessOperatingHours);
    _email->setChecked(s.notificationEmail);
    _sound->setChecked(s.notificationSound);
    _autoAssign->setChecked(s.autoAssignAgents);
}

// Values come from each list's stored data, not its label, so an extra entry added by fill sends
// its raw value back unchanged.
WorkspaceSettings SettingsScreen::held() const
{
    WorkspaceSettings s;
    s.timezone = _zone->currentData().toString();
    s.defaultCurrency = _currency->currentData().toString();
    s.language = _language->currentData().toString();
    s.notificationEmail = _email->isChecked();
    s.notificationSound = _sound->isChecked();
    s.autoAssignAgents = _autoAssign->isChecked();
    // The hours are sent as typed here; toJson trims them.
    s.businessOperatingHours = _hoursText->text();
    return s;
}

void SettingsScreen::_setSaving(bool saving)
{
    _saving = saving;
    // Never before a load succeeded: the defaults must not overwrite what the service holds.
    _saveButton->setEnabled(!saving && _loadedOnce);
    _saveButton->setLabel(saving ? QStringLiteral("Saving Preferences...") : QStringLiteral("Save Settings & Sync Timezone"));
    // The check icon gives way to the busy indicator while saving.
    _saveButton->setIcon(saving ? QIcon() : Icons::icon(QStringLiteral("check"), Palette::onAccent, 20));
    _saveButton->setBusy(saving);
}

QCoro::Task<> SettingsScreen::_saveSettings()
{
    // Guards every path in: the Return key, and a click arriving while a save runs or before any
    // load.
    if (_saving || !_loadedOnce)
        co_return;
    // The snapshot is taken before the request starts, so edits made while it runs do not change
    // what is sent.
    const WorkspaceSettings settings = held();
    _setSaving(true);
    Action::Steps steps;
    steps.reloadOnFailure = true;
    // This reload step only hands the button back; it does not fetch the settings again.
    steps.reload = [this] { _setSaving(false); };  // the button back, whatever the answer
    co_await Action::run(this, SettingsRepository::save(settings), std::move(steps));
}

void SettingsScreen::_setChecking(bool checking)
{
    _checking = checking;
    _checkTile->setEnabled(!checking);
    _checkArrow->setVisible(!checking);
    // Exactly one of the arrow and the spinner is visible at a time.
    _checkSpinner->setVisible(checking);
}

QCoro::Task<> SettingsScreen::_checkUpdate()
{
    // ManualUpdateCheck reports busy and idle through the callback, and that drives the tile's
    // enabled state and its arrow and spinner.
    co_await ManualUpdateCheck::run(this, [this](bool busy) { _setChecking(busy); });
}

void SettingsScreen::_clearCache()
{
    // Only the image loader's cache is cleared here; the confirmation bar appears right after.
    ImageLoader::instance()->clearCache();
    MessageBar::show(this, QStringLiteral("App cache cleared successfully."), MessageBar::Tone::success, kCacheBarMs);
}
