/*
 * Implements the product form for both adding and editing a product. The optional product decides
 * the mode. With a product, the fields start from its values and save calls updateProduct with its
 * uid. Without one, a time-based SKU and a stock of 0 are filled in and save calls createProduct.
 * Each text field validates by running validateProductForm over the whole input and picking out
 * its own error. Categories load asynchronously into a choice box that replaces a progress bar.
 * Variants live in _variants, are shown as removable chips rebuilt after each change, and are
 * split on save into stored JSON and new name/value pairs.
 */
#include "features/commerce/dialogs/ProductFormDialog.h"

#include "features/commerce/CommerceRepository.h"
#include "features/commerce/CommerceStyle.h"
#include "shared/controls/Badge.h"
#include "shared/controls/Chips.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/FlowLayout.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace commerce {

namespace {

// Reads one member of a stored variant as text. A non-object, a missing key or a null value gives
// an empty string.
QString variantText(const Json& element, const char* key)
{
    if (!element.is_object())
        return {};
    const auto it = element.find(key);
    return it == element.end() || it->is_null() ? QString() : cjson::toText(*it);
}

}  // namespace

ProductFormDialog::ProductFormDialog(QWidget* parent, std::optional<Product> product, std::function<void()> onSaved)
    : FormDialog(parent, product ? QStringLiteral("Edit Product") : QStringLiteral("Add New Product"),
                 product ? QStringLiteral("Save Changes") : QStringLiteral("Create Product")),
      _product(std::move(product)), _onSaved(std::move(onSaved)), _category(new ChoiceBox),
      _categoryLoading(new QProgressBar), _discount(new StatusPill), _variantBox(new QWidget)
{
    setObjectName(QStringLiteral("productFormDialog"));
    // The dialog deletes itself when it closes, which is why loadCategories and save check a
    // QPointer after each await.
    setAttribute(Qt::WA_DeleteOnClose);
    setMaximumWidth(620);
    resize(620, 640);
    setHeaderIcon(_product ? QStringLiteral("edit") : QStringLiteral("add-business"), CommerceStyle::accent,
                  Palette::tone(Palette::ToneName::orange).fill);
    // The close control keeps working while a save runs; the save's answer still counts.
    addCloseControl();
    body()->addWidget(Looks::divider());
    // fieldError turns a pointer to a ProductFormErrors member into a validator for one field. The
    // validator ignores the text it is handed and validates the whole current input. For example,
    // fieldError(&ProductFormErrors::sku) reports the sku entry of the full check, or nullopt when
    // that entry is empty.
    const auto fieldError = [this](QString ProductFormErrors::*which) {
        return [this, which](const QString&) -> std::optional<QString> {
            const QString e = validateProductForm(input()).*which;
            return e.isEmpty() ? std::nullopt : std::optional<QString>(e);
        };
    };
    _title = new CorvaniTextField(QStringLiteral("Product Title *"), QStringLiteral("e.g. Premium Cotton Polo Shirt"),
                                  false, CorvaniTextField::KeyboardType::text, {}, fieldError(&ProductFormErrors::title));
    _sku = new CorvaniTextField(QStringLiteral("SKU *"), {}, false, CorvaniTextField::KeyboardType::text, {},
                                fieldError(&ProductFormErrors::sku));
    _price = new CorvaniTextField(QStringLiteral("Selling Price (₹) *"), {}, false, CorvaniTextField::KeyboardType::text,
                                  {}, fieldError(&ProductFormErrors::price));
    _mrp = new CorvaniTextField(QStringLiteral("MRP (₹)"), {}, false, CorvaniTextField::KeyboardType::text, {},
                                fieldError(&ProductFormErrors::mrp));
    _price->setPrefix(QStringLiteral("₹ "));
    _mrp->setPrefix(QStringLiteral("₹ "));
    _stock = new CorvaniTextField(QStringLiteral("Stock Units"), {}, false, CorvaniTextField::KeyboardType::text, {},
                                  fieldError(&ProductFormErrors::stock));
    _image = new CorvaniTextField(QStringLiteral("Product Image URL"), QStringLiteral("https://"));
    _description = new CorvaniTextArea(QStringLiteral("productDescription"),
                                       QStringLiteral("Provide product highlights, specifications, or sizing info..."), 3);
    _title->setObjectName(QStringLiteral("productTitle"));
    _sku->setObjectName(QStringLiteral("productSku"));
    _price->setObjectName(QStringLiteral("productPrice"));
    _mrp->setObjectName(QStringLiteral("productMrp"));
    _stock->setObjectName(QStringLiteral("productStock"));
    _image->setObjectName(QStringLiteral("productImage"));
    _category->setObjectName(QStringLiteral("productCategory"));
    _discount->setObjectName(QStringLiteral("discountPill"));

    // Starting values.
    const Product* p = _product ? &*_product : nullptr;
    _title->setText(p ? p->title() : QString());
    // The SKU is generated from the current time in milliseconds for a new product, and also for
    // an edited product that has no SKU.
    _sku->setText(p && p->hasSku ? p->sku() : generatedSku(QDateTime::currentMSecsSinceEpoch()));
    _price->setText(p ? p->priceText() : QString());
    _mrp->setText(p ? p->mrpText() : QString());
    // A product without stock, and any new product, starts at "0".
    _stock->setText(p && p->hasStock ? p->stockText() : QStringLiteral("0"));
    _image->setText(p ? p->imageUrl() : QString());
    _description->setText(p ? p->description() : QString());
    if (p) {
        _selectedCategory = p->categoryId;
        // Each stored variant keeps its original JSON beside the name and value read for display,
        // and input() sends that JSON back unchanged.
        for (const Json& element : p->variants())
            _variants.append({element, variantText(element, "name"), variantText(element, "value")});
    }

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);
    column->addWidget(_title);
    auto* categoryRow = new QHBoxLayout;
    auto* categoryColumn = new QVBoxLayout;
    categoryColumn->addWidget(Labels::plain(QStringLiteral("Category"), QStringLiteral("value")));
    // A range of 0..0 makes the bar an indeterminate busy indicator; it stays until fillCategories
    // hides it and shows the box.
    _categoryLoading->setRange(0, 0);
    _categoryLoading->setMaximumHeight(4);
    _categoryLoading->setTextVisible(false);
    categoryColumn->addWidget(_categoryLoading);
    categoryColumn->addWidget(_category);
    categoryColumn->addStretch(1);
    _category->hide();
    // The category column and the SKU field share the row in a 3 to 2 ratio.
    categoryRow->addLayout(categoryColumn, 3);
    categoryRow->addWidget(_sku, 2);
    column->addLayout(categoryRow);
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(_price);
    priceRow->addWidget(_mrp);
    priceRow->addWidget(_stock);
    column->addLayout(priceRow);
    _mrp->setSuffixWidget(_discount);  // the discount at the end of the MRP field
    column->addWidget(_image);
    column->addWidget(Labels::plain(QStringLiteral("Product Description"), QStringLiteral("value")));
    column->addWidget(_description);
    auto* variantsHead = new QHBoxLayout;
    variantsHead->addWidget(Labels::plain(QStringLiteral("Product Variants"), QStringLiteral("subtitle")), 1);
    auto* addVariantButton = new QPushButton(Icons::icon(QStringLiteral("plus"), CommerceStyle::accent, 16),
                                             QStringLiteral("Add Variant"));
    addVariantButton->setObjectName(QStringLiteral("addVariantButton"));
    addVariantButton->setProperty("flat", true);
    connect(addVariantButton, &QPushButton::clicked, this, [this] { _addVariant(); });
    variantsHead->addWidget(addVariantButton);
    column->addLayout(variantsHead);
    _variantBox->setObjectName(QStringLiteral("variantChips"));
    // The FlowLayout installs itself on _variantBox through its parent argument, and
    // rebuildVariants reaches it through layout().
    new FlowLayout(_variantBox, 8);
    column->addWidget(_variantBox);
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    body()->addWidget(scroll, 1);


    // The discount is recomputed on every keystroke in either the price or the MRP field.
    connect(_price->controller(), &QLineEdit::textChanged, this, &ProductFormDialog::updateDiscount);
    connect(_mrp->controller(), &QLineEdit::textChanged, this, &ProductFormDialog::updateDiscount);
    // activated fires only on a user's choice, so the setCurrentIndex call in fillCategories never
    // overwrites _selectedCategory.
    connect(_category, &QComboBox::activated, this, [this](int i) { _selectedCategory = _category->itemData(i).toLongLong(); });
    setAction([this] { return save(); });
    // The pill and the chips reflect the starting values, and the category fetch starts last, once
    // every widget exists.
    updateDiscount();
    rebuildVariants();
    loadCategories();
}

