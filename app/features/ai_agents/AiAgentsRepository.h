#pragma once
#include "core/api/Result.h"
#include "features/ai_agents/AiAgentsRecords.h"

#include <qcoro/qcorotask.h>
#include <vector>

// Requests of the AI agents screen. A failure carries the service's message or the screen's
// fixed text; actions that return nothing give the service's message on success.
class AiAgentsRepository {
public:
    static QCoro::Task<Result<EngineSettings>> engine();
    static QCoro::Task<Result<std::vector<AgentSection>>> sections();
    static QCoro::Task<Result<bool>> saveEngine(EngineSettings settings);
    static QCoro::Task<Result<bool>> saveSection(QString key, SectionEdit edit);
    static QCoro::Task<Result<bool>> toggleSection(QString key, bool active);
    static QCoro::Task<Result<bool>> resetSection(QString key);
    // The text the sandbox shows, for a success and a failure alike.
    // The engine's answer on success; the failure's message is the line the sandbox shows.
    static QCoro::Task<Result<QString>> testConnection(QString prompt, QString provider, QString model);
};
