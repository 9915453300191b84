/*
 * Builds the detail sheet of one catalogue product: picture, title, SKU and category, the price
 * with a struck-through MRP when the two differ, a listing switch, a stock pill, an optional
 * description and three actions. The switch runs toggle, which holds the switch at the known state
 * and shows a spinner until CommerceRepository answers. _isActive changes only when Action::run
 * returns a value. Archiving asks for confirmation first and closes the sheet when the call
 * succeeds. The stock and edit actions close this sheet and open their dialog on the anchor
 * widget, passing _onChanged through.
 */
#include "features/commerce/dialogs/ProductDetailSheet.h"

#include "features/commerce/CommerceRepository.h"
#include "features/commerce/CommerceStyle.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "shared/controls/Badge.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/Switch.h"
#include "shared/dialogs/Confirm.h"
#include "shared/media/ImageLoader.h"
#include "shared/page/Action.h"
#include "ui/theme/AppTheme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace commerce {

ProductDetailSheet::ProductDetailSheet(QWidget* anchor, Product product, std::function<void()> onChanged)
    : BottomSheet(anchor), _anchor(anchor), _product(std::move(product)), _onChanged(std::move(onChanged)),
      _isActive(_product.active), _thumbnail(new NetworkImageLabel(QSize(60, 60))), _listingIcon(new QLabel),
      _listingText(new QLabel), _switch(new Switch), _busy(new Spinner(20)), _stockPill(new StatusPill)
{
    setObjectName(QStringLiteral("productDetailSheet"));
    const Product& p = _product;

    // Picture, title, the SKU and category line, the price.
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    _thumbnail->setObjectName(QStringLiteral("productThumbnail"));
    _thumbnail->setPlaceholder(Icons::pixmap(QStringLiteral("shopping-bag"), CommerceStyle::accent, 30, devicePixelRatioF()));
    // Only http(s) addresses with a host are fetched; anything else keeps the bag.
    _thumbnail->setUrl(p.imageUrl());
    top->addWidget(_thumbnail, 0, Qt::AlignTop);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    QLabel* title = Labels::wrapped(p.titleOr(QStringLiteral("Product Details")), QStringLiteral("title"));
    title->setObjectName(QStringLiteral("productSheetTitle"));
    heading->addWidget(title);
    // A product without a SKU shows "N/A", and one without a category name shows "General".
    QLabel* line = Labels::wrapped(QStringLiteral("SKU: ") + (p.hasSku ? p.sku() : QStringLiteral("N/A"))
                                       + QStringLiteral(" • Category: ")
                                       + (p.hasCategoryName ? p.categoryName() : QStringLiteral("General")),
                                   QStringLiteral("muted"));
    line->setObjectName(QStringLiteral("productSheetLine"));
    heading->addWidget(line);
    auto* priceRow = new QHBoxLayout;
    // A missing price shows "0", and a missing MRP takes the price text, so in that case no MRP
    // label is created.
    const QString price = p.hasPrice ? p.priceText() : QStringLiteral("0");
    const QString mrp = p.hasMrp ? p.mrpText() : price;
    QLabel* priceLabel = Labels::plain(QStringLiteral("₹") + price, QStringLiteral("value"));
    priceLabel->setObjectName(QStringLiteral("productSheetPrice"));
    priceLabel->setProperty("tone", QStringLiteral("success"));
    priceRow->addWidget(priceLabel);
    // The text forms are compared: 499 and 499.0 differ, so the MRP shows.
    if (mrp != price) {
        // _mrp is created only on this branch; otherwise it stays null, and mrpLabel returns null.
        _mrp = Labels::plain(QStringLiteral("₹") + mrp, QStringLiteral("muted"));
        _mrp->setObjectName(QStringLiteral("productSheetMrp"));
        QFont struck = _mrp->font();
        struck.setStrikeOut(true);
        _mrp->setFont(struck);
        priceRow->addWidget(_mrp);
    }
    priceRow->addStretch(1);
    heading->addLayout(priceRow);
    top->addLayout(heading, 1);
    body()->addLayout(top);
    body()->addWidget(Looks::divider());

    // Listing switch.
    auto* listing = new QHBoxLayout;
    listing->addWidget(_listingIcon);
    // Plain-text format means a listing string is never interpreted as rich text.
    _listingText->setTextFormat(Qt::PlainText);
    _listingText->setObjectName(QStringLiteral("listingText"));
    listing->addWidget(_listingText, 1);
    _switch->setObjectName(QStringLiteral("listingSwitch"));
    _switch->setAccessibleName(QStringLiteral("Listing"));
    listing->addWidget(_switch);
    _busy->setObjectName(QStringLiteral("listingBusy"));
    _busy->hide();
    listing->addWidget(_busy);
    body()->addLayout(listing);
    // The connection is to clicked rather than toggled, so only user clicks reach _toggleStatus,
    // and the setChecked calls in showListing never trigger it again.
    connect(_switch, &QCheckBox::clicked, this, [this](bool on) { _toggleStatus(on); });

    auto* stockRow = new QHBoxLayout;
    stockRow->addWidget(Labels::plain(QStringLiteral("Inventory Stock"), QStringLiteral("value")), 1);
    const Shown pill = sheetStockPill(p.stock);
    _stockPill->setObjectName(QStringLiteral("sheetStockPill"));
    _stockPill->setStatus(pill.text, pill.colour);
    stockRow->addWidget(_stockPill);
    body()->addLayout(stockRow);

    // The description is trimmed, so a description that is only whitespace adds nothing. Stretch 1
    // on the scrolled label lets a long text take the spare height and scroll.
    if (const QString description = p.description().trimmed(); !description.isEmpty()) {
        QLabel* text = Labels::longForm(description, QStringLiteral("muted"));
        text->setObjectName(QStringLiteral("productSheetDescription"));
        body()->addWidget(Labels::scrolled(text), 1);
    }

    auto* actions = new QHBoxLayout;
    auto* adjust = new QPushButton(Icons::icon(QStringLiteral("box"), Palette::info, 18), QStringLiteral("Adjust Stock"));
    adjust->setObjectName(QStringLiteral("sheetAdjustStock"));
    connect(adjust, &QPushButton::clicked, this, [this] { openStockDialog(); });
    auto* edit = new QPushButton(Icons::icon(QStringLiteral("edit"), CommerceStyle::accent, 18), QStringLiteral("Edit Product"));
    edit->setObjectName(QStringLiteral("sheetEditProduct"));
    Looks::setTonal(edit);
    connect(edit, &QPushButton::clicked, this, [this] { openProductForm(); });
    auto* archiveButton = new QToolButton;
    archiveButton->setObjectName(QStringLiteral("sheetArchive"));
    archiveButton->setIcon(Icons::icon(QStringLiteral("trash"), Palette::danger, 18));
    archiveButton->setToolTip(QStringLiteral("Archive Product"));
    archiveButton->setAccessibleName(QStringLiteral("Archive Product"));
    connect(archiveButton, &QToolButton::clicked, this, [this] { _archiveProduct(); });
    actions->addWidget(adjust, 1);
    actions->addWidget(edit, 1);
    actions->addWidget(archiveButton);
    body()->addLayout(actions);
    showListing();
}

