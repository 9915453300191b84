#include "features/commerce/CommerceScreen.h"

#include "features/commerce/CommerceCards.h"
#include "features/commerce/CommerceRepository.h"
#include "features/commerce/CommerceStyle.h"
#include "features/commerce/dialogs/CatalogueDialogs.h"
#include "features/commerce/dialogs/CommerceSheets.h"
#include "features/commerce/dialogs/ProductDetailSheet.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "shared/controls/Chips.h"
#include "shared/controls/FloatingActionButton.h"
#include "shared/dialogs/Confirm.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/RecordList.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QSignalBlocker>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

using namespace commerce;

namespace {

const QStringList kTabNames = {QStringLiteral("Overview"),     QStringLiteral("Catalog"),
                               QStringLiteral("Orders"),       QStringLiteral("Payments"),
                               QStringLiteral("Invoices"),     QStringLiteral("Master Catalog"),
                               QStringLiteral("Review Queue")};

constexpr int kCommerceCardHeight = 92;
constexpr int kIconBox = 40;
constexpr int kActionIcon = 30;  // one action's square in the table's last column

QString rupees(const QString& asReceived) { return QStringLiteral("₹") + asReceived; }

void paintBagIcon(QPainter* p, const QRect& box, qreal dpr)
{
    paintIconBox(p, box, QStringLiteral("shopping-bag"), CommerceStyle::accent, dpr);
}

// Cells of the catalogue table that are more than text: the name with its bag, the bold price,
// the stock pill and the two action icons.
class CatalogTableDelegate : public QStyledItemDelegate {
public:
    CatalogTableDelegate(RecordModel<Product>* model, QObject* parent) : QStyledItemDelegate(parent), _model(model) {}

    static QRect actionRect(const QRect& cell, int which)
    {
        return QRect(cell.left() + 8 + which * (kActionIcon + 6), cell.center().y() - kActionIcon / 2, kActionIcon,
                     kActionIcon);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.row() >= _model->size()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const Product& product = _model->at(index.row());
        const int column = index.column();
        if (column != CatalogTab::nameColumn && column != CatalogTab::priceColumn && column != CatalogTab::stockColumn
            && column != CatalogTab::actionsColumn) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, p, option.widget);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect cell = option.rect.adjusted(8, 0, -8, 0);
        const qreal dpr = p->device()->devicePixelRatioF();
        switch (column) {
        case CatalogTab::nameColumn: {
            const QRect icon(cell.left(), cell.center().y() - 14, 28, 28);
            paintBagIcon(p, icon, dpr);
            QFont f = p->font();
            f.setWeight(QFont::DemiBold);
            p->setFont(f);
            p->setPen(Palette::ink);
            const QRect text = cell.adjusted(38, 0, 0, 0);
            p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                        p->fontMetrics().elidedText(product.titleOr(QStringLiteral("Product")), Qt::ElideRight, text.width()));
            break;
        }
        case CatalogTab::priceColumn: {
            QFont f = p->font();
            f.setBold(true);
            p->setFont(f);
            p->setPen(Palette::ink);
            p->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, rupees(product.priceText()));
            break;
        }
        case CatalogTab::stockColumn: paintPill(p, cell, tableStockPill(product.stock)); break;
        case CatalogTab::actionsColumn:
            p->drawPixmap(actionRect(option.rect, 0).adjusted(5, 5, -5, -5),
                          cachedIcon(QStringLiteral("box"), Palette::info, 20, dpr));
            p->drawPixmap(actionRect(option.rect, 1).adjusted(5, 5, -5, -5),
                          cachedIcon(QStringLiteral("edit"), Palette::muted, 20, dpr));
            break;
        default: break;
        }
        p->restore();
    }

private:
    RecordModel<Product>* _model;
};

void paintProductCard(QPainter* p, const QRect& body, const Product& product, qreal dpr)
{
    const Shown stock = cardStockLine(product.stock);
    paintCard(p, body,
              CardLook{QStringLiteral("shopping-bag"), CommerceStyle::accent, product.titleOr(QStringLiteral("Product")),
                       {{QStringLiteral("SKU: %1 • Price: %2").arg(product.sku(), rupees(product.priceText())), {}},
                        {stock.text, stock.colour}}},
              dpr);
}

}  // namespace

