/*
 * Declares the single fetch of the workspace's synced interactive flows.
 */
#pragma once
#include "core/api/Result.h"
#include "features/flows/FlowsRecords.h"

#include <qcoro/qcorotask.h>
#include <vector>

class FlowsRepository {
public:
    static QCoro::Task<Result<std::vector<FlowRecord>>> flows();
};