QPlainTextEdit* ProductFormDialog::descriptionField() const { return _description->edit(); }

void ProductFormDialog::updateDiscount()
{
    const QString pill = discountPill(_price->text(), _mrp->text());
    _discount->setStatus(pill, Palette::confirm);
    // The pill's own hint is cut short by the bold face it paints with.
    _discount->setFixedSize(_discount->sizeHint() + QSize(_discount->fontMetrics().averageCharWidth() * 3, 0));
    // An empty discount text hides the pill altogether.
    _discount->setVisible(!pill.isEmpty());
}

QCoro::Task<> ProductFormDialog::loadCategories()
{
    QPointer<ProductFormDialog> self(this);
    Result<std::vector<Category>> result = co_await CommerceRepository::categories();
    if (!self)
        co_return;
    // On failure the message goes to the submit row, but the box is still filled and
    // categoriesLoaded is still emitted, just as on success.
    if (result) {
        _categories = result.take();
        // A new product starts on the first category; an edit keeps the product's own.
        if (!_selectedCategory && !isEditing() && !_categories.empty())
            _selectedCategory = _categories.front().id;
    } else {
        submitRow()->setError(result.message());
    }
    fillCategories();
    emit categoriesLoaded();
}

void ProductFormDialog::fillCategories()
{
    _categoryLoading->hide();
    _category->clear();
    for (const Category& c : _categories)
        _category->addChoice(c.name, c.id);
    // For example, if the selected id 7 is in the third row, the index is 2. An id not in the
    // list, or no selected id at all, gives -1.
    const int at = _selectedCategory ? _category->findData(*_selectedCategory) : -1;
    _category->setCurrentIndex(at);  // a stored category not among the rows shows no choice
    _category->show();
}

