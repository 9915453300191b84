// AI agents: the workspace's engine settings, its specialised agent sections and the
// connection test. Everything lives in the workspace store under "ai_agents":
// {"engine": {...}, "sections": {key: record, ...}, "templates": {key: record, ...}}; the
// section order of the store is the order of the reply. The connection test never leaves
// the machine: it answers from fixed texts per provider.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

#include <cmath>

namespace ai_agents_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// Returns the workspace's "ai_agents" object and repairs it first. A missing or non-object store
// becomes an empty object, and each of "engine", "sections" and "templates" becomes an empty
// object unless it already is one. Callers can therefore index those parts without type checks,
// and they write through the returned reference.
Json& agents(DevServer& server, const Request& req)
{
    Json& store = server.workspace(DevServer::vendorOf(req))["ai_agents"];
    if (!store.is_object())
        store = Json::object();
    for (const char* part : {"engine", "sections", "templates"})
        if (!store[part].is_object())
            store[part] = Json::object();
    return store;
}

// Checks everything before writing anything, so a rejected request leaves the engine as it was. On
// success the engine is updated key by key, and any other keys already stored in it stay.
Reply saveEngine(DevServer& server, const Request& req)
{
    const QString provider = req.text("provider").trimmed();
    const QString model = req.text("model").trimmed();
    if (provider.isEmpty() || model.isEmpty())
        return Reply::fail(QStringLiteral("Provider and model are required."), 422);
    // The client sends the temperature as text with one decimal.
    const Json* temperature = req.body.is_object() && req.body.contains("temperature") ? &req.body["temperature"] : nullptr;
    bool numeric = false;
    // Only a string temperature can set numeric, so a JSON number such as 0.7 is refused with 422.
    // The text is trimmed first: " 0.7 " gives 0.7, while "abc" leaves numeric false.
    const double value = temperature && temperature->is_string()
        ? QString::fromStdString(temperature->get<std::string>()).trimmed().toDouble(&numeric) : 0.0;
    if (!numeric || !std::isfinite(value))
        return Reply::fail(QStringLiteral("The temperature must be a number."), 422);

    // agents() is called only after validation, so a refused save does not create or repair the
    // store.
    Json& engine = agents(server, req)["engine"];
    engine["provider"] = provider.toStdString();
    engine["model"] = model.toStdString();
    // The system prompt is stored without trimming and is overwritten on every save.
    engine["system_prompt"] = req.text("system_prompt").toStdString();
    engine["temperature"] = value;
    const QString enabled = req.text("is_enabled");
    // Only the exact texts "1" and "true" enable the engine. "True", "yes", "on" or an absent
    // field all store false.
    engine["is_enabled"] = enabled == QLatin1String("1") || enabled == QLatin1String("true");
    return Reply::ok(engine, QStringLiteral("AI Business Agent settings saved."));
}

// The section named by the path, or nullptr for a key the workspace does not have.
Json* sectionOf(DevServer& server, const Request& req)
{
    Json& sections = agents(server, req)["sections"];
    // The first path argument is the section key. Sections are never created here, so every caller
    // answers 404 for a key the store lacks.
    const std::string key = req.pathArgs.value(0).toStdString();
    const auto it = sections.find(key);
    return it == sections.end() ? nullptr : &*it;
}

// Merges only the eight listed keys into the stored record and silently ignores any others. Values
// are copied as sent without type checks, so a key sent as null overwrites the stored value with
// null.
Reply saveSection(DevServer& server, const Request& req)
{
    Json* section = sectionOf(server, req);
    if (!section)
        return Reply::fail(QStringLiteral("Unknown agent section."), 404);
    if (!req.body.is_object())
        return Reply::fail(QStringLiteral("The section settings must be an object."), 422);
    // A stored record that is not an object is replaced by an empty one, so the keyed writes below
    // always target an object.
    if (!section->is_object())
        *section = Json::object();
    for (const char* key : {"agent_name", "agent_description", "provider", "model", "instructions", "company_info",
                            "product_knowledge", "is_active"})
        if (req.body.contains(key))
            (*section)[key] = req.body[key];
    return Reply::ok(*section, QStringLiteral("Agent configured."));
}