void ProductDetailSheet::showListing()
{
    // showListing is the one place that makes the icon, the text, its tone and the switch agree
    // with _isActive. It runs at construction, in the reload step and after a successful toggle.
    _listingIcon->setPixmap(Icons::pixmap(_isActive ? QStringLiteral("check-circle") : QStringLiteral("pause"),
                                          _isActive ? Palette::confirm : Palette::muted, 20, devicePixelRatioF()));
    _listingText->setText(_isActive ? QStringLiteral("Listing Active (Available)") : QStringLiteral("Listing Inactive (Hidden)"));
    _listingText->setProperty("tone", _isActive ? QStringLiteral("success") : QStringLiteral("muted"));
    _switch->setChecked(_isActive);
}

// The returned task is not kept; the coroutine runs until its first suspension and resumes by
// itself when the request finishes.
void ProductDetailSheet::_toggleStatus(bool value) { toggle(value); }

QCoro::Task<> ProductDetailSheet::toggle(bool value)
{
    _switch->setChecked(_isActive);  // the switch moves only once the service agrees
    // The switch is swapped for the spinner for as long as the request runs, and the reload step
    // swaps them back.
    _switch->hide();
    _busy->show();
    Action::Steps steps;
    steps.dropWhenHidden = true;
    // For example, turning the listing on gives "Product status updated to ACTIVE.".
    steps.successText = QStringLiteral("Product status updated to %1.").arg(value ? QStringLiteral("ACTIVE")
                                                                                  : QStringLiteral("INACTIVE"));
    steps.preferServiceMessage = true;
    steps.errorFallback = QStringLiteral("Failed to update status.");
    // Either way the switch comes back, showing the state the service holds.
    steps.reloadOnFailure = true;
    steps.reload = [this] {
        _busy->hide();
        _switch->show();
        showListing();
    };
    const std::optional<bool> done =
        co_await Action::run(this, CommerceRepository::toggleStatus(_product.uid(), value), std::move(steps));
    // An empty result leaves _isActive as it was and skips the caller's callback.
    if (!done)
        co_return;
    _isActive = value;
    showListing();
    if (_onChanged)
        _onChanged();
}

