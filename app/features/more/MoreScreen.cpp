/*
 * Builds the scrolling menu page from a fixed table of sections. Each section becomes an
 * upper-case header and a grid of tiles, and a tile's tap opens the entry's route through the
 * widget's Navigator; a separate sign-out tile follows the grids. Tiles are created first and only
 * placed into their grids by _arrangeTiles, which runs again on every resize and lays them out in
 * one or two columns by page width. The tab order is set after the first arrangement so keyboard
 * focus walks the tiles in menu order and ends on sign-out.
 */
#include "features/more/MoreScreen.h"

#include "core/auth/AuthRepository.h"
#include "shared/controls/Labels.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"
#include "shared/dialogs/ConfirmLogoutDialog.h"
#include "features/more/MoreTile.h"
#include "shared/controls/TitleBar.h"
#include "shared/page/Layouts.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// One menu tile as static text; the char pointers are turned into QStrings tile by tile when a
// screen is built.
struct Entry {
    const char* title;
    const char* subtitle;
    const char* tag;  // empty: none
    const char* icon;
    QColor color;
    QString route;
};

// A section's header text and its tiles, in display order.
struct SectionEntries {
    const char* name;
    std::vector<Entry> entries;
};


// Built once on first call as a function-local static and shared by every MoreScreen; the order
// here is the order on screen and in tab focus.
const std::vector<SectionEntries>& menu()
{
    static const std::vector<SectionEntries> sections{
        {"Workspace Command & Telemetry",
         {
             {"My Products & Onboarding", "Entitlements, product modules & setup wizard", "PARITY", "checklist",
              Palette::accent, Routes::name::onboarding},
             {"In-App Notifications Center", "Leads, orders, broadcast alerts & delivery telemetry", "LIVE",
              "bell-ring", Palette::warning, Routes::name::notifications},
             {"Unified Cross-Channel Analytics", "Message delivery, read rates, revenue & containment", "LIVE",
              "insights", Palette::info, Routes::name::analytics},
         }},
        {"WhatsApp & Omnichannel Messaging",
         {
             {"Direct Number Instant Chat", "Start WhatsApp conversation without creating contact", "DIRECT", "zap",
              Palette::confirm, Routes::name::directNumberChat},
             {"WhatsApp Message Templates", "Meta Cloud API approved broadcast templates & sync", "META", "file",
              Palette::info, Routes::name::templates},
             {"Interactive WhatsApp Flows", "Native in-chat forms, bookings & customer surveys", "FLOWS", "form",
              Palette::secondary, Routes::name::interactiveFlows},
             {"WhatsApp QR Code & Direct Link", "Generate branded scan-to-chat QR code & deep links", "LIVE", "qr",
              Palette::ink, Routes::name::whatsAppQr},
             {"Broadcast Campaigns Engine", "Bulk messaging schedules, CSV targets & delivery rates", "LIVE",
              "megaphone", Palette::warning, Routes::name::campaigns},
             {"Instagram Automation & DMs", "Story mentions, comment auto-replies & icebreakers", "LIVE", "camera",
              Palette::secondary, Routes::name::instagram},
         }},
        {"AI Intelligence & Bot Flow Engine",
         {
             {"AI Business Agents", "OpenRouter, CloudFire & Cloudflare model personas", "MULTI-LLM", "bot",
              Palette::info, Routes::name::aiAgents},
             {"Customer Journey Builder", "Visual node automation triggers, actions & logs", "LIVE", "node-tree",
              Palette::secondary, Routes::name::workflows},
             {"Chatbot Settings & Quick Replies", "Business hours, fallback messages & canned shortcuts", "CONFIG",
              "settings-sparkle", Palette::accent, Routes::name::chatbotSettings},
         }},
        {"Smart CRM & Digital Commerce",
         {
             {"Lead Pipeline & Conversion", "7-stage Kanban pipeline, qualification & value tracking", "LIVE",
              "chart-plus", Palette::accent, Routes::name::leads},
             {"Follow-Up Reminders Engine", "Upcoming tasks, overdue items & customer schedules", "LIVE", "alarm",
              Palette::warning, Routes::name::followUps},
             {"Digital Commerce Workspace", "Catalog, inventory levels, order fulfillment & invoices", "COMMERCE",
              "shopping-bag", Palette::info, Routes::name::commerce},
         }},
        {"Integrations & Enterprise Operations",
         {
             {"Integrations Hub", "WhatsApp Cloud, Instagram, Cashfree, AI & Sheets", "HUB", "hub", Palette::secondary,
              Routes::name::integrationsHub},
             {"Google Sheets Live Sync", "Bi-directional spreadsheet sync for leads & orders", "LIVE", "table",
              Palette::confirm, Routes::name::googleSheets},
             {"Webhook Deliveries & Logs", "Inbound endpoint, signing secret & delivery audit", "LIVE", "webhook",
              Palette::ink, Routes::name::webhooks},
             {"Team Members & Roles", "Invite agents, manage permissions & role security", "TEAM", "users",
              Palette::info, Routes::name::teamMembers},
         }},
        {"Subscription, Settings & Support",
         {
             {"Subscription & Quota Hub", "SaaS tier limits, plan renewal & Cashfree AutoPay", "TIER", "credit-card",
              Palette::accent, Routes::name::subscription},
             {"Billing History & Tax Invoices", "Download official tax receipts & payment history", "RECEIPTS",
              "receipt", Palette::warning, Routes::name::billingHistory},
             {"Vendor Business Profile", "Company credentials, logo & business metadata", "", "user", Palette::info,
              Routes::name::profile},
             {"Workspace Settings", "Preferences, time zone & update checker", "", "settings", Palette::muted,
              Routes::name::settings},
             {"Help & Support Center", "Knowledge base, support tickets & diagnostics", "", "help",
              Palette::secondary, Routes::name::helpSupport},
             {"About Corvani OS", "Version " CORVANI_VERSION_NAME ", license and release notes", "", "info", Palette::ink,
              Routes::name::about},
         }},
    };
    return sections;
}

