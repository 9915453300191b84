/*
 * Builds the commerce hub: a tab strip over a FaceStack of pages, one RecordModel per list tab,
 * and one floating button whose action follows the selected tab. The overview and the category
 * list load on the first show only. A list tab loads when it is chosen while empty, and Refresh
 * reloads only the selected tab. The overview and category loads take a LatestGuard ticket, so a
 * reply overtaken by a newer load is dropped. Dialogs get reloaders bound through a QPointer. The
 * catalogue filters live in _filters, and changing the search, stock or category chip reloads the
 * products.
 */
#include "features/commerce/CommerceScreen.h"

#include "features/commerce/CommerceCards.h"
#include "features/commerce/CommerceRepository.h"
#include "features/commerce/CommerceStyle.h"
#include "features/commerce/CommerceTabLoad.h"
#include "features/commerce/dialogs/CatalogueDialogs.h"
#include "features/commerce/dialogs/CommerceSheets.h"
#include "features/commerce/dialogs/ProductDetailSheet.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "shared/controls/Chips.h"
#include "shared/controls/FloatingActionButton.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/RecordList.h"
#include "shared/page/FaceStack.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace commerce;

namespace {

// Index i names tab i. The order must match the tab constants used for the labels, for setCount
// and for the loader table in onTabChosen.
const QStringList kTabNames = {QStringLiteral("Overview"),     QStringLiteral("Catalog"),
                               QStringLiteral("Orders"),       QStringLiteral("Payments"),
                               QStringLiteral("Invoices"),     QStringLiteral("Master Catalog"),
                               QStringLiteral("Review Queue")};

// Writes the value label into *value so the caller can update the figure later. The value starts
// as "0" until the dashboard answers.
QWidget* figureTile(const QString& icon, const QString& label, const QString& caption, const QColor& colour,
                    QLabel** value)
{
    auto* tile = new QFrame;
    tile->setProperty("card", true);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    auto* glyph = new QLabel;
    glyph->setPixmap(Icons::pixmap(icon, colour, 18, tile->devicePixelRatioF()));
    top->addWidget(glyph);
    QLabel* name = Labels::plain(label, QStringLiteral("muted"));
    top->addWidget(name, 1);
    column->addLayout(top);
    *value = Labels::plain(QStringLiteral("0"), QStringLiteral("display"));
    column->addWidget(*value);
    column->addWidget(Labels::plain(caption, QStringLiteral("caption")));
    return tile;
}

}  // namespace

