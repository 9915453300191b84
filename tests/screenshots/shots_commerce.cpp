// The commerce hub: Overview, the catalogue (a table at 1280 px, cards at 700 px), the product
// form with variants and a discount, the product sheet and the stock dialog.
#include "features/commerce/CommerceScreen.h"
#include "features/commerce/dialogs/CatalogueDialogs.h"
#include "features/commerce/dialogs/CommerceSheets.h"
#include "features/commerce/dialogs/ProductDetailSheet.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "screenshots/Screenshots.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/SegmentedFilter.h"
#include "shared/controls/TabStrip.h"
#include "shared/media/ImageLoader.h"

#include <QSignalSpy>

namespace {
// Switches to the catalogue tab and waits for its content face, returning null if that never
// comes. The categories wait has its result discarded, so an empty category list still lets the
// entry go on, possibly captured before the categories arrive.
CommerceScreen* loadedCatalog(ScreenHarness& h, QWidget* page)
{
    auto* hub = static_cast<CommerceScreen*>(page);
    hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
    if (!h.waitForFace(hub->catalog(), DataPage::Face::content))
        return nullptr;
    (void)QTest::qWaitFor([&] { return !hub->categories().empty(); }, kEventWaitMs);
    return hub;
}
// Returns the row of the product with sku SRO-HNY-001, as the catalogue model's find gives it.
int honeyRow(CommerceScreen* hub)
{
    return hub->catalogueModel()->find([](const commerce::Product& p) { return p.sku() == QLatin1String("SRO-HNY-001"); });
}
}  // namespace

SCREENSHOT(QStringLiteral("commerce_overview"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) {
               // Passes once the overview page reaches its content face.
               return h.waitForFace(static_cast<CommerceScreen*>(page)->overview(), DataPage::Face::content);
           });
