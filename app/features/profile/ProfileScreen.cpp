/*
 * Builds the vendor profile page as one scrolling column: an identity card, business details, plan
 * quotas, tenant context and a logout button. load reads the stored user data, then the profile,
 * then the subscription, and drops the results if a newer load has started. rebuild then recreates
 * every card from the cached _user, _profile and _subscription records. Profile values win over
 * user values, which win over fixed defaults. The edit and logo dialogs post changes and reload
 * the page after a success.
 */
#include "features/profile/ProfileScreen.h"

#include "core/api/BuildConfig.h"
#include "core/auth/TokenManager.h"
#include "features/profile/ProfileRecords.h"
#include "features/profile/ProfileRepository.h"
#include "shared/controls/QuotaGauge.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/TitleBar.h"
#include "shared/page/Action.h"
#include "shared/dialogs/ConfirmLogoutDialog.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/Layouts.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Marks the frame as a card through a dynamic property and names it from the given text, so each
// card can be found by name.
QFrame* profileCard(const char* name)
{
    auto* card = new QFrame;
    card->setObjectName(QString::fromLatin1(name));
    card->setProperty("card", true);
    return card;
}

QLabel* sectionHeader(const QString& text)
{
    // Section headers are upper-cased in the caption style, with a top margin that separates the
    // sections.
    QLabel* label = Labels::plain(text.toUpper(), QStringLiteral("caption"));
    label->setContentsMargins(4, 12, 0, 0);
    return label;
}

// A label over its value; the value named so tests and screen readers find it.
QWidget* infoTile(const QString& label, const QString& value, const QString& name)
{
    auto* tile = new QWidget;
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    column->addWidget(Labels::plain(label, QStringLiteral("caption")));
    auto* text = new ServiceLabel;
    text->setText(value);
    text->setObjectName(name);
    column->addWidget(text);
    return tile;
}

QWidget* quotaRow(const QString& label, const profile::QuotaFigures& q, const QString& name)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(Labels::plain(label), 1);
    // Example: 120 used of a 10000 limit shows "120 / 10000".
    QLabel* figures = Labels::plain(QStringLiteral("%1 / %2").arg(q.used).arg(q.limit), QStringLiteral("value"));
    figures->setObjectName(QStringLiteral("quotaFigures"));
    top->addWidget(figures);
    column->addLayout(top);
    auto* bar = new QuotaGauge;
    bar->setObjectName(QStringLiteral("quotaBar"));
    setCappedAccessibleName(bar, label);
    bar->setFraction(q.ratio);
    bar->setProperty("critical", q.critical);
    bar->setColour(q.critical ? Palette::danger : Palette::accent);
    column->addWidget(bar);
    return row;
}

// One field of the edit dialog: its JSON key, label, placeholder hint and keyboard type.
struct ProfileField {
    const char* key;
    const char* label;
    const char* hint;
    CorvaniTextField::KeyboardType keyboard;
};

// The same twelve keys as editedKeys(), listed in form order. The row, column and span tables
// below are indexed in parallel with this list, so adding a field means extending all four.
const ProfileField kProfileFields[] = {
    {"title", "Business Name *", "", CorvaniTextField::KeyboardType::text},
    {"slug", "Store Slug (URL Identifier)", "", CorvaniTextField::KeyboardType::text},
    {"email", "Official Email", "", CorvaniTextField::KeyboardType::emailAddress},
    {"phone", "Phone Number", "", CorvaniTextField::KeyboardType::phone},
    {"description", "Business Description / About", "", CorvaniTextField::KeyboardType::text},
    {"website", "Website URL", "", CorvaniTextField::KeyboardType::text},
    {"address", "Street Address", "", CorvaniTextField::KeyboardType::text},
    {"city", "City", "", CorvaniTextField::KeyboardType::text},
    {"state", "State", "", CorvaniTextField::KeyboardType::text},
    {"postal_code", "Postal Code", "", CorvaniTextField::KeyboardType::text},
    {"country", "Country", "", CorvaniTextField::KeyboardType::text},
    {"operating_hours", "Operating Hours", "9:00 AM - 6:00 PM", CorvaniTextField::KeyboardType::text},
};