CommerceScreen::CommerceScreen(QWidget* parent)
    : DataPage(QStringLiteral("Digital Commerce Hub"), true, parent), _tabs(new TabStrip), _stack(new FaceStack),
      _overview(new CommerceTab([this] { _loadOverview(); })), _overviewBody(new QWidget),
      _products(new RecordModel<Product>(this)), _orders(new RecordModel<Order>(this)),
      _payments(new RecordModel<Payment>(this)), _invoices(new RecordModel<CommerceInvoice>(this)),
      _master(new RecordModel<MasterItem>(this)), _loadedSubmissions(new RecordModel<ProductSubmission>(this)),
      _shownSubmissions(new RecordModel<ProductSubmission>(this))
{
    setObjectName(QStringLiteral("CommerceScreen"));
    // The hub's orange: its tabs, floating button, primary buttons and chips, and its dialogs'.
    setProperty("pageAccent", Palette::toneKey(Palette::ToneName::orange));
    // Absent fields show fallbacks: "Product" for the title, "N/A" for the SKU, "General" for the
    // category. The stock column shows the pill text for the integer stock, so a stock of 3 reads
    // "3 units (Low)".
    _products->setColumns({
        {QStringLiteral("Product Name"), [](const Product& p) { return p.titleOr(QStringLiteral("Product")); }},
        {QStringLiteral("SKU"), [](const Product& p) { return p.hasSku ? p.sku() : QStringLiteral("N/A"); }},
        {QStringLiteral("Category"),
         [](const Product& p) { return p.hasCategoryName ? p.categoryName() : QStringLiteral("General"); }},
        {QStringLiteral("Price"), [](const Product& p) { return rupees(p.priceText()); }},
        {QStringLiteral("Stock"), [](const Product& p) { return tableStockPill(p.stock).text; }},
        {QStringLiteral("Actions"), [](const Product&) { return QStringLiteral("Adjust Stock, Edit Product"); }},
    });
    _products->setSummary([](const Product& p) { return p.titleOr(QStringLiteral("Product")); });
    buildOverview();
    // The catalog tab must exist before rebuildCategoryChips at the end of the constructor, which
    // writes into its chips.
    _catalog = new CatalogTab(this);
    _pages[overviewTab] = _overview;
    _pages[catalogTab] = _catalog;
    buildListTabs();
    // The pages are added in _pages order, and _pages is indexed by the tab constants, so a stack
    // index always equals its tab index; onTabChosen relies on this.
    for (CommerceTab* page : _pages)
        _stack->addWidget(page);
    // One floating button, chosen by the tab: "Add Product" on Catalog, "Submit Custom
    // Product" on Review Queue, none elsewhere.
    _fab = new FloatingActionButton(_stack);
    _fab->setObjectName(QStringLiteral("floatingAction"));
    // The click dispatches on the current tab. Other tabs hide the button, so they need no branch.
    connect(_fab, &QPushButton::clicked, this, [this] {
        if (_tabs->currentIndex() == catalogTab)
            _openAddProductDialog();
        else if (_tabs->currentIndex() == reviewTab)
            _openSubmitProductDialog();
    });

    QStringList labels;
    for (int tab = 0; tab < tabCount; ++tab)
        labels << (tab == overviewTab ? kTabNames[tab] : kTabNames[tab] + QStringLiteral(" (0)"));
    _tabs->setObjectName(QStringLiteral("commerceTabs"));
    _tabs->setTabs(labels);
    _tabs->setUsesScrollButtons(true);
    _tabs->setExpanding(false);
    connect(_tabs, &QTabBar::currentChanged, this, &CommerceScreen::onTabChosen);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_tabs->inHeaderRow());
    column->addWidget(_stack, 1);
    setContent(body);
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));
    // At this point _categories is still empty, so the chips hold only "All Categories". The
    // floating button is then set for the initial tab.
    showContent();
    rebuildCategoryChips();
    updateFloatingAction();
}

