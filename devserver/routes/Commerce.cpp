// Commerce: the store's categories, products, orders, payments, invoices and stock movements
// (workspace collections "commerce_*"), the platform's master catalogue ("commerce_master")
// and the custom products vendors submit for moderation ("product_submissions", which the
// administrator's review queue moderates). Product pictures are served without a session.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/CommerceStore.h"
#include "devserver/routes/RecordLinks.h"
#include "devserver/routes/RecordText.h"
#include "devserver/routes/WorkspaceFigures.h"

#include <algorithm>
#include <cmath>

namespace commerce_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;
using recordtext::qtext;
using recordtext::textOf;

// Seeded picture addresses start with this; replies carry the address the caller reached us at.
constexpr const char* kOriginMark = "@origin";

// Small flat pictures of a bottle, a jar, a sack and a leaf.
const QList<QPair<QString, const char*>>& pictures()
{
    // Built once on first use. Each entry pairs a file name with its picture as base64 text, which
    // pictureNamed decodes on every request.
    static const QList<QPair<QString, const char*>> all = {
        {QStringLiteral("oil.png"),
         "iVBORw0KGgoAAAANSUhEUgAAAGAAAABgCAIAAABt+uBvAAAAoklEQVR42u3QMQkAIBAAwJ+sbEQzmMNdLKCP4CQcXIKLORqJUCBI"
         "kCBBggQJEoQgQYIECdrotZwIEiRIkCBBggQJEiRIkCBBggQJ+j4o6bghSJAgQYIECRIkSJAgQYIECRIkSJAgQYIECRIkSJAgQYIE"
         "CRIkSJAgQYIECRIkSJAgQYIECRIkSJAgQYIECRIkSJAgQYIQJEiQIEGCBAlCkKA3C4FH4QFutsOXAAAAAElFTkSuQmCC"},
        {QStringLiteral("honey.png"),
         "iVBORw0KGgoAAAANSUhEUgAAAGAAAABgCAIAAABt+uBvAAAApUlEQVR42u3bMQ0AIAwAwQpAIMYxQYIGqgDGwnDJK7j9Y6+hS4EA"
         "ECBAgAABAgRIgAABAgQIECBAAgQIECBAgAABEiBA3wLN3ioDBAgQIECAAAF6ClSMUoAFCBAgQIAAAQIECBAgQIAAAQIECBAgQIAA"
         "AQIECBAgQIAAAQIECBAgQIAAAQIECBAgQIAAAQIEyPVsCwcECBAgAQIECBAgQIAAAdKhBE0zBWjzcTSNAAAAAElFTkSuQmCC"},
        {QStringLiteral("millet.png"),
         "iVBORw0KGgoAAAANSUhEUgAAAGAAAABgCAIAAABt+uBvAAAA/UlEQVR42u3cwQkDMQwEQJWQllNWeso3z8B1EAjYsqQb2AoGv6yV"
         "4v39yI8EAkCAAAECBAgQIAEECBAgQIAAARJAgAABujnQ4/X8N4AAAQIECBAgQIAAAQIEKJPmIFM0ojnCFB11Mo2iI00mU7TWSTCK"
         "7jq7jWKAzlajmKGzzyjG6Gwyikk6O4wA5QId11luFPN01hoBygIqpbPQCBCgCkAFdVYZAQIECBAgQLcGKquzxMgLAgQIECBAgAD5"
         "DwIEyFTD2Kc3kMmq2Twg/SANMx3FGR1FLVc9aU17uxq2feyLzb7+Un/dsOJ5nIMW7gcBAgQIECBAgAQQIEBZuQCd3gFUhk025gAA"
         "AABJRU5ErkJggg=="},
        {QStringLiteral("tea.png"),
         "iVBORw0KGgoAAAANSUhEUgAAAGAAAABgCAIAAABt+uBvAAAA80lEQVR42u3cuw3CUBAEwKuComiTtshpgoAGwJHvZ0baAqzRy3y7"
         "8Xy/5CCBABAgQIAAAQIESAABAgQIECBAqbk97oC+oPzKvwMd0Axhivk6vUaxQqfRKLbodBnFIp0Wo9ilU28EaBLQKTrFRrFRp9II"
         "0Ayg03XKjAABmg+UpFNjBAjQcKBUnQIjQIAALQYq0Mk2AgQIECBAgAABAgSoGqhMJ9XICwIECBAgQIAAAQIEyF8NQIAAAXLdAQiQ"
         "G0VAgC4G5NIekLaPvhggnVWtZ715vXnLC7Y7rL90Y436HgtUgAABAgQIECBAAggQIECAAF0sH3aMrW+G+ZimAAAAAElFTkSuQmCC"},
    };
    return all;
}

// A picture from the table above, or an empty text.
QByteArray pictureNamed(const QString& name)
{
    // Compares names exactly, including case. An unknown name returns an empty array, which
    // picture answers with 404.
    for (const auto& [n, base64] : pictures())
        if (n == name)
            return QByteArray::fromBase64(base64);
    return {};
}

std::string originOf(const Request& req)
{
    const QByteArray host = req.header("Host");
    return "http://" + (host.isEmpty() ? std::string("127.0.0.1") : host.toStdString());
}

// The product as the client sees it: seeded picture addresses point at this server.
Json shown(const Json& product, const std::string& origin)
{
    // Works on a copy, so the stored product keeps "archived" and "master_id" while the reply
    // hides them.
    Json row = product;
    row.erase("archived");
    row.erase("master_id");
    const auto it = row.find("image_url");
    if (it != row.end() && it->is_string()) {
        const std::string url = it->get<std::string>();
        if (url.rfind(kOriginMark, 0) == 0)
            *it = origin + url.substr(std::char_traits<char>::length(kOriginMark));
    }
    return row;
}

Reply listReply(Json rows)
{
    const qint64 total = qint64(rows.size());
    return Reply::ok(Json{{"data", std::move(rows)}, {"total", total}});
}

std::string now() { return DevServer::isoTime(QDateTime::currentDateTimeUtc()); }

