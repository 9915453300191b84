// What the theme lays out, measured once the style sheet and the screen's load are applied: a
// dialog's two buttons, multi-line fields, dividers, the recommended plan's card, the templates'
// chips at a narrow width, the commerce hub's own accent on a selected segment, dialogs on the
// theme's surface, date and time fields in a text field's box, and the drop-down items that
// cannot be chosen.
#include "features/ai_agents/AiAgentsScreen.h"
#include "features/billing/CashfreeCheckoutDialog.h"
#include "features/campaigns/CampaignsScreen.h"
#include "features/campaigns/CreateCampaignSheet.h"
#include "features/follow_ups/FollowUpsScreen.h"
#include "features/super_admin/AdminPaymentsInvoicesView.h"
#include "features/super_admin/AdminVendorsView.h"
#include "features/super_admin/VendorCards.h"
#include "features/billing/OfflinePaymentDialog.h"
#include "features/billing/SubscriptionScreen.h"
#include "features/commerce/CommerceScreen.h"
#include "features/commerce/dialogs/CatalogueDialogs.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "features/support/HelpSupportScreen.h"
#include "features/templates/TemplatesScreen.h"
#include "features/whatsapp/screens/WhatsAppPhoneNumbersDialog.h"
#include "features/workflows/WorkflowEditorDialog.h"
#include "features/workflows/WorkflowsScreen.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/SegmentedFilter.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "features/SaveScreenshot.h"
#include "support/Pixels.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"
#include "ui/theme/AppTheme.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>

class ThemeFitTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    CommerceScreen* catalogue()
    {
        auto* hub = h.mountAs(new CommerceScreen);
        hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
        if (!h.waitForFace(hub->catalog(), DataPage::Face::content))
            return nullptr;
        (void)QTest::qWaitFor([&] { return !hub->categories().empty(); });
        return hub;
    }

    // Opens the form dialog of that row the way its screen does; nullptr when it did not open.
    FormDialog* openForm(const QString& which)
    {
        if (which == QLatin1String("ticket")) {
            h.mountAs(new HelpSupportScreen);
            return h.click(QStringLiteral("openTicket")) ? qobject_cast<FormDialog*>(h.dialog()) : nullptr;
        }
        CommerceScreen* hub = catalogue();
        if (!hub)
            return nullptr;
        if (which == QLatin1String("product"))
            return hub->_openAddProductDialog();
        if (which == QLatin1String("category"))
            return hub->_openAddCategoryDialog();
        if (which == QLatin1String("stock"))
            return hub->_openStockDialog(0);
        return nullptr;
    }

    // Opens the screen or dialog that holds the multi-line field of that row, loaded.
    QPlainTextEdit* openField(const QString& which)
    {
        if (which == QLatin1String("offline payment remarks")) {
            QWidget* host = h.mount(new QWidget);
            auto* dialog = new OfflinePaymentDialog(Json{{"uid", "plan_growth"}, {"name", "Growth"}, {"price", 2499}}, [] {}, host);
            dialog->show();
            if (!QTest::qWaitFor([dialog] { return !dialog->isLoading(); }))
                return nullptr;
            return h.find<QPlainTextEdit>(QStringLiteral("remarksField"));
        }
        if (which == QLatin1String("business description")) {
            h.mount(new QWidget);
            QPointer<WhatsAppPhoneNumbersDialog> dialog = WhatsAppPhoneNumbersDialog::show(h.window.get(), [] {});
            if (!QTest::qWaitFor([&] { return dialog && dialog->findChild<QWidget*>("numbersList")->isVisible(); }))
                return nullptr;
            dialog->findChild<QTabBar*>("profileTabs")->setCurrentIndex(1);
            return h.waitFor<QPlainTextEdit>(QStringLiteral("descriptionField"));
        }
        if (which == QLatin1String("agent description")) {
            auto* page = h.mountAs(new AiAgentsScreen);
            if (!h.waitForFace(page, DataPage::Face::content) || !h.waitFor(QStringLiteral("agentConfigure_support")) ||
                !h.click(QStringLiteral("agentConfigure_support")))
                return nullptr;
            return h.waitFor<QPlainTextEdit>(QStringLiteral("configureDescription"));
        }
        return nullptr;
    }

    // The one-pixel-high lines across most of `box`'s width among its children.
    static QList<QFrame*> linesIn(QWidget* box)
    {
        QList<QFrame*> lines;
        for (QFrame* frame : box->findChildren<QFrame*>())
            if (frame->isVisibleTo(box) && frame->height() <= 3 && frame->width() > box->width() / 2)
                lines << frame;
        return lines;
    }

    // The vendor list's question for a vendor whose status allows `action`, asked as its card's
    // button asks it.
    QDialog* askAboutVendor(VendorAction action, int width)
    {
        h.init(ScreenHarness::kAdminEmail);
        auto* view = h.mountLoaded(new AdminVendorsView, "the vendors", width);
        const int row = view->model()->find([action](const VendorAccount& v) {
            return action == VendorAction::approve ? (v.status == 2 || v.status == 3) : v.status == 1;
        });
        if (row < 0)
            return nullptr;
        view->runAction(row, action);
        return h.dialog();
    }

    // Opens the dialog of that row as its screen does; nullptr when it did not open.
    QDialog* openDialog(const QString& which, int width = 1280)
    {
        if (which == QLatin1String("numbers") || which == QLatin1String("business profile")) {
            h.mount(new QWidget, width);
            QPointer<WhatsAppPhoneNumbersDialog> dialog = WhatsAppPhoneNumbersDialog::show(h.window.get(), [] {});
            if (!QTest::qWaitFor([&] { return dialog && dialog->findChild<QWidget*>("numbersList")->isVisible(); }))
                return nullptr;
            if (which == QLatin1String("business profile"))
                dialog->findChild<QTabBar*>("profileTabs")->setCurrentIndex(1);
            return dialog;
        }
        if (which == QLatin1String("checkout") || which == QLatin1String("offline payment")) {
            auto* page = h.mountAs(new SubscriptionScreen, width);
            page->tabs()->setCurrentIndex(SubscriptionScreen::plansTab);
            if (!QTest::qWaitFor([&] { return page->plans().size() == 3; }) || !h.click(QStringLiteral("upgrade_Enterprise")) ||
                !h.sheet() || !h.click(which == QLatin1String("checkout") ? QStringLiteral("payOnline") : QStringLiteral("payOffline")))
                return nullptr;
            return h.dialog();
        }
        if (which == QLatin1String("cancel subscription")) {
            auto* page = h.mountAs(new SubscriptionScreen, width);
            if (!QTest::qWaitFor([&] { return page->status().has_value(); }) || !h.click(QStringLiteral("cancelPlan")))
                return nullptr;
            return h.dialog();
        }
        if (which == QLatin1String("approve vendor"))
            return askAboutVendor(VendorAction::approve, width);
        if (which == QLatin1String("suspend vendor"))
            return askAboutVendor(VendorAction::suspend, width);
        if (which == QLatin1String("approve payment")) {
            h.init(ScreenHarness::kAdminEmail);
            auto* view = h.mountLoaded(new AdminPaymentsInvoicesView, "the payments", width);
            view->tabs()->setCurrentIndex(1);
            QPushButton* approve = h.waitFor<QPushButton>(QStringLiteral("approvePayment"));
            if (!approve)
                return nullptr;
            WindowInput::click(approve, approve->rect().center());
            return h.dialog();
        }
        return nullptr;
    }

    // The date or time field of that row, with a text field beside it in the same form.
    std::pair<QDateTimeEdit*, QLineEdit*> openDateField(const QString& which, int width)
    {
        if (which.startsWith(QLatin1String("campaign"))) {
            auto* screen = h.mountLoaded(new CampaignsScreen, "the campaigns", width);
            CreateCampaignSheet* sheet = screen->_showCreateCampaignSheet();
            if (!QTest::qWaitFor([&] { return sheet->isLoaded(); }))
                return {};
            WindowInput::click(sheet->sendNow(), QPoint(10, sheet->sendNow()->height() / 2));
            if (!QTest::qWaitFor([&] { return !sheet->sendNow()->isChecked(); }))
                return {};
            const QString name = which.endsWith(QLatin1String("time")) ? QStringLiteral("campaignTime") : QStringLiteral("campaignDate");
            return {h.waitFor<QDateTimeEdit>(name), sheet->titleField()};
        }
        if (which == QLatin1String("follow-up date")) {
            auto* screen = h.mountLoaded(new FollowUpsScreen, "the follow-ups", width);
            auto* dialog = screen->_showCreateDialog();
            auto* field = h.waitFor<QWidget>(QStringLiteral("scheduledDate"));
            return {field ? field->findChild<QDateTimeEdit*>() : nullptr, dialog ? dialog->task() : nullptr};
        }
        if (which == QLatin1String("offline payment date")) {
            QDialog* dialog = openDialog(QStringLiteral("offline payment"), width);
            if (!dialog || !h.waitFor(QStringLiteral("utrField")))
                return {};
            return {h.find<QDateTimeEdit>(QStringLiteral("transferDate")), h.find<QLineEdit>(QStringLiteral("utrField"))};
        }
        return {};
    }