// Overview: four figures and the storefront card.
void CommerceScreen::buildOverview()
{
    _overview->setObjectName(QStringLiteral("overviewTab"));
    _overview->errorPanel()->setIcon(QStringLiteral("cloud-off"), Palette::danger);
    // An empty title leaves only the message under the icon.
    _overview->errorPanel()->setTitle({});  // the message alone, under the icon
    auto* overviewColumn = new QVBoxLayout(_overviewBody);
    overviewColumn->setContentsMargins(16, 16, 16, 16);
    overviewColumn->setSpacing(14);
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    const struct {
        const char* icon;
        const char* label;
        const char* caption;
        QColor colour;
    } tiles[] = {{"trend", "Total Revenue", "Delivered orders", CommerceStyle::money},
                 {"cart", "Total Orders", "All order states", Palette::info},
                 {"box", "Active Products", "Catalog listings", CommerceStyle::accent},
                 {"clock", "Pending Fulfillment", "Action required", Palette::warning}};
    // The tiles fill a 2×2 grid, row i/2 and column i%2; for example, tile 3 (Pending Fulfillment)
    // sits at row 1, column 1. figureTile fills _figureValues[i], named figure0 to figure3.
    for (int i = 0; i < 4; ++i) {
        QWidget* tile = figureTile(QString::fromLatin1(tiles[i].icon), QString::fromLatin1(tiles[i].label),
                                   QString::fromLatin1(tiles[i].caption), tiles[i].colour, &_figureValues[size_t(i)]);
        _figureValues[size_t(i)]->setObjectName(QStringLiteral("figure%1").arg(i));
        grid->addWidget(tile, i / 2, i % 2);
    }
    overviewColumn->addLayout(grid);
    auto* storefront = new QFrame;
    storefront->setProperty("card", true);
    auto* storeColumn = new QVBoxLayout(storefront);
    storeColumn->setContentsMargins(16, 14, 16, 14);
    auto* storeTop = new QHBoxLayout;
    auto* storeIcon = new QLabel;
    storeIcon->setPixmap(Icons::pixmap(QStringLiteral("store"), CommerceStyle::accent, 22, devicePixelRatioF()));
    storeTop->addWidget(storeIcon);
    storeTop->addWidget(Labels::plain(QStringLiteral("Integrated WhatsApp Storefront"), QStringLiteral("subtitle")), 1);
    auto* add = new QPushButton(QStringLiteral("Add Product"));
    add->setObjectName(QStringLiteral("overviewAddProduct"));
    Looks::setTonal(add);
    connect(add, &QPushButton::clicked, this, [this] { _openAddProductDialog(); });
    storeTop->addWidget(add);
    storeColumn->addLayout(storeTop);
    storeColumn->addWidget(Labels::wrapped(
        QStringLiteral("Your catalog and orders are synchronized in real-time with customer interactions. When customers "
                       "place orders over WhatsApp, transactions appear directly in this dashboard."),
        QStringLiteral("muted")));
    overviewColumn->addWidget(storefront);
    overviewColumn->addStretch(1);
    _overview->setContent(_overviewBody);
    // The overview shows the loading state until the first show starts its load.
    _overview->showLoading();
}

void CommerceScreen::showEvent(QShowEvent* event)
{
    DataPage::showEvent(event);
    // Only the first show loads the overview and the categories; showing the page again reloads
    // nothing.
    if (_shown)
        return;
    _shown = true;
    _loadOverview();
    _loadCategories();
}

// The loaders start their own tasks without awaiting them, so this coroutine finishes before any
// data arrives.
QCoro::Task<> CommerceScreen::load()
{
    // Refresh: the selected tab's loader only; the category list is not reloaded.
    const int tab = _tabs->currentIndex();
    switch (tab) {
    case overviewTab: _loadOverview(); break;
    case catalogTab: _loadProducts(); break;
    case ordersTab: _loadOrders(); break;
    case paymentsTab: _loadPayments(); break;
    case invoicesTab: _loadInvoices(); break;
    case masterTab: _loadCatalogue(); break;
    case reviewTab: _loadSubmissions(); break;
    default: break;
    }
    co_return;
}

void CommerceScreen::updateFloatingAction()
{
    const int tab = _tabs->currentIndex();
    if (tab == catalogTab)
        _fab->setAction(QStringLiteral("plus"), QStringLiteral("Add Product"));
    else if (tab == reviewTab)
        _fab->setAction(QStringLiteral("upload"), QStringLiteral("Submit Custom Product"));
    // Other tabs keep the last action they were given, but the button stays hidden there.
    _fab->setVisible(tab == catalogTab || tab == reviewTab);
}

void CommerceScreen::onTabChosen(int index)
{
    _stack->setCurrentIndex(index);
    updateFloatingAction();
    // A list tab loads on selection only while it has no rows.
    const QList<QPair<bool, void (CommerceScreen::*)()>> loaders = {
        {false, nullptr},
        {_products->isEmpty(), &CommerceScreen::_loadProducts},
        {_orders->isEmpty(), &CommerceScreen::_loadOrders},
        {_payments->isEmpty(), &CommerceScreen::_loadPayments},
        {_invoices->isEmpty(), &CommerceScreen::_loadInvoices},
        {_master->isEmpty(), &CommerceScreen::_loadCatalogue},
        {_loadedSubmissions->isEmpty(), &CommerceScreen::_loadSubmissions}};
    if (index > 0 && index < loaders.size() && loaders[index].first)
        (this->*loaders[index].second)();
}