// Changes only is_active. The value must be a real JSON boolean, so "true" as text or 1 is
// answered with 422.
Reply toggleSection(DevServer& server, const Request& req)
{
    Json* section = sectionOf(server, req);
    if (!section)
        return Reply::fail(QStringLiteral("Unknown agent section."), 404);
    if (!req.body.is_object() || !req.body.contains("is_active") || !req.body["is_active"].is_boolean())
        return Reply::fail(QStringLiteral("is_active must be true or false."), 422);
    if (!section->is_object())
        *section = Json::object();
    (*section)["is_active"] = req.body["is_active"];
    return Reply::ok(*section);
}

// Replaces the whole record, discarding all its fields. It becomes a copy of the template stored
// under the same key, or {"is_active": true} when no template exists.
Reply resetSection(DevServer& server, const Request& req)
{
    Json* section = sectionOf(server, req);
    if (!section)
        return Reply::fail(QStringLiteral("Unknown agent section."), 404);
    // sectionOf has already repaired the store, so this second agents() call writes nothing and
    // the section pointer stays valid.
    const Json& templates = agents(server, req)["templates"];
    const auto it = templates.find(req.pathArgs.value(0).toStdString());
    *section = it != templates.end() ? *it : Json{{"is_active", true}};
    return Reply::ok(*section);
}

// Touches no workspace state. It needs a prompt that is non-empty after trimming and then picks a
// fixed answer by exact provider text. The provider is not trimmed, so " openai" falls through to
// 422.
Reply testConnection(const Request& req)
{
    const QString prompt = req.text("prompt").trimmed();
    if (prompt.isEmpty())
        return Reply::fail(QStringLiteral("A prompt is required."), 422);
    const QString provider = req.text("provider");
    const QString model = req.text("model");
    // The first two providers echo the trimmed prompt into a fixed reply, so prompt "hi" comes
    // back inside quotes within that text.
    if (provider == QLatin1String("openai") || provider == QLatin1String("openrouter"))
        return Reply::ok(Json{{"reply",
            QStringLiteral("Thanks for asking! About \"%1\": our team at Sunrise Organics can help right away. "
                           "Our cold-pressed oils and millets ship in 2-3 days across India, and you can reply "
                           "here to place an order.").arg(prompt).toStdString()}});
    // Reports a configured provider with the requested model and a constant latency of 120.
    if (provider == QLatin1String("flowise"))
        return Reply::ok(Json{{"is_configured", true}, {"provider", provider.toStdString()},
            {"model", model.toStdString()}, {"latency_ms", 120}});
    if (provider == QLatin1String("cloudflare"))
        return Reply::ok(Json{{"is_configured", false}, {"status", "missing_api_key"}});
    return Reply::fail(QStringLiteral("Unsupported AI provider."), 422);
}

}  // namespace
}  // namespace ai_agents_routes

// The lambdas capture the server by reference, so the server must outlive its routes. The test
// route captures nothing because it reads only the request.
void registerAiAgentRoutes(DevServer& server)
{
    using namespace ai_agents_routes;
    server.route("GET", QStringLiteral("/api/vendor/ai-agents/list"), true,
        [&server](const Request& req) { return Reply::ok(agents(server, req)["engine"]); });
    server.route("POST", QStringLiteral("/api/vendor/ai-agents/save"), true,
        [&server](const Request& req) { return saveEngine(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/ai-agents/sections"), true,
        [&server](const Request& req) { return Reply::ok(Json{{"sections", agents(server, req)["sections"]}}); });
    server.route("POST", QStringLiteral("/api/vendor/ai-agents/sections/<key>"), true,
        [&server](const Request& req) { return saveSection(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/ai-agents/sections/<key>/toggle"), true,
        [&server](const Request& req) { return toggleSection(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/ai-agents/sections/<key>/reset"), true,
        [&server](const Request& req) { return resetSection(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/ai/test-connection"), true,
        [](const Request& req) { return testConnection(req); });
}
