// The administrator console's own routes: the executive dashboard, worked out from the
// platform's stores (vendors, their subscriptions and invoices) so its figures follow what the
// other views and the vendors' own payments change, and the platform's
// public content (languages, CMS pages, custom styling, SEO) under "central".
#include "devserver/routes/AdminStore.h"
#include "devserver/routes/BillingStore.h"
#include "devserver/routes/WorkspaceTime.h"

#include <QRegularExpression>
#include <cmath>

namespace admin_routes {
namespace {

using ConsoleReply = DevServer::Reply;
using ConsoleRequest = DevServer::Request;

// Whole amounts stay integers on the wire, as the service writes them.
Json consoleAmount(double value)
{
    // The 1e15 bound keeps the qint64 cast within integers a double holds exactly. 12.0 goes out
    // as 12 and 12.345 as 12.35; infinities and NaN take the rounding path.
    if (std::floor(value) == value && std::abs(value) < 1e15)
        return Json(qint64(value));
    return Json(std::round(value * 100.0) / 100.0);
}

double consoleNumber(const Json& v)
{
    if (v.is_number())
        return v.get<double>();
    // This reads amounts stored as text: "49.5" becomes 49.5, and text that is not a number
    // becomes 0.
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).toDouble();
    return 0.0;
}

QDateTime consoleTime(const Json& v)
{
    // Only ISO-8601 text (milliseconds optional) parses; anything else yields an invalid
    // QDateTime, whose null date matches no chart day.
    return v.is_string() ? QDateTime::fromString(QString::fromStdString(v.get<std::string>()), Qt::ISODateWithMs)
                         : QDateTime();
}

std::optional<QDateTime> periodStart(const QString& period, const QDateTime& now)
{
    const QDate today = now.date();
    // "today" and "this_month" start at UTC midnight, while "7d" and "30d" are rolling windows
    // back from the current instant. Any other period gives nullopt, which dashboard turns into a
    // 422.
    if (period == QLatin1String("today"))
        return QDateTime(today, QTime(0, 0), Qt::UTC);
    if (period == QLatin1String("7d"))
        return now.addDays(-7);
    if (period == QLatin1String("30d"))
        return now.addDays(-30);
    if (period == QLatin1String("this_month"))
        return QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0), Qt::UTC);
    return std::nullopt;
}

bool isPaid(const Json& invoice)
{
    const Json status = invoice.value("status", Json());
    // A missing or non-string status counts as unpaid.
    return status.is_string() && status.get<std::string>() == "paid";
}

