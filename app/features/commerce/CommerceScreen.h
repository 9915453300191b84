#pragma once
#include "features/commerce/CommerceRecords.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <QPointer>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class BottomSheet;
class CardDelegate;
class ChipGroup;
class FloatingActionButton;
class QAbstractButton;
class QAbstractItemModel;
class QPushButton;
class QComboBox;
class QGridLayout;
class QLabel;
class FaceStack;
class RecordList;
class SearchField;
class TabStrip;

namespace commerce {
class CreateCategoryDialog;
class ListFromMasterDialog;
class MovementsSheet;
class OrderSheet;
class ProductSubmissionDialog;
class ProductDetailSheet;
class ProductFormDialog;
class StockAdjustDialog;
}  // namespace commerce

// One tab body of the hub: its own four faces under its filter row; Retry runs its loader.
class CommerceTab : public DataPage {
    Q_OBJECT
public:
    explicit CommerceTab(std::function<void()> loader = {});

protected:
    QCoro::Task<> load() override;

private:
    std::function<void()> _loader;
};

// The Catalog tab: search, stock filter and category chips over one model that shows as a
// table from 768 px and as cards below.
class CatalogTab : public CommerceTab {
    Q_OBJECT
public:
    enum Column { nameColumn = 0, skuColumn, categoryColumn, priceColumn, stockColumn, actionsColumn };
    explicit CatalogTab(class CommerceScreen* screen);
    SearchField* search() const { return _search; }
    QComboBox* stockFilter() const { return _stock; }
    ChipGroup* categoryChips() const { return _chips; }
    RecordList* list() const { return _list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CommerceScreen;
    class CommerceScreen* _screen;
    SearchField* _search;
    QComboBox* _stock;
    ChipGroup* _chips;
    RecordList* _list;
    bool _syncingChips = false;
};

// A list tab of cards over one model: a header the caller fills, and Retry runs its loader.
class CardsTab : public CommerceTab {
    Q_OBJECT
public:
    CardsTab(QAbstractItemModel* model, class CardDelegate* cards, std::function<void()> loader);
    RecordList* list() const { return _list; }
    QWidget* headerRow() const { return _header; }

private:
    RecordList* _list;
    QWidget* _header;
};

// The vendor's commerce hub: Overview and six list tabs over the service's commerce
// endpoints. Each list tab loads on its first selection while it has no rows; the title
// bar's refresh (F5) reloads the selected tab only.
class CommerceScreen : public DataPage {
    Q_OBJECT
public:
    enum Tab { overviewTab = 0, catalogTab, ordersTab, paymentsTab, invoicesTab, masterTab, reviewTab, tabCount };

    explicit CommerceScreen(QWidget* parent = nullptr);

    TabStrip* tabs() const { return _tabs; }
    CommerceTab* overview() const { return _overview; }
    CatalogTab* catalog() const { return _catalog; }
    CommerceTab* tabPage(int tab) const { return _pages[size_t(tab)]; }
    RecordModel<commerce::Product>* catalogueModel() const { return _products; }
    qint64 count(int tab) const { return _counts[size_t(tab)]; }
    const std::optional<commerce::Figures>& figures() const { return _figures; }
    const std::vector<commerce::Category>& categories() const { return _categories; }
    const commerce::CatalogueFilters& filters() const { return _filters; }

    void _loadOverview();
    void _loadProducts();
    void _loadCategories();
    commerce::ProductFormDialog* _openAddProductDialog();
    commerce::ProductDetailSheet* _openProductDetail(int row);
    commerce::ProductFormDialog* _openEditProductDialog(int row);
    commerce::StockAdjustDialog* _openStockDialog(int row);

    void _loadOrders();
    void _loadPayments();
    void _loadInvoices();
    void _loadCatalogue();
    void _loadSubmissions();
    commerce::OrderSheet* _showOrderDetail(int row);
    BottomSheet* _showPaymentDetail(int row);
    BottomSheet* _showInvoiceDetail(int row);
    // Sends the change; Cancel asks first. Success reloads orders, overview and categories.
    void _updateOrderStatus(const QString& uid, const QString& status);
    commerce::CreateCategoryDialog* _openAddCategoryDialog();
    commerce::MovementsSheet* _openInventoryMovementsSheet();
    commerce::ProductSubmissionDialog* _openSubmitProductDialog();
    commerce::ListFromMasterDialog* _openListFromMaster(int row);
    void setReviewFilter(const QString& word);

