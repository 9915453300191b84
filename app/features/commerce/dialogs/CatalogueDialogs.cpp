/*
 * Three dialogs for the commerce hub: listing a master catalogue item into the store, submitting a
 * custom product for moderation, and creating a category. Each is a FormDialog that deletes itself
 * on close and hands its submit button to a coroutine submit() through setAction. Each submit()
 * checks its fields and builds the request, then runs it through Action::run with the dialog's
 * steps and texts. Only when that run yields a value does submit() call the caller's callback. The
 * submission dialog fetches categories itself when it is opened with none.
 */
#include "features/commerce/dialogs/CatalogueDialogs.h"

#include "features/commerce/CommerceRepository.h"
#include "features/commerce/CommerceStyle.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/format/Money.h"
#include "shared/page/Action.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace commerce {

namespace {

// Turns a message into a field validator's result: an empty string means the field is fine
// (nullopt), any other text is shown as the field's error.
std::optional<QString> shownError(const QString& e) { return e.isEmpty() ? std::nullopt : std::optional<QString>(e); }

// The listing's and the submission's button: green, not the hub's orange, with its icon, and
// its busy text beside the spinner that takes the icon's place.
void greenSubmit(FormDialog* dialog, const QString& icon, const QString& busyText)
{
    CorvaniButton* button = dialog->submitRow()->submitButton();
    Looks::set(button, "primary", QStringLiteral("false"));
    Looks::setFill(button, Palette::ToneName::accent);
    button->setLabelIcon(Icons::icon(icon, Palette::onAccent, 18));
    dialog->submitRow()->setBusyText(busyText);
}

}  // namespace

// --- ListFromMasterDialog --------------------------------------------------------------------

ListFromMasterDialog::ListFromMasterDialog(QWidget* parent, Json masterItem, std::function<void()> onDone)
    : FormDialog(parent, QStringLiteral("List From Master Catalogue"), QStringLiteral("List in Store")),
      _item(std::move(masterItem)), _onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("listFromMasterDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(520);
    setMaximumHeight(650);
    // The master item is read once here; its heading and category fill the summary card, and its
    // title, price, MRP, stock and SKU become the fields' starting texts below.
    const ListingStart start = ListingStart::of(_item);
    setHeaderIcon(QStringLiteral("download"), Palette::accent, Palette::tone(Palette::ToneName::accent).fill);
    setSubtitle(QStringLiteral("Import ") + start.heading + QStringLiteral(" into your inventory"));
    addCloseControl();
    greenSubmit(this, QStringLiteral("cart"), QStringLiteral("Importing..."));
    body()->addWidget(Looks::divider());
    auto* summary = new QFrame;
    summary->setProperty("card", true);
    auto* row = new QHBoxLayout(summary);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("box"), Palette::accent, 22, devicePixelRatioF()));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    QLabel* heading = Labels::wrapped(start.heading, QStringLiteral("subtitle"));
    heading->setObjectName(QStringLiteral("masterHeading"));
    // Caps the heading at two lines plus 4 px, so a long product name cannot push the form down;
    // with an 18 px line spacing the cap is 40 px.
    heading->setMaximumHeight(heading->fontMetrics().lineSpacing() * 2 + 4);
    texts->addWidget(heading);
    QLabel* category = Labels::plain(QStringLiteral("Category: ") + start.category, QStringLiteral("muted"));
    category->setObjectName(QStringLiteral("masterCategory"));
    texts->addWidget(category);
    row->addLayout(texts, 1);
    body()->addWidget(summary);

    // Builds one validator per field from a pointer to a ListingErrors member. Each validator
    // ignores the text it is given and re-runs validateListing over the current price, MRP and
    // stock together, returning only its own member's message. That lets a field's error depend on
    // the other two. The lambdas read _price, _mrp and _stock when they run, so those fields must
    // exist before any validation.
    const auto error = [this](QString ListingErrors::*which) {
        return [this, which](const QString&) {
            return shownError(validateListing(_price->text(), _mrp->text(), _stock->text()).*which);
        };
    };
    _title = new CorvaniTextField(QStringLiteral("Display Title in Store"), QStringLiteral("Product title as seen by customers"));
    _price = new CorvaniTextField(QStringLiteral("Selling Price (₹) *"), {}, false, CorvaniTextField::KeyboardType::text,
                                  {}, error(&ListingErrors::price));
    _mrp = new CorvaniTextField(QStringLiteral("MRP (₹)"), {}, false, CorvaniTextField::KeyboardType::text, {},
                                error(&ListingErrors::mrp));
    _price->setPrefix(QStringLiteral("₹ "));
    _mrp->setPrefix(QStringLiteral("₹ "));
    _stock = new CorvaniTextField(QStringLiteral("Initial Stock Qty *"), {}, false, CorvaniTextField::KeyboardType::text, {},
                                  error(&ListingErrors::stock));
    _sku = new CorvaniTextField(QStringLiteral("Custom SKU"), QStringLiteral("Auto-generated if empty"));
    _title->setObjectName(QStringLiteral("listingTitle"));
    _price->setObjectName(QStringLiteral("listingPrice"));
    _mrp->setObjectName(QStringLiteral("listingMrp"));
    _stock->setObjectName(QStringLiteral("listingStock"));
    _sku->setObjectName(QStringLiteral("listingSku"));
    _title->setText(start.title);
    _price->setText(start.price);
    _mrp->setText(start.mrp);
    _stock->setText(start.stock);
    _sku->setText(start.sku);
    body()->addWidget(_title);
    auto* prices = new QHBoxLayout;
    prices->addWidget(_price);
    prices->addWidget(_mrp);
    body()->addLayout(prices);
    auto* more = new QHBoxLayout;
    more->addWidget(_stock);
    more->addWidget(_sku);
    body()->addLayout(more);
    // The submit button runs submit(); the dialog itself is the action's context.
    setAction([this] { return submit(); });
}

