/*
 * Reads commerce rows (categories, products, orders, payments, invoices, master items, submissions
 * and stock movements) from either a Json tree or a cjson::View. Most readers are templates over
 * the two `present` overloads and `textInto`, so both forms follow the same rules. A few Json
 * entry points dump the tree and re-parse it so that a single View reader serves both. Product
 * keeps its row bytes and decodes its display texts only on the first texts() call. The rest of
 * the file turns form input into error messages and request bodies, and maps stock counts and
 * status words to pill texts and palette colours, filling missing keys with fixed fallback texts.
 */
#include "features/commerce/CommerceRecords.h"

#include "core/json/RecordTexts.h"
#include "features/commerce/CommerceStyle.h"
#include "shared/format/Money.h"
#include "ui/theme/AppTheme.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace commerce {

namespace {

// Returns null both when the key is missing and when it holds null, so callers treat the two cases
// the same way.
const Json* present(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it == row.end() || it->is_null() ? nullptr : &*it;
}

// Follows the same rule for a View. An empty View stands for an absent key, which lets the
// templates below test and dereference the result the same way for either row type.
cjson::View present(cjson::View row, const char* key)
{
    const cjson::View v = row.member(key);
    return cjson::present(v) ? v : cjson::View();
}

// The text form of a present key into `out`; false when the key is absent.
template <typename Row>
bool textInto(const Row& row, const char* key, QString& out)
{
    const auto v = present(row, key);
    if (!v)
        return false;
    out = cjson::toText(*v);
    return true;
}

}  // namespace

namespace {
// Accepts only an integer number or a string of whole digits, which is checked by wholeNumber. For
// example, "42" gives 42, while 4.5 or a boolean gives nullopt.
template <typename Value>
std::optional<qint64> wholeNumberIn(const Value& value)
{
    if (value.is_number_integer())
        return cjson::wholeValue(value);
    // The `template` keyword is needed because `Value` is a dependent type.
    if (value.is_string())
        return wholeNumber(QString::fromStdString(value.template get<std::string>()));
    return std::nullopt;
}
}  // namespace

std::optional<qint64> wholeNumberOf(const Json& value) { return wholeNumberIn(value); }
std::optional<qint64> wholeNumberOf(cjson::View value) { return wholeNumberIn(value); }

std::optional<double> plainDecimal(const QString& text) { return Money::typedAmount(text); }

