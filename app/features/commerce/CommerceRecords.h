#pragma once
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/json/RowBytes.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <QColor>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace commerce {

// An integer, or an integer written as text ("7"); nothing for any other value.
std::optional<qint64> wholeNumberOf(const Json& value);
std::optional<qint64> wholeNumberOf(cjson::View value);
// Typed numbers: finite plain decimals only, as Money::typedAmount() reads them.
std::optional<double> plainDecimal(const QString& text);
std::optional<qint64> wholeNumber(const QString& text);

// A store category; a row without a readable id is not read at all.
struct Category {
    qint64 id = 0;
    QString name;  // "Category" when absent
    bool hasName = false;
    Json row;      // as received: the submission dialog hands the rows on untouched

    static std::optional<Category> fromJson(const Json& row);
};
std::vector<Category> categoriesOf(const Json& list);

// One product of the store's catalogue. The catalogue reads 10,000 of these and draws a
// screenful: what it decides on is read at once, and the texts from the row's bytes as received
// (a range of one copy of the list's bytes) when first asked for.
struct Product {
    std::optional<qint64> categoryId;  // an integer, or an integer written as text
    qint64 stock = 0;      // "stock" when it is a JSON integer, else 0
    bool hasTitle = false;
    bool hasSku = false;
    bool hasCategoryName = false;
    bool hasPrice = false;
    bool hasMrp = false;
    bool hasStock = false;
    bool active = false;   // the listing state when read

    const QString& uid() const { return texts().uid; }  // the text form of "uid"; empty when absent
    const QString& title() const { return texts().title; }  // empty when absent
    const QString& sku() const { return texts().sku; }
    const QString& categoryName() const { return texts().categoryName; }
    const QString& priceText() const { return texts().priceText; }  // the value as received; empty when absent
    const QString& mrpText() const { return texts().mrpText; }
    const QString& stockText() const { return texts().stockText; }  // the text form of "stock"; empty when absent
    const QString& description() const { return texts().description; }
    const QString& imageUrl() const { return texts().imageUrl; }
    // The stored variants, exactly as received (an array), read when a form opens on the product.
    Json variants() const;

    static Product fromJson(const Json& row);
    static Product fromJson(cjson::View row);
    // The products of the object elements of `list`, sharing one copy of its bytes.
    static std::vector<Product> listOf(cjson::View list);
    QString titleOr(const QString& fallback) const { return hasTitle ? title() : fallback; }

private:
    struct Texts {
        QString uid, title, sku, categoryName, priceText, mrpText, stockText, description, imageUrl;
        QByteArrayView variants;  // within the row's bytes
    };
    const Texts& texts() const;
    static Product read(cjson::View row, cjson::RowBytes bytes);
    cjson::RowBytes _row;
    // Read once, shared by the copies of the product.
    mutable std::shared_ptr<const Texts> _texts;
};

// A list tab's reply: its rows and the count for the tab label.
template <typename Row>
struct ListPage {
    std::vector<Row> rows;
    qint64 total = 0;
};

// Rows of data["data"] (object elements only) and data["total"] when it is a number, else the
// number of rows; a data that is not an object gives none.
template <typename Row>
ListPage<Row> listPageOf(cjson::View data)
{
    ListPage<Row> page;
    if (data.is_object()) {
        if (const cjson::View rows = data.member("data"); rows.is_array()) {
            if constexpr (requires { Row::listOf(rows); }) {
                page.rows = Row::listOf(rows);
            } else {
                page.rows.reserve(rows.size());
                for (const cjson::View row : rows)
                    if (row.is_object())
                        page.rows.push_back(Row::fromJson(row));
            }
        }
        const cjson::View total = data.member("total");
        page.total = cjson::wholeValue(total).value_or(qint64(page.rows.size()));
    }
    return page;
}

// The four key figures, each shown as received (0 when absent).
struct Figures {
    QString totalSales = QStringLiteral("0");
    QString totalOrders = QStringLiteral("0");
    QString totalProducts = QStringLiteral("0");
    QString pendingOrders = QStringLiteral("0");
    static Figures fromJson(const Json& data);
};

// Stock levels read alike across the screens: above 5 in stock, 1 to 5 low, 0 or less out.
enum class StockBand { inStock, low, out };
StockBand stockBand(qint64 stock);
struct Shown {
    QString text;
    QColor colour;
};
Shown tableStockPill(qint64 stock);   // "12 units ", "3 units (Low)"
Shown cardStockLine(qint64 stock);    // "Stock: 3 units (Low Stock)"
Shown sheetStockPill(qint64 stock);   // "12 IN STOCK", "3 LOW STOCK", "OUT OF STOCK"
QColor projectionColour(qint64 projected);

// Catalogue filters and the query they make, keys in order, each only when it applies.
struct CatalogueFilters {
    QString search;
    QString stock = QStringLiteral("all");
    std::optional<qint64> categoryId;
};
QList<QPair<QString, QString>> catalogueQuery(const CatalogueFilters& filters);

// "13% OFF" when the MRP is above the price (and above 0), else empty.
QString discountPill(const QString& priceText, const QString& mrpText);
// The listing state of a product row when a sheet opens.
bool isActiveListing(const Json& row);
bool isActiveListing(cjson::View row);
// "SKU-" and the millisecond clock without its first seven digits.
QString generatedSku(qint64 msSinceEpoch);

// The product form's input and what it sends.
struct ProductFormInput {
    QString title;
    QString sku;
    QString price;
    QString mrp;
    QString stock;
    QString description;
    QString imageUrl;
    std::optional<qint64> categoryId;
    bool editing = false;
    QString openedStock;  // edit mode: the stock text the form opened with
    // The stored variants still listed, then the pairs added in the form; sent when changed
    // (always when adding).
    Json storedVariants = Json::array();
    QList<QPair<QString, QString>> newVariants;
    bool variantsChanged = false;
};
struct ProductFormErrors {
    QString title, sku, price, mrp, stock;
    bool any() const { return !(title.isEmpty() && sku.isEmpty() && price.isEmpty() && mrp.isEmpty() && stock.isEmpty()); }
};
// The validation messages of each field; none when the form may be sent.
ProductFormErrors validateProductForm(const ProductFormInput& input);
// The body of a valid form, keys in the service's order.
Json productBody(const ProductFormInput& input);

// The stock dialog: projection and body.
qint64 projectedStock(const QString& mode, qint64 current, const QString& quantityText);
// "Enter quantity", "Enter a valid non-negative number", or empty.
QString quantityError(const QString& quantityText);

// ---- orders, payments, invoices ----

using DateValue = CorvaniTimezoneFormatter::DateValue;

// The status pill of orders, payments and invoices: the word in capitals, green for
// delivered or fulfilled, blue for confirmed or shipped, red for cancelled, amber otherwise.
Shown statusPill(const QString& status);

struct Order {
    QString uid;          // text form; empty when absent
    QString orderNumber;  // "Order" when absent
    QString buyerName;    // as received
    QString buyerPhone;
    QString total;        // "total_amount" as received
    QString status;       // "pending" when absent
    QString paymentStatus;  // "unpaid" when absent
    DateValue createdAt;  // monostate when absent
    bool hasCreatedAt = false;
    // Read in one pass over the row's members; a tree is read through its text.
    static Order fromJson(const Json& row);
    static Order fromJson(cjson::View row);
};

// The order a payment or an invoice belongs to: the "order" object's number, else "order_id".
struct OrderRef {
    QString number;  // the order object's "order_number"; empty when none
    QString id;      // "order_id" as text; empty when absent
};

struct Payment {
    QString id;
    OrderRef order;
    QString method;      // upper case; "ONLINE" when absent
    QString amount;      // "0" when absent
    QString reference;   // "reference_id", else "gateway_reference"; empty when neither
    QString status;      // "pending" when absent
    DateValue createdAt;
    static Payment fromJson(const Json& row);
    static Payment fromJson(cjson::View row);
    // "SO-10482", "Order #15" or "Direct Payment".
    QString orderLabel() const;
};

struct CommerceInvoice {
    QString invoiceNumber;
    bool hasInvoiceNumber = false;
    QString id;
    bool hasId = false;
    OrderRef order;
    QString billed;      // "amount", else "total_amount", else "0"
    QString status;      // "issued" when absent
    DateValue createdAt;
    static CommerceInvoice fromJson(const Json& row);
    static CommerceInvoice fromJson(cjson::View row);
    QString cardTitle() const;       // invoice number, "INV-<id>" or "Invoice"
    QString sheetTitle() const;      // invoice number or "Invoice #<id>"
    QString cardOrderLine() const;   // the order's number, "Order #<id>" or empty (no line)
    QString sheetOrderReference() const;  // the order's number, "#<id>" or "N/A"
};

// ---- master catalogue, submissions, movements ----

struct MasterItem {
    Json id;             // "id", else "_id", else 0, unchanged
    QString title;       // "title", "name", else "Master Product"
    QString category;    // the "category" object's "title", "category_name", else "General"
    QString sku;         // "N/A" when absent
    Json row;            // handed whole to the listing dialog
    static MasterItem fromJson(const Json& row);
    static MasterItem fromJson(cjson::View row);
};

// What names each record across a list's reloads.
inline QString recordKey(const Product& p) { return p.uid(); }
inline QString recordKey(const Order& o) { return o.uid.isEmpty() ? o.orderNumber : o.uid; }
inline QString recordKey(const Payment& p) { return p.id; }
inline QString recordKey(const CommerceInvoice& v) { return v.hasId ? v.id : v.invoiceNumber; }
inline QString recordKey(const MasterItem& m) { return cjson::identifierText(m.id); }

// What the listing dialog starts with and sends.
struct ListingStart {
    QString heading, category, title, price, mrp, stock, sku;
    static ListingStart of(const Json& masterRow);
};
struct ListingErrors {
    QString price, stock, mrp;
    bool any() const { return !(price.isEmpty() && stock.isEmpty() && mrp.isEmpty()); }
};
ListingErrors validateListing(const QString& price, const QString& mrp, const QString& stock);
Json listingBody(const QString& price, const QString& mrp, const QString& stock, const QString& sku,
                 const QString& title);

// A custom product submitted for moderation, as the vendor's review queue reads it.
struct ProductSubmission {
    QString id;  // "id", else "_id", as text; empty when neither
    QString title, brand, status, feedback, price, sku;
    bool hasFeedback = false;
    DateValue createdAt;
    bool hasCreatedAt = false;
    static ProductSubmission fromJson(const Json& row);
    static ProductSubmission fromJson(cjson::View row);
    // The review status lower-cased, for the screen's own filter ("contains").
    QString statusWord() const { return status.toLower(); }
};
Shown reviewPill(const QString& status);
// Shown under the review filter: "all" shows every row, else the status contains the word.
bool passesReviewFilter(const ProductSubmission& s, const QString& filter);
inline QString recordKey(const ProductSubmission& s) { return s.id; }

struct Movement {
    QString type;        // "ADJUSTMENT" when absent
    bool increase = false;
    QString change;      // "+5", "-3", "5"
    QString title;
    QString subtitle;
    static Movement fromJson(const Json& row);
    static Movement fromJson(cjson::View row);
};
// A movement has no identifier of its own: what it says names it.
inline QString recordKey(const Movement& m) { return m.type + QLatin1Char('\x1f') + m.change + QLatin1Char('\x1f') + m.title + QLatin1Char('\x1f') + m.subtitle; }

// The submission dialog's category ids: "id", else "_id", read as integers.
std::optional<qint64> categoryIdOf(const Json& row);

}  // namespace commerce
