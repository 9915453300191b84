// Where the focus is when a dialog opens: a form in its first field, a question about a
// destructive action on its safe answer, so that Return pressed at once sends nothing harmful.
#include "features/billing/SubscriptionScreen.h"
#include "features/campaigns/CampaignsScreen.h"
#include "features/campaigns/CreateCampaignSheet.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "features/crm/CrmDialogs.h"
#include "features/crm/CrmScreen.h"
#include "features/super_admin/AdminBillingPlansView.h"
#include "features/super_admin/AdminPaymentsInvoicesView.h"
#include "features/super_admin/console/AdminContentSeoView.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Sheets.h"
#include "support/WindowInput.h"
#include "support/ScreenHarness.h"

#include <QApplication>
#include <QtTest>

// Each data row opens one dialog as the row's user and checks that the keyboard focus lands inside
// it, on the widget named in startsIn or on a widget inside it. Rows with a harmfulPost path also
// press Return and check that the dialog closed without sending that POST.
class DialogStartsTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // Opens the dialog of that row over a page of its own; nullptr when it did not open.
    QWidget* open(const QString& which)
    {
        if (which == QLatin1String("cancel subscription")) {
            auto* page = h.mountAs(new SubscriptionScreen);
            // The cancel button is clicked only after the page's status has arrived. A timeout or
            // a failed click returns nullptr, so the test fails at QVERIFY(dialog) rather than
            // somewhere later.
            if (!QTest::qWaitFor([&] { return page->status().has_value(); }, kEventWaitMs) || !h.click("cancelPlan"))
                return nullptr;
            return h.dialog();
        }
        if (which == QLatin1String("stock adjustment")) {
            QWidget* page = h.mount(new QWidget);
            // The dialog sits over a bare mounted page with fixed product values and an empty
            // callback, because only where it puts the focus is checked, never what it saves.
            auto* dialog = new commerce::StockAdjustDialog(page, QStringLiteral("prd_three"), QStringLiteral("Three"), 3, [] {});
            dialog->open();
            return dialog;
        }
        if (which == QLatin1String("product form")) {
            QWidget* page = h.mount(new QWidget);
            auto* dialog = new commerce::ProductFormDialog(page, std::nullopt, [] {});
            dialog->open();
            return dialog;
        }
        if (which == QLatin1String("create contact"))
            return h.mountLoaded(new CrmScreen, "the CRM")->_showCreateContactDialog();
        if (which == QLatin1String("new campaign")) {
            CreateCampaignSheet* sheet = h.mountLoaded(new CampaignsScreen, "the campaigns")->_showCreateCampaignSheet();
            // The sheet is returned only once it reports loaded, so the focus is not checked
            // before its fields exist.
            return QTest::qWaitFor([&] { return sheet->isLoaded(); }, kEventWaitMs) ? sheet : nullptr;
        }
        if (which == QLatin1String("publish release"))
            return h.mountLoaded(new AdminSystemGovernanceView, "governance")->publishRelease();
        if (which == QLatin1String("plan price"))
            return h.mountLoaded(new AdminBillingPlansView, "plans")->editPlan(0);
        if (which == QLatin1String("new CMS page"))
            return h.mountAs(new AdminContentSeoView)->createNewPage();
        if (which == QLatin1String("reject payment")) {
            auto* view = h.mountLoaded(new AdminPaymentsInvoicesView, "payments");
            // Tab 1 must show content before rejectPayment(0) runs, so that a row 0 exists to
            // reject.
            view->tabs()->setCurrentIndex(1);
            return QTest::qWaitFor([&] { return view->face() == DataPage::Face::content; }, kEventWaitMs) ? view->rejectPayment(0) : nullptr;
        }
        // A name matching no branch gives nullptr, which fails the test at QVERIFY(dialog).
        return nullptr;
    }

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void cleanup() { h.cleanup(); }

    void startsOnItsFirstFieldOrSafeAnswer_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<QString>("startsIn");       // the object name of the focus or of its holder
        QTest::addColumn<QByteArray>("harmfulPost");  // what Return must not send; empty: not a question
        const QByteArray vendor = ScreenHarness::kVendorEmail;
        const QByteArray admin = ScreenHarness::kAdminEmail;
        QTest::newRow("cancel subscription") << "cancel subscription" << vendor << "confirmCancel"
                                             << QByteArray("/api/vendor/billing/cancel-subscription");
        QTest::newRow("reject payment") << "reject payment" << admin << "cancelButton"
                                        << QByteArray("/api/central/manual-payments/reject/");
        QTest::newRow("stock adjustment") << "stock adjustment" << vendor << "stockQuantity" << QByteArray();
        QTest::newRow("product form") << "product form" << vendor << "productTitle" << QByteArray();
        QTest::newRow("create contact") << "create contact" << vendor << "firstName" << QByteArray();
        QTest::newRow("new campaign") << "new campaign" << vendor << "campaignTitle" << QByteArray();
        QTest::newRow("publish release") << "publish release" << admin << "releasePlatform" << QByteArray();
        QTest::newRow("plan price") << "plan price" << admin << "monthlyPrice" << QByteArray();
        QTest::newRow("new CMS page") << "new CMS page" << admin << "newPageTitle" << QByteArray();
    }
    void startsOnItsFirstFieldOrSafeAnswer()
    {
        QFETCH(QString, which);
        QFETCH(QByteArray, email);
        QFETCH(QString, startsIn);
        QFETCH(QByteArray, harmfulPost);
        // The harness is set up as the row's user, vendor or admin, before anything is mounted.
        h.init(email.constData());
        // QPointer turns null if the dialog is deleted after Return, which the check after the key
        // press accepts as closed.
        QPointer<QWidget> dialog = open(which);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QWidget* top = dialog->window();
        // The dialog's top window is activated first, because QApplication::focusWidget() reports
        // focus only in the active window.
        QApplication::setActiveWindow(top);
        QVERIFY(QTest::qWaitForWindowActive(top));
        QWidget* focus = nullptr;
        // QTRY retries because a dialog may move its focus after it shows. The assignment keeps
        // the widget that passed the check.
        QTRY_VERIFY((focus = QApplication::focusWidget()) != nullptr && dialog->isAncestorOf(focus));
        bool inPlace = false;
        // The walk runs from the focus up to the dialog, but not including it. For example, an
        // inner line edit whose holder is named stockQuantity counts as in place.
        for (QWidget* w = focus; w && w != dialog; w = w->parentWidget())
            inPlace = inPlace || w->objectName() == startsIn;
        // On failure, the message names the focused widget's object name and class.
        QVERIFY2(inPlace, qPrintable(focus->objectName() + QLatin1Char('/') + QString::fromLatin1(focus->metaObject()->className())));

        // Form rows end here because they pose no question to answer.
        if (harmfulPost.isEmpty())
            return;
        // The request log is cleared so the count covers only what Return sends.
        h.server.clearRequests();
        WindowInput::key(top, Qt::Key_Return);
        // Return answered with the safe button: the question is gone, and nothing was sent.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        // The extra 200 ms lets a POST queued while the dialog closed reach the server before the
        // count.
        QTest::qWait(200);
        QCOMPARE(h.countRequests("POST", harmfulPost), 0);
    }
};

QTEST_MAIN(DialogStartsTest)
#include "tst_dialogstarts.moc"
