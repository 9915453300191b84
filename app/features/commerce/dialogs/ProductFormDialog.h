#pragma once
#include "features/commerce/CommerceRecords.h"
#include "shared/dialogs/Sheets.h"

#include <functional>
#include <optional>

class CorvaniTextArea;
class CorvaniTextField;
class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class StatusPill;

namespace commerce {

// Adds a product to the store catalogue or edits one. It loads the categories itself,
// validates, sends one request and calls `onSaved` after a successful save, also when the
// answer comes after the form was closed (the catalogue must show what was saved).
class ProductFormDialog : public FormDialog {
    Q_OBJECT
public:
    ProductFormDialog(QWidget* parent, std::optional<Product> product, std::function<void()> onSaved);

    bool isEditing() const { return _product.has_value(); }
    CorvaniTextField* titleField() const { return _title; }
    CorvaniTextField* skuField() const { return _sku; }
    CorvaniTextField* priceField() const { return _price; }
    CorvaniTextField* mrpField() const { return _mrp; }
    CorvaniTextField* stockField() const { return _stock; }
    CorvaniTextField* imageField() const { return _image; }
    QPlainTextEdit* descriptionField() const;
    QComboBox* categoryBox() const { return _category; }
    StatusPill* discount() const { return _discount; }
    std::optional<qint64> selectedCategory() const { return _selectedCategory; }
    // The variant chips' texts, in order.
    QStringList variantLabels() const;
    // Appends a pair as "Add" in the small variant dialog does; empty texts add nothing.
    void addVariant(const QString& name, const QString& value);
    void removeVariant(int index);
    // Opens the small "Add Product Variant" dialog.
    QDialog* _addVariant();
    ProductFormInput input() const;

signals:
    void categoriesLoaded();

private:
    QCoro::Task<> loadCategories();
    QCoro::Task<bool> save();
    void updateDiscount();
    void rebuildVariants();
    void fillCategories();

    std::optional<Product> _product;
    std::function<void()> _onSaved;
    CorvaniTextField* _title;
    CorvaniTextField* _sku;
    CorvaniTextField* _price;
    CorvaniTextField* _mrp;
    CorvaniTextField* _stock;
    CorvaniTextField* _image;
    CorvaniTextArea* _description;
    QComboBox* _category;
    QProgressBar* _categoryLoading;
    StatusPill* _discount;
    QWidget* _variantBox;
    std::vector<Category> _categories;
    std::optional<qint64> _selectedCategory;
    // Each variant: a stored element as received, or a new {name, value} pair.
    struct Variant {
        Json stored;
        QString name;
        QString value;
    };
    QList<Variant> _variants;
    bool _variantsChanged = false;
};

}  // namespace commerce