// Wide enough for two tiles side by side.
constexpr int kTwoColumnWidth = 860;
// Handed to Layouts::scrollColumn as its width argument, together with the 20-pixel side margins.
constexpr int kMoreContentMaxWidth = 1120;

// A standard divider given an object name of its own, so it can be picked out by name from other
// dividers.
QWidget* divider()
{
    QWidget* line = Looks::divider();
    line->setObjectName(QStringLiteral("sectionDivider"));
    return line;
}
}  // namespace

MoreScreen::MoreScreen(QWidget* parent) : QWidget(parent), _content(new QWidget)
{
    setObjectName(QStringLiteral("MoreScreen"));
    setProperty("page", true);
    // Lets style-sheet backgrounds paint on this plain QWidget subclass, which otherwise draws
    // none.
    setAttribute(Qt::WA_StyledBackground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TitleBar(QStringLiteral("Vendor Workspace Console"), false));

    QScrollArea* scroll = Layouts::scrollColumn(_content, kMoreContentMaxWidth, QMargins(20, 8, 20, 28));
    scroll->setObjectName(QStringLiteral("moreScroll"));
    // A narrow window therefore drops the tiles to one column instead of scrolling sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll, 1);

    auto* list = new QVBoxLayout(_content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    const auto& sections = menu();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        // Every section after the first gets 18 pixels of space and a divider above its header.
        if (s > 0) {
            list->addSpacing(18);
            list->addWidget(divider());
        }
        list->addWidget(_buildSectionHeader(QString::fromUtf8(sections[s].name)));
        // The grid starts empty; tiles are only collected here and placed later by _arrangeTiles.
        Section section{new QGridLayout, {}};
        section.grid->setHorizontalSpacing(12);
        section.grid->setVerticalSpacing(10);
        for (const Entry& e : sections[s].entries) {
            // The route is copied out so the tap lambda holds its own QString.
            const QString route = e.route;
            section.tiles.append(_buildTile(
                QString::fromLatin1(e.icon), e.color, QString::fromUtf8(e.title), QString::fromUtf8(e.subtitle),
                [this, route] {
                    // If no Navigator is found for this widget, the tap does nothing.
                    if (Navigator* nav = Navigator::of(this))
                        nav->open(route);
                },
                QString::fromUtf8(e.tag)));
        }
        list->addLayout(section.grid);
        _sections.append(section);
    }

    list->addSpacing(18);
    list->addWidget(divider());
    list->addSpacing(16);
    // The sign-out tile sits outside _sections, so _arrangeTiles never moves it and it stays in
    // the column below the grids.
    MoreTile* logout = _buildTile(QStringLiteral("logout"), Palette::danger, QStringLiteral("Logout"),
                                  QStringLiteral("Sign out of this device"), [this] { _handleLogout(); });
    logout->setObjectName(QStringLiteral("logoutTile"));
    // Action style: a lighter 0.10 tint, a hidden chevron and a danger-toned title.
    logout->setActionStyle(0.10, Palette::ToneName::danger);
    list->addWidget(logout);
    list->addStretch(1);

    // _columns starts at 0, so this first call always places every tile, in one or two columns by
    // the current width.
    _arrangeTiles();
    // Tab follows the page from top to bottom; the grids took their tiles after the sign-out tile.
    QWidget* previous = nullptr;
    for (const Section& section : _sections)
        for (MoreTile* tile : section.tiles) {
            if (previous)
                QWidget::setTabOrder(previous, tile);
            previous = tile;
        }
    // Sign-out follows the last grid tile; with no tiles at all its tab place is left as it is.
    if (previous)
        QWidget::setTabOrder(previous, logout);
}