// Grid places of the fields: pairs share a row as the form reads.
const int kProfileFieldRow[] = {0, 1, 2, 2, 3, 4, 5, 6, 6, 6, 7, 7};
// Example: email (row 2, column 0, span 1) and phone (row 2, column 1, span 2) share a
// three-column row. City, state and postal code fill row 6 with one column each.
const int kProfileFieldColumn[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 1};
const int kProfileFieldSpan[] = {3, 3, 1, 2, 3, 3, 3, 1, 1, 1, 1, 2};

// Built outside the coroutine: GCC 12 cannot keep an initializer list in a coroutine frame.
Json logoBody(const QString& address) { return Json{{"logo_url", address.toStdString()}}; }

// A profile edit from its dialog: the success bar, the service's refusal (else `fallback`) in red,
// and the page reloaded after a success.
Action::Steps profileSaveSteps(const QString& success, const QString& fallback, std::function<void()> reload)
{
    // Carries only the texts and the reload. Callers set other flags, such as
    // preferServiceMessage, themselves.
    Action::Steps steps;
    steps.successText = success;
    steps.errorFallback = fallback;
    steps.reload = std::move(reload);
    return steps;
}

}  // namespace

ProfileScreen::ProfileScreen(QWidget* parent) : DataPage(QStringLiteral("Vendor Profile & Business Identity"), true, parent)
{
    setObjectName(QStringLiteral("ProfileScreen"));
    setRefreshable(true);
    // The action starts disabled, so the edit dialog cannot be opened from the title bar before a
    // profile has loaded.
    _editAction = titleBar()->addAction(QStringLiteral("edit"), QStringLiteral("Edit Profile"), [this] { openEditProfileDialog(); });
    _editAction->setObjectName(QStringLiteral("editProfileAction"));
    _editAction->setEnabled(false);

    auto* column = new QWidget;
    _column = new QVBoxLayout(column);
    _column->setContentsMargins(16, 16, 16, 24);
    _column->setSpacing(10);
    // Caps the column at 720 wide inside a scroll area.
    setContent(Layouts::scrollColumn(column, 720));
    // The first load starts from the constructor.
    reload();
}

QCoro::Task<> ProfileScreen::load()
{
    // Each load takes a ticket, and a later load invalidates it. Every check after an await
    // therefore drops stale results rather than overwriting newer state.
    const LatestGuard::Ticket ticket = loads().next();
    showLoading();
    const std::optional<Json> user = co_await TokenManager::getUserData();
    if (!ticket)
        co_return;
    Result<Json> profile = co_await ProfileRepository::profile();
    if (!ticket)
        co_return;
    // Nothing is stored until all three reads finish, so a dropped load leaves the previous
    // records whole.
    Result<Json> subscription = co_await ProfileRepository::subscription();
    if (!ticket)
        co_return;
    // A missing user record, or one that is not an object, becomes an empty object, so the text
    // helpers read their defaults.
    _user = user && user->is_object() ? *user : Json::object();
    // A failed reload after an earlier success keeps the old profile and sets _error. rebuild then
    // shows _error as a banner with Retry above the older cards.
    if (profile) {
        _profile = profile.take();
        _profileLoaded = true;
        _error.clear();
    } else {
        _error = profile.message();
    }
    // A failed subscription read keeps the previous record, if any. With none, the plan card
    // offers its own retry.
    if (subscription)
        _subscription = subscription.take();
    _editAction->setEnabled(_profileLoaded);
    // Never read: the cards would tell their defaults as the business's own details.
    if (!_profileLoaded) {
        // Only reached when no profile has ever loaded, so the page shows the error state instead
        // of cards.
        showError(_error);
        co_return;
    }
    rebuild();
    showContent();
}