// --- CommerceTab -----------------------------------------------------------------------------

CommerceTab::CommerceTab(std::function<void()> loader) : DataPage(QString(), false), _loader(std::move(loader))
{
    titleBar()->hide();
}

QCoro::Task<> CommerceTab::load()
{
    if (_loader)
        _loader();
    co_return;
}

// --- CatalogTab ------------------------------------------------------------------------------

CatalogTab::CatalogTab(CommerceScreen* screen)
    : CommerceTab([screen] { screen->_loadProducts(); }), _screen(screen), _search(new SearchField), _stock(new QComboBox),
      _chips(new ChipGroup(ChipGroup::Mode::choice)), _list(nullptr)
{
    setObjectName(QStringLiteral("catalogTab"));
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(16, 12, 16, 4);
    column->setSpacing(8);
    auto* filters = new QHBoxLayout;
    _search->setObjectName(QStringLiteral("catalogSearch"));
    _search->setPlaceholderText(QStringLiteral("Search products by title or SKU..."));
    filters->addWidget(_search, 1);
    _stock->setObjectName(QStringLiteral("stockFilter"));
    for (const auto& [value, label] : QList<QPair<QString, QString>>{{"all", "All Stock"},
                                                                      {"in_stock", "In Stock"},
                                                                      {"low_stock", "Low Stock"},
                                                                      {"out_of_stock", "Out of Stock"}})
        _stock->addItem(label, value);
    filters->addWidget(_stock);
    auto* history = new QToolButton;
    history->setObjectName(QStringLiteral("movementsButton"));
    history->setIcon(Icons::icon(QStringLiteral("clock"), CommerceStyle::accent, 20));
    history->setToolTip(QStringLiteral("Inventory Movement Logs"));
    history->setAccessibleName(QStringLiteral("Inventory Movement Logs"));
    connect(history, &QToolButton::clicked, screen, [screen] { screen->_openInventoryMovementsSheet(); });
    screen->_history = history;
    filters->addWidget(history);
    column->addLayout(filters);
    auto* chipRow = new QHBoxLayout;
    _chips->setObjectName(QStringLiteral("categoryChips"));
    _chips->setNoneAllowed(true);
    chipRow->addWidget(_chips, 1);  // wraps onto a second line in a narrow window
    auto* newCategory = new QPushButton(Icons::icon(QStringLiteral("plus"), CommerceStyle::accent, 16), QStringLiteral("Category"));
    newCategory->setObjectName(QStringLiteral("categoryActionChip"));
    newCategory->setProperty("chip", true);
    connect(newCategory, &QPushButton::clicked, screen, [screen] { screen->_openAddCategoryDialog(); });
    screen->_categoryChip = newCategory;
    chipRow->addWidget(newCategory, 0, Qt::AlignTop);
    column->addLayout(chipRow);
    setHeader(header);

    RecordModel<Product>* model = screen->_products;
    auto* cards = new CardDelegate(kCommerceCardHeight, [model](QPainter* p, const QRect& body, const QModelIndex& index,
                                                        const QStyleOptionViewItem&) {
        if (index.row() < model->size())
            paintProductCard(p, body, model->at(index.row()), p->device()->devicePixelRatioF());
    });
    _list = new RecordList(model, cards);
    _list->setObjectName(QStringLiteral("catalogList"));
    _list->tableView()->setItemDelegate(new CatalogTableDelegate(model, _list->tableView()));
    _list->tableView()->verticalHeader()->setDefaultSectionSize(52);
    _list->tableView()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    _list->tableView()->horizontalHeader()->setStretchLastSection(false);
    _list->tableView()->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    for (int c : {skuColumn, categoryColumn, priceColumn, stockColumn})
        _list->tableView()->horizontalHeader()->resizeSection(c, 150);
    _list->tableView()->horizontalHeader()->resizeSection(actionsColumn, 96);
    QFont bold = _list->tableView()->horizontalHeader()->font();
    bold.setBold(true);
    _list->tableView()->horizontalHeader()->setFont(bold);
    _list->tableView()->viewport()->installEventFilter(this);
    setContent(_list);
    setEmptyState(QStringLiteral("box"), QStringLiteral("No Products Found"),
                  QStringLiteral("Add a product to begin building your catalog."), QStringLiteral("Add Product"),
                  [screen] { screen->_openAddProductDialog(); });

    connect(_search, &SearchField::searchRequested, screen, &CommerceScreen::applySearch);
    connect(_stock, &QComboBox::activated, screen, [this, screen](int i) { screen->applyStock(_stock->itemData(i).toString()); });
    connect(_chips, &ChipGroup::selectionChanged, screen, [this, screen] {
        if (!_syncingChips)
            screen->applyCategoryChip();
    });
    connect(_list, &RecordList::activated, screen, [screen](int row) { screen->_openProductDetail(row); });
}

