#pragma once
#include "core/api/Result.h"
#include "features/commerce/CommerceRecords.h"

#include <qcoro/qcorotask.h>
#include <vector>

namespace commerce {

// The service's commerce endpoints. Fixed paths live here, in one place; paths that carry an
// identifier come from ApiEndpoints (one encoded segment each).
namespace paths {
inline const QString dashboard = QStringLiteral("/api/vendor/commerce/dashboard");
inline const QString categories = QStringLiteral("/api/vendor/commerce/categories");
inline const QString products = QStringLiteral("/api/vendor/commerce/products");
inline const QString productCreate = QStringLiteral("/api/vendor/commerce/product/create");
inline const QString orders = QStringLiteral("/api/vendor/commerce/orders");
inline const QString payments = QStringLiteral("/api/vendor/commerce/payments");
inline const QString invoices = QStringLiteral("/api/vendor/commerce/invoices");
inline const QString catalogue = QStringLiteral("/api/vendor/commerce/catalogue");
inline const QString submissions = QStringLiteral("/api/vendor/commerce/submissions");
inline const QString submitCustom = QStringLiteral("/api/vendor/commerce/submissions/submit-custom");
inline const QString categoryCreate = QStringLiteral("/api/vendor/commerce/categories/create");
inline const QString movements = QStringLiteral("/api/vendor/commerce/inventory/movements");
}  // namespace paths

class CommerceRepository {
public:
    static QCoro::Task<Result<Figures>> dashboard();
    // A reply without data is a failure (with a message of its own when the reply has none);
    // rows without a readable id are left out.
    static QCoro::Task<Result<std::vector<Category>>> categories();
    // Read on a worker: the catalogue may hold thousands of rows.
    static QCoro::Task<Result<ListPage<Product>>> products(CatalogueFilters filters);

    // Each answers the service's message (empty when it sent none) or the failure's.
    static QCoro::Task<Result<bool>> createProduct(Json body);
    static QCoro::Task<Result<bool>> updateProduct(QString uid, Json body);
    static QCoro::Task<Result<bool>> toggleStatus(QString uid, bool active);
    static QCoro::Task<Result<bool>> archiveProduct(QString uid);
    static QCoro::Task<Result<bool>> adjustStock(QString uid, QString mode, qint64 quantity, QString reason);

    static QCoro::Task<Result<ListPage<Order>>> orders();
    static QCoro::Task<Result<ListPage<Payment>>> payments();
    static QCoro::Task<Result<ListPage<CommerceInvoice>>> invoices();
    static QCoro::Task<Result<bool>> updateOrderStatus(QString uid, QString status);
    static QCoro::Task<Result<ListPage<MasterItem>>> catalogue(QString search);
    static QCoro::Task<Result<bool>> listFromMaster(Json id, Json body);
    static QCoro::Task<Result<ListPage<ProductSubmission>>> submissions(QString status);
    static QCoro::Task<Result<bool>> submitCustom(Json body);
    static QCoro::Task<Result<bool>> createCategory(QString name, QString description);
    static QCoro::Task<Result<std::vector<Movement>>> movements();
};

}  // namespace commerce