QCoro::Task<> ProfileScreen::loadSubscription()
{
    // The guard notices the page being destroyed during the request. No load ticket is taken here,
    // so a full load running at the same time is not cancelled.
    QPointer<ProfileScreen> self(this);
    Result<Json> subscription = co_await ProfileRepository::subscription();
    if (!self || !subscription)
        co_return;
    _subscription = subscription.take();
    // Rebuilds every card, not only the plan card, because rebuild always starts from a cleared
    // column.
    rebuild();
}

void ProfileScreen::rebuild()
{
    Layouts::clear(_column);
    // The error banner is shown only while the last profile read failed; a successful load clears
    // _error.
    if (!_error.isEmpty()) {
        QFrame* banner = profileCard("profileErrorBanner");
        auto* row = new QHBoxLayout(banner);
        auto* text = new ServiceLabel;
        text->setText(_error);
        text->setProperty("role", QStringLiteral("error"));
        row->addWidget(text, 1);
        auto* retry = new QPushButton(QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("profileRetry"));
        // Retry runs a full reload of the page.
        connect(retry, &QPushButton::clicked, this, &DataPage::reload);
        row->addWidget(retry);
        _column->addWidget(banner);
    }
    _column->addWidget(identityCard());
    _column->addWidget(sectionHeader(QStringLiteral("Business Information & Contact")));
    _column->addWidget(businessCard());
    _column->addWidget(sectionHeader(QStringLiteral("SaaS Subscription & Resource Entitlements")));
    _column->addWidget(subscriptionCard());
    _column->addWidget(sectionHeader(QStringLiteral("Authentication & Tenant Context")));
    _column->addWidget(tenantCard());
    auto* logout = new QPushButton(QStringLiteral("Logout from Corvani OS"));
    logout->setObjectName(QStringLiteral("signOutButton"));
    Looks::setOutline(logout, Palette::ToneName::danger);
    logout->setIcon(Icons::icon(QStringLiteral("logout"), Palette::danger));
    connect(logout, &QPushButton::clicked, this, &ProfileScreen::handleLogout);
    _column->addSpacing(8);
    _column->addWidget(logout);
    _column->addStretch(1);
}