// A stored number (integer, real or numeric text) as a real, 0 otherwise.
double amountOf(const Json& record, const char* key)
{
    const auto it = record.find(key);
    if (it == record.end())
        return 0;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>()).toDouble();
    return 0;
}

// Only an integer counts as stock. A missing value or a real such as 3.0 reads as 0, which places
// the product out of stock and keeps placeOrder from picking it.
qint64 stockOf(const Json& product)
{
    const auto it = product.find("stock");
    return it != product.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

bool archived(const Json& product) { return product.value("archived", false); }

// ---- categories ----

Json* categoryWithId(Json& categories, const Json& id)
{
    // Accepts an id given as an integer or as trimmed text, so 3 and " 3 " find the same category;
    // any other JSON type finds nothing.
    QString text;
    if (id.is_number_integer())
        text = QString::number(id.get<qint64>());
    else if (id.is_string())
        text = QString::fromStdString(id.get<std::string>()).trimmed();
    else
        return nullptr;
    return DevServer::findRecord(categories, "id", text);
}

Reply categories(DevServer& server, const Request& req)
{
    return Reply::ok(Json{{"data", server.collection(req, "commerce_categories")}});
}

// Category names are unique regardless of case. The reply carries the new row under "data", with
// an id from DevServer::nextId.
Reply createCategory(DevServer& server, const Request& req)
{
    const QString name = req.text("name").trimmed();
    if (name.isEmpty())
        return Reply::fail(QStringLiteral("The name field is required."), 422);
    Json& all = server.collection(req, "commerce_categories");
    for (const Json& c : all)
        if (qtext(c, "name").compare(name, Qt::CaseInsensitive) == 0)
            return Reply::fail(QStringLiteral("A category named %1 already exists.").arg(name), 422);
    Json row{{"id", DevServer::nextId(all)}, {"name", name.toStdString()},
             {"description", req.text("description").trimmed().toStdString()}};
    all.push_back(row);
    return Reply::ok(Json{{"data", row}}, QStringLiteral("Category created successfully."));
}

// ---- products ----

QString stockBand(qint64 stock)
{
    // More than 5 is in_stock, 1 to 5 is low_stock, and 0 or below is out_of_stock. For example, 6
    // gives in_stock, 5 gives low_stock and -3 gives out_of_stock.
    if (stock > 5)
        return QStringLiteral("in_stock");
    return stock >= 1 ? QStringLiteral("low_stock") : QStringLiteral("out_of_stock");
}

// All filters apply together. The search matches the title or the SKU without regard to case, an
// empty or "all" stock band is ignored, and the category is compared as text. Archived products
// never appear.
Reply products(DevServer& server, const Request& req)
{
    const QString search = req.query.value(QStringLiteral("search")).trimmed();
    const QString band = req.query.value(QStringLiteral("stock_status"));
    const QString category = req.query.value(QStringLiteral("category_id"));
    const std::string origin = originOf(req);
    Json rows = Json::array();
    const Json& all = server.collection(req, "commerce_products");
    // Products are appended when created, so walking backwards lists the newest first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {  // newest first
        const Json& p = *it;
        if (archived(p))
            continue;
        if (!search.isEmpty() && !qtext(p, "title").contains(search, Qt::CaseInsensitive)
            && !qtext(p, "sku").contains(search, Qt::CaseInsensitive))
            continue;
        if (!band.isEmpty() && band != QLatin1String("all") && stockBand(stockOf(p)) != band)
            continue;
        if (!category.isEmpty() && qtext(p, "category_id") != category)
            continue;
        rows.push_back(shown(p, origin));
    }
    return listReply(std::move(rows));
}

// An archived product is treated as absent, so updating, toggling, archiving or adjusting it
// answers 404.
Json* productWithUid(DevServer& server, const Request& req, const QString& uid)
{
    Json* p = DevServer::findRecord(server.collection(req, "commerce_products"), "uid", uid);
    return p && !archived(*p) ? p : nullptr;
}