ConsoleReply dashboard(DevServer& server, const ConsoleRequest& req)
{
    // The period defaults to 30d when the query lacks it.
    const QString period = req.query.value(QStringLiteral("period"), QStringLiteral("30d"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::optional<QDateTime> from = periodStart(period, now);
    if (!from)
        return ConsoleReply::fail(QStringLiteral("Unknown period."), 422);

    Json& c = central(server);
    int total = 0, active = 0, pending = 0, suspended = 0, subscriptions = 0;
    // The subscriptions are fetched once, so each active vendor costs a single hash lookup.
    const QHash<qint64, const Json*> held = billing_routes::subscriptionsByVendor(server);
    for (const Json& vendor : list(server.data(), "vendors")) {
        ++total;
        // Status 1 counts as active, 2 or 3 as pending (reported as inactive_vendors) and 4 as
        // suspended; any other value only raises total.
        const int status = vendorStatus(vendor);
        if (status == 1) {
            ++active;
            // A vendor without an integer id is looked up under id 0.
            const qint64 id = vendor.value("id", Json()).is_number_integer() ? vendor["id"].get<qint64>() : 0;
            // A subscription counts only for an active vendor, and only if it is live in that
            // vendor's own time zone.
            if (const Json* sub = held.value(id); sub && billing_routes::isLive(*sub, workspace_time::zoneOfRecord(vendor)))
                ++subscriptions;
        } else if (status == 2 || status == 3) {
            ++pending;
        } else if (status == 4) {
            ++suspended;
        }
    }
    double revenue = 0, periodRevenue = 0;
    int paid = 0, settled = 0;
    // The platform's invoices are its vendors' subscription invoices.
    std::vector<const Json*> invoices;
    // The pointers are gathered once so the seven-day loop below can rescan the same invoices.
    for (const auto& [_, invoice] : billing_routes::platformInvoices(server))
        invoices.push_back(invoice);
    for (const Json* each : invoices) {
        const Json& invoice = *each;
        const std::string status = invoice.value("status", Json("")).is_string()
                                       ? invoice.value("status", Json("")).get<std::string>()
                                       : std::string();
        // Only paid and failed invoices count as settled, so other states do not move the success
        // rate.
        if (status == "paid" || status == "failed")
            ++settled;
        if (!isPaid(invoice))
            continue;
        ++paid;
        const double amount = consoleNumber(invoice.value("amount", Json()));
        revenue += amount;
        if (consoleTime(invoice.value("created_at", Json())) >= *from)
            periodRevenue += amount;
    }
    int waiting = 0;
    for (const Json& payment : list(c, "manual_payments"))
        if (payment.value("status", Json()) == Json("pending"))
            ++waiting;
    // With nothing settled, the rate is 100 instead of a division by zero. Example: 3 paid out of
    // 4 settled gives round(750) / 10 = 75.0, sent as 75.
    const double successRate = settled == 0 ? 100.0 : std::round(1000.0 * paid / settled) / 10.0;

    // The last seven days, oldest first: paid revenue and new vendors per day.
    Json points = Json::array();
    // back runs from 6 to 0, so the chart goes from six days ago to today, seven points in all.
    // Each point rescans every invoice and vendor.
    for (int back = 6; back >= 0; --back) {
        // Days are UTC dates, because now is UTC.
        const QDate day = now.date().addDays(-back);
        double dayRevenue = 0;
        for (const Json* invoice : invoices)
            if (isPaid(*invoice) && consoleTime(invoice->value("created_at", Json())).date() == day)
                dayRevenue += consoleNumber(invoice->value("amount", Json()));
        int registrations = 0;
        for (const Json& vendor : list(server.data(), "vendors"))
            if (consoleTime(vendor.value("created_at", Json())).date() == day)
                ++registrations;
        points.push_back(Json{{"date", day.toString(QStringLiteral("dd MMM")).toStdString()},
                              {"revenue", consoleAmount(dayRevenue)},
                              {"registrations", registrations}});
    }
    // A stored health value that is not an object is answered as an empty object.
    const Json health = c.value("system_health", Json::object());
    Json metrics{{"total_vendors", total},
                 {"active_vendors", active},
                 {"inactive_vendors", pending},
                 {"suspended_vendors", suspended},
                 {"active_subscriptions", subscriptions},
                 {"active_mandates", activeMandates(server)},
                 {"total_revenue", consoleAmount(revenue)},
                 {"period_revenue", consoleAmount(periodRevenue)},
                 {"payment_success_rate", consoleAmount(successRate)},
                 {"pending_manual_payments", waiting}};
    return ConsoleReply::ok(Json{{"period", period.toStdString()},
                          {"metrics", metrics},
                          {"chart_points", points},
                          {"system_health", health.is_object() ? health : Json::object()}});
}

ConsoleReply languages(DevServer& server) { return ConsoleReply::ok(Json{{"languages", list(central(server), "languages")}}); }

ConsoleReply pages(DevServer& server) { return ConsoleReply::ok(Json{{"pages", list(central(server), "cms_pages")}}); }

Json& styling(DevServer& server)
{
    Json& value = central(server)["custom_styling"];
    // The first read writes the empty defaults back into central, so a plain GET already creates
    // the record.
    if (!value.is_object())
        value = Json{{"custom_css", ""}, {"custom_js", ""}};
    return value;
}

ConsoleReply seo(DevServer& server)
{
    const Json value = central(server).value("seo", Json::object());
    return ConsoleReply::ok(Json{{"seo", value.is_object() ? value : Json::object()}});
}

QString bodyText(const ConsoleRequest& req, const char* key)
{
    // Non-string values read as empty text, so a numeric title fails the required check.
    const Json v = req.body.is_object() ? req.body.value(key, Json()) : Json();
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

ConsoleReply savePage(DevServer& server, const ConsoleRequest& req)
{
    const QString title = bodyText(req, "title").trimmed();
    const QString slug = bodyText(req, "slug").trimmed();
    if (title.isEmpty())
        return ConsoleReply::fail(QStringLiteral("The title field is required."), 422);
    if (slug.isEmpty())
        return ConsoleReply::fail(QStringLiteral("The slug field is required."), 422);
    // "about-us" passes; "About", "-x" and "a--b" fail.
    static const QRegularExpression shape(QStringLiteral("^[a-z0-9]+(?:-[a-z0-9]+)*$"));
    if (!shape.match(slug).hasMatch())
        return ConsoleReply::fail(QStringLiteral("The slug may only contain lowercase letters, numbers and dashes."), 422);
    Json& all = list(central(server), "cms_pages");
    // Uniqueness is checked only after the shape test; a slug that is already taken gives a 422
    // and nothing is stored.
    if (DevServer::findRecord(all, "slug", slug))
        return ConsoleReply::fail(QStringLiteral("The slug has already been taken."), 422);
    // An absent status publishes the page; otherwise only the integer 1 does, while "1" or true
    // make a draft.
    const Json status = req.body.value("status", Json(1));
    const bool published = status == Json(1);
    Json page{{"id", DevServer::nextId(all)},
              {"title", title.toStdString()},
              {"slug", slug.toStdString()},
              {"content", bodyText(req, "content").toStdString()},
              {"status", published ? 1 : 0},
              {"status_label", published ? "Published" : "Draft"},
              {"updated_at", DevServer::isoTime(QDateTime::currentDateTimeUtc())}};
    // The page is stored before the log entry is written, and the reply echoes the stored record.
    all.push_back(page);
    logActivity(server, "cms_page.created", "cms_page");
    return ConsoleReply::ok(Json{{"page", page}}, QStringLiteral("CMS page saved."));
}

ConsoleReply saveStyling(DevServer& server, const ConsoleRequest& req)
{
    // Missing keys are read as empty text, so a save that omits custom_js clears the stored
    // script.
    if (!req.body.is_object())
        return ConsoleReply::fail(QStringLiteral("Invalid styling payload."), 422);
    // Kept byte for byte: nothing trimmed or rewritten.
    Json& value = styling(server);
    value["custom_css"] = bodyText(req, "custom_css").toStdString();
    value["custom_js"] = bodyText(req, "custom_js").toStdString();
    logActivity(server, "custom_styling.updated", "custom_styling");
    return ConsoleReply::ok(value, QStringLiteral("Custom styling updated."));
}

}  // namespace

void registerConsoleRoutes(DevServer& server)
{
    // Every handler captures the server by reference, so the server must outlive the routes
    // registered on it.
    adminRoute(server, "GET", "/api/central/dashboard", [&server](const ConsoleRequest& r) { return dashboard(server, r); });
    adminRoute(server, "GET", "/api/central/translations/languages", [&server](const ConsoleRequest&) { return languages(server); });
    adminRoute(server, "GET", "/api/central/pages", [&server](const ConsoleRequest&) { return pages(server); });
    adminRoute(server, "POST", "/api/central/pages/save", [&server](const ConsoleRequest& r) { return savePage(server, r); });
    adminRoute(server, "GET", "/api/central/custom-styling",
               [&server](const ConsoleRequest&) { return ConsoleReply::ok(styling(server)); });
    adminRoute(server, "POST", "/api/central/custom-styling/save",
               [&server](const ConsoleRequest& r) { return saveStyling(server, r); });
    adminRoute(server, "GET", "/api/central/seo/overview", [&server](const ConsoleRequest&) { return seo(server); });
}

}  // namespace admin_routes

// The global entry point that Routes.h declares, forwarding into the namespace.
void registerAdminConsoleRoutes(DevServer& server) { admin_routes::registerConsoleRoutes(server); }