// After trimming, the text must be only an optional sign followed by digits. " -12 " gives -12,
// while "1.5" and "" give nullopt. A digit run too long for qint64 makes toLongLong fail, so it
// also gives nullopt.
std::optional<qint64> wholeNumber(const QString& text)
{
    // The pattern is static, so it is compiled once and reused by every call.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Only an object whose id is accepted by categoryIdOf becomes a category. A category without a
// name is still kept: it shows "Category" with hasName false. The whole row is stored alongside
// the parsed fields.
std::optional<Category> Category::fromJson(const Json& row)
{
    if (!row.is_object())
        return std::nullopt;
    const std::optional<qint64> id = categoryIdOf(row);
    if (!id)
        return std::nullopt;
    Category c;
    c.id = *id;
    c.hasName = textInto(row, "name", c.name);
    if (!c.hasName)
        c.name = QStringLiteral("Category");
    c.row = row;
    return c;
}

// Input that is not an array gives an empty list. Rows that fail Category::fromJson are skipped
// without any error.
std::vector<Category> categoriesOf(const Json& list)
{
    std::vector<Category> out;
    if (!list.is_array())
        return out;
    for (const Json& row : list)
        if (auto c = Category::fromJson(row))
            out.push_back(std::move(*c));
    return out;
}

namespace {
// A tree read as a document, for the readers written once for documents.
std::optional<cjson::Document> cmDocumentOf(const Json& row) { return cjson::Document::parse(cjson::dump(row)); }

// The text form of a present (not null) member into `out`; false when it is absent or null.
bool cmMemberText(cjson::View value, QString& out)
{
    if (value.is_null())
        return false;
    out = cjson::toText(value);
    return true;
}

// Order and payment states repeat on every row: the usual words share one constant text rather
// than a copy per row of a long list.
void cmStateInto(cjson::View value, QString& out)
{
    // Each row that matches is handed the constant QString itself, so many rows share one
    // implicitly shared text. The comparison is exact and case-sensitive, so "Pending" falls
    // through to cmMemberText, which copies its own text.
    static const QString words[] = {QStringLiteral("pending"),   QStringLiteral("confirmed"), QStringLiteral("shipped"),
                                    QStringLiteral("delivered"), QStringLiteral("cancelled"), QStringLiteral("paid"),
                                    QStringLiteral("unpaid")};
    const std::string_view t = value.text();
    for (const QString& word : words)
        if (QLatin1StringView(t.data(), qsizetype(t.size())) == word) {
            out = word;
            return;
        }
    cmMemberText(value, out);
}

// A listing is active when listing_status is "ACTIVE" in any case, when status is the integer 1 or
// the text "1", or when is_active is the boolean true. A numeric is_active of 1 does not count. An
// absent key arrives as an empty View.
bool cmActiveListingOf(cjson::View listing, cjson::View status, cjson::View isActive)
{
    if (listing.is_string()) {
        const std::string_view t = listing.text();
        // QLatin1StringView compares raw bytes, which agree with UTF-8 only for ASCII. Non-ASCII
        // text is therefore decoded by qtext() and upper-cased before the comparison.
        const bool ascii = std::all_of(t.begin(), t.end(), [](char c) { return (unsigned char)c < 0x80; });
        // Most rows say it in ASCII: compared without making a text.
        if (ascii ? QLatin1StringView(t.data(), qsizetype(t.size())).compare(QLatin1String("ACTIVE"), Qt::CaseInsensitive) == 0
                  : listing.qtext().toUpper() == QLatin1String("ACTIVE"))
            return true;
    }
    if (status.is_number_integer() && status.whole() == 1)
        return true;
    if (status.text() == "1")
        return true;
    return isActive.is_boolean() && isActive.boolean();
}
}  // namespace

// Keeps the row bytes and records only presence flags, the category id, the stock and the active
// state. Stock is read only from an integer number, so a stock of "7" given as a string yields
// stock 0 with hasStock true.
Product Product::read(cjson::View row, cjson::RowBytes bytes)
{
    Product p;
    p._row = std::move(bytes);
    cjson::View listing, status, isActive;
    // One walk over the members for what the list decides on (a duplicate key reads as its
    // last value); the texts wait until they are asked for.
    for (const cjson::Member m : row.items()) {
        const std::string_view key = m.key;
        const cjson::View v = m.value;
        if (key == "title")
            p.hasTitle = !v.is_null();
        else if (key == "sku")
            p.hasSku = !v.is_null();
        else if (key == "category_name")
            p.hasCategoryName = !v.is_null();
        else if (key == "category_id")
            p.categoryId = v.is_null() ? std::nullopt : wholeNumberOf(v);
        else if (key == "price")
            p.hasPrice = !v.is_null();
        else if (key == "mrp")
            p.hasMrp = !v.is_null();
        else if (key == "stock") {
            p.hasStock = !v.is_null();
            p.stock = v.is_number_integer() ? wholeNumberOf(v).value_or(0) : 0;
        } else if (key == "listing_status")
            listing = v;
        else if (key == "status")
            status = v;
        else if (key == "is_active")
            isActive = v;
    }
    // The active state is decided after the walk, so each of the three keys contributes its last
    // occurrence whatever order the keys appear in.
    p.active = cmActiveListingOf(listing, status, isActive);
    return p;
}

// The captured bytes are what texts() re-reads later.
Product Product::fromJson(cjson::View row) { return read(row, cjson::RowBytes::of(row)); }

// If the dumped tree fails to parse, an empty View is read in its place.
Product Product::fromJson(const Json& row)
{
    const std::optional<cjson::Document> read = cmDocumentOf(row);
    return fromJson(read ? read->root() : cjson::View());
}

// Each element of the list is read by Product::read.
std::vector<Product> Product::listOf(cjson::View list)
{
    return cjson::RowBytes::listOf<Product>(list, &Product::read);
}

// The first call re-parses the stored bytes, fills a shared Texts and caches it. Later calls
// return the cache, so this assignment happens from a const method only once per product.
const Product::Texts& Product::texts() const
{
    if (_texts)
        return *_texts;
    auto t = std::make_shared<Texts>();
    // The bytes outlive the document, which is read and dropped here.
    const std::optional<cjson::Document> doc = _row.read();
    const cjson::View row = doc ? doc->root() : cjson::View();
    for (const cjson::Member m : row.items()) {
        const std::string_view key = m.key;
        const cjson::View v = m.value;
        if (key == "uid")
            t->uid = cjson::identifierText(v);
        else if (key == "title")
            cmMemberText(v, t->title);
        else if (key == "sku")
            cmMemberText(v, t->sku);
        else if (key == "category_name")
            cmMemberText(v, t->categoryName);
        else if (key == "price")
            cmMemberText(v, t->priceText);
        else if (key == "mrp")
            cmMemberText(v, t->mrpText);
        else if (key == "stock")
            cmMemberText(v, t->stockText);
        else if (key == "description")
            cmMemberText(v, t->description);
        else if (key == "image_url")
            cmMemberText(v, t->imageUrl);
        else if (key == "variants" && v.is_array() && !v.empty())
            t->variants = _row.bytes().sliced(v.source().data() - row.source().data(), v.source().size());
    }
    _texts = std::move(t);
    return *_texts;
}

// Parses the slice again on every call, since the result is not cached. An empty slice, a failed
// parse or a result that is not an array gives an empty array.
Json Product::variants() const
{
    const QByteArrayView text = texts().variants;
    if (text.isEmpty())
        return Json::array();
    std::optional<Json> read = cjson::parse(text);
    return read && read->is_array() ? std::move(*read) : Json::array();
}

// Each figure stays an empty text when its key is missing or null. Data that is not an object
// leaves every figure empty.
Figures Figures::fromJson(const Json& data)
{
    Figures f;
    if (!data.is_object())
        return f;
    textInto(data, "total_sales", f.totalSales);
    textInto(data, "total_orders", f.totalOrders);
    textInto(data, "total_products", f.totalProducts);
    textInto(data, "pending_orders", f.pendingOrders);
    return f;
}

// Stock above 5 is in stock, 1 to 5 is low, and 0 or a negative number is out. For example, 5 is
// low and 6 is in stock.
StockBand stockBand(qint64 stock)
{
    if (stock > 5)
        return StockBand::inStock;
    return stock >= 1 ? StockBand::low : StockBand::out;
}

// "(Low)" is appended for any stock up to 5, including zero, and only the colour separates low
// from out. For example, 0 gives "0 units (Low)" in the danger colour.
Shown tableStockPill(qint64 stock)
{
    const StockBand band = stockBand(stock);
    const QColor colour = band == StockBand::inStock ? Palette::accent : band == StockBand::low ? Palette::warning : Palette::danger;
    return {QString::number(stock) + QStringLiteral(" units ") + (stock <= 5 ? QStringLiteral("(Low)") : QString()), colour};
}

// Uses two colours only: any stock of 5 or less, zero included, reads "(Low Stock)" in the danger
// colour.
Shown cardStockLine(qint64 stock)
{
    const bool low = stockBand(stock) != StockBand::inStock;
    return {QStringLiteral("Stock: %1 units ").arg(stock) + (low ? QStringLiteral("(Low Stock)") : QString()),
            low ? Palette::danger : Palette::confirm};
}

// The out band shows no count, so a negative stock also reads "OUT OF STOCK".
Shown sheetStockPill(qint64 stock)
{
    switch (stockBand(stock)) {
    case StockBand::inStock: return {QStringLiteral("%1 IN STOCK").arg(stock), Palette::accent};
    case StockBand::low: return {QStringLiteral("%1 LOW STOCK").arg(stock), Palette::warning};
    case StockBand::out: break;
    }
    return {QStringLiteral("OUT OF STOCK"), Palette::danger};
}

// Only a projected stock above 5 gets the confirm colour. A projection of 5 or less, zero
// included, shows in the danger colour.
QColor projectionColour(qint64 projected)
{
    return stockBand(projected) == StockBand::inStock ? Palette::confirm : Palette::danger;
}

// Search is trimmed and omitted when blank. A stock filter of "all" sends nothing, and any other
// value is passed unchanged as stock_status.
QList<QPair<QString, QString>> catalogueQuery(const CatalogueFilters& filters)
{
    QList<QPair<QString, QString>> query;
    if (const QString s = filters.search.trimmed(); !s.isEmpty())
        query.append({QStringLiteral("search"), s});
    if (filters.stock != QLatin1String("all"))
        query.append({QStringLiteral("stock_status"), filters.stock});
    if (filters.categoryId)
        query.append({QStringLiteral("category_id"), QString::number(*filters.categoryId)});
    return query;
}

// Unparsable texts count as 0. A pill needs an mrp above 0 and above the price. For example, price
// 750 and mrp 1000 give 250/1000×100 = 25, so the pill reads "25% OFF". If wholeOf rejects the
// rounded value, the pill is empty.
QString discountPill(const QString& priceText, const QString& mrpText)
{
    const double price = plainDecimal(priceText).value_or(0);
    const double mrp = plainDecimal(mrpText).value_or(0);
    if (!(mrp > price && mrp > 0))
        return {};
    const std::optional<qint64> n = cjson::wholeOf(std::round((mrp - price) / mrp * 100.0));  // halves away from zero
    return n ? QString::number(*n) + QStringLiteral("% OFF") : QString();
}

bool isActiveListing(cjson::View row)
{
    return cmActiveListingOf(row.member("listing_status"), row.member("status"), row.member("is_active"));
}

bool isActiveListing(const Json& row)
{
    const std::optional<cjson::Document> read = cmDocumentOf(row);
    return isActiveListing(read ? read->root() : cjson::View());
}

// Drops the first seven digits of the millisecond count and keeps the tail. For example,
// 1234567890123 gives "SKU-890123", and a count of seven digits or fewer gives just "SKU-".
QString generatedSku(qint64 msSinceEpoch) { return QStringLiteral("SKU-") + QString::number(msSinceEpoch).mid(7); }

// An edit sends the stock only when the user changed the field: the list's copy may be stale.
static bool stockSent(const ProductFormInput& input) { return !input.editing || input.stock != input.openedStock; }

// Price is required and MRP is optional. A blank stock passes only when creating, where
// productBody sends it as 0. When editing with the stock field unchanged, stock is not checked at
// all. An empty error struct means the form is valid.
ProductFormErrors validateProductForm(const ProductFormInput& input)
{
    const QString invalid = QStringLiteral("Invalid number");
    ProductFormErrors e;
    if (input.title.trimmed().isEmpty())
        e.title = QStringLiteral("Title is required");
    if (input.sku.trimmed().isEmpty())
        e.sku = QStringLiteral("SKU is required");
    if (input.price.trimmed().isEmpty())
        e.price = QStringLiteral("Price required");
    else if (!Money::typedPrice(input.price))
        e.price = invalid;
    if (!input.mrp.trimmed().isEmpty() && !Money::typedPrice(input.mrp))
        e.mrp = invalid;
    if (stockSent(input)) {
        const bool blankCountsAsZero = !input.editing && input.stock.trimmed().isEmpty();
        if (!blankCountsAsZero && !wholeNumber(input.stock))
            e.stock = invalid;
    }
    return e;
}

// Expects input that validateProductForm accepted; anything unparsable still falls back to 0. A
// blank MRP copies the price, so a price of 99 alone sends an mrp of 99. Variants are sent for new
// products or changed edits: the stored array followed by the new name/value pairs. An unchanged
// edit omits the key.
Json productBody(const ProductFormInput& input)
{
    const double price = plainDecimal(input.price).value_or(0);
    const double mrp = input.mrp.trimmed().isEmpty() ? price : plainDecimal(input.mrp).value_or(price);
    Json body = Json::object();
    body["title"] = input.title.trimmed().toStdString();
    body["sku"] = input.sku.trimmed().toStdString();
    body["price"] = price;
    body["mrp"] = mrp;
    // On an edit, the key is left out unless the stock field changed.
    if (stockSent(input))
        body["stock"] = wholeNumber(input.stock).value_or(0);
    if (input.categoryId)
        body["category_id"] = *input.categoryId;
    body["description"] = input.description.trimmed().toStdString();
    body["image_url"] = input.imageUrl.trimmed().toStdString();
    if (!input.editing || input.variantsChanged) {
        Json variants = input.storedVariants.is_array() ? input.storedVariants : Json::array();
        for (const auto& [name, value] : input.newVariants)
            variants.push_back(Json{{"name", name.toStdString()}, {"value", value.toStdString()}});
        body["variants"] = std::move(variants);
    }
    return body;
}

// "add" is unbounded, "subtract" clamps to the range 0 to 999999, and any other mode sets the
// stock to the quantity. An unreadable quantity counts as 0. For example, current 3 with subtract
// "5" gives 0, and add "5" gives 8.
qint64 projectedStock(const QString& mode, qint64 current, const QString& quantityText)
{
    const qint64 q = wholeNumber(quantityText).value_or(0);
    if (mode == QLatin1String("add"))
        return current + q;
    if (mode == QLatin1String("subtract"))
        return std::clamp<qint64>(current - q, 0, 999999);
    return q;
}

// Returns an empty text when the quantity is a whole number of 0 or more. Otherwise it returns the
// message to show for a blank, non-whole or negative quantity.
QString quantityError(const QString& quantityText)
{
    if (quantityText.trimmed().isEmpty())
        return QStringLiteral("Enter quantity");
    const auto q = wholeNumber(quantityText);
    if (!q || *q < 0)
        return QStringLiteral("Enter a valid non-negative number");
    return {};
}

// ---- orders, payments, invoices ----

namespace {

template <typename Row>
QString textOr(const Row& row, const char* key, const QString& fallback)
{
    QString out;
    return textInto(row, key, out) ? out : fallback;
}

// Reports presence through `found` when it is given. An absent or null key gives a default
// DateValue.
template <typename Row>
DateValue dateOf(const Row& row, const char* key, bool* found = nullptr)
{
    const auto v = present(row, key);
    if (found)
        *found = bool(v);
    return v ? CorvaniTimezoneFormatter::fromJson(*v) : DateValue();
}

// The order number comes only from a nested `order` object, and the id from `order_id`. Either one
// can stay empty.
template <typename Row>
OrderRef orderRefOf(const Row& row)
{
    OrderRef ref;
    if (const auto o = present(row, "order"); o && o->is_object())
        textInto(*o, "order_number", ref.number);
    textInto(row, "order_id", ref.id);
    return ref;
}

}  // namespace

// Matches the status case-insensitively. Unknown words, "pending" among them, keep the warning
// colour, and the label is the status upper-cased.
Shown statusPill(const QString& status)
{
    const QString word = status.toLower();
    QColor colour = Palette::warning;
    if (word == QLatin1String("delivered") || word == QLatin1String("fulfilled"))
        colour = Palette::accent;
    else if (word == QLatin1String("confirmed") || word == QLatin1String("shipped"))
        colour = Palette::info;
    else if (word == QLatin1String("cancelled"))
        colour = Palette::danger;
    return {status.toUpper(), colour};
}

namespace {
// The enum below indexes the values that membersOf returns for these keys, so the two lists must
// keep the same order.
constexpr std::string_view kOrderKeys[] = {"uid", "order_number", "buyer_name", "buyer_phone", "total_amount",
                                           "status", "payment_status", "created_at"};
enum { cmoUid, cmoNumber, cmoBuyer, cmoPhone, cmoTotal, cmoStatus, cmoPayment, cmoCreated };
}  // namespace

// The defaults are set first, so missing or null fields leave "Order", "pending" and "unpaid".
// RecordTexts shares a single text block between uid, number, buyer, phone, total and created,
// while the two states go through cmStateInto.
Order Order::fromJson(cjson::View row)
{
    Order o;
    o.orderNumber = QStringLiteral("Order");
    o.status = QStringLiteral("pending");
    o.paymentStatus = QStringLiteral("unpaid");
    const auto v = cjson::membersOf<kOrderKeys>(row);
    // The row's own texts share one block; the states are the usual words.
    cjson::RecordTexts texts(v, [](size_t k) { return k <= cmoTotal || k == cmoCreated; });
    // An identifier is a text or a whole number; anything else leaves the order without one.
    o.uid = v[cmoUid].is_string() ? texts.text(v[cmoUid]) : cjson::identifierText(v[cmoUid]);
    // The current text is passed as the fallback, so an absent number keeps "Order".
    o.orderNumber = texts.text(v[cmoNumber], o.orderNumber);
    o.buyerName = texts.text(v[cmoBuyer]);
    o.buyerPhone = texts.text(v[cmoPhone]);
    o.total = texts.text(v[cmoTotal]);
    // A state word outside the usual list is still copied as its own text.
    if (cjson::present(v[cmoStatus]))
        cmStateInto(v[cmoStatus], o.status);
    if (cjson::present(v[cmoPayment]))
        cmStateInto(v[cmoPayment], o.paymentStatus);
    if (const cjson::View created = v[cmoCreated]; cjson::present(created)) {
        o.hasCreatedAt = true;
        o.createdAt = CorvaniTimezoneFormatter::fromJson(created, texts);
    }
    return o;
}

Order Order::fromJson(const Json& row)
{
    const std::optional<cjson::Document> read = cmDocumentOf(row);
    return fromJson(read ? read->root() : cjson::View());
}

namespace {
// The method is upper-cased, so an absent method shows as "ONLINE". reference_id is preferred, and
// gateway_reference is read only when reference_id is missing or null. The amount falls back to
// "0".
template <typename Row>
Payment paymentOf(const Row& row)
{
    Payment p;
    textInto(row, "id", p.id);
    p.order = orderRefOf(row);
    p.method = textOr(row, "payment_method", QStringLiteral("Online")).toUpper();
    p.amount = textOr(row, "amount", QStringLiteral("0"));
    if (!textInto(row, "reference_id", p.reference))
        textInto(row, "gateway_reference", p.reference);
    p.status = textOr(row, "status", QStringLiteral("pending"));
    p.createdAt = dateOf(row, "created_at");
    return p;
}
}  // namespace

Payment Payment::fromJson(const Json& row) { return paymentOf(row); }
Payment Payment::fromJson(cjson::View row) { return paymentOf(row); }

// Prefers the order number, then "Order #" followed by the id, then "Direct Payment" when neither
// is present.
QString Payment::orderLabel() const
{
    if (!order.number.isEmpty())
        return order.number;
    if (!order.id.isEmpty())
        return QStringLiteral("Order #") + order.id;
    return QStringLiteral("Direct Payment");
}

namespace {
// Takes `amount` before `total_amount` and uses "0" when both are missing. Status defaults to
// "issued", and the presence flags record whether the number and id were found.
template <typename Row>
CommerceInvoice invoiceOf(const Row& row)
{
    CommerceInvoice v;
    v.hasInvoiceNumber = textInto(row, "invoice_number", v.invoiceNumber);
    v.hasId = textInto(row, "id", v.id);
    v.order = orderRefOf(row);
    if (!textInto(row, "amount", v.billed) && !textInto(row, "total_amount", v.billed))
        v.billed = QStringLiteral("0");
    v.status = textOr(row, "status", QStringLiteral("issued"));
    v.createdAt = dateOf(row, "created_at");
    return v;
}
}  // namespace

CommerceInvoice CommerceInvoice::fromJson(const Json& row) { return invoiceOf(row); }
CommerceInvoice CommerceInvoice::fromJson(cjson::View row) { return invoiceOf(row); }

// Prefers the invoice number, then "INV-" followed by the id, and falls back to "Invoice" when
// neither is present.
QString CommerceInvoice::cardTitle() const
{
    if (hasInvoiceNumber)
        return invoiceNumber;
    return hasId ? QStringLiteral("INV-") + id : QStringLiteral("Invoice");
}

// Without an invoice number, this always uses the id text, even when hasId is false.
QString CommerceInvoice::sheetTitle() const
{
    return hasInvoiceNumber ? invoiceNumber : QStringLiteral("Invoice #") + id;
}

// With no number and no id, the card leaves the order line empty.
QString CommerceInvoice::cardOrderLine() const
{
    if (!order.number.isEmpty())
        return order.number;
    return order.id.isEmpty() ? QString() : QStringLiteral("Order #") + order.id;
}

// The sheet shows "N/A" where the card shows nothing.
QString CommerceInvoice::sheetOrderReference() const
{
    if (!order.number.isEmpty())
        return order.number;
    return order.id.isEmpty() ? QStringLiteral("N/A") : QStringLiteral("#") + order.id;
}

// ---- master catalogue, submissions, movements ----

namespace {

// The first present key's text, or `fallback`.
template <typename Row>
QString firstText(const Row& row, std::initializer_list<const char*> keys, const QString& fallback)
{
    // Tries the keys in the given order. A null key is skipped like a missing one, but a present
    // empty string stops the search and is returned.
    for (const char* key : keys) {
        QString out;
        if (textInto(row, key, out))
            return out;
    }
    return fallback;
}

}  // namespace

namespace {
// The id comes from `id`, then `_id`, and is 0 when both are missing. It is kept as a tree, so
// text and numeric ids both survive. Category prefers a non-empty title in a nested category
// object, then category_name, then "General". The whole row is kept.
template <typename Row>
MasterItem masterItemOf(const Row& row)
{
    MasterItem m;
    if (const auto id = present(row, "id"))
        m.id = cjson::treeOf(*id);
    else if (const auto alt = present(row, "_id"))
        m.id = cjson::treeOf(*alt);
    else
        m.id = 0;
    m.title = firstText(row, {"title", "name"}, QStringLiteral("Master Product"));
    QString category;
    if (const auto c = present(row, "category"); c && c->is_object())
        textInto(*c, "title", category);
    m.category = !category.isEmpty() ? category : firstText(row, {"category_name"}, QStringLiteral("General"));
    m.sku = firstText(row, {"sku"}, QStringLiteral("N/A"));
    m.row = cjson::treeOf(row);
    return m;
}
}  // namespace

MasterItem MasterItem::fromJson(const Json& row) { return masterItemOf(row); }
MasterItem MasterItem::fromJson(cjson::View row) { return masterItemOf(row); }

// Gives the listing form its starting values. A present category_name always wins. Otherwise, a
// category object replaces the text read above with its title or name, so {"category": {"title":
// "Tea"}} starts with "Tea". MRP falls back to the chosen price, and stock always starts at "10".
ListingStart ListingStart::of(const Json& row)
{
    ListingStart s;
    s.heading = firstText(row, {"product_name", "name", "title"}, QStringLiteral("Master Product"));
    s.category = firstText(row, {"category_name", "category"}, QStringLiteral("General"));
    if (const Json* c = present(row, "category_name"); !c)
        if (const Json* o = present(row, "category"); o && o->is_object())
            s.category = firstText(*o, {"title", "name"}, QStringLiteral("General"));
    s.title = firstText(row, {"product_name", "name", "title"}, QString());
    // No price keys: both fields start empty, so a price has to be chosen.
    s.price = firstText(row, {"selling_price", "base_price", "mrp"}, QString());
    s.mrp = firstText(row, {"mrp", "base_mrp"}, s.price);
    s.stock = QStringLiteral("10");
    s.sku = firstText(row, {"sku", "supplier_sku"}, QString());
    return s;
}

// Follows the same rules as the product form, except that stock is always required here. An empty
// error struct means the listing is valid.
ListingErrors validateListing(const QString& price, const QString& mrp, const QString& stock)
{
    ListingErrors e;
    if (price.trimmed().isEmpty())
        e.price = QStringLiteral("Required");
    else if (!Money::typedPrice(price))
        e.price = QStringLiteral("Invalid price");
    if (!mrp.trimmed().isEmpty() && !Money::typedPrice(mrp))
        e.mrp = QStringLiteral("Invalid price");
    if (stock.trimmed().isEmpty())
        e.stock = QStringLiteral("Required");
    else if (!wholeNumber(stock))
        e.stock = QStringLiteral("Invalid number");
    return e;
}

// Assumes validateListing passed; any unparsable value is sent as 0. MRP, SKU and title are sent
// only when they are not blank, and the texts are trimmed.
Json listingBody(const QString& price, const QString& mrp, const QString& stock, const QString& sku, const QString& title)
{
    Json body = Json::object();
    body["selling_price"] = plainDecimal(price).value_or(0);
    if (!mrp.trimmed().isEmpty())
        body["mrp"] = plainDecimal(mrp).value_or(0);
    body["stock_quantity"] = wholeNumber(stock).value_or(0);
    if (!sku.trimmed().isEmpty())
        body["supplier_sku"] = sku.trimmed().toStdString();
    if (!title.trimmed().isEmpty())
        body["custom_title"] = title.trimmed().toStdString();
    return body;
}

namespace {
// Each field takes the first present key in its list. hasFeedback is false for feedback made only
// of whitespace, and hasCreatedAt records whether created_at was present.
template <typename Row>
ProductSubmission submissionOf(const Row& row)
{
    ProductSubmission s;
    s.id = firstText(row, {"id", "_id"}, QString());
    s.title = firstText(row, {"submitted_title", "custom_title", "title"}, QStringLiteral("Custom Product"));
    s.brand = firstText(row, {"submitted_brand", "brand"}, QStringLiteral("Unbranded"));
    s.status = firstText(row, {"review_status", "status"}, QString());
    s.feedback = firstText(row, {"admin_feedback", "feedback"}, QString());
    s.hasFeedback = !s.feedback.trimmed().isEmpty();
    s.price = firstText(row, {"selling_price", "submitted_base_price"}, QStringLiteral("0.00"));
    s.sku = firstText(row, {"supplier_sku", "sku"}, QStringLiteral("N/A"));
    s.createdAt = dateOf(row, "created_at", &s.hasCreatedAt);
    return s;
}
}  // namespace

ProductSubmission ProductSubmission::fromJson(const Json& row) { return submissionOf(row); }
ProductSubmission ProductSubmission::fromJson(cjson::View row) { return submissionOf(row); }

// An empty status shows as "PENDING". Matching on substrings lets "APPROVED" and "APPROVAL" share
// the accent colour. Anything neither approved nor rejected stays in the warning colour.
Shown reviewPill(const QString& status)
{
    const QString word = (status.isEmpty() ? QStringLiteral("PENDING") : status).toUpper();
    if (word.contains(QLatin1String("APPROV")))
        return {word, Palette::accent};
    if (word.contains(QLatin1String("REJECT")))
        return {word, CommerceStyle::reviewRejected};
    return {word, Palette::warning};
}

// "all" passes every submission. Any other filter must appear inside statusWord(), and `contains`
// here is case-sensitive.
bool passesReviewFilter(const ProductSubmission& s, const QString& filter)
{
    return filter == QLatin1String("all") || s.statusWord().contains(filter);
}

namespace {
// The change counts as an increase when it parses to 0 or more, and a missing change counts as 0,
// which is also an increase. A leading '+' is stripped and then added back, so "+5" and 5 both
// show "+5", while -3 shows "-3". The subtitle reads like "ADJUSTMENT • 10 → 7 ", ending in a
// space when there are no notes.
template <typename Row>
Movement movementOf(const Row& row)
{
    Movement m;
    m.type = firstText(row, {"movement_type"}, QStringLiteral("ADJUSTMENT"));
    const auto change = present(row, "quantity_change");
    std::optional<double> amount;
    if (!change)
        amount = 0;
    else if (change->is_number())
        amount = change->template get<double>();
    else if (change->is_string())
        amount = plainDecimal(QString::fromStdString(change->template get<std::string>()));
    m.increase = amount && *amount >= 0;
    QString shown = change ? cjson::toText(*change).trimmed() : QStringLiteral("0");
    if (m.increase && shown.startsWith(QLatin1Char('+')))
        shown.remove(0, 1);
    m.change = (m.increase ? QStringLiteral("+") : QString()) + shown;
    const QString sku = firstText(row, {"product_sku"}, QString());
    m.title = firstText(row, {"product_title"}, QStringLiteral("Product SKU ") + sku);
    const QString notes = firstText(row, {"notes"}, QString());
    m.subtitle = m.type + QStringLiteral(" • ") + firstText(row, {"previous_stock"}, QStringLiteral("0"))
                 + QStringLiteral(" → ") + firstText(row, {"new_stock"}, QStringLiteral("0")) + QStringLiteral(" ")
                 + (notes.isEmpty() ? QString() : QStringLiteral("• ") + notes);
    return m;
}
}  // namespace

Movement Movement::fromJson(const Json& row) { return movementOf(row); }
Movement Movement::fromJson(cjson::View row) { return movementOf(row); }

// Tries `id` first, but an id that is not whole falls through to `_id`. For example, {"id": "abc",
// "_id": 7} gives 7. The result from `_id` is returned as it is, including nullopt.
std::optional<qint64> categoryIdOf(const Json& row)
{
    if (const Json* id = present(row, "id"))
        if (auto n = wholeNumberOf(*id))
            return n;
    if (const Json* id = present(row, "_id"))
        return wholeNumberOf(*id);
    return std::nullopt;
}

}  // namespace commerce