// `except` is skipped by address so that an edit keeps its own SKU. Archived products release
// their SKUs, and the comparison ignores case.
bool skuTaken(DevServer& server, const Request& req, const QString& sku, const Json* except)
{
    for (const Json& p : server.collection(req, "commerce_products"))
        if (&p != except && !archived(p) && qtext(p, "sku").compare(sku, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Writes the body's product keys into `product`; a key left out keeps its stored value. An
// error text when the body is refused (nothing written then). `stored` is the record being
// edited (nullptr when creating): its own SKU is no clash.
QString applyProduct(DevServer& server, const Request& req, Json& product, const Json* stored)
{
    // All checks come before any write, so a refusal leaves `product` untouched. When creating,
    // every key gets a value: generated or empty when the body lacks it, and mrp follows price
    // (price 120 and no mrp give mrp 120). When editing, a null category_id, price, mrp or stock,
    // or a non-array "variants", keeps the stored value.
    const bool creating = stored == nullptr;
    const Json& b = req.body.is_object() ? req.body : Json::object();
    if (creating || b.contains("title")) {
        if (req.text("title").trimmed().isEmpty())
            return QStringLiteral("The title field is required.");
    }
    QString sku = req.text("sku").trimmed();
    // An empty SKU is generated only when creating. On an edit, an empty SKU leaves the stored one
    // in place.
    if (creating && sku.isEmpty())
        sku = DevServer::newUid(QStringLiteral("SKU")).toUpper();
    if (!sku.isEmpty() && skuTaken(server, req, sku, stored))
        return QStringLiteral("The SKU %1 is already in use.").arg(sku);
    Json& cats = server.collection(req, "commerce_categories");
    const Json* category = nullptr;
    // A null "category_id" is not an error; on an edit it keeps the current category.
    if (b.contains("category_id") && !b["category_id"].is_null()) {
        category = categoryWithId(cats, b["category_id"]);
        if (!category)
            return QStringLiteral("The selected category is invalid.");
    }
    for (const char* key : {"price", "mrp"})
        if (b.contains(key) && !b[key].is_null() && !b[key].is_number())
            return QStringLiteral("The %1 must be a number.").arg(QLatin1String(key));
    if (b.contains("stock") && !b["stock"].is_null() && !b["stock"].is_number_integer())
        return QStringLiteral("The stock must be an integer.");

    if (creating || b.contains("title"))
        product["title"] = req.text("title").trimmed().toStdString();
    if (!sku.isEmpty())
        product["sku"] = sku.toStdString();
    if (category) {
        // The category's name is copied next to its id, so later renames of the category do not
        // reach this product.
        product["category_id"] = (*category)["id"];
        product["category_name"] = (*category)["name"];
    } else if (creating) {
        product["category_id"] = nullptr;
        product["category_name"] = nullptr;
    }
    if (b.contains("price") && b["price"].is_number())
        product["price"] = b["price"];
    else if (creating)
        product["price"] = 0;
    if (b.contains("mrp") && b["mrp"].is_number())
        product["mrp"] = b["mrp"];
    else if (creating)
        product["mrp"] = product["price"];
    if (b.contains("stock") && b["stock"].is_number_integer())
        product["stock"] = b["stock"];
    else if (creating)
        product["stock"] = 0;
    for (const char* key : {"description", "image_url"})
        if (b.contains(key))
            product[key] = req.text(key).toStdString();
        else if (creating)
            product[key] = "";
    if (b.contains("variants") && b["variants"].is_array())
        product["variants"] = b["variants"];
    else if (creating)
        product["variants"] = Json::array();
    return {};
}

// A new product starts listed (ACTIVE) and is appended, which puts it first in products'
// newest-first listing.
Reply createProduct(DevServer& server, const Request& req)
{
    Json product{{"uid", DevServer::newUid(QStringLiteral("prd")).toStdString()}};
    if (const QString refusal = applyProduct(server, req, product, nullptr); !refusal.isEmpty())
        return Reply::fail(refusal, 422);
    product["listing_status"] = "ACTIVE";
    product["created_at"] = now();
    server.collection(req, "commerce_products").push_back(product);
    return Reply::ok(Json{{"data", shown(product, originOf(req))}}, QStringLiteral("Product created successfully."));
}

Reply updateProduct(DevServer& server, const Request& req)
{
    Json* product = productWithUid(server, req, req.pathArgs.value(0));
    if (!product)
        return Reply::fail(QStringLiteral("Product not found."), 404);
    // The edit is applied to a copy and stored only when applyProduct accepts it. The stored
    // record is passed as `stored` so its own SKU counts as free.
    Json edited = *product;
    if (const QString refusal = applyProduct(server, req, edited, product); !refusal.isEmpty())
        return Reply::fail(refusal, 422);
    *product = std::move(edited);
    return Reply::ok(Json{{"data", shown(*product, originOf(req))}}, QStringLiteral("Product updated successfully."));
}

Reply toggleStatus(DevServer& server, const Request& req)
{
    Json* product = productWithUid(server, req, req.pathArgs.value(0));
    if (!product)
        return Reply::fail(QStringLiteral("Product not found."), 404);
    // Only a JSON boolean is accepted; 1 or "true" are refused with 422.
    if (!req.body.is_object() || !req.body.contains("status") || !req.body["status"].is_boolean())
        return Reply::fail(QStringLiteral("The status field must be true or false."), 422);
    const bool on = req.body["status"].get<bool>();
    (*product)["listing_status"] = on ? "ACTIVE" : "INACTIVE";
    return Reply::ok(nullptr, on ? QStringLiteral("Product is now listed in your storefront.")
                                 : QStringLiteral("Product is now hidden from your storefront."));
}

// The product stays in the collection, marked archived. From then on it is hidden from listings
// and lookups, and its SKU becomes free for reuse.
Reply archiveProduct(DevServer& server, const Request& req)
{
    Json* product = productWithUid(server, req, req.pathArgs.value(0));
    if (!product)
        return Reply::fail(QStringLiteral("Product not found."), 404);
    (*product)["archived"] = true;
    (*product)["listing_status"] = "ARCHIVED";
    return Reply::ok(nullptr, QStringLiteral("Product archived."));
}

// The product's uid, title and SKU are copied into the row, so the log keeps what they were at the
// time of the move.
void recordMovement(DevServer& server, qint64 vendorId, const Json& product, const char* type, qint64 change,
                    qint64 before, qint64 after, const std::string& notes)
{
    Json& log = server.collection(vendorId, "commerce_movements");
    log.push_back(Json{{"id", DevServer::nextId(log)}, {"product_uid", product.value("uid", Json())},
                       {"product_title", product.value("title", Json())}, {"product_sku", product.value("sku", Json())},
                       {"movement_type", type}, {"quantity_change", change}, {"previous_stock", before},
                       {"new_stock", after}, {"notes", notes}, {"created_at", now()}});
}

// The quantity is checked before the type, so a bad quantity is reported even when the type is
// also bad. For example, stock 8 with "subtract" 3 gives 5 and a change of -3, and "set" 2 gives a
// change of -6. A movement is logged even when nothing changes.
Reply adjustInventory(DevServer& server, const Request& req)
{
    Json* product = productWithUid(server, req, req.pathArgs.value(0));
    if (!product)
        return Reply::fail(QStringLiteral("Product not found."), 404);
    const QString type = req.text("adjustment_type");
    const Json q = req.body.is_object() ? req.body.value("quantity", Json()) : Json();
    if (!q.is_number_integer() || q.get<qint64>() < 0)
        return Reply::fail(QStringLiteral("The quantity must be a whole number of 0 or more."), 422);
    const qint64 quantity = q.get<qint64>();
    const qint64 before = stockOf(*product);
    qint64 after = before;
    if (type == QLatin1String("set"))
        after = quantity;
    else if (type == QLatin1String("add"))
        after = before + quantity;
    else if (type == QLatin1String("subtract")) {
        // Subtracting more than is in stock is refused, so an adjustment never takes stock below
        // zero.
        if (quantity > before)
            return Reply::fail(QStringLiteral("Cannot subtract %1 units: only %2 in stock.").arg(quantity).arg(before), 422);
        after = before - quantity;
    } else
        return Reply::fail(QStringLiteral("The adjustment type must be set, add or subtract."), 422);
    (*product)["stock"] = after;
    recordMovement(server, DevServer::vendorOf(req), *product, "ADJUSTMENT", after - before, before, after,
                   req.text("reason").trimmed().toStdString());
    return Reply::ok(Json{{"data", {{"previous_stock", before}, {"new_stock", after}}}},
                     QStringLiteral("Stock updated from %1 to %2.").arg(before).arg(after));
}

// ---- orders, payments, invoices ----

// A payment or an invoice belongs to the order its "order" object names, or whose "id" its
// "order_id" is.
bool belongsTo(const Json& record, const Json& order)
{
    // When the record has an "order" object, only its uid is compared and "order_id" is ignored.
    // An order with an empty uid or id matches nothing.
    const auto ref = record.find("order");
    if (ref != record.end() && ref->is_object())
        return !textOf(order, "uid").empty() && textOf(*ref, "uid") == textOf(order, "uid");
    return !textOf(order, "id").empty() && textOf(record, "order_id") == textOf(order, "id");
}

// Returns the first record linked to the order, or nullptr. The pointer is valid until the
// collection grows.
Json* recordOf(Json& records, const Json& order)
{
    for (Json& r : records)
        if (r.is_object() && belongsTo(r, order))
            return &r;
    return nullptr;
}

Json orderRef(const Json& order)
{
    return Json{{"uid", order.value("uid", Json())}, {"order_number", order.value("order_number", Json())}};
}

// The next "INV-<year>-<nnnn>" after the highest number of that form.
std::string nextInvoiceNumber(const Json& invoices)
{
    // "INV-", a four-digit year and "-" take nine characters, so mid(9) is the sequence number.
    // Only numbers of the current local year count. The bulk "INV-BLK-…" numbers are ignored, so
    // if the year's highest is 0041, the next is 0042, padded to four digits.
    const QString year = QString::number(QDate::currentDate().year());
    int top = 0;
    for (const Json& i : invoices) {
        const QString number = qtext(i, "invoice_number");
        if (number.startsWith(QStringLiteral("INV-") + year + QLatin1Char('-')))
            top = std::max(top, number.mid(9).toInt());
    }
    return QStringLiteral("INV-%1-%2").arg(year).arg(top + 1, 4, 10, QLatin1Char('0')).toStdString();
}

// An order's payment status is its payment's and its invoice's: the three change together. The
// first settlement records the payment, a paid order gets its invoice, and a pending order that
// is paid for is confirmed.
Json& settle(DevServer& server, qint64 vendorId, Json& order, const std::string& status)
{
    // The vendor id is passed in rather than taken from a request, so collectPayment can settle
    // orders without one. Only "paid" moves a pending order to confirmed.
    order["payment_status"] = status;
    if (status == "paid" && qtext(order, "status").toLower() == QLatin1String("pending"))
        order["status"] = "confirmed";
    Json& invoices = server.collection(vendorId, "commerce_invoices");
    // An existing invoice follows the new status. A new invoice is made only on payment, so
    // refunding an order that never had an invoice creates none.
    if (Json* invoice = recordOf(invoices, order))
        (*invoice)["status"] = status;
    else if (status == "paid")
        invoices.insert(invoices.begin(), Json{{"invoice_number", nextInvoiceNumber(invoices)},
                                               {"id", DevServer::nextId(invoices)}, {"order", orderRef(order)},
                                               {"amount", order.value("total_amount", Json(0))}, {"status", status},
                                               {"created_at", now()}});
    Json& payments = server.collection(vendorId, "commerce_payments");
    // After this, the order always has a payment record in the given status, created if missing.
    // The returned reference points into the payments collection; front() is the record just
    // inserted.
    if (Json* payment = recordOf(payments, order)) {
        (*payment)["status"] = status;
        return *payment;
    }
    payments.insert(payments.begin(), Json{{"id", DevServer::nextId(payments)},
                                           {"payment_method", order.value("payment_method", Json("cod"))},
                                           {"order", orderRef(order)}, {"amount", order.value("total_amount", Json(0))},
                                           {"status", status}, {"created_at", now()}});
    return payments.front();
}

Reply dashboard(DevServer& server, const Request& req)
{
    // Sales and the order count come from workspace_figures::activitySince with a default start.
    // Pending orders are counted here, ignoring case. total_products counts every product that is
    // not archived, hidden ones included.
    const workspace_figures::Activity counted = workspace_figures::activitySince(server, DevServer::vendorOf(req), {});
    const double sales = counted.sales;
    qint64 pending = 0;
    for (const Json& o : server.collection(req, "commerce_orders"))
        if (qtext(o, "status").toLower() == QLatin1String("pending"))
            ++pending;
    qint64 listed = 0;
    for (const Json& p : server.collection(req, "commerce_products"))
        listed += archived(p) ? 0 : 1;
    // Whole sales go out as an integer, and other totals are rounded to two decimals. For example,
    // 1500.0 gives 1500, 1234.567 gives 1234.57, and 99.999 gives 100.0.
    const Json total = sales == std::floor(sales) ? Json(qint64(sales)) : Json(std::round(sales * 100) / 100);
    return Reply::ok(Json{{"data", {{"total_sales", total}, {"total_orders", counted.orders},
                                    {"total_products", listed}, {"pending_orders", pending}}}});
}

// Returns the whole collection in stored order, unfiltered, with its size as "total".
Reply stored(DevServer& server, const Request& req, const char* name)
{
    return listReply(server.collection(req, name));
}

// The new status is lower-cased and must be one of the five known ones; a cancelled order cannot
// go to delivered. Payment records follow the change: delivering settles the order as paid, and
// cancelling a paid order refunds it. The requested status is written last, so it overrides the
// "confirmed" that settle may set.
Reply updateOrderStatus(DevServer& server, const Request& req)
{
    Json* order = DevServer::findRecord(server.collection(req, "commerce_orders"), "uid", req.pathArgs.value(0));
    if (!order)
        return Reply::fail(QStringLiteral("Order not found."), 404);
    const QString status = req.text("order_status").trimmed().toLower();
    static const QStringList known = {"pending", "confirmed", "shipped", "delivered", "cancelled"};
    if (!known.contains(status))
        return Reply::fail(QStringLiteral("Invalid order status."), 422);
    const QString current = qtext(*order, "status").toLower();
    if (current == QLatin1String("cancelled") && status == QLatin1String("delivered"))
        return Reply::fail(QStringLiteral("A cancelled order cannot be fulfilled."), 422);
    // Stock moves once per order, on its first delivery: fulfilling it again after another
    // change moves nothing.
    if (status == QLatin1String("delivered") && current != QLatin1String("delivered")) {
        // "stock_deducted_at" is stamped even when the product is missing or archived, so later
        // deliveries never deduct for that order. The quantity defaults to 1.
        if (!order->contains("stock_deducted_at")) {
            const std::string uid = textOf(*order, "product_uid");
            if (Json* product = uid.empty() ? nullptr : productWithUid(server, req, QString::fromStdString(uid))) {
                const qint64 quantity = order->value("quantity", 1);
                const qint64 before = stockOf(*product);
                (*product)["stock"] = before - quantity;
                recordMovement(server, DevServer::vendorOf(req), *product, "ORDER", -quantity, before,
                               before - quantity, "Order " + textOf(*order, "order_number") + " delivered");
            }
            (*order)["stock_deducted_at"] = now();
        }
        // What is delivered has been paid for, cash on delivery included.
        if (qtext(*order, "payment_status") != QLatin1String("paid"))
            settle(server, DevServer::vendorOf(req), *order, "paid");
    } else if (status == QLatin1String("cancelled") && qtext(*order, "payment_status") == QLatin1String("paid")) {
        // Cancelling an unpaid order leaves its payment and invoice records as they are.
        settle(server, DevServer::vendorOf(req), *order, "refunded");
    }
    (*order)["status"] = status.toStdString();
    return Reply::ok(nullptr, QStringLiteral("Order %1 marked as %2.").arg(qtext(*order, "order_number"), status));
}

// Used only to break ties in the sort below; a missing or non-integer id counts as 0.
qint64 movementId(const Json& movement)
{
    const auto it = movement.find("id");
    return it != movement.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

// The audit log as the service gives it: newest first, the later of equal times first.
Reply movements(DevServer& server, const Request& req)
{
    // Timestamps are compared as text, which orders ISO times correctly when they share one
    // format. Sorting pointers leaves the stored log in its own order, and the reply copies each
    // row.
    const Json& all = server.collection(req, "commerce_movements");
    std::vector<const Json*> sorted;
    for (const Json& m : all)
        sorted.push_back(&m);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Json* a, const Json* b) {
        const std::string at = textOf(*a, "created_at");
        const std::string bt = textOf(*b, "created_at");
        if (at != bt)
            return at > bt;
        return movementId(*a) > movementId(*b);
    });
    Json rows = Json::array();
    for (const Json* m : sorted)
        rows.push_back(*m);
    return Reply::ok(Json{{"data", std::move(rows)}});
}

// ---- master catalogue and submissions ----

Json& masterCatalogue(DevServer& server)
{
    // The master catalogue is platform-wide, under the top-level "commerce_master" and not inside
    // any workspace. It is created as an empty array when missing or of another type.
    Json& all = server.data()["commerce_master"];
    if (!all.is_array())
        all = Json::array();
    return all;
}

// Master records may name the product under "title", "name" or "product_name"; the first non-empty
// one wins.
QString masterTitle(const Json& m)
{
    for (const char* key : {"title", "name", "product_name"})
        if (const QString t = qtext(m, key); !t.isEmpty())
            return t;
    return {};
}

// Prefers a nested "category" object's "title" and falls back to "category_name".
QString masterCategory(const Json& m)
{
    const auto it = m.find("category");
    if (it != m.end() && it->is_object())
        return qtext(*it, "title");
    return qtext(m, "category_name");
}

// The search matches the title as masterTitle finds it, or the SKU, without regard to case.
// Records are returned as stored.
Reply catalogue(DevServer& server, const Request& req)
{
    const QString search = req.query.value(QStringLiteral("search")).trimmed();
    Json rows = Json::array();
    for (const Json& m : masterCatalogue(server))
        if (search.isEmpty() || masterTitle(m).contains(search, Qt::CaseInsensitive)
            || qtext(m, "sku").contains(search, Qt::CaseInsensitive))
            rows.push_back(m);
    return listReply(std::move(rows));
}

// The path id "0" is refused at once. Any other id is looked up under "id" and then "_id". Each
// master may have only one unarchived listing per store. The stock must be a non-negative integer
// and the selling price a number. An mrp that is missing or not positive falls back to the selling
// price.
Reply listFromMaster(DevServer& server, const Request& req)
{
    const QString id = req.pathArgs.value(0);
    Json* master = nullptr;
    if (id != QLatin1String("0")) {
        master = DevServer::findRecord(masterCatalogue(server), "id", id);
        if (!master)
            master = DevServer::findRecord(masterCatalogue(server), "_id", id);
    }
    if (!master)
        return Reply::fail(QStringLiteral("Master product not found."), 404);
    const std::string masterId = id.toStdString();
    for (const Json& p : server.collection(req, "commerce_products"))
        if (!archived(p) && textOf(p, "master_id") == masterId)
            return Reply::fail(QStringLiteral("This product is already listed in your store."), 422);
    const Json& b = req.body.is_object() ? req.body : Json::object();
    const Json stock = b.value("stock_quantity", Json());
    if (!stock.is_number_integer())
        return Reply::fail(QStringLiteral("The stock quantity must be an integer."), 422);
    if (stock.get<qint64>() < 0)
        return Reply::fail(QStringLiteral("Stock cannot be negative."), 422);
    if (!b.value("selling_price", Json()).is_number())
        return Reply::fail(QStringLiteral("The selling price must be a number."), 422);
    QString sku = req.text("supplier_sku").trimmed();
    // The default SKU is the master's SKU, a hyphen and the vendor id, so master "MST-9" for
    // vendor 4 gives "MST-9-4".
    if (sku.isEmpty())
        sku = qtext(*master, "sku") + QStringLiteral("-") + QString::number(DevServer::vendorOf(req));
    if (skuTaken(server, req, sku, nullptr))
        return Reply::fail(QStringLiteral("The SKU %1 is already in use.").arg(sku), 422);
    const QString custom = req.text("custom_title").trimmed();
    const QString categoryName = masterCategory(*master);
    Json categoryId = nullptr;
    // The category is matched to the store's own by name, ignoring case; the last match wins. With
    // no match, the id is null while the name is still kept.
    for (const Json& c : server.collection(req, "commerce_categories"))
        if (qtext(c, "name").compare(categoryName, Qt::CaseInsensitive) == 0)
            categoryId = c["id"];
    const Json mrp = b.value("mrp", Json());
    Json product{{"uid", DevServer::newUid(QStringLiteral("prd")).toStdString()},
                 {"title", (custom.isEmpty() ? masterTitle(*master) : custom).toStdString()},
                 {"sku", sku.toStdString()}, {"category_id", categoryId},
                 {"category_name", categoryName.isEmpty() ? Json() : Json(categoryName.toStdString())},
                 {"price", b["selling_price"]},
                 {"mrp", mrp.is_number() && mrp.get<double>() > 0 ? mrp : b["selling_price"]},
                 {"stock", stock}, {"description", master->value("description", Json(""))}, {"image_url", ""},
                 {"listing_status", "ACTIVE"}, {"variants", Json::array()}, {"created_at", now()},
                 {"master_id", masterId}};
    server.collection(req, "commerce_products").push_back(product);
    return Reply::ok(Json{{"data", shown(product, originOf(req))}},
                     QStringLiteral("%1 is now listed in your store.").arg(qtext(product, "title")));
}

// Reads the platform-wide submission list, keeping only this vendor's entries, newest first. The
// status filter is a case-insensitive substring match, so "pend" finds "pending"; an empty filter
// or "all" keeps every entry.
Reply submissions(DevServer& server, const Request& req)
{
    const QString status = req.query.value(QStringLiteral("status")).trimmed();
    const qint64 vendor = DevServer::vendorOf(req);
    Json rows = Json::array();
    const Json& all = recordlinks::productSubmissions(server);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Json& s = *it;
        // Compared as JSON values, so a vendor_id stored as text does not match the numeric vendor
        // id.
        if (s.value("vendor_id", Json()) != Json(vendor))
            continue;
        if (!status.isEmpty() && status != QLatin1String("all")
            && !qtext(s, "review_status").contains(status, Qt::CaseInsensitive))
            continue;
        rows.push_back(s);
    }
    return listReply(std::move(rows));
}

// Uses the vendor's "title", falling back to "name". It is empty when no vendor has that id.
std::string vendorTitleOf(DevServer& server, qint64 vendor)
{
    for (const Json& v : server.data().value("vendors", Json::array()))
        if (v.value("id", Json()) == Json(vendor))
            return textOf(v, "title").empty() ? textOf(v, "name") : textOf(v, "title");
    return {};
}

// Only the title is required. The brand, SKU, barcode and description are stored trimmed, and the
// price defaults to 0. Every submission starts as "pending" in the platform list.
Reply submitCustom(DevServer& server, const Request& req)
{
    const QString title = req.text("title").trimmed();
    if (title.isEmpty())
        return Reply::fail(QStringLiteral("The title field is required."), 422);
    const Json& b = req.body.is_object() ? req.body : Json::object();
    Json& all = recordlinks::productSubmissions(server);
    const qint64 vendor = DevServer::vendorOf(req);
    Json row{{"id", DevServer::nextId(all)}, {"vendor_id", vendor}, {"vendor_title", vendorTitleOf(server, vendor)},
             {"submitted_title", title.toStdString()}, {"submitted_brand", req.text("brand").trimmed().toStdString()},
             {"supplier_sku", req.text("sku").trimmed().toStdString()},
             {"barcode", req.text("barcode").trimmed().toStdString()},
             {"categories__id", b.value("categories__id", Json())},
             {"selling_price", b.value("selling_price", Json(0))},
             {"description", req.text("description").trimmed().toStdString()}, {"review_status", "pending"},
             {"created_at", now()}};
    all.push_back(row);
    return Reply::ok(Json{{"data", row}}, QStringLiteral("Submission received."));
}

// Registered without a session. An unknown name answers 404 with a plain-text body.
Reply picture(const Request& req)
{
    const QByteArray bytes = pictureNamed(req.pathArgs.value(0));
    if (bytes.isEmpty())
        return Reply::bytes("Not found", "text/plain", 404);
    return Reply::bytes(bytes, "image/png");
}

// ---- bulk ----

const char* const kBulkWords[] = {"Organic", "Cold-Pressed", "Stone-Ground", "Wild", "Hand-Pounded",
                                  "Sun-Dried", "Heritage", "Estate"};
const char* const kBulkGoods[] = {"Groundnut Oil", "Foxtail Millet", "Turmeric", "Forest Honey", "Green Tea",
                                  "Neem Soap", "Jaggery", "Black Pepper", "Ragi Flour", "Sesame Oil"};

// Deterministic rows. i = 0 gives prd_bulk_100000, "Organic Groundnut Oil 1", price 60, mrp 60,
// stock -3, INACTIVE and one variant. i = 1 gives price 97, mrp 137 and stock 4. Categories cycle
// through the store's own, or stay null when it has none. Creation times fall 61 seconds apart.
void fillProducts(DevServer& server, qint64 vendorId, int rows)
{
    Json& all = server.collection(vendorId, "commerce_products");
    const Json& cats = server.collection(vendorId, "commerce_categories");
    const QDateTime when = server.seedTime();
    for (int i = 0; i < rows; ++i) {
        const int good = i % 10;
        const Json& cat = cats.empty() ? Json() : cats[size_t(good % cats.size())];
        // The price cycles between 60 and 959; the mrp is 40 above the price except when i is a
        // multiple of 3.
        const qint64 price = 60 + (i * 37) % 900;
        Json p{{"uid", "prd_bulk_" + std::to_string(100000 + i)},
               {"title", std::string(kBulkWords[(i / 10) % 8]) + " " + kBulkGoods[good] + " " + std::to_string(i + 1)},
               {"sku", "BLK-" + std::to_string(100000 + i)},
               {"category_id", cat.is_object() ? cat["id"] : Json()},
               {"category_name", cat.is_object() ? cat["name"] : Json()},
               {"price", price}, {"mrp", i % 3 ? Json(price + 40) : Json(price)},
               {"stock", (i * 7) % 60 - 3},
               {"description", "Small-batch produce from partner farms, packed fresh for every order."},
               {"image_url", ""}, {"listing_status", i % 9 ? "ACTIVE" : "INACTIVE"},
               {"variants", i % 4 ? Json::array() : Json::array({Json{{"name", "Pack"}, {"value", "500 g"}}})},
               {"created_at", DevServer::isoTime(when.addSecs(-qint64(i) * 61))}};
        all.push_back(std::move(p));
    }
}

void fillOrders(DevServer& server, qint64 vendorId, int rows)
{
    static const char* const kStatuses[] = {"pending", "confirmed", "shipped", "delivered", "cancelled"};
    static const char* const kNames[] = {"Rahul Sharma", "Meenakshi Pillai", "Arjun Reddy", "Nisha Kapoor",
                                         "Vikram Joshi", "Ananya Iyer", "Sanjay Gupta", "Kavya Menon"};
    // Each list made first, so that no later one moves another within the workspace.
    for (const char* name : {"commerce_orders", "commerce_payments", "commerce_invoices"})
        server.collection(vendorId, name);
    // These references stay valid because all three collections were created by the loop above,
    // before any of them was taken.
    Json& all = server.collection(vendorId, "commerce_orders");
    Json& payments = server.collection(vendorId, "commerce_payments");
    Json& invoices = server.collection(vendorId, "commerce_invoices");
    qint64 paymentId = DevServer::nextId(payments);
    qint64 invoiceId = DevServer::nextId(invoices);
    const QDateTime when = server.seedTime();
    for (int i = 0; i < rows; ++i) {
        const int n = 200000 + i;
        // Every fifth order, starting at i = 3, is the one whose status is "delivered", so the
        // paid ones are exactly the delivered ones. The rest stay unpaid, cash on delivery.
        const bool delivered = i % 5 == 3;
        const std::string at = DevServer::isoTime(when.addSecs(-qint64(i) * 97));
        all.push_back(Json{{"id", n}, {"uid", "ord_bulk_" + std::to_string(n)}, {"order_number", "SO-" + std::to_string(n)},
                           {"buyer_name", kNames[i % 8]},
                           {"buyer_phone", "+91 98" + std::to_string(45000000 + (i * 7919) % 10000000)},
                           {"total_amount", 120 + (i * 53) % 4000}, {"status", kStatuses[i % 5]},
                           {"payment_status", delivered ? "paid" : "unpaid"}, {"payment_method", "cod"},
                           {"created_at", at}});
        // A delivered order was paid on delivery: its payment and invoice, from the same moment.
        if (delivered) {
            const Json& order = all.back();
            payments.push_back(Json{{"id", paymentId++}, {"payment_method", "cod"}, {"order", orderRef(order)},
                                    {"amount", order["total_amount"]}, {"status", "paid"}, {"created_at", at}});
            // "INV-BLK-" numbers do not match the "INV-<year>-" form, so nextInvoiceNumber ignores
            // them.
            invoices.push_back(Json{{"invoice_number", "INV-BLK-" + std::to_string(n)}, {"id", invoiceId++},
                                    {"order", orderRef(order)}, {"amount", order["total_amount"]}, {"status", "paid"},
                                    {"created_at", at}});
        }
    }
}

// Bulk: N more of the vendor's submissions waiting for review, a minute apart, numbered on
// from the store's highest so the console's queue names each by an identifier of its own.
void fillSubmissions(DevServer& server, qint64 vendorId, int rows)
{
    static const char* const kGoods[] = {"Foxtail Millet Flakes", "Kokum Syrup", "Moringa Leaf Powder",
                                         "Palm Jaggery Cubes", "Red Rice Poha", "Sesame Chikki", "Turmeric Latte Mix"};
    static const char* const kBrands[] = {"Sunrise Farms", "Vanya", "Gokul Farms", "Himalayan Press"};
    Json& all = recordlinks::productSubmissions(server);
    const std::string vendorTitle = vendorTitleOf(server, vendorId);
    const QDateTime seeded = server.seedTime();
    qint64 id = DevServer::nextId(all);
    // The reserve avoids repeated reallocation for large batches, and std::max keeps a negative
    // `rows` from becoming a huge size.
    all.get_ref<Json::array_t&>().reserve(all.size() + size_t(std::max(rows, 0)));
    for (int i = 0; i < rows; ++i, ++id)
        all.push_back(Json{{"id", id}, {"vendor_id", vendorId}, {"vendor_title", vendorTitle},
                           {"submitted_title", std::string(kGoods[i % 7]) + " " + std::to_string(250 + 50 * (i % 9)) + " g #" + std::to_string(i + 1)},
                           {"submitted_brand", kBrands[i % 4]}, {"supplier_sku", "GEN-SUB-" + std::to_string(i + 1)},
                           {"selling_price", 60 + (i * 37) % 900}, {"review_status", "pending"},
                           {"created_at", DevServer::isoTime(seeded.addSecs(-60LL * (i + 1)))}});
}

}  // namespace

