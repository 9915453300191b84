/*
 * Holds the route table as a function-local static hash from route name to page factory, filled by
 * registerPage and read by has, registered and create; the args helpers build the QVariantMaps
 * whose keys the factories read.
 */
#include "ui/navigation/Routes.h"

#include "shared/controls/StandInPage.h"

#include <QHash>

namespace Routes {

namespace {
QHash<QString, Factory>& table()
{
    // Function-local, so the table is built on first use, before the first registration, whatever
    // order static initialisers run in.
    static QHash<QString, Factory> routes;
    return routes;
}
}  // namespace

Args whatsAppChatArgs(const QString& contactUid, const QString& contactName, const QString& phoneNumber,
                      bool isWindowOpen)
{
    return {{QStringLiteral("contactUid"), contactUid},
            {QStringLiteral("contactName"), contactName},
            {QStringLiteral("phoneNumber"), phoneNumber},
            {QStringLiteral("isWindowOpen"), isWindowOpen}};
}

Args dashboardArgs(TabSwitch onNavigateTab)
{
    return {{QStringLiteral("onNavigateTab"), QVariant::fromValue(std::move(onNavigateTab))}};
}

Args mandatoryUpdateArgs(const AppUpdateInfo& updateInfo, bool isMandatory)
{
    return {{QStringLiteral("updateInfo"), QVariant::fromValue(updateInfo)},
            {QStringLiteral("isMandatory"), isMandatory}};
}

Args loginArgs(const QString& error) { return {{QStringLiteral("error"), error}}; }

Factory registerPage(const QString& route, Factory factory)
{
    // value() gives an empty Factory for a route not registered yet, and that empty Factory is
    // what the caller gets back then.
    Factory previous = table().value(route);
    table().insert(route, std::move(factory));
    return previous;
}

bool has(const QString& route)
{
    return table().contains(route);
}

QStringList registered()
{
    QStringList routes = table().keys();
    routes.sort();
    return routes;
}

QWidget* create(const QString& route, const Args& args)
{
    const auto it = table().constFind(route);
    if (it != table().cend() && *it)
        if (QWidget* page = (*it)(args))
            return page;
    // A missing page is a build fault, but it must not take the window down with it.
    auto* page = new StandInPage(QStringLiteral("Page not available"), true);
    page->setObjectName(QStringLiteral("MissingRoute_") + route);
    return page;
}

}  // namespace Routes
