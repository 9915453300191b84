/*
 * Builds the commerce screen's catalogue tab: a header of search field, stock filter, movement-log
 * button and category chips above a RecordList over the screen's product model. The list paints
 * rows as cards through paintProductCard and as table rows through CatalogTableDelegate. The
 * table's last column holds two painted icons; the tab's event filter on the table viewport
 * hit-tests them with the same rectangles the delegate painted, and opens the stock or edit
 * dialog. Searches, stock picks and chip changes are forwarded to CommerceScreen, which owns the
 * products and their loads, and the tab stores its movement button and category chip in the
 * screen's members.
 */
#include "features/commerce/CommerceScreen.h"

#include "shared/controls/ChoiceBox.h"
#include "features/commerce/CommerceCards.h"
#include "features/commerce/CommerceStyle.h"
#include "shared/controls/Chips.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/Icons.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/RecordList.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace commerce;

namespace {

constexpr int kCommerceCardHeight = 92;
constexpr int kActionIcon = 30;  // one action's square in the table's last column

void paintBagIcon(QPainter* p, const QRect& box, qreal dpr)
{
    paintIconBox(p, box, QStringLiteral("shopping-bag"), CommerceStyle::accent, dpr);
}

// Cells of the catalogue table that are more than text: the name with its bag, the bold price,
// the stock pill and the two action icons.
class CatalogTableDelegate : public QStyledItemDelegate {
public:
    CatalogTableDelegate(RecordModel<Product>* model, QObject* parent) : QStyledItemDelegate(parent), _model(model) {}

    // Shared by painting and hit-testing, so the two always agree: square 0 starts 8 px from the
    // cell's left and square 1 at 8 + 36 = 44 px, each 30 px square and centred vertically.
    static QRect actionRect(const QRect& cell, int which)
    {
        return QRect(cell.left() + 8 + which * (kActionIcon + 6), cell.center().y() - kActionIcon / 2, kActionIcon,
                     kActionIcon);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A row the model has no record for gets the default painting.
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
        // The style draws the row's background and selection with the text removed, and the custom
        // content is painted on top.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, p, option.widget);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Content keeps 8 px clear of each side of the cell.
        const QRect cell = option.rect.adjusted(8, 0, -8, 0);
        const qreal dpr = p->device()->devicePixelRatioF();
        switch (column) {
        case CatalogTab::nameColumn: {
            // A 28 px bag icon centred vertically; the name starts 38 px in, 10 px past the icon.
            const QRect icon(cell.left(), cell.center().y() - 14, 28, 28);
            paintBagIcon(p, icon, dpr);
            QFont f = p->font();
            f.setWeight(QFont::DemiBold);
            p->setFont(f);
            p->setPen(Palette::ink);
            const QRect text = cell.adjusted(38, 0, 0, 0);
            p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                        Paint::elided(p->fontMetrics(), product.titleOr(QStringLiteral("Product")), Qt::ElideRight, text.width()));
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
            // These use option.rect, the same rectangle visualRect gives the event filter, and the
            // 5 px inset turns each 30 px square into a 20 px icon.
            p->drawPixmap(actionRect(option.rect, 0).adjusted(5, 5, -5, -5),
                          cachedIcon(QStringLiteral("box"), Palette::info, 20, dpr));
            p->drawPixmap(actionRect(option.rect, 1).adjusted(5, 5, -5, -5),
                          cachedIcon(QStringLiteral("edit"), Palette::muted, 20, dpr));
            break;
        default: break;
        }
        // Restoring undoes the font, pen and antialiasing changes so they do not leak into the
        // next cell.
        p->restore();
    }

private:
    RecordModel<Product>* _model;
};

// The SKU line passes an invalid colour, which paintCard draws in the muted colour; the stock line
// takes its colour from cardStockLine.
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
    // The tab sits inside the commerce screen, so its own title bar is hidden.
    titleBar()->hide();
}

