/*
 * Declares three catalogue form dialogs: one lists a master-catalogue product in the store, one
 * submits a product the master catalogue lacks for moderation, and one creates a store category.
 * Each dialog keeps the callback it was given and has a coroutine submit that yields a bool.
 * Public accessors hand out the input widgets so callers can read or fill them.
 * ProductSubmissionDialog also fetches and fills its own category list and declares a
 * categoriesLoaded signal.
 */
#pragma once
#include "features/commerce/CommerceRecords.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/dialogs/Sheets.h"

#include <functional>
#include <vector>

// Forward declarations are enough here because every widget member is held only by pointer.
class CorvaniTextField;
class QComboBox;
class QPlainTextEdit;

namespace commerce {

// Lists one master-catalogue product in the store at the vendor's price, stock and SKU.
class ListFromMasterDialog : public FormDialog {
    Q_OBJECT
public:
    ListFromMasterDialog(QWidget* parent, Json masterItem, std::function<void()> onDone);
    CorvaniTextField* titleField() const { return _title; }
    CorvaniTextField* priceField() const { return _price; }
    CorvaniTextField* mrpField() const { return _mrp; }
    CorvaniTextField* stockField() const { return _stock; }
    CorvaniTextField* skuField() const { return _sku; }
    // "id", else "_id", else 0, as received.
    Json masterId() const;

private:
    QCoro::Task<bool> submit();
    Json _item;
    std::function<void()> _onDone;
    CorvaniTextField* _title;
    CorvaniTextField* _price;
    CorvaniTextField* _mrp;
    CorvaniTextField* _stock;
    CorvaniTextField* _sku;
};

// Sends a product the master catalogue lacks to the moderators.
class ProductSubmissionDialog : public FormDialog {
    Q_OBJECT
public:
    ProductSubmissionDialog(QWidget* parent, std::vector<Category> categories, std::function<void()> onDone);
    CorvaniTextField* titleField() const { return _title; }
    CorvaniTextField* brandField() const { return _brand; }
    CorvaniTextField* priceField() const { return _price; }
    CorvaniTextField* skuField() const { return _sku; }
    CorvaniTextField* barcodeField() const { return _barcode; }
    // Hands out the ChoiceBox through its QComboBox base, so callers work only with the standard
    // combo box interface.
    QComboBox* categoryBox() const { return _category; }
    std::optional<qint64> selectedCategory() const { return _selected; }

signals:
    void categoriesLoaded();

private:
    QCoro::Task<> fetchCategories();
    QCoro::Task<bool> submit();
    void fillCategories();
    std::function<void()> _onDone;
    std::vector<Category> _categories;
    std::optional<qint64> _selected;
    CorvaniTextField* _title;
    CorvaniTextField* _brand;
    CorvaniTextField* _price;
    CorvaniTextField* _sku;
    CorvaniTextField* _barcode;
    QPlainTextEdit* _description;
    ChoiceBox* _category;
    QWidget* _categoryRow;
};

// Creates a store category; a refusal keeps the dialog open with both fields.
class CreateCategoryDialog : public FormDialog {
    Q_OBJECT
public:
    CreateCategoryDialog(QWidget* parent, std::function<void()> onCreated);
    CorvaniTextField* nameField() const { return _name; }
    QPlainTextEdit* descriptionField() const { return _description; }

private:
    QCoro::Task<bool> submit();
    std::function<void()> _onCreated;
    CorvaniTextField* _name;
    QPlainTextEdit* _description;
};

}  // namespace commerce
