/*
 * Converts workspace settings between the service's JSON and WorkspaceSettings, and loads and
 * saves them through ApiClient. Reading copes with a non-object reply, an optional "settings"
 * wrapper, loosely encoded switches and a zone the formatter rejects. Writing sends the switches
 * as "1"/"0". A successful save also makes the saved zone the one the client formats times in.
 */
#include "features/settings/SettingsRepository.h"

#include "core/api/ApiClient.h"
#include "core/time/CorvaniTimezoneFormatter.h"

namespace {
// On for "1", 1 and true only.
bool isOn(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    // A number counts as on only when it equals exactly 1, so 2 or 0.5 read as off.
    if (it->is_number())
        return it->get<double>() == 1.0;
    // Any other type reads as off, including null and the text "true".
    return it->is_string() && it->get_ref<const std::string&>() == "1";
}

std::string flag(bool on) { return on ? "1" : "0"; }
}  // namespace

WorkspaceSettings WorkspaceSettings::fromJson(const Json& data)
{
    // A reply that is not an object (null, an array, text) becomes an empty object, so every field
    // keeps its default.
    const Json root = data.is_object() ? data : Json::object();
    const auto inner = root.find("settings");
    // For example, {"settings":{"language":"hi"}} is read from the inner object and
    // {"language":"hi"} from the top level. A "settings" value that is not an object is ignored.
    const Json& s = inner != root.end() && inner->is_object() ? *inner : root;
    WorkspaceSettings out;
    const QString zone = cjson::str(s, {"timezone"});
    // A zone the formatter rejects falls back to the default zone instead of keeping the raw text;
    // an accepted zone is stored trimmed.
    out.timezone = CorvaniTimezoneFormatter::isValidTimezone(zone) ? zone.trimmed() : QStringLiteral("Asia/Kolkata");
    out.defaultCurrency = cjson::str(s, {"default_currency"}, out.defaultCurrency);
    out.language = cjson::str(s, {"language"}, out.language);
    out.notificationEmail = isOn(s, "notification_email");
    out.notificationSound = isOn(s, "notification_sound");
    out.autoAssignAgents = isOn(s, "auto_assign_agents");
    out.businessOperatingHours = cjson::str(s, {"business_operating_hours"}, out.businessOperatingHours);
    return out;
}

Json WorkspaceSettings::toJson() const
{
    return Json{{"timezone", timezone.toStdString()},
                {"default_currency", defaultCurrency.toStdString()},
                {"language", language.toStdString()},
                {"notification_email", flag(notificationEmail)},
                {"notification_sound", flag(notificationSound)},
                {"auto_assign_agents", flag(autoAssignAgents)},
                {"business_operating_hours", businessOperatingHours.trimmed().toStdString()}};
}

QCoro::Task<Result<WorkspaceSettings>> SettingsRepository::load()
{
    const QString endpoint = QStringLiteral("/api/vendor/settings");
    const ApiResponse reply = co_await ApiClient::get(endpoint, {}, &cjson::objectOrEmpty);
    // A reply without data counts as a failure even when the call itself succeeded.
    if (!reply.success() || !reply.data)
        co_return Result<WorkspaceSettings>::failure(
            reply.message.isEmpty() ? QStringLiteral("Failed to retrieve workspace settings.") : reply.message);
    co_return Result<WorkspaceSettings>::success(WorkspaceSettings::fromJson(reply.dataObject()), reply.message);
}

QCoro::Task<Result<QString>> SettingsRepository::save(WorkspaceSettings settings)
{
    const QString endpoint = QStringLiteral("/api/vendor/settings/save");
    const Json body = settings.toJson();
    const ApiResponse reply = co_await ApiClient::post(endpoint, body);
    // On failure the zone is left as it was, so the client keeps formatting in the previous one.
    if (!reply.success())
        co_return Result<QString>::failure(reply.message.isEmpty() ? QStringLiteral("Failed to save settings.") : reply.message);
    // The service now holds the zone, so the client formats in it even if the page closed.
    CorvaniTimezoneFormatter::setWorkspaceTimezone(settings.timezone);
    const QString text = reply.message.isEmpty() ? QStringLiteral("Workspace settings saved successfully.") : reply.message;
    // The same text serves as both the value and the message.
    co_return Result<QString>::success(text, text);
}