QCoro::Task<> CommerceTab::load()
{
    // An empty loader is allowed; the coroutine then finishes with nothing loaded. When present,
    // it only starts the screen's load and does not wait for it.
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
    ChoiceBox::themeList(_stock);
    // The item data, not the shown text, is the key handed to applyStock.
    _stock->addItem(QStringLiteral("All Stock"), QStringLiteral("all"));
    _stock->addItem(QStringLiteral("In Stock"), QStringLiteral("in_stock"));
    _stock->addItem(QStringLiteral("Low Stock"), QStringLiteral("low_stock"));
    _stock->addItem(QStringLiteral("Out of Stock"), QStringLiteral("out_of_stock"));
    filters->addWidget(_stock);
    auto* history = new QToolButton;
    history->setObjectName(QStringLiteral("movementsButton"));
    history->setIcon(Icons::icon(QStringLiteral("clock"), CommerceStyle::accent, 20));
    history->setToolTip(QStringLiteral("Inventory Movement Logs"));
    history->setAccessibleName(QStringLiteral("Inventory Movement Logs"));
    // The screen is the connection's context, so the connection ends when the screen is destroyed.
    connect(history, &QToolButton::clicked, screen, [screen] { screen->_openInventoryMovementsSheet(); });
    // The screen keeps a pointer to this button in its own member.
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

    // The model belongs to the screen; the card painter and the table delegate both read it by
    // row.
    RecordModel<Product>* model = screen->_products;
    auto* cards = new CardDelegate(kCommerceCardHeight, [model](QPainter* p, const QRect& body, const QModelIndex& index,
                                                        const QStyleOptionViewItem&) {
        // Rows past the model's size are left unpainted.
        if (index.row() < model->size())
            paintProductCard(p, body, model->at(index.row()), p->device()->devicePixelRatioF());
    });
    _list = new RecordList(model, cards);
    _list->setObjectName(QStringLiteral("catalogList"));
    // The delegate is parented to the table view.
    _list->tableView()->setItemDelegate(new CatalogTableDelegate(model, _list->tableView()));
    _list->tableView()->verticalHeader()->setDefaultSectionSize(52);
    _list->tableView()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    _list->tableView()->horizontalHeader()->setStretchLastSection(false);
    // Only the name column stretches; the actions column is 96 px, wide enough for both 30 px
    // squares, which end 74 px in.
    _list->tableView()->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    for (int c : {skuColumn, categoryColumn, priceColumn, stockColumn})
        _list->tableView()->horizontalHeader()->resizeSection(c, 150);
    _list->tableView()->horizontalHeader()->resizeSection(actionsColumn, 96);
    QFont bold = _list->tableView()->horizontalHeader()->font();
    bold.setBold(true);
    _list->tableView()->horizontalHeader()->setFont(bold);
    // The filter catches releases on the table's viewport so the action icons can answer their own
    // clicks.
    _list->tableView()->viewport()->installEventFilter(this);
    setContent(_list);
    setEmptyState(QStringLiteral("box"), QStringLiteral("No Products Found"),
                  QStringLiteral("Add a product to begin building your catalog."), QStringLiteral("Add Product"),
                  [screen] { screen->_openAddProductDialog(); });
    Looks::setFill(emptyPanel()->actionButton(), Palette::ToneName::orange);  // in the hub's accent

    connect(_search, &SearchField::searchRequested, screen, &CommerceScreen::applySearch);
    // activated passes the chosen index, whose item data is the stock key.
    connect(_stock, &QComboBox::activated, screen, [this, screen](int i) { screen->applyStock(_stock->itemData(i).toString()); });
    connect(_chips, &ChipGroup::selectionChanged, screen, [this, screen] {
        // While _syncingChips is set, selection changes are not forwarded, so the tab's own chip
        // updates do not start a category filter.
        if (!_syncingChips)
            screen->applyCategoryChip();
    });
    // Activating a row opens that product's detail sheet.
    connect(_list, &RecordList::activated, screen, [screen](int row) { screen->_openProductDetail(row); });
}

bool CatalogTab::eventFilter(QObject* watched, QEvent* event)
{
    // The table's action icons answer their own clicks; the rest of a row opens its sheet.
    QTableView* table = _list ? _list->tableView() : nullptr;
    // Only mouse releases on the table's viewport are examined; everything else goes to the base
    // filter.
    if (table && watched == table->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = table->indexAt(pos);
        // Any release in the actions column is consumed, even one that lands beside or between the
        // icons, so the view never receives it.
        if (index.isValid() && index.column() == actionsColumn) {
            const QRect cell = table->visualRect(index);
            // visualRect is the same rectangle the delegate was given as option.rect, so the hit
            // areas match the painted icons.
            if (CatalogTableDelegate::actionRect(cell, 0).contains(pos))
                _screen->_openStockDialog(index.row());
            else if (CatalogTableDelegate::actionRect(cell, 1).contains(pos))
                _screen->_openEditProductDialog(index.row());
            return true;
        }
    }
    return CommerceTab::eventFilter(watched, event);
}
