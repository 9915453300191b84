#include "features/commerce/CommerceScreen.h"

#include "features/commerce/CommerceRepository.h"
#include "features/commerce/CommerceStyle.h"
#include "features/commerce/dialogs/ProductDetailSheet.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "shared/controls/Chips.h"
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

constexpr int kCardHeight = 92;
constexpr int kIconBox = 40;
constexpr int kActionIcon = 30;  // one action's square in the table's last column

QString rupees(const QString& asReceived) { return QStringLiteral("₹") + asReceived; }

// Icons drawn from their shapes once per colour and size: a list paints dozens a frame.
QPixmap cachedIcon(const QString& name, const QColor& colour, int size, qreal dpr)
{
    const QString key = QStringLiteral("commerce:%1:%2:%3:%4").arg(name, colour.name()).arg(size).arg(dpr);
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        pm = Icons::pixmap(name, colour, size, dpr);
        QPixmapCache::insert(key, pm);
    }
    return pm;
}

// A rounded label in `colour` on the colour at 15 % (the stock pills).
void paintPill(QPainter* p, const QRect& cell, const Shown& pill, bool alignLeft = true)
{
    QFont f = p->font();
    f.setBold(true);
    f.setPixelSize(12);
    p->setFont(f);
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(pill.text) + 20;
    const int h = fm.height() + 8;
    const QRect r(alignLeft ? cell.left() : cell.right() - w, cell.center().y() - h / 2, w, h);
    QColor fill = pill.colour;
    fill.setAlphaF(0.15);
    QPainterPath path;
    path.addRoundedRect(r, h / 2.0, h / 2.0);
    p->fillPath(path, fill);
    p->setPen(pill.colour);
    p->drawText(r, Qt::AlignCenter, pill.text);
}

void paintBagIcon(QPainter* p, const QRect& box, qreal dpr)
{
    QColor tint = CommerceStyle::accent;
    tint.setAlphaF(0.12);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    p->fillPath(path, tint);
    const int s = box.width() / 2;
    p->drawPixmap(QRect(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                  cachedIcon(QStringLiteral("shopping-bag"), CommerceStyle::accent, s, dpr));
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
            p->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, rupees(product.priceText));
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
    p->setRenderHint(QPainter::Antialiasing);
    const QRect icon(body.left(), body.center().y() - kIconBox / 2, kIconBox, kIconBox);
    paintBagIcon(p, icon, dpr);
    const QRect chevron(body.right() - 18, body.center().y() - 9, 18, 18);
    p->drawPixmap(chevron, cachedIcon(QStringLiteral("chevron-right"), Palette::mutedLight, 18, dpr));
    const QRect text(icon.right() + 14, body.top(), chevron.left() - icon.right() - 24, body.height());
    const int line = text.height() / 3;
    QFont f = p->font();
    f.setPixelSize(15);
    f.setWeight(QFont::DemiBold);
    p->setFont(f);
    p->setPen(Palette::ink);
    p->drawText(QRect(text.left(), text.top(), text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(product.titleOr(QStringLiteral("Product")), Qt::ElideRight, text.width()));
    f.setWeight(QFont::Normal);
    f.setPixelSize(13);
    p->setFont(f);
    p->setPen(Palette::muted);
    const QString details =
        QStringLiteral("SKU: %1 • Price: %2").arg(product.sku, rupees(product.priceText));
    p->drawText(QRect(text.left(), text.top() + line, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(details, Qt::ElideRight, text.width()));
    const Shown stock = cardStockLine(product.stock);
    p->setPen(stock.colour);
    p->drawText(QRect(text.left(), text.top() + 2 * line, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                stock.text);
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
    column->addLayout(filters);
    _chips->setObjectName(QStringLiteral("categoryChips"));
    _chips->setNoneAllowed(true);
    column->addWidget(_chips);  // wraps onto a second line in a narrow window
    setHeader(header);

    RecordModel<Product>* model = screen->_products;
    auto* cards = new CardDelegate(kCardHeight, [model](QPainter* p, const QRect& body, const QModelIndex& index,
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
      _products(new RecordModel<Product>(this))
{
    setObjectName(QStringLiteral("CommerceScreen"));
    _products->setColumns({
        {QStringLiteral("Product Name"), [](const Product& p) { return p.titleOr(QStringLiteral("Product")); }},
        {QStringLiteral("SKU"), [](const Product& p) { return p.hasSku ? p.sku : QStringLiteral("N/A"); }},
        {QStringLiteral("Category"),
         [](const Product& p) { return p.hasCategoryName ? p.categoryName : QStringLiteral("General"); }},
        {QStringLiteral("Price"), [](const Product& p) { return rupees(p.priceText); }},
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
    for (int tab = ordersTab; tab < tabCount; ++tab) {
        // Built with orders, payments, invoices, the master catalogue and the review queue.
        auto* page = new CommerceTab;
        page->setObjectName(QStringLiteral("tab%1").arg(tab));
        page->setEmptyState(QStringLiteral("box"), QString(), QString());
        page->showEmpty();
        _pages[size_t(tab)] = page;
    }
    for (CommerceTab* page : _pages)
        _stack->addWidget(page);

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
    if (tab == overviewTab)
        _loadOverview();
    else if (tab == catalogTab)
        _loadProducts();
    co_return;
}

void CommerceScreen::onTabChosen(int index)
{
    _stack->setCurrentIndex(index);
    if (index == catalogTab && _products->isEmpty())
        _loadProducts();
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

QCoro::Task<> CommerceScreen::productsLoad()
{
    const LatestGuard::Ticket ticket = _productLoads.next();
    _catalog->showLoading();
    Result<ListPage<Product>> result = co_await CommerceRepository::products(_filters);
    if (!ticket)
        co_return;  // a newer search, filter or refresh owns the list, or the hub is gone
    if (!result) {
        // Earlier rows stay; with none, the failure shows instead of an empty store.
        if (_products->isEmpty())
            _catalog->showError(result.message());
        else
            _catalog->showContent();
        co_return;
    }
    ListPage<Product> page = result.take();
    // The rows replaced are freed on a worker: ten thousand records take longer to free than
    // a frame lasts. Only the moved-from shells are left for the model to drop here.
    auto replaced = std::make_shared<std::vector<Product>>();
    replaced->reserve(size_t(_products->size()));
    for (int i = 0; i < _products->size(); ++i)
        replaced->push_back(std::move(_products->at(i)));
    _products->setRecords(std::move(page.rows));
    if (!replaced->empty())
        QThreadPool::globalInstance()->start([rows = std::move(replaced)]() mutable { rows.reset(); });
    setCount(catalogTab, page.total);
    _catalog->showContentOrEmpty(!_products->isEmpty());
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
    auto* dialog = new StockAdjustDialog(this, p.uid, p.title, p.stock, reloader(&CommerceScreen::_loadProducts));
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