// Picks among products that are not archived, have stock and are not INACTIVE. Product n % count
// is chosen, and the quantity is 1 or 2 capped by stock: n = 5 with three listed gives the third
// product and 2 units. Stock is not deducted here but on delivery, through "product_uid" and
// "quantity". Returns nullopt when nothing can be sold.
std::optional<Json> placeOrder(DevServer& server, qint64 vendorId, size_t n)
{
    static const char* const kBuyers[][2] = {{"Lakshmi Rao", "+91 98450 33172"}, {"Farhan Qureshi", "+91 98860 41207"},
                                             {"Deepa Krishnan", "+91 99001 52864"}, {"Manoj Tiwari", "+91 97412 68035"}};
    std::vector<const Json*> listed;
    for (const Json& p : server.collection(vendorId, "commerce_products"))
        if (!archived(p) && stockOf(p) > 0 && textOf(p, "listing_status") != "INACTIVE")
            listed.push_back(&p);
    if (listed.empty())
        return std::nullopt;
    const Json& product = *listed[n % listed.size()];
    const qint64 quantity = std::min<qint64>(stockOf(product), qint64(1 + n % 2));
    Json& orders = server.collection(vendorId, "commerce_orders");
    qint64 number = 0;
    // The new number is one above the highest "SO-" number. mid(3) drops "SO-", so "SO-200004"
    // gives 200004, and text that is not a number counts as 0.
    for (const Json& o : orders)
        number = std::max(number, qtext(o, "order_number").mid(3).toLongLong());
    const auto& [buyer, phone] = kBuyers[n % std::size(kBuyers)];
    // The total is price times quantity, stored as an integer when whole.
    const double total = amountOf(product, "price") * double(quantity);
    Json order{{"id", number + 1},
               {"uid", DevServer::newUid(QStringLiteral("ord")).toStdString()},
               {"order_number", "SO-" + std::to_string(number + 1)},
               {"buyer_name", buyer},
               {"buyer_phone", phone},
               {"total_amount", total == std::floor(total) ? Json(qint64(total)) : Json(total)},
               {"status", "pending"},
               {"payment_status", "unpaid"},
               {"payment_method", "card"},
               {"product_uid", product.value("uid", Json())},
               {"quantity", quantity},
               {"created_at", now()}};
    // Inserted at the front; the caller gets a copy of the stored order.
    orders.insert(orders.begin(), order);
    return order;
}