QStringList ProductFormDialog::variantLabels() const
{
    // The labels use the same "name: value" form as the chips.
    QStringList labels;
    for (const Variant& v : _variants)
        labels << v.name + QStringLiteral(": ") + v.value;
    return labels;
}

void ProductFormDialog::addVariant(const QString& name, const QString& value)
{
    // Both parts are trimmed, so " XL " becomes "XL", and a pair with either part blank is
    // ignored.
    const QString n = name.trimmed();
    const QString v = value.trimmed();
    if (n.isEmpty() || v.isEmpty())
        return;
    // A null JSON value marks the variant as new, so input() lists it under newVariants rather
    // than storedVariants.
    _variants.append({Json(), n, v});
    _variantsChanged = true;
    rebuildVariants();
}

void ProductFormDialog::removeVariant(int index)
{
    // An index out of range changes nothing.
    if (index < 0 || index >= _variants.size())
        return;
    _variants.removeAt(index);
    _variantsChanged = true;
    rebuildVariants();
}

void ProductFormDialog::rebuildVariants()
{
    QLayout* flow = _variantBox->layout();
    // Every item is taken out and its widget deleted, including the placeholder label, before the
    // chips are rebuilt.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (_variants.isEmpty()) {
        QLabel* none = Labels::wrapped(
            QStringLiteral("No custom variants added. Click \"Add Variant\" to configure color, size, etc."),
            QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("noVariants"));
        flow->addWidget(none);
        return;
    }
    // Each chip captures its position at build time; this stays correct because every add or
    // remove rebuilds all the chips.
    for (int i = 0; i < _variants.size(); ++i) {
        auto* chip = new ChipButton(_variants[i].name + QStringLiteral(": ") + _variants[i].value);
        chip->setCheckable(false);
        chip->setIcon(Icons::icon(QStringLiteral("close"), Palette::muted, 14));
        chip->setObjectName(QStringLiteral("variant_%1").arg(i));
        chip->setProperty("chip", true);
        chip->setLayoutDirection(Qt::RightToLeft);  // the delete mark after the text
        if (!chip->isElided())  // a cut label keeps its whole text as the tooltip
            chip->setToolTip(QStringLiteral("Remove"));
        connect(chip, &QPushButton::clicked, this, [this, i] { removeVariant(i); });
        flow->addWidget(chip);
    }
}

