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
    // The reading of the list's data, done where the reply is read; throws when it is no object.
    static std::vector<MessageTemplate> readList(cjson::View data);
    // A success carries the service's message (maybe empty); a failure its message or "Sync failed.".
    static QCoro::Task<Result<bool>> sync();
};