    RecordModel<commerce::Order>* orderModel() const { return _orders; }
    RecordModel<commerce::Payment>* paymentModel() const { return _payments; }
    RecordModel<commerce::CommerceInvoice>* invoiceModel() const { return _invoices; }
    RecordModel<commerce::MasterItem>* masterModel() const { return _master; }
    RecordModel<commerce::ProductSubmission>* submissionModel() const { return _shownSubmissions; }
    CardsTab* cardsTab(int tab) const { return static_cast<CardsTab*>(_pages[size_t(tab)]); }
    SearchField* masterSearch() const { return _masterSearch; }
    ChipGroup* reviewChips() const { return _reviewChips; }
    QString reviewFilter() const { return _reviewFilter; }
    QAbstractButton* categoryActionChip() const { return _categoryChip; }
    QAbstractButton* historyButton() const { return _history; }
    QPushButton* floatingAction() const;

    // After a product is added or changed in its sheet: products, overview, categories.
    void fullReload();

protected:
    QCoro::Task<> load() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CatalogTab;
    template <typename Row>
    QCoro::Task<> loadTab(int tab, LatestGuard* guard, RecordModel<Row>* model, QCoro::Task<Result<commerce::ListPage<Row>>> request,
                          std::function<void()> after = {});
    void orderStatus(const QString& uid, const QString& status);
    void buildOverview();
    void buildListTabs();
    CardsTab* buildMasterTab();
    CardsTab* buildReviewTab();
    void showSubmissions();
    void updateFloatingAction();
    QCoro::Task<> overviewLoad();
    QCoro::Task<> productsLoad();
    QCoro::Task<> categoriesLoad();
    void onTabChosen(int index);
    void setCount(int tab, qint64 count);
    void fillOverview();
    void rebuildCategoryChips();
    void applySearch(const QString& text);
    void applyStock(const QString& value);
    void applyCategoryChip();
    // The same callback for every dialog: it reaches the hub only while the hub is there.
    std::function<void()> reloader(void (CommerceScreen::*what)());

    TabStrip* _tabs;
    FaceStack* _stack;  // measures the shown tab alone: a face switch in one tab measures no other
    CommerceTab* _overview;
    QWidget* _overviewBody;
    std::array<QLabel*, 4> _figureValues{};
    CatalogTab* _catalog;
    std::array<CommerceTab*, tabCount> _pages{};
    std::array<qint64, tabCount> _counts{};
    RecordModel<commerce::Product>* _products;
    std::optional<commerce::Figures> _figures;
    std::vector<commerce::Category> _categories;
    commerce::CatalogueFilters _filters;
    LatestGuard _overviewLoads{this};
    LatestGuard _productLoads{this};
    LatestGuard _categoryLoads{this};
    RecordModel<commerce::Order>* _orders;
    RecordModel<commerce::Payment>* _payments;
    RecordModel<commerce::CommerceInvoice>* _invoices;
    RecordModel<commerce::MasterItem>* _master;
    RecordModel<commerce::ProductSubmission>* _loadedSubmissions;  // as loaded; the chips count them
    RecordModel<commerce::ProductSubmission>* _shownSubmissions;
    QString _masterSearchText;
    QString _reviewFilter = QStringLiteral("all");
    SearchField* _masterSearch = nullptr;
    ChipGroup* _reviewChips = nullptr;
    QAbstractButton* _categoryChip = nullptr;
    QAbstractButton* _history = nullptr;
    FloatingActionButton* _fab = nullptr;
    LatestGuard _orderLoads{this};
    LatestGuard _paymentLoads{this};
    LatestGuard _invoiceLoads{this};
    LatestGuard _masterLoads{this};
    LatestGuard _submissionLoads{this};
    bool _shown = false;
};
