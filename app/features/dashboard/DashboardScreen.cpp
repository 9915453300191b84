/*
 * Builds the Home page and fills it from a DashboardState that can outlive the page. The
 * constructor builds every widget once and shows the loading face. The first showEvent finds or
 * creates the state on the parent widget, connects its changed signal to _render, and starts a
 * load only if none has started. DashboardState::load awaits the user record, the release check
 * and the summary in turn, emitting changed before and after. _render then maps the state onto the
 * prebuilt widgets, choosing the loading, error or content face. load() and the Retry button both
 * end in the state's load.
 */
#include "features/dashboard/DashboardScreen.h"

#include "core/auth/TokenManager.h"
#include "core/notifications/LiveNotificationService.h"
#include "features/dashboard/DashboardService.h"
#include "shared/controls/Badge.h"
#include "shared/controls/ElidedLabel.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Logo.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/TitleBar.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Palette::ToneName;

// DashboardState::of looks for a direct child with this object name, so each holder keeps at most
// one state it can find again.
constexpr const char* kStateName = "dashboardState";
// Em dash shown in the figure cards until a summary supplies numbers.
const QString kDash = QStringLiteral("\u2014");


// The object name is what styles and lookups use to tell these plain labels apart.
QLabel* chip(const QString& text, const QString& objectName)
{
    QLabel* label = Labels::plain(text);
    label->setObjectName(objectName);
    return label;
}

// A fixed square label with scaled contents, so the icon fills exactly size by size pixels.
QLabel* iconLabel(const QString& icon, const QColor& color, int size)
{
    auto* label = new QLabel;
    label->setPixmap(Icons::pixmap(icon, color, size, 2.0));
    label->setFixedSize(size, size);
    label->setScaledContents(true);
    return label;
}

}  // namespace

DashboardState* DashboardState::of(QObject* holder)
{
    // Reusing an existing state lets a rebuilt page show the figures already loaded. Only direct
    // children are searched.
    if (auto* existing = holder->findChild<DashboardState*>(QString::fromLatin1(kStateName), Qt::FindDirectChildrenOnly))
        return existing;
    // The state is parented to holder, so it lives and dies with the holder, not with any one
    // page.
    auto* state = new DashboardState(holder);
    state->setObjectName(QString::fromLatin1(kStateName));
    return state;
}

QCoro::Task<> DashboardState::load()
{
    // Takes the ticket before any await, so a load started later invalidates this one.
    const LatestGuard::Ticket ticket = _loads.next();
    // Set at once so that showEvent on another page sharing this state does not start a second
    // load.
    started = true;
    loading = true;
    error.clear();
    // The first emit makes every bound page switch to its loading face.
    emit changed();
    // The three requests run one after another, not in parallel.
    std::optional<Json> userRecord = co_await TokenManager::getUserData();
    AppUpdateCheckResult updateResult = co_await AppUpdateService::checkForUpdate();
    Result<DashboardSummaryModel> reply = co_await DashboardService::fetchSummary();
    if (!ticket)
        co_return;  // a later load owns the page, or the shell is gone
    // The user and release results replace the old ones even when the summary fails. On failure,
    // summary keeps its previous value, so _render can show the old figures with the error banner.
    user = std::move(userRecord);
    update = std::move(updateResult);
    loading = false;
    if (reply) {
        summary = reply.take();
        error.clear();
    } else {
        error = reply.message();
    }
    emit changed();
}

