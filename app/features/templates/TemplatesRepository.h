#pragma once
#include "core/api/Result.h"
#include "core/templates/MessageTemplate.h"

#include <qcoro/qcorotask.h>
#include <vector>

// The template list and the sync with Meta.
class TemplatesRepository {
public:
    // The templates under "data" of the reply's data; a reply whose data is not an object is
    // a failed one.
    static QCoro::Task<Result<std::vector<MessageTemplate>>> list();
    // Reads a list reply; public for the benchmark.
    static Result<std::vector<MessageTemplate>> readList(ApiResponse&& reply);
    // A success carries the service's message (maybe empty); a failure its message or "Sync failed.".
    static QCoro::Task<Result<bool>> sync();
};