// The Overview's failure: the cloud-off icon in red and the message, with "Retry".
SCREENSHOT(QStringLiteral("commerce_overview_error"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) {
               // Waits for the error face rather than content; the prepare step below makes the
               // dashboard request fail before the screen opens.
               return h.waitForFace(static_cast<CommerceScreen*>(page)->overview(), DataPage::Face::error);
           },
           {{1280, 720}, {700, 720}}, ScreenHarness::kVendorEmail,
           [](ScreenHarness& h) { h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/commerce/dashboard"); });
SCREENSHOT(QStringLiteral("commerce_catalog"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) { return loadedCatalog(h, page) != nullptr; });
SCREENSHOT(QStringLiteral("commerce_product_form"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CommerceScreen* hub = loadedCatalog(h, page);
               if (!hub)
                   return false;
               // The spy is attached right after the dialog opens, and its wait result is ignored.
               // The fields are therefore filled whether or not categoriesLoaded arrives within
               // kEventWaitMs.
               commerce::ProductFormDialog* form = hub->_openAddProductDialog();
               QSignalSpy loaded(form, &commerce::ProductFormDialog::categoriesLoaded);
               loaded.wait(kEventWaitMs);
               form->titleField()->setText(QStringLiteral("Wild Forest Honey 250 g"));
               // A price of 87.5 against an MRP of 100 puts the price 12.5 below the MRP.
               form->priceField()->setText(QStringLiteral("87.5"));
               form->mrpField()->setText(QStringLiteral("100"));
               form->stockField()->setText(QStringLiteral("24"));
               // Adds two variants that share the option name Size.
               form->addVariant(QStringLiteral("Size"), QStringLiteral("250 g"));
               form->addVariant(QStringLiteral("Size"), QStringLiteral("500 g"));
               return true;
           });
SCREENSHOT(QStringLiteral("commerce_product_sheet"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CommerceScreen* hub = loadedCatalog(h, page);
               if (!hub)
                   return false;
               // The result of honeyRow is passed straight in as the row to open.
               commerce::ProductDetailSheet* sheet = hub->_openProductDetail(honeyRow(hub));
               // Passes only once the sheet's thumbnail shows an image, so the capture is not
               // taken while the image is still loading.
               return sheet && QTest::qWaitFor([&] { return sheet->thumbnail()->showsImage(); }, kEventWaitMs);
           });
SCREENSHOT(QStringLiteral("commerce_stock_dialog"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CommerceScreen* hub = loadedCatalog(h, page);
               if (!hub)
                   return false;
               // Looks up the row by sku SRO-OIL-006. _openStockDialog may return null, and that
               // fails the entry.
               const int row = hub->catalogueModel()->find(
                   [](const commerce::Product& p) { return p.sku() == QLatin1String("SRO-OIL-006"); });
               commerce::StockAdjustDialog* dialog = hub->_openStockDialog(row);
               if (!dialog)
                   return false;
               // Puts the dialog in subtract mode with a quantity of 5, so the capture shows a
               // filled adjustment.
               dialog->modes()->setCurrent(QStringLiteral("subtract"));
               dialog->quantity()->setText(QStringLiteral("5"));
               return true;
           });

namespace {
// A generic form of loadedCatalog for the other tabs: switch to `tab`, wait for tabPage(tab) to
// reach content, and return the hub or null. Unlike loadedCatalog, it does not wait for
// categories.
CommerceScreen* loadedTab(ScreenHarness& h, QWidget* page, int tab)
{
    auto* hub = static_cast<CommerceScreen*>(page);
    hub->tabs()->setCurrentIndex(tab);
    // A tab page that never reaches content within the harness wait yields null.
    return h.waitForFace(hub->tabPage(tab), DataPage::Face::content) ? hub : nullptr;
}
}  // namespace

// These tab entries differ only in the tab constant passed to loadedTab.
SCREENSHOT(QStringLiteral("commerce_orders"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) { return loadedTab(h, page, CommerceScreen::ordersTab) != nullptr; });
SCREENSHOT(QStringLiteral("commerce_payments"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) { return loadedTab(h, page, CommerceScreen::paymentsTab) != nullptr; });
SCREENSHOT(QStringLiteral("commerce_invoices"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) { return loadedTab(h, page, CommerceScreen::invoicesTab) != nullptr; });
SCREENSHOT(QStringLiteral("commerce_master"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) { return loadedTab(h, page, CommerceScreen::masterTab) != nullptr; });
SCREENSHOT(QStringLiteral("commerce_review_queue"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) { return loadedTab(h, page, CommerceScreen::reviewTab) != nullptr; });
SCREENSHOT(QStringLiteral("commerce_order_sheet"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CommerceScreen* hub = loadedTab(h, page, CommerceScreen::ordersTab);
               // Opens the first order's detail; a null result fails the entry.
               return hub && hub->_showOrderDetail(0) != nullptr;
           });
SCREENSHOT(QStringLiteral("commerce_listing_dialog"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CommerceScreen* hub = loadedTab(h, page, CommerceScreen::masterTab);
               // Opens the listing dialog from the first master-catalogue row; a null result fails
               // the entry.
               return hub && hub->_openListFromMaster(0) != nullptr;
           });
SCREENSHOT(QStringLiteral("commerce_submission_dialog"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CommerceScreen* hub = loadedTab(h, page, CommerceScreen::reviewTab);
               if (!hub)
                   return false;
               (void)QTest::qWaitFor([&] { return !hub->categories().empty(); }, kEventWaitMs);
               // The submission form's fields are filled with no further wait.
               commerce::ProductSubmissionDialog* dialog = hub->_openSubmitProductDialog();
               dialog->titleField()->setText(QStringLiteral("A2 Gir Cow Ghee 1 L"));
               dialog->brandField()->setText(QStringLiteral("Gokul Farms"));
               dialog->priceField()->setText(QStringLiteral("1650.00"));
               return true;
           });
SCREENSHOT(QStringLiteral("commerce_category_dialog"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CommerceScreen* hub = loadedCatalog(h, page);
               if (!hub)
                   return false;
               // The category dialog is filled straight away; the entry passes as soon as the name
               // is set.
               hub->_openAddCategoryDialog()->nameField()->setText(QStringLiteral("Dry Fruits & Nuts"));
               return true;
           });
SCREENSHOT(QStringLiteral("commerce_movements"), [](ScreenHarness&) -> QWidget* { return new CommerceScreen; },
           [](ScreenHarness& h, QWidget* page) {
               CommerceScreen* hub = loadedCatalog(h, page);
               if (!hub)
                   return false;
               // The movements sheet counts as ready once its inner page reaches content.
               commerce::MovementsSheet* sheet = hub->_openInventoryMovementsSheet();
               return h.waitForFace(sheet->page(), DataPage::Face::content);
           });
