/*
 * Wraps the console's service calls: each coroutine awaits ApiClient and reduces the reply to a
 * Result that the views read. consoleUnwrap is the shared reduction, peeling at most one "data"
 * layer, and the list and SEO readers apply it before picking their own key. Request bodies are
 * built by plain helpers before any co_await. content issues its four reads in sequence and keeps
 * each outcome apart, so one failed read does not hide the others.
 */
#include "features/super_admin/console/ConsoleRepository.h"

#include "core/api/ApiClient.h"

#include <cmath>

namespace {

// The reply's data when it is an object, else an empty one; then its inner "data" object
// when it has one (one level only).
Json consoleUnwrap(const ApiResponse& reply)
{
    // A missing payload or one that is not an object (a list, a string, null) becomes {}, so
    // cjson::find below always has an object to search.
    const Json data = reply.data && reply.data->is_object() ? *reply.data : Json::object();
    const Json* inner = cjson::find(data, {"data"});
    return inner && inner->is_object() ? *inner : data;
}

Json consoleListOf(const ApiResponse& reply, const char* key)
{
    // Reads the list under key from the unwrapped data; for example, {"data":{"pages":[...]}} and
    // {"pages":[...]} both yield the same array.
    return cjson::list(consoleUnwrap(reply), {key}, true);
}

// Built outside the coroutines: GCC 12 mishandles braced temporaries inside a co_await.
Json consolePageBody(const QString& title, const QString& slug, const QString& content)
{
    return Json{{"title", cjson::toStd(title.trimmed())},
                {"slug", cjson::toStd(slug.trimmed())},
                {"content", cjson::toStd(content.trimmed())},
                {"status", 1}};
}

Json consoleStylingBody(const QString& css, const QString& js)
{
    return Json{{"custom_css", cjson::toStd(css)}, {"custom_js", cjson::toStd(js)}};
}

// An empty parameter set; the dashboard's period travels in the path text instead.
QueryParams consoleNoQuery() { return {}; }

}  // namespace

std::optional<double> ConsoleRepository::numberAt(const Json& object, const char* key)
{
    const Json* v = cjson::find(object, {key});
    if (!v)
        return std::nullopt;
    // Numbers of any JSON kind, integer or floating, come back as double.
    if (v->is_number())
        return v->get<double>();
    if (v->is_string()) {
        bool ok = false;
        // The text is trimmed first, so " 45000.00 " reads as 45000; text that does not parse
        // leaves ok false and falls through to nullopt.
        const double d = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
        // A parsed result that is infinite or NaN is treated as missing.
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

QCoro::Task<Result<Json>> ConsoleRepository::dashboard(QString period)
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/central/dashboard?period=") + period,
                                                      consoleNoQuery(), cjson::objectOrEmpty);
    // A reply that succeeds but carries no data still fails here, with the service's message or,
    // when that is empty, the fixed fallback.
    if (!reply.success() || !reply.data) {
        co_return Result<Json>::failure(reply.message.isEmpty()
                                            ? QStringLiteral("Failed to retrieve executive dashboard metrics.")
                                            : reply.message);
    }
    co_return Result<Json>::success(consoleUnwrap(reply), reply.message);
}

QCoro::Task<ConsoleRepository::ContentSnapshot> ConsoleRepository::content()
{
    ContentSnapshot out;
    // Each read awaits the one before it, and a failed reply does not stop the later reads.
    const ApiResponse languages = co_await ApiClient::get(QStringLiteral("/api/central/translations/languages"));
    const ApiResponse pages = co_await ApiClient::get(QStringLiteral("/api/central/pages"));
    const ApiResponse styling = co_await ApiClient::get(QStringLiteral("/api/central/custom-styling"));
    const ApiResponse seo = co_await ApiClient::get(QStringLiteral("/api/central/seo/overview"));
    // Picks the service's message when there is one, else the read's own fallback text.
    const auto failed = [](const ApiResponse& reply, const char* fallback) {
        return reply.message.isEmpty() ? QString::fromLatin1(fallback) : reply.message;
    };
    using Object = std::optional<Json>;
    out.languages = languages.success() ? Result<Json>::success(consoleListOf(languages, "languages"))
                                        : Result<Json>::failure(failed(languages, "Unable to load languages."));
    out.pages = pages.success() ? Result<Json>::success(consoleListOf(pages, "pages"))
                                : Result<Json>::failure(failed(pages, "Unable to load CMS pages."));
    // Only a successful reply fills the CSS and JS fields: a failed load must never arm a save
    // that would send empty texts over the stored ones.
    out.styling = styling.success() ? Result<Object>::success(styling.data ? Object(consoleUnwrap(styling)) : std::nullopt)
                                    : Result<Object>::failure(failed(styling, "Unable to load custom styling."));
    // SEO goes one level deeper: the unwrapped object's "seo" member is kept only when it is an
    // object, so a successful reply without it yields a success holding nullopt.
    if (seo.success()) {
        const Json unwrapped = consoleUnwrap(seo);
        const Json* inner = cjson::find(unwrapped, {"seo"});
        out.seo = Result<Object>::success(inner && inner->is_object() ? Object(*inner) : std::nullopt);
    } else {
        out.seo = Result<Object>::failure(failed(seo, "Unable to load the SEO overview."));
    }
    co_return out;
}

QCoro::Task<Result<bool>> ConsoleRepository::savePage(QString title, QString slug, QString content)
{
    const Json body = consolePageBody(title, slug, content);
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/central/pages/save"), body);
    // The reply's message as it stands, also when it is empty.
    if (!reply.success())
        co_return Result<bool>::failure(reply.message);
    co_return Result<bool>::success(true, reply.message);
}

QCoro::Task<Result<bool>> ConsoleRepository::saveStyling(QString css, QString js)
{
    const Json body = consoleStylingBody(css, js);
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/central/custom-styling/save"), body);
    co_return outcomeOf(reply, QStringLiteral("Failed to save styling."));
}