QDialog* ProductFormDialog::_addVariant()
{
    // The small dialog is a child of this form and deletes itself on close. Its fields start as
    // "Size" and "Regular".
    auto* dialog = new FormDialog(this, QStringLiteral("Add Product Variant"), QStringLiteral("Add"));
    dialog->setObjectName(QStringLiteral("variantDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* name = new CorvaniTextField(QStringLiteral("Variant Attribute (e.g. Size, Color)"), {});
    auto* value = new CorvaniTextField(QStringLiteral("Variant Value (e.g. XL, Blue)"), {});
    name->setObjectName(QStringLiteral("variantName"));
    value->setObjectName(QStringLiteral("variantValue"));
    name->setText(QStringLiteral("Size"));
    value->setText(QStringLiteral("Regular"));
    dialog->body()->addWidget(name);
    dialog->body()->addWidget(value);
    // "Add" closes the small dialog in every case; only a complete pair is added.
    connect(dialog->submitRow(), &SubmitRow::succeeded, this, [this, name, value] { addVariant(name->text(), value->text()); });
    dialog->open();
    return dialog;
}

ProductFormInput ProductFormDialog::input() const
{
    ProductFormInput in;
    in.title = _title->text();
    in.sku = _sku->text();
    in.price = _price->text();
    in.mrp = _mrp->text();
    in.stock = _stock->text();
    in.description = _description->text();
    in.imageUrl = _image->text();
    in.categoryId = _selectedCategory;
    in.editing = isEditing();
    // openedStock is set only when editing: it is the product's stock at opening, or "0" when the
    // product had none.
    if (_product)
        in.openedStock = _product->hasStock ? _product->stockText() : QStringLiteral("0");
    // storedVariants starts as an empty JSON array, so it is an array even when no stored variant
    // remains.
    in.storedVariants = Json::array();
    for (const Variant& v : _variants) {
        if (!v.stored.is_null())
            in.storedVariants.push_back(v.stored);
        else
            in.newVariants.append({v.name, v.value});
    }
    in.variantsChanged = _variantsChanged;
    return in;
}

QCoro::Task<bool> ProductFormDialog::save()
{
    bool valid = true;
    // Writing validate() first makes every field run its check and show its error, even after an
    // earlier field has failed.
    for (CorvaniTextField* field : {_title, _sku, _price, _mrp, _stock, _image})
        valid = field->validate() && valid;
    if (!valid)
        co_return false;
    const ProductFormInput in = input();
    const bool editing = isEditing();
    // The callback, the dialog and its parent are captured before the await, because the dialog
    // may be deleted while the request runs.
    std::function<void()> onSaved = _onSaved;
    QPointer<ProductFormDialog> self(this);
    QPointer<QWidget> anchor = parentWidget();
    // A named task: GCC 12 mishandles a co_await inside a conditional expression.
    QCoro::Task<Result<bool>> request = editing ? CommerceRepository::updateProduct(_product->uid(), productBody(in))
                                                : CommerceRepository::createProduct(productBody(in));
    Result<bool> result = co_await std::move(request);
    if (result) {
        // Saved: the catalogue reloads even when the form has been closed meanwhile.
        if (onSaved)
            onSaved();
        // True is returned, together with a success bar, only while the form is still visible; a
        // hidden or deleted form gets false.
        if (self && self->isVisible()) {
            // The service's own message is preferred; otherwise the text is "Product updated." or
            // "Product created." depending on the mode.
            const QString text = !result.message().isEmpty() ? result.message()
                                 : editing                   ? QStringLiteral("Product updated.")
                                                             : QStringLiteral("Product created.");
            // The bar goes on the parent while it still exists, and otherwise on the dialog.
            MessageBar::show(anchor ? anchor.data() : self.data(), text, MessageBar::Tone::confirm);
            co_return true;
        }
        co_return false;
    }
    // A failure shows the service's message, or a generic one, on the dialog only while it is
    // visible, and returns false either way.
    if (self && self->isVisible())
        MessageBar::show(self, result.message().isEmpty() ? QStringLiteral("Failed to save product.") : result.message(),
                         MessageBar::Tone::danger);
    co_return false;
}

}  // namespace commerce