QWidget* ProfileScreen::identityCard()
{
    // The business name is the profile title, else the user's name, else "Corvani Business". An
    // empty title text is kept as empty and does not fall through.
    const QString name = profile::textOf(_profile, "title")
                             .value_or(profile::textOr(_user, "name", QStringLiteral("Corvani Business")));
    QFrame* card = profileCard("identityCard");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(16);

    auto* avatarBox = new QWidget;
    avatarBox->setFixedSize(76, 76);
    auto* avatar = new AvatarView(36, avatarBox);
    avatar->setObjectName(QStringLiteral("profileAvatar"));
    avatar->setStyle(Avatar::tinted(Palette::accent));
    // An empty name gives "C". Otherwise initialOf picks the initial, with "C" as its own
    // fallback.
    avatar->setInitial(name.isEmpty() ? QStringLiteral("C") : Avatar::initialOf(name, QStringLiteral("C")));
    const QString logo = profile::textOr(_profile, "logo_url", {});
    // The logo picture is set only when the address passes isPictureAddress; otherwise the initial
    // stays.
    if (Avatar::isPictureAddress(logo))
        avatar->setUrl(logo);
    auto* camera = new QToolButton(avatarBox);
    camera->setObjectName(QStringLiteral("cameraBadge"));
    camera->setIcon(Icons::icon(QStringLiteral("camera"), Palette::accent, 14));
    camera->setAutoRaise(true);
    camera->setToolTip(QStringLiteral("Change Logo"));
    camera->setAccessibleName(QStringLiteral("Change Logo"));
    // Places the camera badge in the lower right corner of the 76 by 76 box, over the avatar: 50
    // plus 26 reaches the box's edge.
    camera->setGeometry(50, 50, 26, 26);
    connect(camera, &QToolButton::clicked, this, &ProfileScreen::openUploadLogoDialog);
    row->addWidget(avatarBox, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    QLabel* title = Labels::wrapped(name, QStringLiteral("title"));
    title->setObjectName(QStringLiteral("businessName"));
    nameRow->addWidget(title, 1);
    // The plan chip appears only while a subscription record is held, and shows its plan title
    // upper-cased.
    if (_subscription) {
        auto* plan = new StatusPill;
        plan->setObjectName(QStringLiteral("planChip"));
        plan->setStatus(profile::textOr(*_subscription, "plan_title", QStringLiteral("Active SaaS Plan")).toUpper(),
                        Palette::toneSuccess);
        nameRow->addWidget(plan, 0, Qt::AlignTop);
    }
    text->addLayout(nameRow);
    const QString slug = profile::textOr(_profile, "slug", {});
    // The storefront line is left out for a missing or empty slug.
    if (!slug.isEmpty()) {
        QLabel* store = Labels::plain(QStringLiteral("Storefront: s/%1").arg(slug), QStringLiteral("muted"));
        store->setObjectName(QStringLiteral("storefront"));
        text->addWidget(store);
    }
    // The email follows the same order as the name: profile, then user, then the fixed text.
    QLabel* email = Labels::plain(profile::textOf(_profile, "email")
                                      .value_or(profile::textOr(_user, "email", QStringLiteral("No email provided"))),
                                  QStringLiteral("muted"));
    email->setObjectName(QStringLiteral("businessEmail"));
    text->addWidget(email);
    auto* buttons = new QHBoxLayout;
    auto* edit = new QPushButton(Icons::icon(QStringLiteral("edit"), Palette::accent, 16), QStringLiteral("Edit Details"));
    edit->setObjectName(QStringLiteral("editDetails"));
    // Like the title bar action, enabled only once a profile has loaded.
    edit->setEnabled(_profileLoaded);
    connect(edit, &QPushButton::clicked, this, &ProfileScreen::openEditProfileDialog);
    auto* changeLogo = new QPushButton(Icons::icon(QStringLiteral("image"), Palette::accent, 16), QStringLiteral("Change Logo"));
    changeLogo->setObjectName(QStringLiteral("changeLogo"));
    connect(changeLogo, &QPushButton::clicked, this, &ProfileScreen::openUploadLogoDialog);
    buttons->addWidget(edit);
    buttons->addWidget(changeLogo);
    buttons->addStretch(1);
    text->addLayout(buttons);
    row->addLayout(text, 1);
    return card;
}

QWidget* ProfileScreen::businessCard()
{
    QFrame* card = profileCard("businessCard");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 12, 18, 12);
    column->addWidget(infoTile(QStringLiteral("Business Title"),
                               profile::textOf(_profile, "title")
                                   .value_or(profile::textOr(_user, "name", QStringLiteral("Corvani Business"))),
                               QStringLiteral("tileTitle")));
    column->addWidget(infoTile(QStringLiteral("Support Phone"),
                               profile::textOf(_profile, "phone")
                                   .value_or(profile::textOr(_user, "phone", QStringLiteral("Not configured"))),
                               QStringLiteral("tilePhone")));
    // Operating hours default to "9:00 AM - 6:00 PM", the same text the edit field shows as its
    // hint.
    column->addWidget(infoTile(QStringLiteral("Business Operating Hours"),
                               profile::textOr(_profile, "operating_hours", QStringLiteral("9:00 AM - 6:00 PM")),
                               QStringLiteral("tileHours")));
    column->addWidget(infoTile(QStringLiteral("Physical Location"), profile::locationOf(_profile), QStringLiteral("tileLocation")));
    const QString website = profile::textOr(_profile, "website", {});
    // The website and description tiles are left out when the value is missing or empty.
    if (!website.isEmpty())
        column->addWidget(infoTile(QStringLiteral("Official Website"), website, QStringLiteral("tileWebsite")));
    const QString about = profile::textOr(_profile, "description", {});
    if (!about.isEmpty())
        column->addWidget(infoTile(QStringLiteral("About / Bio"), about, QStringLiteral("tileAbout")));
    return card;
}