// Parses the stored item on each call to get the id that the listing request is sent for.
Json ListFromMasterDialog::masterId() const { return MasterItem::fromJson(_item).id; }

QCoro::Task<bool> ListFromMasterDialog::submit()
{
    bool valid = true;
    // Written as validate() && valid so every field is validated and shows its own error; with
    // valid first, the loop would stop checking after the first failure.
    for (CorvaniTextField* field : {_title, _price, _mrp, _stock, _sku})
        valid = field->validate() && valid;
    if (!valid)
        co_return false;
    // The body is built from the raw field texts; listingBody does its own parsing of them.
    const Json body = listingBody(_price->text(), _mrp->text(), _stock->text(), _sku->text(), _title->text());
    Action::Steps steps = Action::dialogSteps(this);
    steps.successText = QStringLiteral("Product listed into store successfully.");
    steps.preferServiceMessage = true;
    steps.errorFallback = QStringLiteral("Failed to list product from Master Catalog.");
    steps.errorTone = MessageBar::Tone::dangerDark;
    // Action::run owns the messages and the busy state; an empty result skips the callback and
    // leaves the dialog open.
    const std::optional<bool> done = co_await Action::run(this, CommerceRepository::listFromMaster(masterId(), body), std::move(steps));
    if (!done)
        co_return false;
    // The caller's callback runs only after the listing succeeded.
    if (_onDone)
        _onDone();
    co_return true;
}

// --- ProductSubmissionDialog -----------------------------------------------------------------

