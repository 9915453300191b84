#pragma once
#include "features/commerce/CommerceRecords.h"
#include "shared/dialogs/Sheets.h"

#include <QPointer>
#include <functional>

class NetworkImageLabel;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class Spinner;
class StatusPill;

namespace commerce {

// One product of the catalogue: its picture, price and stock, the listing switch, archive,
// and the way to the stock dialog and the product form. Every change calls `onChanged`.
class ProductDetailSheet : public BottomSheet {
    Q_OBJECT
public:
    ProductDetailSheet(QWidget* anchor, Product product, std::function<void()> onChanged);

    bool isActive() const { return _isActive; }
    QCheckBox* listingSwitch() const { return _switch; }
    NetworkImageLabel* thumbnail() const { return _thumbnail; }
    QLabel* mrpLabel() const { return _mrp; }
    StatusPill* stockPill() const { return _stockPill; }

    void _toggleStatus(bool value);
    void _archiveProduct();
    class StockAdjustDialog* openStockDialog();
    class ProductFormDialog* openProductForm();

private:
    QCoro::Task<> toggle(bool value);
    QCoro::Task<> archive();
    void showListing();

    QPointer<QWidget> _anchor;
    Product _product;
    std::function<void()> _onChanged;
    bool _isActive;
    NetworkImageLabel* _thumbnail;
    QLabel* _mrp = nullptr;
    QLabel* _listingIcon;
    QLabel* _listingText;
    QCheckBox* _switch;
    Spinner* _busy;
    StatusPill* _stockPill;
};

}  // namespace commerce
