/*
 * Wraps the AI agent endpoints as coroutines returning Result values. Reads go through dataOf,
 * which keeps only successful replies that carry data and strips one "data" wrapper, before the
 * record types parse them. Every write goes through post, which turns the reply into success or
 * the given fallback message by way of outcomeOf.
 */
#include "features/ai_agents/AiAgentsRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"

namespace {

// The unwrapped data of a successful reply that has some.
std::optional<Json> dataOf(const ApiResponse& reply)
{
    if (!reply.success() || !reply.data)
        return std::nullopt;
    return AiText::unwrapObject(*reply.data);
}

QCoro::Task<Result<bool>> post(QString path, std::optional<Json> body, QString fallback)
{
    if (path.isNull())
        co_return Result<bool>::failure(fallback);  // a key that cannot be a path segment
    co_return outcomeOf(co_await ApiClient::post(path, std::move(body)), fallback);
}

// Built outside the coroutine: GCC 12 cannot keep a braced JSON literal across co_await.
Json sandboxBody(const QString& prompt, const QString& provider, const QString& model)
{
    return Json{{"prompt", prompt.toStdString()}, {"provider", provider.toStdString()}, {"model", model.toStdString()}};
}

}  // namespace

QCoro::Task<Result<EngineSettings>> AiAgentsRepository::engine()
{
    const QString fallback = QStringLiteral("Failed to retrieve AI Business Agent configuration.");
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/ai-agents/list"));
    const std::optional<Json> data = dataOf(reply);
    // The service's own message is preferred; the fixed text covers an empty one.
    if (!data)
        co_return Result<EngineSettings>::failure(reply.message.isEmpty() ? fallback : reply.message);
    // Defaults in place of data the service did not send would be saved over its values.
    if (!data->is_object())
        co_return Result<EngineSettings>::failure(fallback);
    co_return Result<EngineSettings>::success(EngineSettings::fromJson(*data));
}

QCoro::Task<Result<std::vector<AgentSection>>> AiAgentsRepository::sections()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/ai-agents/sections"));
    const std::optional<Json> data = dataOf(reply);
    if (!data)
        co_return Result<std::vector<AgentSection>>::failure(
            reply.message.isEmpty() ? QStringLiteral("Unable to load specialized AI agents from server.") : reply.message);
    co_return Result<std::vector<AgentSection>>::success(sectionsFromJson(*data));
}

// Not a coroutine itself: post takes its arguments by value, so its frame owns the path, body and
// message after this returns.
QCoro::Task<Result<bool>> AiAgentsRepository::saveEngine(EngineSettings settings)
{
    return post(QStringLiteral("/api/vendor/ai-agents/save"), settings.toSaveBody(), QStringLiteral("Save failed."));
}

QCoro::Task<Result<bool>> AiAgentsRepository::saveSection(QString key, SectionEdit edit)
{
    return post(ApiEndpoints::aiAgentSectionSave(key), edit.toSaveBody(), QStringLiteral("Failed to save agent."));
}

QCoro::Task<Result<bool>> AiAgentsRepository::toggleSection(QString key, bool active)
{
    return post(ApiEndpoints::aiAgentSectionToggle(key), Json{{"is_active", active}},
                QStringLiteral("Failed to update agent."));
}

QCoro::Task<Result<bool>> AiAgentsRepository::resetSection(QString key)
{
    return post(ApiEndpoints::aiAgentSectionReset(key), std::nullopt, QStringLiteral("Failed to reset agent."));
}

// Failures get the prefix "Connection check failed: "; data that is not an object is read as an
// empty object, so the text falls back on the held provider and model.
QCoro::Task<Result<QString>> AiAgentsRepository::testConnection(QString prompt, QString provider, QString model)
{
    const ApiResponse reply =
        co_await ApiClient::post(QString::fromLatin1("/api/vendor/ai/test-connection"), sandboxBody(prompt, provider, model));
    const std::optional<Json> data = dataOf(reply);
    if (!data) {
        const QString why = reply.message.isEmpty() ? QString::fromLatin1("server returned an error.") : reply.message;
        co_return Result<QString>::failure(QLatin1String("Connection check failed: ") + why);
    }
    co_return Result<QString>::success(sandboxResultText(data->is_object() ? *data : Json::object(), provider, model));
}
