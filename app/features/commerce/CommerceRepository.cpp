/*
 * Wraps each commerce endpoint in a coroutine that answers a Result. List tabs go through
 * fetchList, which builds the rows where the reply is parsed and pairs the result with a fixed
 * failure text. Writes go through outcome, which turns the reply into success or failure carrying
 * the service's own message. Small builders shape each POST body. The dashboard and category reads
 * inspect the reply themselves and treat a reply without data as a failure.
 */
#include "features/commerce/CommerceRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"

#include <memory>

namespace commerce {

namespace {

// A list tab's GET, its rows built on the worker that parsed the reply so the painting
// thread only takes the vector. Data that is not an object gives no rows.
template <typename Row>
QCoro::Task<Result<ListPage<Row>>> fetchList(QString path, QueryParams query, QString fallback)
{
    // listPageOf<Row> is the parse function handed to fetchRead, so the rows vector is built on
    // the parsing side. The per-tab fallback text goes to resultOf together with the fetched
    // result.
    co_return resultOf(co_await fetchRead<ListPage<Row>>(std::move(path), std::move(query), listPageOf<Row>), fallback);
}

// Success with the service's message, or the failure's message (possibly empty: the
// caller picks its own text then).
Result<bool> outcome(const ApiResponse& reply)
{
    // The failure keeps reply.message even when it is empty. The success value is always true, so
    // callers read only the flag and the message.
    if (!reply.success())
        return Result<bool>::failure(reply.message);
    return Result<bool>::success(true, reply.message);
}

// "status" is sent as a JSON boolean, not text: deactivating sends {"status": false}.
Json statusBody(bool active) { return Json{{"status", active}}; }

Json adjustBody(const QString& mode, qint64 quantity, const QString& reason)
{
    Json body = Json::object();
    // The mode is passed through unchanged and the quantity as an integer. Only the reason is
    // trimmed, so "  restock " goes as "restock".
    body["adjustment_type"] = mode.toStdString();
    body["quantity"] = quantity;
    body["reason"] = reason.trimmed().toStdString();
    return body;
}

Json orderStatusBody(const QString& status) { return Json{{"order_status", status.toStdString()}}; }

Json categoryBody(const QString& name, const QString& description)
{
    Json body = Json::object();
    // Both fields are trimmed and both are always sent; a blank description goes as "".
    body["name"] = name.trimmed().toStdString();
    body["description"] = description.trimmed().toStdString();
    return body;
}

// A query of one key, only when its value is not blank.
QueryParams oneKey(const char* key, const QString& value)
{
    QueryParams query;
    // The value is trimmed for both the test and the query: "  shoes " gives search=shoes, while "
    // " gives an empty query with no key at all.
    if (!value.trimmed().isEmpty())
        query.append({QString::fromLatin1(key), value.trimmed()});
    return query;
}

}  // namespace

QCoro::Task<Result<Figures>> CommerceRepository::dashboard()
{
    // The dashboard counts as failed on an unsuccessful reply or on one with no data; an empty
    // message is then replaced by this screen-level text.
    const ApiResponse reply = co_await ApiClient::get(paths::dashboard, {}, cjson::objectOrEmpty);
    if (!reply.success() || !reply.data)
        co_return Result<Figures>::failure(reply.message.isEmpty()
                                               ? QStringLiteral("Failed to load commerce overview from server.")
                                               : reply.message);
    const Json& data = *reply.data;
    // The figures come from data["data"] when that member is an object, else from the reply's top
    // level. For example, {"data":{...}} reads the inner object, but {"data":[...]} reads the
    // outer one.
    const auto inner = data.find("data");
    co_return Result<Figures>::success(Figures::fromJson(inner != data.end() && inner->is_object() ? *inner : data));
}

QCoro::Task<Result<std::vector<Category>>> CommerceRepository::categories()
{
    const ApiResponse reply = co_await ApiClient::get(paths::categories, {}, cjson::objectOrEmpty);
    if (!reply.success() || !reply.data)
        co_return Result<std::vector<Category>>::failure(
            reply.message.isEmpty() ? QStringLiteral("Failed to load categories.") : reply.message);
    // The category rows are taken from the reply's "data" list; categoriesOf drops rows without a
    // readable id.
    co_return Result<std::vector<Category>>::success(categoriesOf(cjson::list(*reply.data, {"data"})));
}

QCoro::Task<Result<ListPage<Product>>> CommerceRepository::products(CatalogueFilters filters)
{
    // The query is built from the filters passed in, with its keys in catalogueQuery's order.
    co_return co_await fetchList<Product>(paths::products, catalogueQuery(filters),
                                          QStringLiteral("Failed to load products."));
}

QCoro::Task<Result<bool>> CommerceRepository::createProduct(Json body)
{
    co_return outcome(co_await ApiClient::post(paths::productCreate, std::move(body)));
}

QCoro::Task<Result<bool>> CommerceRepository::updateProduct(QString uid, Json body)
{
    co_return outcome(co_await ApiClient::post(ApiEndpoints::commerceProductUpdate(uid), std::move(body)));
}

QCoro::Task<Result<bool>> CommerceRepository::toggleStatus(QString uid, bool active)
{
    co_return outcome(co_await ApiClient::post(ApiEndpoints::commerceProductToggleStatus(uid), statusBody(active)));
}

QCoro::Task<Result<bool>> CommerceRepository::archiveProduct(QString uid)
{
    // Archiving posts with no body; the uid in the path names the product.
    co_return outcome(co_await ApiClient::post(ApiEndpoints::commerceProductDelete(uid)));
}

QCoro::Task<Result<bool>> CommerceRepository::adjustStock(QString uid, QString mode, qint64 quantity, QString reason)
{
    co_return outcome(
        co_await ApiClient::post(ApiEndpoints::commerceInventoryAdjust(uid), adjustBody(mode, quantity, reason)));
}

QCoro::Task<Result<ListPage<Order>>> CommerceRepository::orders()
{
    co_return co_await fetchList<Order>(paths::orders, {}, QStringLiteral("Failed to load orders."));
}

QCoro::Task<Result<ListPage<Payment>>> CommerceRepository::payments()
{
    co_return co_await fetchList<Payment>(paths::payments, {}, QStringLiteral("Failed to load payments."));
}

QCoro::Task<Result<ListPage<CommerceInvoice>>> CommerceRepository::invoices()
{
    co_return co_await fetchList<CommerceInvoice>(paths::invoices, {}, QStringLiteral("Failed to load invoices."));
}

QCoro::Task<Result<bool>> CommerceRepository::updateOrderStatus(QString uid, QString status)
{
    co_return outcome(co_await ApiClient::post(ApiEndpoints::commerceUpdateOrderStatus(uid), orderStatusBody(status)));
}

QCoro::Task<Result<ListPage<MasterItem>>> CommerceRepository::catalogue(QString search)
{
    co_return co_await fetchList<MasterItem>(paths::catalogue, oneKey("search", search),
                                             QStringLiteral("Failed to load the master catalog."));
}

QCoro::Task<Result<bool>> CommerceRepository::listFromMaster(Json id, Json body)
{
    // The master id stays JSON, number or text as received, and becomes the path segment through
    // PathParam.
    co_return outcome(co_await ApiClient::post(ApiEndpoints::commerceProductListFromMaster(PathParam(id)), std::move(body)));
}

QCoro::Task<Result<ListPage<ProductSubmission>>> CommerceRepository::submissions(QString status)
{
    // Named first: GCC 12 mishandles a conditional's temporary across co_await.
    QueryParams query;
    // "all" sends no status key. Any other value goes through oneKey, so a blank status also sends
    // none.
    if (status != QLatin1String("all"))
        query = oneKey("status", status);
    co_return co_await fetchList<ProductSubmission>(paths::submissions, std::move(query),
                                                    QStringLiteral("Failed to load submissions."));
}

QCoro::Task<Result<bool>> CommerceRepository::submitCustom(Json body)
{
    co_return outcome(co_await ApiClient::post(paths::submitCustom, std::move(body)));
}

QCoro::Task<Result<bool>> CommerceRepository::createCategory(QString name, QString description)
{
    co_return outcome(co_await ApiClient::post(paths::categoryCreate, categoryBody(name, description)));
}

QCoro::Task<Result<std::vector<Movement>>> CommerceRepository::movements()
{
    Result<ListPage<Movement>> page =
        co_await fetchList<Movement>(paths::movements, {}, QStringLiteral("Failed to load inventory movements."));
    // A failed page passes its message on. On success the total is dropped and only the rows are
    // moved out.
    if (!page)
        co_return Result<std::vector<Movement>>::failure(page.message());
    co_return Result<std::vector<Movement>>::success(std::move(page.value().rows));
}

}  // namespace commerce
