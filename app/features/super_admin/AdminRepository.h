#pragma once
#include "core/api/Result.h"
#include "core/api/ResultFetch.h"
#include "features/super_admin/AdminRecords.h"

#include <qcoro/qcorotask.h>

// A part of a console's page read where its reply is read: what the reader made of it, `none`
// (an empty list, no record) for a success without data, or the failure; only a failed reply is
// a failure.
template <typename T>
Result<T> consolePart(ReadReply<T>&& read, const QString& fallback, T none)
{
    ApiResponse& reply = read.reply;
    if (!reply.success())
        return Result<T>::failure(reply.message.isEmpty() ? fallback : reply.message);
    return Result<T>::success(read.value ? std::move(*read.value) : std::move(none));
}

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

    // Gateway, queue and invoices one after the other; each part carries its own failure.
    static QCoro::Task<PaymentsOverview> payments();
    static QCoro::Task<PingOutcome> pingGateway();
    static QCoro::Task<Result<bool>> approvePayment(Json id);
    static QCoro::Task<Result<bool>> rejectPayment(Json id, QString reason);
};
