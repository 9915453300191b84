#include "features/commerce/CommerceRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"

#include <memory>

namespace commerce {

namespace {

// A list tab's GET, its rows built on the worker that parsed the reply so the painting
// thread only takes the vector. Data that is not an object gives no rows.
template <typename Row>
QCoro::Task<Result<ListPage<Row>>> fetchList(QString path, QueryParams query, QString fallback)
{
    auto page = std::make_shared<ListPage<Row>>();
    const Converter read = [page](Json data) {
        *page = listPageOf<Row>(data);
        return Json();  // the records are the result; the tree goes with the worker
    };
    const ApiResponse reply = co_await ApiClient::get(std::move(path), std::move(query), read, ApiClient::ReadOn::worker);
    if (!reply.success() || !reply.data)
        co_return Result<ListPage<Row>>::failure(reply.message.isEmpty() ? fallback : reply.message);
    co_return Result<ListPage<Row>>::success(std::move(*page), reply.message);
}

// Success with the service's message, or the failure's message (possibly empty: the
// caller picks its own text then).
Result<bool> outcome(const ApiResponse& reply)
{
    if (!reply.success())
        return Result<bool>::failure(reply.message);
    return Result<bool>::success(true, reply.message);
}

Json statusBody(bool active) { return Json{{"status", active}}; }

Json adjustBody(const QString& mode, qint64 quantity, const QString& reason)
{
    Json body = Json::object();
    body["adjustment_type"] = mode.toStdString();
    body["quantity"] = quantity;
    body["reason"] = reason.trimmed().toStdString();
    return body;
}

}  // namespace

QCoro::Task<Result<Figures>> CommerceRepository::dashboard()
{
    const ApiResponse reply = co_await ApiClient::get(paths::dashboard, {}, cjson::objectOrEmpty);
    if (!reply.success() || !reply.data)
        co_return Result<Figures>::failure(reply.message.isEmpty()
                                               ? QStringLiteral("Failed to load commerce overview from server.")
                                               : reply.message);
    const Json& data = *reply.data;
    const auto inner = data.find("data");
    co_return Result<Figures>::success(Figures::fromJson(inner != data.end() && inner->is_object() ? *inner : data));
}

QCoro::Task<Result<std::vector<Category>>> CommerceRepository::categories()
{
    const ApiResponse reply = co_await ApiClient::get(paths::categories, {}, cjson::objectOrEmpty);
    if (!reply.success() || !reply.data)
        co_return Result<std::vector<Category>>::failure(reply.message);
    co_return Result<std::vector<Category>>::success(categoriesOf(cjson::list(*reply.data, {"data"})));
}

QCoro::Task<Result<ListPage<Product>>> CommerceRepository::products(CatalogueFilters filters)
{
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
    co_return outcome(co_await ApiClient::post(ApiEndpoints::commerceProductDelete(uid)));
}

QCoro::Task<Result<bool>> CommerceRepository::adjustStock(QString uid, QString mode, qint64 quantity, QString reason)
{
    co_return outcome(
        co_await ApiClient::post(ApiEndpoints::commerceInventoryAdjust(uid), adjustBody(mode, quantity, reason)));
}

}  // namespace commerce
