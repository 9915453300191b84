#include "features/flows/FlowsRepository.h"

#include "core/api/ApiClient.h"

QCoro::Task<Result<std::vector<FlowRecord>>> FlowsRepository::flows()
{
    const ApiResponse reply = co_await ApiClient::get(QString::fromLatin1("/api/vendor/flows"), {}, cjson::objectOrEmpty);
    // A success without data is a failure too, with whatever message it carries.
    if (!reply.success() || !reply.data)
        co_return Result<std::vector<FlowRecord>>::failure(
            reply.message.isEmpty() ? QString::fromLatin1("Unable to load WhatsApp interactive flows from server.")
                                    : reply.message);
    co_return Result<std::vector<FlowRecord>>::success(flowsFromJson(*reply.data));
}
