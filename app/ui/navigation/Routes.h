#pragma once
#include "core/update/AppUpdateService.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QWidget;

// The route table. Features never include each other: each registers the pages it offers
// under a route name, with the arguments it takes, and everything that opens a page (menus,
// the shell, the splash, sign-in, notifications) names the route. Tests replace a route to
// check the arguments without building the page.
namespace Routes {

using Args = QVariantMap;
using Factory = std::function<QWidget*(const Args& args)>;

// The shell's tab switch handed to the dashboard.
using TabSwitch = std::function<void(int)>;

// Arguments of the pages that take some, built in one place so callers cannot misspell them.
Args whatsAppChatArgs(const QString& contactUid, const QString& contactName, const QString& phoneNumber,
                      bool isWindowOpen);
Args dashboardArgs(TabSwitch onNavigateTab);
Args mandatoryUpdateArgs(const AppUpdateInfo& updateInfo, bool isMandatory);
// The sign-in page with `error` already in its panel (why the session ended).
Args loginArgs(const QString& error);

// Registers (or replaces) a page and returns what was registered before, if anything.
Factory registerPage(const QString& route, Factory factory);
bool has(const QString& route);
// Every registered route, sorted.
QStringList registered();
// A new page for the route; a route nobody registered gives a page that says so, never null.
QWidget* create(const QString& route, const Args& args = {});

// Every route of the client, named once.
namespace name {
inline const QString splash = QStringLiteral("splash");
inline const QString login = QStringLiteral("login"); // error (QString, optional)
inline const QString registerVendor = QStringLiteral("register");
inline const QString forgotPassword = QStringLiteral("forgot-password");
inline const QString mainShell = QStringLiteral("main-shell");
inline const QString adminConsole = QStringLiteral("admin/console");
inline const QString mandatoryUpdate = QStringLiteral("update/mandatory"); // updateInfo (QVariant of UpdateInfo), isMandatory (bool)
// The shell's five pages.
inline const QString dashboard = QStringLiteral("dashboard"); // onNavigateTab (QVariant of std::function<void(int)>)
inline const QString whatsAppCenter = QStringLiteral("whatsapp/center");
inline const QString inbox = QStringLiteral("inbox");
inline const QString crm = QStringLiteral("crm");
inline const QString more = QStringLiteral("more");
// Pushed pages.
inline const QString whatsAppChat = QStringLiteral("whatsapp/chat"); // contactUid, contactName, phoneNumber, isWindowOpen
inline const QString directNumberChat = QStringLiteral("whatsapp/direct-chat");
inline const QString whatsAppQr = QStringLiteral("whatsapp/qr");
inline const QString templates = QStringLiteral("templates");
inline const QString interactiveFlows = QStringLiteral("flows");
inline const QString campaigns = QStringLiteral("campaigns");
inline const QString instagram = QStringLiteral("instagram");
inline const QString aiAgents = QStringLiteral("ai-agents");
inline const QString workflows = QStringLiteral("workflows");
inline const QString chatbotSettings = QStringLiteral("chatbot");
inline const QString leads = QStringLiteral("leads");
inline const QString leadDetail = QStringLiteral("leads/detail"); // leadUid
inline const QString followUps = QStringLiteral("follow-ups");
inline const QString commerce = QStringLiteral("commerce");
inline const QString integrationsHub = QStringLiteral("integrations");
inline const QString googleSheets = QStringLiteral("integrations/google-sheets");
inline const QString webhooks = QStringLiteral("webhooks");
inline const QString teamMembers = QStringLiteral("team");
inline const QString subscription = QStringLiteral("billing/subscription");
inline const QString billingHistory = QStringLiteral("billing/history");
inline const QString profile = QStringLiteral("profile");
inline const QString settings = QStringLiteral("settings");
inline const QString helpSupport = QStringLiteral("support");
inline const QString about = QStringLiteral("about");
inline const QString onboarding = QStringLiteral("onboarding");
inline const QString notifications = QStringLiteral("notifications");
inline const QString analytics = QStringLiteral("analytics");
inline const QString adminVendors = QStringLiteral("admin/vendors");
}  // namespace name

}  // namespace Routes

Q_DECLARE_METATYPE(Routes::TabSwitch)
