/*
 * Static coroutine calls to the Instagram service, each yielding a Result with the parsed records
 * or a failure message.
 */
#pragma once
#include "core/api/Result.h"
#include "features/instagram/InstagramRecords.h"

#include <qcoro/qcorotask.h>
#include <vector>

class InstagramRepository {
public:
    static QCoro::Task<Result<InstagramStatus>> status();
    static QCoro::Task<Result<std::vector<IgConversation>>> conversations();
    static QCoro::Task<Result<std::vector<IgRule>>> rules();
    static QCoro::Task<Result<bool>> toggleRule(int id);
};