bool CatalogTab::eventFilter(QObject* watched, QEvent* event)
{
    // The table's action icons answer their own clicks; the rest of a row opens its sheet.
    QTableView* table = _list ? _list->tableView() : nullptr;
    if (table && watched == table->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = table->indexAt(pos);
        if (index.isValid() && index.column() == actionsColumn) {
            const QRect cell = table->visualRect(index);
            if (CatalogTableDelegate::actionRect(cell, 0).contains(pos))
                _screen->_openStockDialog(index.row());
            else if (CatalogTableDelegate::actionRect(cell, 1).contains(pos))
                _screen->_openEditProductDialog(index.row());
            return true;
        }
    }
    return CommerceTab::eventFilter(watched, event);
}

// --- CommerceScreen --------------------------------------------------------------------------

namespace {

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
    *value = Labels::plain(QStringLiteral("0"), QStringLiteral("value"));
    QFont big = (*value)->font();
    big.setPixelSize(26);
    big.setBold(true);
    (*value)->setFont(big);
    column->addWidget(*value);
    column->addWidget(Labels::plain(caption, QStringLiteral("caption")));
    return tile;
}

}  // namespace

CommerceScreen::CommerceScreen(QWidget* parent)
    : DataPage(QStringLiteral("Digital Commerce Hub"), true, parent), _tabs(new TabStrip), _stack(new QStackedWidget),
      _overview(new CommerceTab([this] { _loadOverview(); })), _overviewBody(new QWidget),
      _products(new RecordModel<Product>(this)), _orders(new RecordModel<Order>(this)),
      _payments(new RecordModel<Payment>(this)), _invoices(new RecordModel<CommerceInvoice>(this)),
      _master(new RecordModel<MasterItem>(this)), _loadedSubmissions(new RecordModel<ProductSubmission>(this)),
      _shownSubmissions(new RecordModel<ProductSubmission>(this))
{
    setObjectName(QStringLiteral("CommerceScreen"));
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

    // Overview: four figures and the storefront card.
    _overview->setObjectName(QStringLiteral("overviewTab"));
    _overview->errorPanel()->setIcon(QStringLiteral("cloud-off"));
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
    } tiles[] = {{"trend", "Total Revenue", "Delivered orders", Palette::accent},
                 {"cart", "Total Orders", "All order states", Palette::info},
                 {"box", "Active Products", "Catalog listings", CommerceStyle::accent},
                 {"clock", "Pending Fulfillment", "Action required", Palette::warning}};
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
    add->setProperty("tonal", true);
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
    _overview->showLoading();

    _catalog = new CatalogTab(this);
    _pages[overviewTab] = _overview;
    _pages[catalogTab] = _catalog;
    buildListTabs();
    for (CommerceTab* page : _pages)
        _stack->addWidget(page);
    // One floating button, chosen by the tab: "Add Product" on Catalog, "Submit Custom
    // Product" on Review Queue, none elsewhere.
    _fab = new FloatingActionButton(_stack);
    _fab->setObjectName(QStringLiteral("floatingAction"));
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
    showContent();
    rebuildCategoryChips();
    updateFloatingAction();
}

void CommerceScreen::showEvent(QShowEvent* event)
{
    DataPage::showEvent(event);
    if (_shown)
        return;
    _shown = true;
    _loadOverview();
    _loadCategories();
}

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
    _counts[size_t(tab)] = count;
    _tabs->setTabText(tab, kTabNames[tab] + QStringLiteral(" (%1)").arg(count));
}