DashboardScreen::DashboardScreen(std::function<void(int)> onNavigateTab, QWidget* parent)
    : DataPage(QStringLiteral("Corvani OS"), false, parent), m_onNavigateTab(std::move(onNavigateTab))
{
    setObjectName(QStringLiteral("DashboardScreen"));

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("dashboardLogo"));
    logo->setFixedSize(28, 28);
    logo->setPixmap(Logo::pixmap(QStringLiteral("assets/branding/logo.png"), 28, devicePixelRatioF()));
    // Puts the logo at index 1 of the title bar row, but only when that row is a QHBoxLayout;
    // otherwise no logo is shown.
    if (auto* row = qobject_cast<QHBoxLayout*>(titleBar()->layout()))
        row->insertWidget(1, logo);

    m_bell = new QToolButton;
    m_bell->setObjectName(QStringLiteral("bellButton"));
    m_bell->setIcon(Icons::icon(QStringLiteral("bell"), Palette::ink, 22));
    m_bell->setIconSize(QSize(22, 22));
    m_bell->setFixedSize(40, 40);
    m_bell->setToolTip(QStringLiteral("Notifications"));
    m_bell->setCursor(Qt::PointingHandCursor);
    // The badge is a child of the bell, so _setUnreadCount positions it in the bell's coordinates.
    m_badge = new Badge(m_bell);
    m_badge->setObjectName(QStringLiteral("bellBadge"));
    connect(m_bell, &QToolButton::clicked, this, [this] {
        // Does nothing when the page has no Navigator.
        if (auto* nav = Navigator::of(this))
            nav->open(Routes::name::notifications);
    });
    titleBar()->addWidget(m_bell);
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh Telemetry"));
    // Refresh stays usable while a load runs: a second load simply wins.
    connect(this, &DataPage::faceChanged, this, [this] { refreshButton()->setEnabled(true); });

    // Builds the whole body now; _render later only changes texts, visibility and tones.
    setContent(_buildBody());

    LiveNotificationService* notifications = LiveNotificationService::instance();
    // Sets the current count before connecting, so the badge is right before the next stream
    // update arrives.
    _setUnreadCount(notifications->unreadCount());
    connect(notifications, &LiveNotificationService::unreadCountStream, this, &DashboardScreen::_setUnreadCount);
    notifications->start();
    // The page shows loading until the first showEvent binds a state and renders it.
    showLoading();
}

void DashboardScreen::showEvent(QShowEvent* event)
{
    DataPage::showEvent(event);
    // m_state is a QPointer, so if the state is destroyed this is null again and the next show
    // binds a new one.
    if (m_state)
        return;
    // The first show decides where the state lives: with the page's holder when it has one.
    m_state = DashboardState::of(parentWidget() ? static_cast<QObject*>(parentWidget()) : this);
    connect(m_state, &DashboardState::changed, this, &DashboardScreen::_render);
    // A state that an earlier page already started is reused without a new request. The load task
    // is not awaited here; results arrive through changed.
    if (!m_state->started)
        m_state->load();
    // Renders at once, so a reused state shows its figures or its loading face without waiting for
    // a signal.
    _render();
}

QCoro::Task<> DashboardScreen::load()
{
    // Before the first show there is no state, so a refresh does nothing. The coroutine finishes
    // without waiting for the state's load.
    if (m_state)
        m_state->load();
    co_return;
}

void DashboardScreen::_setUnreadCount(int count)
{
    // adjustSize fits the count's text; the badge is then made at least 18 px wide and exactly 18
    // px tall.
    m_badge->setCount(count);
    m_badge->adjustSize();
    m_badge->resize(qMax(18, m_badge->width()), 18);
    // Pins the badge to the bell's top-right corner, 2 px past its edge: on a 40 px bell an 18 px
    // badge sits at x 24. raise keeps it above the icon.
    m_badge->move(m_bell->width() - m_badge->width() + 2, 0);
    m_badge->raise();
}

QWidget* DashboardScreen::_buildBody()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dashboardBody"));
    // Resizable, so the body takes the scroll area's width and the cards stretch with the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    body->setProperty("page", true);
    body->setAttribute(Qt::WA_StyledBackground);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 18, 20, 24);
    column->setSpacing(14);
    // Order on screen is release notice, greeting, connection card, error banner, telemetry
    // header, figures, quick actions. The final stretch keeps them at the top.
    column->addWidget(_buildUpdateBanner());
    column->addWidget(_buildWelcomeCard());
    column->addWidget(_buildWhatsAppConnectionCard());
    column->addWidget(_buildTelemetryErrorBanner());

    auto* telemetryRow = new QHBoxLayout;
    telemetryRow->addWidget(Labels::plain(QStringLiteral("Business Telemetry"), QStringLiteral("subtitle")));
    telemetryRow->addStretch(1);
    QLabel* live = chip(QStringLiteral("Real-Time Live"), QStringLiteral("liveChip"));
    Looks::setTag(live, ToneName::accent);
    telemetryRow->addWidget(live);
    column->addSpacing(4);
    column->addLayout(telemetryRow);
    column->addWidget(_buildMetricsGrid());
    column->addSpacing(4);
    column->addWidget(Labels::plain(QStringLiteral("Quick Actions"), QStringLiteral("subtitle")));
    column->addWidget(_buildQuickActions());
    column->addStretch(1);
    return scroll;
}