QWidget* ProfileScreen::subscriptionCard()
{
    QFrame* card = profileCard("subscriptionCard");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 12, 18, 12);
    // Without a subscription the card shows only a message and a retry. The retry reloads the plan
    // alone through loadSubscription.
    if (!_subscription) {
        column->addWidget(Labels::wrapped(QStringLiteral("The plan could not be loaded."), QStringLiteral("muted")));
        auto* retry = new QPushButton(QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("subscriptionRetry"));
        connect(retry, &QPushButton::clicked, this, [this] { loadSubscription(); });
        column->addWidget(retry, 0, Qt::AlignLeft);
        return card;
    }
    const Json& status = *_subscription;
    QLabel* plan = Labels::plain(profile::textOr(status, "plan_title", QStringLiteral("Active SaaS Plan")), QStringLiteral("title"));
    plan->setObjectName(QStringLiteral("planTitle"));
    column->addWidget(plan);
    // The renewal line is shown only when expires_at is present and not null.
    if (const auto renews = profile::textOf(status, "expires_at")) {
        QLabel* line = Labels::plain(QStringLiteral("Renews: %1").arg(*renews), QStringLiteral("muted"));
        line->setObjectName(QStringLiteral("renews"));
        column->addWidget(line);
    }
    auto* unlimited = new StatusPill;
    unlimited->setStatus(QStringLiteral("UNLIMITED CLOUD API"), Palette::toneInfo);
    column->addWidget(unlimited, 0, Qt::AlignLeft);
    const auto quotas = status.find("quotas");
    // Quotas that are missing or not an object leave the card without gauges, rather than gauges
    // showing all defaults.
    if (quotas == status.end() || !quotas->is_object())
        return card;
    // Defaults apply only to absent keys: contacts 0 of 10000, messages 0 of 50000, seats 1 of 10.
    column->addWidget(quotaRow(QStringLiteral("Audience Contacts"),
                               profile::quotaOf(*quotas, "contacts_used", "contacts_limit", 0, 10000),
                               QStringLiteral("quotaContacts")));
    column->addWidget(quotaRow(QStringLiteral("Monthly Message Quota"),
                               profile::quotaOf(*quotas, "messages_used", "messages_limit", 0, 50000),
                               QStringLiteral("quotaMessages")));
    column->addWidget(quotaRow(QStringLiteral("Team Agent Seats"),
                               profile::quotaOf(*quotas, "agent_seats_used", "agent_seats_limit", 1, 10),
                               QStringLiteral("quotaSeats")));
    return card;
}

QWidget* ProfileScreen::tenantCard()
{
    QFrame* card = profileCard("tenantCard");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 12, 18, 12);
    column->addWidget(infoTile(QStringLiteral("Logged-in Operator"), profile::textOr(_user, "name", QStringLiteral("Vendor Operator")),
                               QStringLiteral("tileOperator")));
    column->addWidget(infoTile(QStringLiteral("Role Authority"), profile::textOr(_user, "role", QStringLiteral("Vendor Admin")),
                               QStringLiteral("tileRole")));
    column->addWidget(infoTile(QStringLiteral("Tenant Workspace ID"),
                               profile::textOr(_user, "tenant_id", QStringLiteral("Primary Tenant")), QStringLiteral("tileTenant")));
    // Shows the build's request marker with " (Enforced)" appended.
    column->addWidget(infoTile(QStringLiteral("API Request Signature"), BuildConfig::requestMarker() + QStringLiteral(" (Enforced)"),
                               QStringLiteral("tileSignature")));
    return card;
}