void CommerceScreen::_loadOverview() { overviewLoad(); }
void CommerceScreen::_loadProducts() { productsLoad(); }
void CommerceScreen::_loadCategories() { categoriesLoad(); }

QCoro::Task<> CommerceScreen::overviewLoad()
{
    const LatestGuard::Ticket ticket = _overviewLoads.next();
    _overview->showLoading();
    Result<Figures> result = co_await CommerceRepository::dashboard();
    if (!ticket)
        co_return;
    if (result)
        _figures = result.take();
    if (_figures) {
        fillOverview();
        _overview->showContent();  // a failed reload keeps the earlier figures, silently
    } else {
        _overview->showError(result.message());
    }
}

void CommerceScreen::fillOverview()
{
    _figureValues[0]->setText(rupees(_figures->totalSales));
    _figureValues[1]->setText(_figures->totalOrders);
    _figureValues[2]->setText(_figures->totalProducts);
    _figureValues[3]->setText(_figures->pendingOrders);
}

template <typename Row>
QCoro::Task<> CommerceScreen::loadTab(int tab, LatestGuard* guard, RecordModel<Row>* model,
                                      QCoro::Task<Result<ListPage<Row>>> request, std::function<void()> after)
{
    CommerceTab* page = _pages[size_t(tab)];
    const LatestGuard::Ticket ticket = guard->next();
    page->showLoading();
    Result<ListPage<Row>> result = co_await std::move(request);
    if (!ticket)
        co_return;  // a newer search, filter or refresh owns the list, or the hub is gone
    if (!result) {
        // Earlier rows stay; with none, the failure shows instead of an empty store.
        if (model->isEmpty())
            page->showError(result.message());
        else
            page->showContent();
        co_return;
    }
    ListPage<Row> fresh = result.take();
    // The rows replaced are freed on a worker: ten thousand records take longer to free than
    // a frame lasts. Only the moved-from shells are left for the model to drop here.
    auto replaced = std::make_shared<std::vector<Row>>();
    replaced->reserve(size_t(model->size()));
    for (int i = 0; i < model->size(); ++i)
        replaced->push_back(std::move(model->at(i)));
    model->setRecords(std::move(fresh.rows));
    if (!replaced->empty())
        QThreadPool::globalInstance()->start([rows = std::move(replaced)]() mutable { rows.reset(); });
    setCount(tab, fresh.total);
    if (after)
        after();
    else
        page->showContentOrEmpty(!model->isEmpty());
}

QCoro::Task<> CommerceScreen::productsLoad()
{
    co_await loadTab(catalogTab, &_productLoads, _products, CommerceRepository::products(_filters));
}

QCoro::Task<> CommerceScreen::categoriesLoad()
{
    const LatestGuard::Ticket ticket = _categoryLoads.next();
    Result<std::vector<Category>> result = co_await CommerceRepository::categories();
    if (!ticket || !result)
        co_return;
    _categories = result.take();
    rebuildCategoryChips();
}

void CommerceScreen::rebuildCategoryChips()
{
    QList<QPair<QString, QString>> chips{{QStringLiteral("all"), QStringLiteral("All Categories")}};
    for (const Category& c : _categories)
        chips.append({QString::number(c.id), c.name});
    _catalog->_syncingChips = true;
    _catalog->_chips->setChips(chips);
    const QString selected = _filters.categoryId ? QString::number(*_filters.categoryId) : QStringLiteral("all");
    _catalog->_chips->clearSelection();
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
    const QString key = selected.isEmpty() ? QStringLiteral("all") : selected.first();
    if (key == QLatin1String("all"))
        _filters.categoryId.reset();
    else
        _filters.categoryId = key.toLongLong();
    rebuildCategoryChips();
    _loadProducts();
}

std::function<void()> CommerceScreen::reloader(void (CommerceScreen::*what)())
{
    QPointer<CommerceScreen> self(this);
    return [self, what] {
        if (self)
            (self->*what)();
    };
}