QWidget* DashboardScreen::_buildUpdateBanner()
{
    m_updateBanner = new QFrame;
    m_updateBanner->setObjectName(QStringLiteral("updateBanner"));
    auto* row = new QHBoxLayout(m_updateBanner);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    m_updateIcon = new QLabel;
    m_updateIcon->setFixedSize(24, 24);
    m_updateIcon->setScaledContents(true);
    row->addWidget(m_updateIcon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_updateTitle = Labels::plain({}, QStringLiteral("value"));
    m_updateTitle->setObjectName(QStringLiteral("updateBannerTitle"));
    m_updateText = Labels::wrapped({}, QStringLiteral("muted"));
    m_updateText->setObjectName(QStringLiteral("updateBannerText"));
    texts->addWidget(m_updateTitle);
    texts->addWidget(m_updateText);
    row->addLayout(texts, 1);
    // Hidden until _render finds an update; the icon and texts stay empty until then.
    m_updateBanner->hide();
    return m_updateBanner;
}

QWidget* DashboardScreen::_buildWelcomeCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("welcomeCard"));
    card->setProperty("hero", true);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(22, 18, 22, 18);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // An eliding label, so a long business name is cut off and the card stays as wide as the
    // window.
    m_welcomeTitle = new ElidedLabel;
    m_welcomeTitle->setObjectName(QStringLiteral("welcomeTitle"));
    m_welcomeTitle->setProperty("role", QStringLiteral("heading"));
    m_welcomeEmail = Labels::plain({});
    m_welcomeEmail->setObjectName(QStringLiteral("welcomeEmail"));
    m_welcomePlan = Labels::plain({});
    m_welcomePlan->setObjectName(QStringLiteral("welcomePlan"));
    m_welcomePlan->setProperty("role", QStringLiteral("strong"));
    texts->addWidget(m_welcomeTitle);
    texts->addWidget(m_welcomeEmail);
    texts->addWidget(m_welcomePlan);
    row->addLayout(texts, 1);
    QLabel* connected = chip(QStringLiteral("Connected"), QStringLiteral("connectedChip"));
    Looks::setTag(connected, ToneName::onDark);
    row->addWidget(connected, 0, Qt::AlignTop);
    return card;
}

QWidget* DashboardScreen::_buildWhatsAppConnectionCard()
{
    m_whatsappCard = new QFrame;
    m_whatsappCard->setObjectName(QStringLiteral("whatsappCard"));
    auto* row = new QHBoxLayout(m_whatsappCard);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(14);
    row->addWidget(iconLabel(QStringLiteral("chat"), Palette::accent, 28));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Labels::plain(QStringLiteral("WhatsApp Cloud API"), QStringLiteral("value")));
    m_whatsappSender = Labels::plain({}, QStringLiteral("muted"));
    m_whatsappSender->setObjectName(QStringLiteral("whatsappSender"));
    texts->addWidget(m_whatsappSender);
    row->addLayout(texts, 1);
    // The state text and its fill are set by _render, which picks them from the connection flag.
    m_whatsappState = chip({}, QStringLiteral("whatsappState"));
    m_whatsappState->setProperty("role", QStringLiteral("smallBold"));
    row->addWidget(m_whatsappState, 0, Qt::AlignVCenter);
    return m_whatsappCard;
}