void CommerceScreen::setCount(int tab, qint64 count)
{
    // The count is stored and the label rebuilt; setCount(ordersTab, 12) gives "Orders (12)".
    _counts[size_t(tab)] = count;
    _tabs->setTabLabel(tab, kTabNames[tab] + QStringLiteral(" (%1)").arg(count));
}

void CommerceScreen::_loadOverview() { overviewLoad(); }
void CommerceScreen::_loadProducts() { productsLoad(); }
void CommerceScreen::_loadCategories() { categoriesLoad(); }

QCoro::Task<> CommerceScreen::overviewLoad()
{
    // Taking a ticket makes any earlier overview load stale. If a newer load starts before this
    // reply arrives, !ticket holds and the reply is ignored.
    const LatestGuard::Ticket ticket = _overviewLoads.next();
    _overview->showLoading();
    Result<Figures> result = co_await CommerceRepository::dashboard();
    if (!ticket)
        co_return;
    if (result)
        _figures = result.take();
    // The error panel appears only when no figures have ever loaded; otherwise the last good
    // figures stay.
    if (_figures) {
        fillOverview();
        _overview->showContent();  // a failed reload keeps the earlier figures, silently
    } else {
        _overview->showError(result.message());
    }
}

void CommerceScreen::fillOverview()
{
    // Only the revenue goes through rupees; the other three figures show the received text.
    _figureValues[0]->setText(rupees(_figures->totalSales));
    _figureValues[1]->setText(_figures->totalOrders);
    _figureValues[2]->setText(_figures->totalProducts);
    _figureValues[3]->setText(_figures->pendingOrders);
}

QCoro::Task<> CommerceScreen::productsLoad()
{
    // The request is built from _filters as they stand when the load starts. _productLoads guards
    // these loads the same way tickets guard the overview.
    co_await loadTab(catalogTab, &_productLoads, _products, CommerceRepository::products(_filters));
}

QCoro::Task<> CommerceScreen::categoriesLoad()
{
    const LatestGuard::Ticket ticket = _categoryLoads.next();
    Result<std::vector<Category>> result = co_await CommerceRepository::categories();
    if (!ticket)
        co_return;
    if (!result) {
        // The chips keep the earlier list; the failure is told, never an unexplained empty row.
        MessageBar::showError(this, result.message());
        co_return;
    }
    // The list is replaced first, then the chips are rebuilt, so the current selection is checked
    // against the new ids.
    _categories = result.take();
    rebuildCategoryChips();
}

void CommerceScreen::rebuildCategoryChips()
{
    // The keys are "all", then each id in decimal; id 42 gives key "42" with the category's name
    // as its label.
    QList<QPair<QString, QString>> chips{{QStringLiteral("all"), QStringLiteral("All Categories")}};
    for (const Category& c : _categories)
        chips.append({QString::number(c.id), c.name});
    // The flag stays raised for the whole rebuild and is lowered only after the selection is
    // restored.
    _catalog->_syncingChips = true;
    _catalog->_chips->setChips(chips);
    const QString selected = _filters.categoryId ? QString::number(*_filters.categoryId) : QStringLiteral("all");
    _catalog->_chips->clearSelection();
    // If the filtered category is no longer listed, "All Categories" is shown selected instead.
    // For example, filtering by 42 after a reload without 42 selects "all".
    _catalog->_chips->setSelected(_catalog->_chips->keys().contains(selected) ? selected : QStringLiteral("all"));
    _catalog->_syncingChips = false;
}

void CommerceScreen::applySearch(const QString& text)
{
    _filters.search = text;
    _loadProducts();
}

void CommerceScreen::applyStock(const QString& value)
{
    _filters.stock = value;
    _loadProducts();
}