void CommerceScreen::fullReload()
{
    _loadProducts();
    _loadOverview();
    _loadCategories();
}

ProductFormDialog* CommerceScreen::_openAddProductDialog()
{
    auto* dialog = new ProductFormDialog(this, std::nullopt, reloader(&CommerceScreen::fullReload));
    dialog->open();
    return dialog;
}

ProductFormDialog* CommerceScreen::_openEditProductDialog(int row)
{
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

// --- the list tabs of orders, payments, invoices, the master catalogue and the review queue ---

CardsTab::CardsTab(QAbstractItemModel* model, CardDelegate* cards, std::function<void()> loader)
    : CommerceTab(std::move(loader)), _list(new RecordList(model, cards)), _header(new QWidget)
{
    _list->setCardsOnly(true);
    setContent(_list);
    setHeader(_header);
    _header->hide();
}

namespace {

constexpr int kListCard = 96;

QString createdLine(const DateValue& when) { return CorvaniTimezoneFormatter::formatDateTime(when); }

CardLook orderLook(const Order& o)
{
    CardLook look{QStringLiteral("receipt"), CommerceStyle::accent, o.orderNumber, {{QStringLiteral("Customer: ") + o.buyerName, {}}}};
    if (o.hasCreatedAt)
        look.lines.append({createdLine(o.createdAt), {}});
    look.lines.append({QStringLiteral("Total: ₹") + o.total, Palette::accent, true});
    look.pill = statusPill(o.status);
    return look;
}

CardLook paymentLook(const Payment& pay)
{
    CardLook look{QStringLiteral("credit-card"), Palette::accent, pay.method + QStringLiteral(" • ₹") + pay.amount,
                  {{pay.orderLabel(), {}}}};
    if (!pay.reference.isEmpty())
        look.lines.append({QStringLiteral("Ref: ") + pay.reference, {}});
    look.pill = statusPill(pay.status);
    return look;
}

CardLook invoiceLook(const CommerceInvoice& v)
{
    CardLook look{QStringLiteral("file"), Palette::info, v.cardTitle(), {}};
    if (const QString order = v.cardOrderLine(); !order.isEmpty())
        look.lines.append({order, {}});
    look.lines.append({QStringLiteral("Date: ") + CorvaniTimezoneFormatter::formatDateDisplay(v.createdAt), {}});
    look.amount = CardLook::Line{QStringLiteral("₹") + v.billed, Palette::accent, true};
    look.pill = statusPill(v.status);
    return look;
}

constexpr int kAddToStoreWidth = 132;

// The card's "Add to Store" button: painted, and hit-tested by the tab.
QRect addToStoreRect(const QRect& itemRect)
{
    const QRect body = CardDelegate::bodyRect(itemRect);
    return QRect(body.right() - kAddToStoreWidth, body.top() + 28 - 18, kAddToStoreWidth, 36);
}

template <typename Row>
CardDelegate* cardsOf(RecordModel<Row>* model, int height, std::function<CardLook(const Row&)> look,
                      std::function<void(QPainter*, const QRect&, const Row&, qreal)> extra = {})
{
    return new CardDelegate(height, [model, look, extra](QPainter* p, const QRect& body, const QModelIndex& index,
                                                         const QStyleOptionViewItem&) {
        if (index.row() >= model->size())
            return;
        const qreal dpr = p->device()->devicePixelRatioF();
        paintCard(p, body, look(model->at(index.row())), dpr);
        if (extra)
            extra(p, body, model->at(index.row()), dpr);
    });
}

}  // namespace

void CommerceScreen::buildListTabs()
{
    auto* orders = new CardsTab(_orders, cardsOf<Order>(_orders, kListCard, orderLook), [this] { _loadOrders(); });
    orders->setEmptyState(QStringLiteral("cart"), QStringLiteral("No Orders Placed Yet"),
                          QStringLiteral("Customer orders generated via WhatsApp or Web Store will appear here."));
    connect(orders->list(), &RecordList::activated, this, [this](int row) { _showOrderDetail(row); });
    auto* payments = new CardsTab(_payments, cardsOf<Payment>(_payments, kListCard, paymentLook), [this] { _loadPayments(); });
    payments->setEmptyState(QStringLiteral("credit-card"), QStringLiteral("No Payments Recorded Yet"),
                            QStringLiteral("Incoming customer transactions and gateway receipts will appear here."));
    connect(payments->list(), &RecordList::activated, this, [this](int row) { _showPaymentDetail(row); });
    auto* invoices = new CardsTab(_invoices, cardsOf<CommerceInvoice>(_invoices, kListCard, invoiceLook), [this] { _loadInvoices(); });
    invoices->setEmptyState(QStringLiteral("receipt"), QStringLiteral("No Invoices Generated Yet"),
                            QStringLiteral("Customer tax invoices and order billings will appear here."));
    connect(invoices->list(), &RecordList::activated, this, [this](int row) { _showInvoiceDetail(row); });

    // Master catalogue: search, and an "Add to Store" button on each card.
    auto* master = new CardsTab(
        _master,
        cardsOf<MasterItem>(
            _master, 80,
            [](const MasterItem& m) {
                CardLook look{QStringLiteral("box"), CommerceStyle::master, m.title,
                              {{QStringLiteral("Category: ") + m.category + QStringLiteral(" • SKU: ") + m.sku, {}}}};
                look.chevron = false;
                look.rightReserve = kAddToStoreWidth + 12;
                return look;
            },
            [](QPainter* p, const QRect& body, const MasterItem&, qreal dpr) {
                const QRect button(body.right() - kAddToStoreWidth, body.top() + 10, kAddToStoreWidth, 36);
                QPainterPath path;
                path.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
                p->setPen(QPen(Palette::accent, 1));
                p->setBrush(Qt::NoBrush);
                p->drawPath(path);
                p->drawPixmap(QRect(button.left() + 12, button.center().y() - 8, 16, 16),
                              cachedIcon(QStringLiteral("plus"), Palette::accent, 16, dpr));
                QFont f = p->font();
                f.setPixelSize(13);
                f.setWeight(QFont::DemiBold);
                p->setFont(f);
                p->setPen(Palette::accent);
                p->drawText(button.adjusted(30, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Add to Store"));
            }),
        [this] { _loadCatalogue(); });
    master->setEmptyState(QStringLiteral("layers"), QStringLiteral("No Master Products Found"),
                          QStringLiteral("Search by product title or SKU to explore the global catalog."));
    _masterSearch = new SearchField;
    _masterSearch->setObjectName(QStringLiteral("masterSearch"));
    _masterSearch->setPlaceholderText(QStringLiteral("Search master catalog by name or SKU..."));
    auto* masterHead = new QVBoxLayout(master->headerRow());
    masterHead->setContentsMargins(16, 12, 16, 4);
    masterHead->addWidget(_masterSearch);
    master->headerRow()->show();
    connect(_masterSearch, &SearchField::searchRequested, this, [this](const QString& text) {
        _masterSearchText = text;
        _loadCatalogue();
    });
    // The card itself has no tap action; only its button lists the product.
    QListView* masterView = master->list()->cardView();
    masterView->viewport()->installEventFilter(this);
    masterView->setProperty("commerceMaster", true);

    // Review queue: four filter chips, a refresh button, and cards with the moderator's feedback.
    auto* review = new CardsTab(
        _shownSubmissions,
        cardsOf<ProductSubmission>(
            _shownSubmissions, 150,
            [](const ProductSubmission& s) {
                CardLook look{QStringLiteral("shield"), CommerceStyle::accent, s.title,
                              {{QStringLiteral("Brand: ") + s.brand + QStringLiteral(" • SKU: ") + s.sku
                                    + QStringLiteral(" • Price: ₹") + s.price, {}},
                               {QStringLiteral("Submitted: ")
                                    + (s.hasCreatedAt ? CorvaniTimezoneFormatter::formatDateDisplay(s.createdAt)
                                                      : QStringLiteral("Recently")), {}}}};
                look.chevron = false;
                look.pill = reviewPill(s.status);
                return look;
            },
            [](QPainter* p, const QRect& body, const ProductSubmission& s, qreal dpr) {
                if (!s.hasFeedback)
                    return;
                const QRect box(body.left() + 54, body.top() + 70, body.width() - 54, body.height() - 74);
                QPainterPath path;
                path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
                p->fillPath(path, CommerceStyle::feedbackFill);
                p->setPen(QPen(CommerceStyle::feedbackBorder, 1));
                p->drawPath(path);
                p->drawPixmap(QRect(box.left() + 10, box.top() + 10, 16, 16),
                              cachedIcon(QStringLiteral("info"), Palette::dangerDark, 16, dpr));
                QFont f = p->font();
                f.setPixelSize(12);
                f.setWeight(QFont::Normal);
                p->setFont(f);
                p->setPen(CommerceStyle::feedbackText);
                const QRect text = box.adjusted(34, 8, -10, -6);
                p->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                            QStringLiteral("Moderator Feedback: ") + s.feedback.trimmed());
            }),
        [this] { _loadSubmissions(); });
    review->setEmptyState(QStringLiteral("shield"), QStringLiteral("No Custom Product Submissions"),
                          QStringLiteral("Submit unlisted products for moderation into the master catalog."),
                          QStringLiteral("Submit Custom Product"), [this] { _openSubmitProductDialog(); });
    _reviewChips = new ChipGroup(ChipGroup::Mode::choice);
    _reviewChips->setObjectName(QStringLiteral("reviewChips"));
    auto* reviewHead = new QHBoxLayout(review->headerRow());
    reviewHead->setContentsMargins(16, 12, 16, 4);
    reviewHead->addWidget(_reviewChips, 1);
    auto* refreshReview = new QToolButton;
    refreshReview->setObjectName(QStringLiteral("refreshSubmissions"));
    refreshReview->setIcon(Icons::icon(QStringLiteral("refresh"), Palette::muted, 20));
    refreshReview->setToolTip(QStringLiteral("Refresh Submissions"));
    refreshReview->setAccessibleName(QStringLiteral("Refresh Submissions"));
    connect(refreshReview, &QToolButton::clicked, this, [this] { _loadSubmissions(); });
    reviewHead->addWidget(refreshReview);
    review->headerRow()->show();
    connect(_reviewChips, &ChipGroup::selectionChanged, this, [this] {
        const QStringList selected = _reviewChips->selectedKeys();
        if (!selected.isEmpty() && selected.first() != _reviewFilter)
            setReviewFilter(selected.first());
    });

    _pages[ordersTab] = orders;
    _pages[paymentsTab] = payments;
    _pages[invoicesTab] = invoices;
    _pages[masterTab] = master;
    _pages[reviewTab] = review;
    for (int tab = ordersTab; tab < tabCount; ++tab) {
        _pages[size_t(tab)]->setObjectName(QStringLiteral("tab%1").arg(tab));
        _pages[size_t(tab)]->showEmpty();  // nothing loaded before the first selection
    }
    showSubmissions();
}

bool CommerceScreen::eventFilter(QObject* watched, QEvent* event)
{
    auto* masterView = cardsTab(masterTab)->list()->cardView();
    if (watched == masterView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = masterView->indexAt(pos);
        if (index.isValid() && addToStoreRect(masterView->visualRect(index)).contains(pos))
            _openListFromMaster(index.row());
        return true;  // the card itself has no tap action
    }
    return DataPage::eventFilter(watched, event);
}

void CommerceScreen::_loadOrders() { loadTab(ordersTab, &_orderLoads, _orders, CommerceRepository::orders()); }
void CommerceScreen::_loadPayments() { loadTab(paymentsTab, &_paymentLoads, _payments, CommerceRepository::payments()); }
void CommerceScreen::_loadInvoices() { loadTab(invoicesTab, &_invoiceLoads, _invoices, CommerceRepository::invoices()); }
void CommerceScreen::_loadCatalogue()
{
    loadTab(masterTab, &_masterLoads, _master, CommerceRepository::catalogue(_masterSearchText));
}
void CommerceScreen::_loadSubmissions()
{
    loadTab(reviewTab, &_submissionLoads, _loadedSubmissions, CommerceRepository::submissions(_reviewFilter),
            [this] {
                showSubmissions();
                _pages[reviewTab]->showContentOrEmpty(!_shownSubmissions->isEmpty());
            });
}

void CommerceScreen::setReviewFilter(const QString& word)
{
    _reviewFilter = word;
    showSubmissions();
    _loadSubmissions();
}

void CommerceScreen::showSubmissions()
{
    // The service filters by the query and the screen filters again, by "contains".
    std::vector<ProductSubmission> shown;
    for (const ProductSubmission& s : _loadedSubmissions->records())
        if (passesReviewFilter(s, _reviewFilter))
            shown.push_back(s);
    _shownSubmissions->setRecords(std::move(shown));
    const QSignalBlocker quiet(_reviewChips);
    _reviewChips->setChips({{QStringLiteral("all"), QStringLiteral("All Submissions (%1)").arg(_loadedSubmissions->size())},
                            {QStringLiteral("pending"), QStringLiteral("Pending Review")},
                            {QStringLiteral("approved"), QStringLiteral("Approved")},
                            {QStringLiteral("rejected"), QStringLiteral("Rejected")}});
    _reviewChips->setSelected(_reviewFilter);
}

OrderSheet* CommerceScreen::_showOrderDetail(int row)
{
    if (row < 0 || row >= _orders->size())
        return nullptr;
    QPointer<CommerceScreen> self(this);
    auto* sheet = new OrderSheet(this, _orders->at(row), [self](const QString& uid, const QString& status) {
        if (self)
            self->_updateOrderStatus(uid, status);
    });
    sheet->open();
    return sheet;
}

BottomSheet* CommerceScreen::_showPaymentDetail(int row)
{
    return row >= 0 && row < _payments->size() ? openPaymentSheet(this, _payments->at(row)) : nullptr;
}

BottomSheet* CommerceScreen::_showInvoiceDetail(int row)
{
    return row >= 0 && row < _invoices->size() ? openInvoiceSheet(this, _invoices->at(row)) : nullptr;
}

void CommerceScreen::_updateOrderStatus(const QString& uid, const QString& status)
{
    if (status != QLatin1String("cancelled")) {
        orderStatus(uid, status);
        return;
    }
    // Cancelling cannot be undone, and a sheet's "Cancel" reads as "close": ask first.
    QPointer<CommerceScreen> self(this);
    Confirm::ask(this,
                 {.title = QStringLiteral("Cancel Order"),
                  .message = QStringLiteral("Cancel this order? The customer's order will be cancelled for good."),
                  .confirmText = QStringLiteral("Cancel Order"),
                  .cancelText = QStringLiteral("Keep Order"),
                  .destructive = true},
                 [self, uid, status](bool confirmed) {
                     if (confirmed && self)
                         self->orderStatus(uid, status);
                 });
}

QCoro::Task<> CommerceScreen::orderStatus(QString uid, QString status)
{
    QPointer<CommerceScreen> self(this);
    Result<bool> result = co_await CommerceRepository::updateOrderStatus(uid, status);
    if (!self || !self->isVisible())
        co_return;
    if (!result) {
        MessageBar::show(this, result.message(), MessageBar::Tone::danger);
        co_return;
    }
    MessageBar::show(this, result.message().isEmpty() ? QStringLiteral("Order updated.") : result.message(), Palette::ink);
    _loadOrders();
    _loadOverview();
    _loadCategories();
}

CreateCategoryDialog* CommerceScreen::_openAddCategoryDialog()
{
    auto* dialog = new CreateCategoryDialog(this, reloader(&CommerceScreen::_loadCategories));
    dialog->open();
    return dialog;
}

MovementsSheet* CommerceScreen::_openInventoryMovementsSheet()
{
    auto* sheet = new MovementsSheet(this);
    sheet->open();
    return sheet;
}

ProductSubmissionDialog* CommerceScreen::_openSubmitProductDialog()
{
    auto* dialog = new ProductSubmissionDialog(this, _categories, reloader(&CommerceScreen::_loadSubmissions));
    dialog->open();
    return dialog;
}

ListFromMasterDialog* CommerceScreen::_openListFromMaster(int row)
{
    if (row < 0 || row >= _master->size())
        return nullptr;
    QPointer<CommerceScreen> self(this);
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