QWidget* DashboardScreen::_buildTelemetryErrorBanner()
{
    m_errorBanner = new QFrame;
    m_errorBanner->setObjectName(QStringLiteral("telemetryError"));
    Looks::setBox(m_errorBanner, ToneName::failure);
    auto* row = new QHBoxLayout(m_errorBanner);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(iconLabel(QStringLiteral("info"), Palette::danger, 20));
    m_errorText = new ServiceLabel;  // capped, and a long word wraps instead of widening the window
    m_errorText->setObjectName(QStringLiteral("telemetryErrorText"));
    Looks::setTone(m_errorText, ToneName::danger);
    row->addWidget(m_errorText, 1);
    auto* retry = new QPushButton(QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setProperty("flat", true);
    retry->setCursor(Qt::PointingHandCursor);
    // Return activates the Retry button when it has focus.
    retry->setAutoDefault(true);
    // Goes through the page's reload, which ends in the state's load; the banner stays until the
    // next render clears the error.
    connect(retry, &QPushButton::clicked, this, [this] { reload(); });
    row->addWidget(retry);
    m_errorBanner->hide();
    return m_errorBanner;
}

QWidget* DashboardScreen::_buildMetricsGrid()
{
    struct Metric {
        const char* title;
        const char* icon;
    };
    // The order here must match the values, tones and subtitles arrays in _render, which index the
    // same four slots.
    const Metric metrics[] = {{"Total Contacts", "users"},
                              {"Active (24h)", "forum"},
                              {"Total Processed", "chart"},
                              {"Unread Messages", "chat-unread"}};
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("metricsGrid"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Two cards per row: index 3 goes to row 3 / 2 = 1, column 3 % 2 = 1.
    for (int i = 0; i < 4; ++i) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("metric_%1").arg(i));
        card->setProperty("card", true);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(4);
        auto* top = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setFixedSize(22, 22);
        icon->setScaledContents(true);
        // Keeps the icon name on the label so _render can repaint it in the tone it picks for that
        // figure.
        icon->setProperty("icon", QString::fromLatin1(metrics[i].icon));
        top->addWidget(icon);
        top->addWidget(Labels::plain(QString::fromLatin1(metrics[i].title), QStringLiteral("muted")), 1);
        column->addLayout(top);
        QLabel* value = Labels::plain(kDash, QStringLiteral("display"));
        value->setObjectName(QStringLiteral("metricValue"));
        QLabel* subtitle = Labels::plain({}, QStringLiteral("small"));
        subtitle->setObjectName(QStringLiteral("metricSubtitle"));
        subtitle->setProperty("tone", Palette::toneKey(ToneName::muted));
        column->addWidget(value);
        column->addWidget(subtitle);
        m_metricIcons << icon;
        m_metricValues << value;
        m_metricSubtitles << subtitle;
        layout->addWidget(card, i / 2, i % 2);
    }
    return grid;
}

QWidget* DashboardScreen::_buildQuickActions()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The last argument is the index handed unchanged to the shell's page switch when the button
    // is clicked.
    layout->addWidget(_buildActionBtn(QStringLiteral("quickWhatsApp"), QStringLiteral("chat"), QStringLiteral("WhatsApp"),
                                      ToneName::accent, 1));
    layout->addWidget(_buildActionBtn(QStringLiteral("quickLiveChat"), QStringLiteral("forum"), QStringLiteral("Live Chat"),
                                      ToneName::info, 2));
    layout->addWidget(_buildActionBtn(QStringLiteral("quickMore"), QStringLiteral("menu"), QStringLiteral("More"),
                                      ToneName::violet, 4));
    return row;
}

QPushButton* DashboardScreen::_buildActionBtn(const QString& objectName, const QString& icon, const QString& label,
                                              Palette::ToneName tone, int index)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    setCappedAccessibleName(button, label);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(84);
    // Lets Return activate the shortcut button that has focus.
    button->setAutoDefault(true);  // Return activates the focused shortcut
    const QColor color = Palette::tone(tone).text;
    button->setProperty("tint", Palette::toneKey(tone));
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(6);
    QLabel* iconView = iconLabel(icon, color, 26);
    // The icon and the text ignore the mouse, so clicks on them reach the button.
    iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(iconView, 0, Qt::AlignHCenter);
    QLabel* text = Labels::plain(label, QStringLiteral("bold"));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setAlignment(Qt::AlignCenter);
    text->setProperty("tone", Palette::toneKey(tone));
    column->addWidget(text);
    connect(button, &QPushButton::clicked, this, [this, index] {
        // With no switch callback, clicking does nothing.
        if (m_onNavigateTab)
            m_onNavigateTab(index);
    });
    return button;
}