void CommerceScreen::applyCategoryChip()
{
    // Choosing the selected chip again clears the filter; "All Categories" then shows selected.
    const QStringList selected = _catalog->_chips->selectedKeys();
    // An empty selection, as when the selected chip is chosen again, counts as "all". Other keys
    // parse back into the id made by QString::number.
    const QString key = selected.isEmpty() ? QStringLiteral("all") : selected.first();
    if (key == QLatin1String("all"))
        _filters.categoryId.reset();
    else
        _filters.categoryId = key.toLongLong();
    // The chips are rebuilt so the chip row matches the new filter, showing "All Categories" when
    // it was cleared.
    rebuildCategoryChips();
    _loadProducts();
}

std::function<void()> CommerceScreen::reloader(void (CommerceScreen::*what)())
{
    // The QPointer makes a dialog that outlives the screen call nothing when it finishes.
    QPointer<CommerceScreen> self(this);
    return [self, what] {
        if (self)
            (self->*what)();
    };
}

// An added or changed product can change the product list, the overview figures and the
// categories, so all three reload.
void CommerceScreen::fullReload()
{
    _loadProducts();
    _loadOverview();
    _loadCategories();
}

ProductFormDialog* CommerceScreen::_openAddProductDialog()
{
    // std::nullopt opens the form in add mode; success reloads the products, the figures and the
    // categories.
    auto* dialog = new ProductFormDialog(this, std::nullopt, reloader(&CommerceScreen::fullReload));
    dialog->open();
    return dialog;
}

ProductFormDialog* CommerceScreen::_openEditProductDialog(int row)
{
    // A row outside the product model opens nothing, and the caller receives nullptr.
    if (row < 0 || row >= _products->size())
        return nullptr;
    auto* dialog = new ProductFormDialog(this, _products->at(row), reloader(&CommerceScreen::_loadProducts));
    dialog->open();
    return dialog;
}

StockAdjustDialog* CommerceScreen::_openStockDialog(int row)
{
    if (row < 0 || row >= _products->size())
        return nullptr;
    const Product& p = _products->at(row);
    // The dialog gets the uid, the title (empty when absent) and the integer stock of the row;
    // success reloads only the products.
    auto* dialog = new StockAdjustDialog(this, p.uid(), p.title(), p.stock, reloader(&CommerceScreen::_loadProducts));
    dialog->open();
    return dialog;
}

ProductDetailSheet* CommerceScreen::_openProductDetail(int row)
{
    if (row < 0 || row >= _products->size())
        return nullptr;
    auto* sheet = new ProductDetailSheet(this, _products->at(row), reloader(&CommerceScreen::fullReload));
    sheet->open();
    return sheet;
}

CreateCategoryDialog* CommerceScreen::_openAddCategoryDialog()
{
    // Creating a category reloads only the category list, and so the chips.
    auto* dialog = new CreateCategoryDialog(this, reloader(&CommerceScreen::_loadCategories));
    dialog->open();
    return dialog;
}

MovementsSheet* CommerceScreen::_openInventoryMovementsSheet()
{
    // No reload callback is passed, so nothing on the screen reloads when the sheet closes.
    auto* sheet = new MovementsSheet(this);
    sheet->open();
    return sheet;
}

ProductSubmissionDialog* CommerceScreen::_openSubmitProductDialog()
{
    // The dialog gets the categories as last loaded; this is empty if no category load has
    // succeeded yet.
    auto* dialog = new ProductSubmissionDialog(this, _categories, reloader(&CommerceScreen::_loadSubmissions));
    dialog->open();
    return dialog;
}

ListFromMasterDialog* CommerceScreen::_openListFromMaster(int row)
{
    if (row < 0 || row >= _master->size())
        return nullptr;
    QPointer<CommerceScreen> self(this);
    // The dialog receives the master row whole. Success reloads both the store's products and the
    // master list, guarded by the same QPointer check as reloader.
    auto* dialog = new ListFromMasterDialog(this, _master->at(row).row, [self] {
        if (self) {
            self->_loadProducts();
            self->_loadCatalogue();
        }
    });
    dialog->open();
    return dialog;
}

QPushButton* CommerceScreen::floatingAction() const { return _fab; }