// The std::function is moved into the clicked handler's lambda, which lives as long as the
// connection.
MoreTile* MoreScreen::_buildTile(const QString& icon, const QColor& color, const QString& title,
                                 const QString& subtitle, std::function<void()> onTap, const QString& tag)
{
    auto* tile = new MoreTile(icon, color, title, subtitle, tag);
    connect(tile, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    return tile;
}

QWidget* MoreScreen::_buildSectionHeader(const QString& name)
{
    // Shown upper-cased and as plain text, so characters such as & or < in a section name are
    // displayed, not read as markup.
    auto* label = Labels::plain(name.toUpper());
    label->setObjectName(QStringLiteral("sectionHeader"));
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(4, 18, 4, 10);
    label->setProperty("role", QStringLiteral("caption"));
    return label;
}

// Each resize re-checks the column count; _arrangeTiles returns early unless it changed.
void MoreScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _arrangeTiles();
}

// One column of tiles on narrow windows, two where they fit side by side.
void MoreScreen::_arrangeTiles()
{
    // 40 is the scroll column's left and right margins (20 each): a 900-pixel page gives 860 and
    // two columns, 899 gives 859 and one.
    const int columns = width() - 40 >= kTwoColumnWidth ? 2 : 1;
    if (columns == _columns)
        return;
    _columns = columns;
    // Every tile is taken out and re-added in order at row i / columns, column i % columns; with
    // two columns the fourth tile (i = 3) lands in row 1, column 1.
    for (Section& section : _sections) {
        for (MoreTile* tile : section.tiles)
            section.grid->removeWidget(tile);
        for (int i = 0; i < section.tiles.size(); ++i)
            section.grid->addWidget(section.tiles[i], i / columns, i % columns);
        // Both columns are reset each time, so going back to one column drops the second column's
        // stretch to 0 and it collapses.
        for (int c = 0; c < 2; ++c)
            section.grid->setColumnStretch(c, c < columns ? 1 : 0);
    }
}

// Confirmation and sign-out are left wholly to ConfirmLogoutDialog::confirmAndSignOut.
void MoreScreen::_handleLogout() { ConfirmLogoutDialog::confirmAndSignOut(this); }