void DashboardScreen::_render()
{
    if (!m_state)
        return;
    const DashboardState& s = *m_state;
    // Shows loading whenever a load is running, even when an older summary could still be shown.
    if (s.loading) {
        showLoading();
        return;
    }
    const std::optional<DashboardSummaryModel>& summary = s.summary;
    // Never read: the connection card and the figures would tell defaults as the workspace's state.
    if (!summary && !s.error.isEmpty()) {
        // Only when no summary has ever loaded; with an older one, the content stays and the error
        // banner below shows the message.
        showError(s.error);
        return;
    }
    // A missing or non-object user record becomes an empty object, so the lookups below return
    // empty text.
    const Json user = s.user && s.user->is_object() ? *s.user : Json::object();

    // Release notice.
    const bool showUpdate = s.update && s.update->updateAvailable;
    // Shown only when a release check result exists and reports an update.
    m_updateBanner->setVisible(showUpdate);
    if (showUpdate) {
        const bool mandatory = s.update->isMandatory;
        const QColor accent = mandatory ? Palette::danger : Palette::secondary;
        m_updateBanner->setProperty("mandatory", mandatory);
        // A mandatory update gets the failure box, danger colour and alert icon; an optional one
        // gets info colouring and the download icon.
        Looks::setBox(m_updateBanner, mandatory ? ToneName::failure : ToneName::info);
        m_updateIcon->setPixmap(Icons::pixmap(mandatory ? QStringLiteral("alert") : QStringLiteral("download"), accent, 24, 2.0));
        Labels::setText(m_updateTitle, QStringLiteral("Update Available (v%1)").arg(s.update->latestVersion()));
        m_updateText->setText(mandatory ? QStringLiteral("A critical update is required to continue using the app.")
                                        : QStringLiteral("A new release is ready with improvements."));
    }

    // Welcome card.
    QString title = summary ? summary->vendorTitle : cjson::str(user, {"name"});
    if (title.isEmpty())
        title = QStringLiteral("Business Partner");
    m_welcomeTitle->setText(title);
    const QString email = cjson::str(user, {"email"});
    Labels::setText(m_welcomeEmail, email);
    // An empty email hides its line instead of leaving a blank gap.
    m_welcomeEmail->setVisible(!email.isEmpty());
    Labels::setText(m_welcomePlan, QStringLiteral("Plan: ") + (summary ? summary->planTitle : QStringLiteral("Active Partner")));

    // WhatsApp connection.
    const bool connected = summary && summary->whatsappReady;
    m_whatsappCard->setProperty("connected", connected);
    Looks::setBox(m_whatsappCard, connected ? ToneName::success : ToneName::warning);
    m_whatsappState->setText(connected ? QStringLiteral("Active") : QStringLiteral("Setup Required"));
    Looks::setFill(m_whatsappState, connected ? ToneName::accent : ToneName::amber);
    const QString sender = summary ? summary->whatsappPhoneNumber : QString();
    Labels::setText(m_whatsappSender, QStringLiteral("Sender: ") + (sender.isEmpty() ? QStringLiteral("Not Configured") : sender));

    // Error banner.
    m_errorBanner->setVisible(!s.error.isEmpty());
    m_errorText->setText(s.error);

    // Figures.
    const qint64 unread = summary ? summary->unreadMessagesCount : 0;
    const ToneName tones[] = {ToneName::accent, ToneName::info, ToneName::violet,
                              unread > 0 ? ToneName::danger : ToneName::accent};
    // An empty optional makes the card show the em dash instead of a number.
    const std::optional<qint64> values[] = {summary ? std::optional(summary->totalContacts) : std::nullopt,
                                            summary ? std::optional(summary->activeConversations24h) : std::nullopt,
                                            summary ? std::optional(summary->totalMessagesProcessed) : std::nullopt,
                                            summary ? std::optional(summary->unreadMessagesCount) : std::nullopt};
    const QString subtitles[] = {
        summary ? QStringLiteral("+%1 in last 7d").arg(summary->newContacts7d) : QString(),
        QStringLiteral("Conversations"),
        QStringLiteral("Messages sent & rcvd"),
        unread > 0 ? QStringLiteral("Requires attention") : QStringLiteral("All caught up"),
    };
    // Relies on _buildMetricsGrid having filled exactly four entries in each list.
    for (int i = 0; i < 4; ++i) {
        m_metricValues[i]->setText(values[i] ? QString::number(*values[i]) : kDash);
        Looks::setTone(m_metricValues[i], tones[i]);
        m_metricSubtitles[i]->setText(subtitles[i]);
        // Recolours each icon in its figure's tone, using the name stored when the grid was built.
        m_metricIcons[i]->setPixmap(
            Icons::pixmap(m_metricIcons[i]->property("icon").toString(), Palette::tone(tones[i]).text, 22, 2.0));
    }
    showContent();
}