void ProfileScreen::openEditProfileDialog()
{
    // Guards against calls made before a profile is available, whichever button triggers them.
    if (!_profileLoaded)
        return;
    auto* dialog = new FormDialog(this, QStringLiteral("Edit Business Profile"), QStringLiteral("Save Changes"));
    dialog->setObjectName(QStringLiteral("editProfileDialog"));
    // The dialog deletes itself on close. The field pointers captured below live only as long as
    // the dialog does.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumWidth(560);
    auto* form = new QWidget;
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    QList<QPair<QString, CorvaniTextField*>> fields;
    for (int i = 0; i < int(std::size(kProfileFields)); ++i) {
        const ProfileField& entry = kProfileFields[i];
        auto* field = new CorvaniTextField(QString::fromUtf8(entry.label), QString::fromUtf8(entry.hint), false, entry.keyboard);
        field->controller()->setObjectName(QStringLiteral("field_%1").arg(QLatin1String(entry.key)));
        // Only country has a prefill, "India", when the profile lacks it. Every other missing
        // field starts empty.
        const QString fallback = QLatin1String(entry.key) == QLatin1String("country") ? QStringLiteral("India") : QString();
        field->setText(profile::textOr(_profile, entry.key, fallback));
        grid->addWidget(field, kProfileFieldRow[i], kProfileFieldColumn[i], 1, kProfileFieldSpan[i]);
        // Fields keep the table order, so fields.first() is the business name field.
        fields.append({QString::fromLatin1(entry.key), field});
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(form);
    scroll->setMinimumHeight(360);
    dialog->body()->addWidget(scroll);
    CorvaniTextField* title = fields.first().second;
    // Validation checks only the business name. It returns an error text, or an empty text when
    // the name is valid.
    dialog->setValidator([title] {
        return title->text().trimmed().isEmpty() ? QStringLiteral("Business name is required") : QString();
    });
    dialog->setAction([this, dialog, fields]() -> QCoro::Task<bool> {
        Json body = Json::object();
        for (const auto& field : fields)
            body[field.first.toStdString()] = field.second->text().trimmed().toStdString();
        Action::Steps steps = profileSaveSteps(QStringLiteral("Business profile updated successfully."),
                                               QStringLiteral("Failed to update profile."), [this] { reload(); });
        // Only this edit sets preferServiceMessage; the logo save does not.
        steps.preferServiceMessage = true;
        const std::optional<bool> saved = co_await Action::run(
            this, ProfileRepository::update(std::move(body), QStringLiteral("Failed to update profile.")), std::move(steps));
        // Returns true when Action::run gave a value and false when it gave none.
        co_return saved.has_value();
    });
    dialog->open();
    title->controller()->setFocus();
}

void ProfileScreen::openUploadLogoDialog()
{
    auto* dialog = new FormDialog(this, QStringLiteral("Update Business Logo"), QStringLiteral("Update Logo"));
    dialog->setObjectName(QStringLiteral("logoDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->body()->addWidget(Labels::wrapped(
        QStringLiteral("Enter the public URL or media link for your business brand icon or logo:"), QStringLiteral("muted")));
    auto* field = new CorvaniTextField(QStringLiteral("Logo URL / Asset Path"),
                                       QStringLiteral("https://yourbusiness.com/images/logo.png"));
    field->controller()->setObjectName(QStringLiteral("logoUrl"));
    field->setText(profile::textOr(_profile, "logo_url", {}));
    dialog->body()->addWidget(field);
    dialog->setAction([this, field]() -> QCoro::Task<bool> {
        // A field that fails its own validation returns false without sending anything.
        if (!field->validate())
            co_return false;
        const QString address = field->text().trimmed();
        // An empty address returns true without a request, so the stored logo stays as it was.
        if (address.isEmpty())
            co_return true;
        Action::Steps steps = profileSaveSteps(QStringLiteral("Logo updated successfully."),
                                               QStringLiteral("Failed to update logo."), [this] { reload(); });
        const std::optional<bool> saved = co_await Action::run(
            this, ProfileRepository::update(logoBody(address), QStringLiteral("Failed to update logo.")), std::move(steps));
        co_return saved.has_value();
    });
    dialog->open();
    field->controller()->setFocus();
}

// Logout is handed entirely to the confirmation dialog, which confirms and signs out.
void ProfileScreen::handleLogout() { ConfirmLogoutDialog::confirmAndSignOut(this); }