std::optional<Collected> collectPayment(DevServer& server, qint64 vendorId)
{
    Json* waiting = nullptr;
    // Picks the newest order that is pending and unpaid, by comparing "created_at" as text.
    for (Json& o : server.collection(vendorId, "commerce_orders"))
        if (qtext(o, "status").toLower() == QLatin1String("pending") && qtext(o, "payment_status").toLower() == QLatin1String("unpaid")
            && (!waiting || textOf(o, "created_at") > textOf(*waiting, "created_at")))
            waiting = &o;
    if (!waiting)
        return std::nullopt;
    // Settling as paid also confirms the order and creates its invoice and payment. The gateway
    // reference is then added to the returned payment record.
    Json& payment = settle(server, vendorId, *waiting, "paid");
    payment["gateway_reference"] = DevServer::newUid(QStringLiteral("pay")).toStdString();
    return Collected{*waiting, payment};
}

}  // namespace commerce_routes

// Every route except the picture route sits under /api/vendor/commerce and needs a session. The
// get and post helpers forward the captured server to plain handler functions.
void registerCommerceRoutes(DevServer& server)
{
    using namespace commerce_routes;
    const QString base = QStringLiteral("/api/vendor/commerce");
    auto get = [&](const QString& path, Reply (*handler)(DevServer&, const Request&)) {
        server.route("GET", base + path, true, [&server, handler](const Request& req) { return handler(server, req); });
    };
    auto post = [&](const QString& path, Reply (*handler)(DevServer&, const Request&)) {
        server.route("POST", base + path, true, [&server, handler](const Request& req) { return handler(server, req); });
    };
    get(QStringLiteral("/dashboard"), dashboard);
    get(QStringLiteral("/categories"), categories);
    post(QStringLiteral("/categories/create"), createCategory);
    get(QStringLiteral("/products"), products);
    post(QStringLiteral("/product/create"), createProduct);
    post(QStringLiteral("/product/update/<uid>"), updateProduct);
    post(QStringLiteral("/product/toggle-status/<uid>"), toggleStatus);
    post(QStringLiteral("/product/delete/<uid>"), archiveProduct);
    post(QStringLiteral("/inventory/adjust/<uid>"), adjustInventory);
    get(QStringLiteral("/inventory/movements"), movements);
    get(QStringLiteral("/orders"), [](DevServer& s, const Request& r) { return stored(s, r, "commerce_orders"); });
    get(QStringLiteral("/payments"), [](DevServer& s, const Request& r) { return stored(s, r, "commerce_payments"); });
    get(QStringLiteral("/invoices"), [](DevServer& s, const Request& r) { return stored(s, r, "commerce_invoices"); });
    post(QStringLiteral("/order/update-status/<uid>"), updateOrderStatus);
    get(QStringLiteral("/catalogue"), catalogue);
    post(QStringLiteral("/products/list-from-master/<id>"), listFromMaster);
    get(QStringLiteral("/submissions"), submissions);
    post(QStringLiteral("/submissions/submit-custom"), submitCustom);
    // Registered outside the commerce base and without a session, so the stored "@origin" picture
    // addresses that shown() rewrites load directly.
    server.route("GET", QStringLiteral("/storage/products/<name>"), false, picture);
    // The "commerce" filler adds products first and then orders, with the same row count for both.
    server.registerBulkFiller(QStringLiteral("commerce"), [](DevServer& s, qint64 vendorId, int rows) {
        fillProducts(s, vendorId, rows);
        fillOrders(s, vendorId, rows);
    });
    // The "review-queue" filler adds submissions to the platform-wide list that the
    // administrator's review queue reads.
    server.registerBulkFiller(QStringLiteral("review-queue"), fillSubmissions);
}