ProductSubmissionDialog::ProductSubmissionDialog(QWidget* parent, std::vector<Category> categories,
                                                 std::function<void()> onDone)
    : FormDialog(parent, QStringLiteral("Submit Custom Product"), QStringLiteral("Submit for Review")),
      _onDone(std::move(onDone)), _categories(std::move(categories)), _category(new QComboBox), _categoryRow(new QWidget)
{
    setObjectName(QStringLiteral("productSubmissionDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMaximumWidth(520);
    setMaximumHeight(650);
    addCloseControl();
    // Same green look as the listing dialog, with the send icon and its own busy text.
    greenSubmit(this, QStringLiteral("send"), QStringLiteral("Submitting..."));
    body()->addWidget(Labels::wrapped(
        QStringLiteral("Submit unlisted products for moderation and inclusion in the platform master catalog."),
        QStringLiteral("muted")));
    body()->addWidget(Looks::divider());
    // The title is required after trimming, so spaces alone fail.
    _title = new CorvaniTextField(QStringLiteral("Product Title *"), QStringLiteral("e.g. Organic Honey 500g"), false,
                                  CorvaniTextField::KeyboardType::text, {}, [](const QString& t) {
                                      return shownError(t.trimmed().isEmpty() ? QStringLiteral("Product title is required") : QString());
                                  });
    _brand = new CorvaniTextField(QStringLiteral("Brand Name"), QStringLiteral("e.g. NaturePure"));
    _price = new CorvaniTextField(QStringLiteral("Base Price (₹) *"), QStringLiteral("299.00"), false,
                                  CorvaniTextField::KeyboardType::text, {}, [](const QString& t) {
                                      // An empty price and an unparseable one get different
                                      // messages; Money::typedPrice decides what counts as a
                                      // number.
                                      if (t.trimmed().isEmpty())
                                          return shownError(QStringLiteral("Price required"));
                                      return shownError(Money::typedPrice(t) ? QString() : QStringLiteral("Invalid number"));
                                  });
    _sku = new CorvaniTextField(QStringLiteral("SKU (Optional)"), QStringLiteral("Auto-generated if empty"));
    _barcode = new CorvaniTextField(QStringLiteral("Barcode / EAN"), QStringLiteral("8901234567890"));
    _description = textArea(QStringLiteral("submissionDescription"),
                            QStringLiteral("Key features, ingredients, or specifications..."), 3);
    _title->setObjectName(QStringLiteral("submissionTitle"));
    _brand->setObjectName(QStringLiteral("submissionBrand"));
    _price->setObjectName(QStringLiteral("submissionPrice"));
    _sku->setObjectName(QStringLiteral("submissionSku"));
    _barcode->setObjectName(QStringLiteral("submissionBarcode"));
    _category->setObjectName(QStringLiteral("submissionCategory"));
    // The form scrolls; the header and the buttons stay.
    auto* formBox = new QWidget;
    auto* form = new QVBoxLayout(formBox);
    form->setContentsMargins(0, 0, 8, 0);
    form->setSpacing(10);
    form->addWidget(_title);
    auto* brandRow = new QHBoxLayout;
    brandRow->addWidget(_brand);
    brandRow->addWidget(_price);
    form->addLayout(brandRow);
    auto* categoryColumn = new QVBoxLayout(_categoryRow);
    categoryColumn->setContentsMargins(0, 0, 0, 0);
    categoryColumn->addWidget(Labels::plain(QStringLiteral("Category *"), QStringLiteral("value")));
    categoryColumn->addWidget(_category);
    form->addWidget(_categoryRow);
    auto* codes = new QHBoxLayout;
    codes->addWidget(_sku);
    codes->addWidget(_barcode);
    form->addLayout(codes);
    form->addWidget(Labels::plain(QStringLiteral("Product Description"), QStringLiteral("value")));
    form->addWidget(_description);
    form->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(formBox);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);  // as tall as the form while there is room
    body()->addWidget(scroll, 1);
    // activated fires only on a user's pick, so _selected follows the user. The setCurrentIndex
    // call inside fillCategories does not change it.
    connect(_category, &QComboBox::activated, this, [this](int i) { _selected = _category->itemData(i).toLongLong(); });
    setAction([this] { return submit(); });
    // The first category is preselected before filling so fillCategories can show it. With none,
    // the row stays hidden and the categories are fetched instead, without waiting here.
    if (!_categories.empty())
        _selected = _categories.front().id;
    fillCategories();
    if (_categories.empty())
        fetchCategories();
}

void ProductSubmissionDialog::fillCategories()
{
    _category->clear();
    for (const Category& c : _categories)
        _category->addItem(c.hasName ? c.name : QStringLiteral("General"), c.id);
    // If the selected id is not among the items, findData gives -1 and the combo shows nothing
    // while _selected keeps the id.
    _category->setCurrentIndex(_selected ? _category->findData(*_selected) : -1);
    // The whole Category block, label included, is hidden while there is nothing to choose.
    _categoryRow->setVisible(!_categories.empty());
}

QCoro::Task<> ProductSubmissionDialog::fetchCategories()
{
    // The dialog deletes itself on close; if it closed during the fetch, the guard is null and no
    // member is touched.
    QPointer<ProductSubmissionDialog> self(this);
    Result<std::vector<Category>> result = co_await CommerceRepository::categories();
    if (!self)
        co_return;
    // On failure the list stays empty and the row hidden, so submit stops at the category check
    // below. categoriesLoaded is emitted either way.
    if (result) {
        _categories = result.take();
        // Only fills an empty choice, so a category already picked is kept.
        if (!_selected && !_categories.empty())
            _selected = _categories.front().id;
        fillCategories();
    }
    emit categoriesLoaded();
}

QCoro::Task<bool> ProductSubmissionDialog::submit()
{
    // The title is validated on its own line so its error shows even when the price also fails;
    // inside the && it would be skipped.
    const bool titleOk = _title->validate();
    if (!(_price->validate() && titleOk))
        co_return false;
    // Reached when no category was ever available or chosen, for example after a failed fetch.
    if (!_selected) {
        MessageBar::show(this, QStringLiteral("Please select a product category."), MessageBar::Tone::danger);
        co_return false;
    }
    // The text fields are sent trimmed. The category goes as its id under categories__id.
    Json body = Json::object();
    body["title"] = _title->text().trimmed().toStdString();
    body["brand"] = _brand->text().trimmed().toStdString();
    body["sku"] = _sku->text().trimmed().toStdString();
    body["barcode"] = _barcode->text().trimmed().toStdString();
    body["categories__id"] = *_selected;
    // The price is sent as the number plainDecimal gives, or 0 when it gives none.
    body["selling_price"] = plainDecimal(_price->text()).value_or(0);
    body["description"] = _description->toPlainText().trimmed().toStdString();
    Action::Steps steps = Action::dialogSteps(this);
    steps.successText = QStringLiteral("Custom product submitted to moderation review queue!");
    steps.errorFallback = QStringLiteral("Submission failed.");
    // An empty result leaves the dialog open and skips the callback.
    const std::optional<bool> done = co_await Action::run(this, CommerceRepository::submitCustom(std::move(body)), std::move(steps));
    if (!done)
        co_return false;
    if (_onDone)
        _onDone();
    co_return true;
}

// --- CreateCategoryDialog --------------------------------------------------------------------

CreateCategoryDialog::CreateCategoryDialog(QWidget* parent, std::function<void()> onCreated)
    : FormDialog(parent, QStringLiteral("Create Category"), QStringLiteral("Create")), _onCreated(std::move(onCreated))
{
    setObjectName(QStringLiteral("createCategoryDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Unlike the other two dialogs, this one keeps the default submit button and uses the hub's
    // orange for its header icon.
    setHeaderIcon(QStringLiteral("category"), CommerceStyle::accent);
    _name = new CorvaniTextField(QStringLiteral("Category Name *"), QStringLiteral("e.g. Beverages, Fashion, Electronics"));
    _name->setObjectName(QStringLiteral("categoryName"));
    // The description is optional and is sent as typed.
    _description = textArea(QStringLiteral("categoryDescription"), QString(), 2);
    body()->addWidget(_name);
    body()->addWidget(Labels::plain(QStringLiteral("Description (Optional)"), QStringLiteral("value")));
    body()->addWidget(_description);
    setAction([this] { return submit(); });
}

QCoro::Task<bool> CreateCategoryDialog::submit()
{
    if (_name->text().trimmed().isEmpty())
        co_return false;  // nothing happens: no message, the dialog stays
    Action::Steps steps = Action::dialogSteps(this);
    steps.tracked = parentWidget();  // the page gone, nothing is said
    steps.successText = QStringLiteral("Category created successfully.");
    steps.preferServiceMessage = true;
    steps.errorFallback = QStringLiteral("Failed to create category.");
    // The name is sent as typed; only the emptiness check above trims it.
    const std::optional<bool> done = co_await Action::run(this, CommerceRepository::createCategory(_name->text(), _description->toPlainText()),
                              std::move(steps));
    if (!done)
        co_return false;
    // Runs only after the category was created, so the caller reloads nothing on failure.
    if (_onCreated)
        _onCreated();
    co_return true;
}

}  // namespace commerce