private slots:
    void initTestCase() { h.initTestCase(); }
    void init() { h.init(); }
    void cleanup() { h.cleanup(); }

    // A dialog's primary button is as high as the Cancel beside it: 50 px, padding included.
    void primaryButtonMatchesCancel_data()
    {
        QTest::addColumn<QString>("which");
        for (const char* which : {"product", "category", "stock", "ticket"})
            QTest::newRow(which) << QString::fromLatin1(which);
    }
    void primaryButtonMatchesCancel()
    {
        QFETCH(QString, which);
        QPointer<FormDialog> dialog = openForm(which);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QPushButton* submit = dialog->submitRow()->submitButton();
        QPushButton* cancel = dialog->submitRow()->cancelButton();
        QTRY_VERIFY(submit->isVisible() && cancel->isVisible());
        QTRY_COMPARE(submit->height(), cancel->height());
        QCOMPARE(submit->height(), Metrics::buttonMinHeight);
        QCOMPARE(submit->geometry().center().y(), cancel->geometry().center().y());
    }

    // A multi-line field shows its number of whole lines in the font the style gives it: lines
    // of text that many fill it without scrolling, one more scrolls.
    void multiLineFieldHoldsItsLines_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("lines");
        QTest::newRow("offline payment remarks") << "offline payment remarks" << 2;
        QTest::newRow("business description") << "business description" << 2;
        QTest::newRow("agent description") << "agent description" << 2;
    }
    void multiLineFieldHoldsItsLines()
    {
        QFETCH(QString, which);
        QFETCH(int, lines);
        QPointer<QPlainTextEdit> field = openField(which);
        QVERIFY(field);
        QTRY_VERIFY(field->isVisible());
        const QFontMetrics metrics(field->font());
        const int margins = 2 * qCeil(field->document()->documentMargin());
        const auto sizes = [&] {
            return QStringLiteral("viewport %1 high, lines of %2, margins %3")
                .arg(field->viewport()->height()).arg(metrics.lineSpacing()).arg(margins);
        };
        // Settled: a loaded text longer than the field shows its vertical scroll bar.
        QTRY_VERIFY2(field->viewport()->height() >= lines * metrics.lineSpacing() + margins, qPrintable(sizes()));

        const QStringList words{QStringLiteral("Sunrise gypsy"), QStringLiteral("Quality jam"), QStringLiteral("Organic yogurt")};
        field->setPlainText(words.mid(0, lines).join(QLatin1Char('\n')));
        QTRY_COMPARE(field->verticalScrollBar()->maximum(), 0);
        QVERIFY2(field->cursorRect(QTextCursor(field->document()->lastBlock())).bottom() < field->viewport()->height(),
                 qPrintable(sizes()));
        field->clearFocus();  // no caret in the pictures
        const QImage held = field->grab().toImage();
        field->setPlainText(words.mid(0, lines + 1).join(QLatin1Char('\n')));
        QTRY_VERIFY2(field->verticalScrollBar()->maximum() > 0, qPrintable(sizes()));
        // Scrolled to its top, nothing of the line past them shows: the field is that many
        // lines high, not a part of one more.
        QCOMPARE(field->verticalScrollBar()->value(), 0);
        const QImage over = field->grab().toImage();
        // Left of where the scroll bar came.
        const int wide = qRound(field->verticalScrollBar()->mapTo(field, QPoint()).x() * over.devicePixelRatio());
        QCOMPARE(over.height(), held.height());
        for (int y = 0; y < held.height(); ++y)
            for (int x = 0; x < wide; ++x)
                QVERIFY2(held.pixel(x, y) == over.pixel(x, y),
                         qPrintable(QStringLiteral("the next line shows at %1,%2; %3").arg(x).arg(y).arg(sizes())));
    }

    // Dividers are drawn in the theme's divider colour, not in the text's.
    void dividerTakesTheDividerColour_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("help FAQ") << "help FAQ";
        QTest::newRow("workflow editor") << "workflow editor";
    }
    void dividerTakesTheDividerColour()
    {
        QFETCH(QString, which);
        QWidget* box = nullptr;
        if (which == QLatin1String("help FAQ")) {
            h.mountAs(new HelpSupportScreen);
            box = h.waitFor(QStringLiteral("faqCard"));
        } else {
            auto* screen = h.mountLoaded(new WorkflowsScreen, "the workflows");
            box = screen->openEditor(std::nullopt);
        }
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        const QList<QFrame*> lines = linesIn(box);
        QVERIFY(!lines.isEmpty());
        for (QFrame* line : lines) {
            const QPoint middle = line->mapTo(box, QPoint(line->width() / 2, line->height() / 2));
            QCOMPARE(Pixels::at(box, middle), AppTheme::lightTheme().border);
        }
    }

    // The recommended plan's card stands out by a green border twice as wide as an ordinary
    // card's grey one.
    void recommendedPlanHasAGreenBorder()
    {
        auto* page = h.mountAs(new SubscriptionScreen);
        page->tabs()->setCurrentIndex(SubscriptionScreen::plansTab);
        QTRY_COMPARE(int(page->plans().size()), 3);
        QWidget* recommended = h.find(QStringLiteral("planCard_Enterprise"));
        QWidget* ordinary = h.find(QStringLiteral("planCard_Starter"));
        QVERIFY(recommended && ordinary);
        const QColor green = AppTheme::lightTheme().primary;
        QCOMPARE(Pixels::at(recommended, QPoint(0, recommended->height() / 2)), green);
        QCOMPARE(Pixels::at(recommended, QPoint(1, recommended->height() / 2)), green);
        QCOMPARE(Pixels::at(recommended, QPoint(2, recommended->height() / 2)), AppTheme::lightTheme().surface);
        QCOMPARE(Pixels::at(ordinary, QPoint(0, ordinary->height() / 2)), AppTheme::lightTheme().border);
        QCOMPARE(Pixels::at(ordinary, QPoint(1, ordinary->height() / 2)), AppTheme::lightTheme().surface);
    }

    // Every category and status chip is in sight inside the page, with no scroll bar beside
    // them; on a wide page both sets share one line.
    void templateChipsStayInSight_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("700") << 700 << false;
        QTest::newRow("1280") << 1280 << true;
    }
    void templateChipsStayInSight()
    {
        QFETCH(int, width);
        QFETCH(bool, oneLine);
        auto* page = h.mountLoaded(new TemplatesScreen, "the templates", width);
        QWidget* chips = h.find(QStringLiteral("templateChips"));
        QVERIFY(chips);
        QList<QPushButton*> shown;
        for (QPushButton* chip : chips->findChildren<QPushButton*>())
            if (chip->objectName().startsWith(QLatin1String("chip_")) && chip->isVisibleTo(page))
                shown << chip;
        QCOMPARE(shown.size(), 8);
        for (QPushButton* chip : shown) {
            const QRect at(chip->mapTo(page, QPoint()), chip->size());
            QVERIFY2(page->rect().contains(at), qPrintable(QStringLiteral("%1 at %2,%3 %4 wide in a page %5 wide")
                                                                .arg(chip->text()).arg(at.x()).arg(at.y()).arg(at.width()).arg(page->width())));
            QCOMPARE(chip->visibleRegion().boundingRect(), chip->rect());
        }
        for (QScrollBar* bar : page->findChildren<QScrollBar*>())
            QVERIFY2(bar->orientation() == Qt::Vertical || !bar->isVisibleTo(page), "a horizontal scroll bar shows");
        const int lastCategory = shown[3]->mapTo(page, QPoint()).y();
        const int firstStatus = shown[4]->mapTo(page, QPoint()).y();
        QCOMPARE(firstStatus == lastCategory, oneLine);
    }

    // Inside the commerce hub a selected segment takes the hub's orange; elsewhere the theme's
    // own green.
    void selectedSegmentTakesThePageAccent_data()
    {
        QTest::addColumn<bool>("inHub");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("commerce hub") << true << Palette::commerceAccent;
        QTest::newRow("elsewhere") << false << Palette::accent;
    }
    void selectedSegmentTakesThePageAccent()
    {
        QFETCH(bool, inHub);
        QFETCH(QColor, colour);
        QPointer<FormDialog> dialog;
        if (inHub) {
            CommerceScreen* hub = catalogue();
            QVERIFY(hub);
            dialog = hub->_openStockDialog(0);
        } else {
            QWidget* page = h.mount(new QWidget);
            dialog = new commerce::StockAdjustDialog(page, QStringLiteral("prd_three"), QStringLiteral("Three"), 3, [] {});
            dialog->open();
        }
        QVERIFY(dialog);
        auto* modes = dialog->findChild<SegmentedFilter*>(QStringLiteral("adjustmentMode"));
        QVERIFY(modes);
        QPushButton* add = modes->segment(QStringLiteral("add"));
        QTRY_VERIFY(add->isVisible());
        WindowInput::click(add, add->rect().center());
        QTRY_VERIFY(add->isChecked());
        QCOMPARE(Pixels::fill(add), colour);
        QCOMPARE(Pixels::fill(modes->segment(QStringLiteral("set"))), AppTheme::lightTheme().surface);
    }
    // Every dialog stands on the theme's surface, whatever opened it.
    void dialogTakesTheSurface_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("width");
        for (const char* which : {"numbers", "business profile", "checkout", "offline payment", "cancel subscription",
                                  "approve vendor", "suspend vendor", "approve payment"})
            for (int width : {1280, 700})
                QTest::addRow("%s %d", which, width) << QString::fromLatin1(which) << width;
    }
    void dialogTakesTheSurface()
    {
        QFETCH(QString, which);
        QFETCH(int, width);
        QPointer<QDialog> dialog = openDialog(which, width);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QTest::qWait(50);  // the load's faces settle
        const QColor surface = AppTheme::lightTheme().surface;
        for (const QPoint at : {QPoint(3, 3), QPoint(3, dialog->height() - 4), QPoint(dialog->width() - 4, dialog->height() / 2)})
            QCOMPARE(Pixels::at(dialog, at), surface);
        saveScreenshot(dialog, QStringLiteral("dialog_%1_%2x720").arg(QString(which).replace(QLatin1Char(' '), QLatin1Char('_'))).arg(width));
    }

    // A date or time field is a text field's box: as high, in the field's fill, border and
    // rounding, its drop-down on the fill (no platform button in the corner) and its calendar
    // in the theme's colours.
    void dateFieldIsATextFieldsBox_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("width");
        for (const char* which : {"campaign date", "campaign time", "follow-up date", "offline payment date"})
            for (int width : {1280, 700})
                QTest::addRow("%s %d", which, width) << QString::fromLatin1(which) << width;
    }
    void dateFieldIsATextFieldsBox()
    {
        QFETCH(QString, which);
        QFETCH(int, width);
        const auto [field, text] = openDateField(which, width);
        QVERIFY(field && text);
        QTRY_VERIFY(field->isVisible() && text->isVisible());
        QTest::qWait(50);
        saveScreenshot(field->window(), QStringLiteral("date_field_%1_%2x720").arg(QString(which).replace(QLatin1Char(' '), QLatin1Char('_'))).arg(width));
        QCOMPARE(field->height(), text->height());
        const ThemeData theme = AppTheme::lightTheme();
        QCOMPARE(Pixels::at(field, QPoint(0, field->height() / 2)), theme.fieldBorder);
        QCOMPARE(Pixels::at(field, QPoint(field->width() - 1, field->height() / 2)), theme.fieldBorder);
        QCOMPARE(Pixels::at(field, QPoint(6, 6)), theme.fieldFill);
        QCOMPARE(Pixels::at(field, QPoint(field->width() - 6, 6)), theme.fieldFill);
        QCOMPARE(Pixels::at(field, QPoint(field->width() - 6, field->height() - 7)), theme.fieldFill);
        // Rounded: the very corner is not the border's.
        QVERIFY(Pixels::at(field, QPoint(0, 0)) != theme.fieldBorder);
        if (!field->calendarPopup())
            return;
        WindowInput::click(field, QPoint(field->width() - 14, field->height() / 2));
        QCalendarWidget* calendar = field->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        QVERIFY(bar);
        QCOMPARE(Pixels::at(bar, QPoint(2, bar->height() / 2)), theme.surface);
        WindowInput::key(calendar, Qt::Key_Escape);
        QTRY_VERIFY(!calendar->isVisible());
    }

    // The workflow editor's trigger sources that cannot be chosen are written in grey, the others
    // in the text's colour.
    void unavailableTriggersAreGrey()
    {
        auto* screen = h.mountLoaded(new WorkflowsScreen, "the workflows");
        QWidget* editor = screen->openEditor(std::nullopt);
        QVERIFY(editor);
        auto* box = h.waitFor<QComboBox>(QStringLiteral("triggerBox"));
        QVERIFY(box);
        box->setFocus(Qt::TabFocusReason);
        WindowInput::key(box, Qt::Key_F4);
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        const QImage picture = list->viewport()->grab().toImage();
        const qreal ratio = picture.devicePixelRatio();
        // The darkest pixel of a row: the colour its words are written in.
        const auto ink = [&](int row) {
            const QRect at = list->visualRect(box->model()->index(row, 0));
            QColor darkest = Qt::white;
            for (int y = at.top(); y <= at.bottom(); ++y)
                for (int x = at.left(); x <= at.right(); ++x) {
                    const QColor c = picture.pixelColor(QPoint(qRound(x * ratio), qRound(y * ratio)));
                    if (c.lightness() < darkest.lightness())
                        darkest = c;
                }
            return darkest;
        };
        for (int row = 0; row < box->count(); ++row) {
            const bool selectable = box->model()->flags(box->model()->index(row, 0)) & Qt::ItemIsEnabled;
            const QColor written = ink(row);
            if (selectable)
                QVERIFY2(written.lightness() <= Palette::muted.lightness(), qPrintable(box->itemText(row) + written.name()));
            else
                QVERIFY2(written.lightness() >= Palette::mutedLight.lightness() - 8, qPrintable(box->itemText(row) + written.name()));
        }
        QCOMPARE(box->count(), 6);
        WindowInput::key(list, Qt::Key_Escape);
    }
};

QTEST_MAIN(ThemeFitTest)
#include "tst_themefit.moc"
