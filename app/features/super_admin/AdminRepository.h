#pragma once
#include "core/api/Result.h"
#include "features/super_admin/AdminRecords.h"

#include <qcoro/qcorotask.h>

// The platform administrator's requests: vendors, plans and the platform's payments.
class AdminRepository {
public:
    // The first page of 30 vendors; `status` is "all", "active", "pending" or "suspended".
    static QCoro::Task<Result<std::vector<VendorAccount>>> vendors(QString search, QString status);
    // The vendor rows of a vendors reply's data, read in place where the reply is read.
    static std::vector<VendorAccount> readVendors(cjson::View data);
    static QCoro::Task<Result<bool>> setVendorStatus(QString uid, int status);
    static QCoro::Task<Result<VendorProfile>> vendorProfile(QString uid);

    // Plans, then currencies; fails only when the plans do.
    static QCoro::Task<Result<PricingOverview>> pricing();
    static QCoro::Task<Result<bool>> savePlan(Json body);

    // Gateway, queue and invoices one after the other; never fails as a whole.
    static QCoro::Task<PaymentsOverview> payments();
    static QCoro::Task<PingOutcome> pingGateway();
    static QCoro::Task<Result<bool>> approvePayment(Json id);
    static QCoro::Task<Result<bool>> rejectPayment(Json id, QString reason);
};