void ProductDetailSheet::_archiveProduct()
{
    // Anything but "Archive" sends nothing; no answer comes once the sheet is gone.
    Confirm::ask(this,
                 {.title = QStringLiteral("Archive Product"),
                  .message = QStringLiteral("Are you sure you want to archive \"%1\"? It will no longer appear in customer catalogs.")
                                 .arg(_product.titleOr(QStringLiteral("this product"))),
                  .confirmText = QStringLiteral("Archive"),
                  .destructive = true},
                 [this](bool confirmed) {
                     if (confirmed)
                         archive();
                 });
}

QCoro::Task<> ProductDetailSheet::archive()
{
    Action::Steps steps;
    steps.dropWhenHidden = true;
    steps.successText = QStringLiteral("Product archived successfully.");
    steps.successTone = MessageBar::Tone::plain;
    // The success bar is placed on the anchor because this sheet is dismissed when the archive
    // succeeds.
    steps.successBarOn = _anchor;
    steps.errorFallback = QStringLiteral("Failed to archive product.");
    // Unlike toggle, here the caller's callback itself serves as the reload step.
    steps.reload = _onChanged;
    const std::optional<bool> done = co_await Action::run(this, CommerceRepository::archiveProduct(_product.uid()), std::move(steps));
    if (done)
        dismiss();
}

StockAdjustDialog* ProductDetailSheet::openStockDialog()
{
    QWidget* anchor = _anchor;
    // _anchor is a QPointer, so once the anchor widget is gone nothing opens and null is returned.
    if (!anchor)
        return nullptr;
    // The dialog is parented to the anchor rather than to this sheet, so dismissing the sheet
    // first leaves the dialog standing on its own.
    dismiss();
    // The stock passed in is the count the sheet was opened with.
    auto* dialog = new StockAdjustDialog(anchor, _product.uid(), _product.title(), _product.stock, _onChanged);
    dialog->open();
    return dialog;
}

ProductFormDialog* ProductDetailSheet::openProductForm()
{
    QWidget* anchor = _anchor;
    if (!anchor)
        return nullptr;
    dismiss();
    // The product is passed as it was when the sheet opened, so the form does not reflect a
    // listing toggle made since then.
    auto* dialog = new ProductFormDialog(anchor, _product, _onChanged);
    dialog->open();
    return dialog;
}

}  // namespace commerce
