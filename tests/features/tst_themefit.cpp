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
#include "features/instagram/InstagramScreen.h"
#include "features/super_admin/AdminPaymentsInvoicesView.h"
#include "features/super_admin/AdminVendorsView.h"
#include "features/super_admin/VendorCards.h"
#include "features/billing/OfflinePaymentDialog.h"
#include "features/billing/SubscriptionScreen.h"
#include "features/settings/SettingsScreen.h"
#include "shared/controls/MessageBar.h"
#include "features/commerce/CommerceScreen.h"
#include "features/commerce/dialogs/CatalogueDialogs.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "features/support/HelpSupportScreen.h"
#include "features/templates/TemplatesScreen.h"
#include "features/whatsapp/screens/WhatsAppPhoneNumbersDialog.h"
#include "features/workflows/WorkflowEditorDialog.h"
#include "features/workflows/WorkflowsScreen.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/SegmentedFilter.h"
#include "shared/controls/Switch.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "features/SaveScreenshot.h"
#include "support/Pixels.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>

class ThemeFitTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // Scrolled to as the user does: the page that holds `widget` brings it to its foot.
    static void scrollIntoView(QWidget* widget)
    {
        for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
                scroll->ensureWidgetVisible(widget, 0, 0);
                return;
            }
    }

    CommerceScreen* catalogue()
    {
        auto* hub = h.mountAs(new CommerceScreen);
        hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
        if (!h.waitForFace(hub->catalog(), DataPage::Face::content))
            return nullptr;
        (void)QTest::qWaitFor([&] { return !hub->categories().empty(); }, kEventWaitMs);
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
            if (!QTest::qWaitFor([dialog] { return !dialog->isLoading(); }, kEventWaitMs))
                return nullptr;
            return h.find<QPlainTextEdit>(QStringLiteral("remarksField"));
        }
        if (which == QLatin1String("business description")) {
            h.mount(new QWidget);
            QPointer<WhatsAppPhoneNumbersDialog> dialog = WhatsAppPhoneNumbersDialog::show(h.window.get(), [] {});
            if (!QTest::qWaitFor([&] { return dialog && dialog->findChild<QWidget*>("numbersList")->isVisible(); }, kEventWaitMs))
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
            if (!QTest::qWaitFor([&] { return dialog && dialog->findChild<QWidget*>("numbersList")->isVisible(); }, kEventWaitMs))
                return nullptr;
            if (which == QLatin1String("business profile"))
                dialog->findChild<QTabBar*>("profileTabs")->setCurrentIndex(1);
            return dialog;
        }
        if (which == QLatin1String("checkout") || which == QLatin1String("offline payment")) {
            auto* page = h.mountAs(new SubscriptionScreen, width);
            page->tabs()->setCurrentIndex(SubscriptionScreen::plansTab);
            if (!QTest::qWaitFor([&] { return page->plans().size() == 3; }, kEventWaitMs) || !h.click(QStringLiteral("upgrade_Enterprise")) ||
                !h.sheet() || !h.click(which == QLatin1String("checkout") ? QStringLiteral("payOnline") : QStringLiteral("payOffline")))
                return nullptr;
            return h.dialog();
        }
        if (which == QLatin1String("cancel subscription")) {
            auto* page = h.mountAs(new SubscriptionScreen, width);
            if (!QTest::qWaitFor([&] { return page->status().has_value(); }, kEventWaitMs) || !h.click(QStringLiteral("cancelPlan")))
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
            if (!QTest::qWaitFor([&] { return sheet->isLoaded(); }, kEventWaitMs))
                return {};
            WindowInput::click(sheet->sendNow(), QPoint(10, sheet->sendNow()->height() / 2));
            if (!QTest::qWaitFor([&] { return !sheet->sendNow()->isChecked(); }, kEventWaitMs))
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
        // A field below the fold of a scrolling form is scrolled to first, as the user does;
        // otherwise the click lands beneath the form's viewport.
        for (QWidget* up = field->parentWidget(); up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                WindowInput::wheel(scroll->viewport(), scroll->viewport()->rect().center(), -10);
                QTRY_VERIFY(scroll->viewport()->rect().contains(QRect(field->mapTo(scroll->viewport(), QPoint()), field->size())));
                break;
            }
        WindowInput::click(field, QPoint(field->width() - 14, field->height() / 2));
        QCalendarWidget* calendar = field->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        QVERIFY(bar);
        QCOMPARE(Pixels::at(bar, QPoint(2, bar->height() / 2)), theme.surface);
        WindowInput::key(calendar, Qt::Key_Escape);
        QTRY_VERIFY(!calendar->isVisible());
    }

    // A switch that is on shows its colour: on the AI agents' cards each section's own, on the
    // engine tab and in the sheets the page's violet, on the Instagram rules the page's pink.
    void switchTakesItsColour_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("width");
        QTest::addColumn<QColor>("colour");
        const struct {
            const char* which;
            QColor colour;
        } rows[] = {{"agentSwitch_sales", Palette::accent},     {"agentSwitch_support", Palette::info},
                    {"agentSwitch_product", Palette::amber},    {"agentSwitch_general", Palette::violet},
                    {"agentSwitch_vip", Palette::violet},       {"engineEnabled", Palette::violet},
                    {"configureActive", Palette::violet},      {"ruleSwitch", Palette::instagram}};
        for (const auto& row : rows)
            for (int width : {1280, 700})
                QTest::addRow("%s %d", row.which, width) << QString::fromLatin1(row.which) << width << row.colour;
    }
    void switchTakesItsColour()
    {
        QFETCH(QString, which);
        QFETCH(int, width);
        QFETCH(QColor, colour);
        Switch* on = nullptr;
        if (which == QLatin1String("ruleSwitch")) {
            Json& rules = h.server.collection(1, "instagram_rules");
            QVERIFY(rules.is_array() && !rules.empty());
            rules[0]["is_active"] = true;
            const QString id = QString::number(rules[0].at("_id").get<long long>());
            auto* page = h.mountAs(new InstagramScreen, width);
            QVERIFY(h.waitForFace(page, DataPage::Face::content));
            QTest::mouseClick(page->tabs(), Qt::LeftButton, {}, page->tabs()->tabRect(2).center());
            on = h.waitFor<Switch>(QStringLiteral("ruleSwitch_") + id);
        } else {
            Json& store = h.server.workspace(1)["ai_agents"];
            store["sections"] = Json::object();
            for (const char* key : {"sales", "support", "product", "general", "vip"})
                store["sections"][key] = Json{{"is_active", true}};
            store["engine"]["is_enabled"] = true;
            auto* page = h.mountAs(new AiAgentsScreen, width);
            QVERIFY(h.waitForFace(page, DataPage::Face::content));
            QVERIFY(h.waitFor(QStringLiteral("agentSwitch_sales")));
            if (which == QLatin1String("engineEnabled"))
                QTest::mouseClick(page->tabs(), Qt::LeftButton, {}, page->tabs()->tabRect(1).center());
            else if (which == QLatin1String("configureActive"))
                QVERIFY(h.click(QStringLiteral("agentConfigure_sales")));
            on = h.waitFor<Switch>(which);
        }
        QVERIFY(on);
        QTRY_VERIFY(on->isVisible() && on->isChecked());
        QTest::qWait(50);  // the sheet settles in place
        saveScreenshot(on->window(), QStringLiteral("switch_%1_%2x720").arg(which).arg(width));
        QCOMPARE(Pixels::at(on, QPoint(8, on->height() / 2)), colour);
    }

    // Inside the commerce hub the accent is orange where the kit marks a choice: a list's card
    // chosen or holding the focus, a hovered button and a tab the user clicked.
    void commerceMarksTakeTheHubAccent_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("width");
        for (int tab : {int(CommerceScreen::ordersTab), int(CommerceScreen::paymentsTab), int(CommerceScreen::masterTab)})
            for (int width : {1280, 700})
                QTest::addRow("tab %d %d", tab, width) << tab << width;
        // The catalogue lays its products out as cards at the narrow width only.
        QTest::addRow("tab %d 700", int(CommerceScreen::catalogTab)) << int(CommerceScreen::catalogTab) << 700;
    }
    void commerceMarksTakeTheHubAccent()
    {
        QFETCH(int, tab);
        QFETCH(int, width);
        auto* hub = h.mountAs(new CommerceScreen, width);
        TabStrip* tabs = hub->tabs();
        // A click on the first tab (in sight at either width) gives the row the focus; the list's
        // tab follows.
        WindowInput::click(tabs, tabs->tabRect(0).center());
        QTRY_VERIFY(tabs->hasFocus());
        tabs->setCurrentIndex(tab);
        QListView* list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = [&]() -> QListView* {
            for (QListView* l : hub->findChildren<QListView*>())
                if (l->isVisible() && l->model() && l->model()->rowCount() > 0)
                    return l;
            return nullptr;
        }()), kEventWaitMs);
        // The accent's hue in any strength, from its line down to its palest wash.
        const auto greenish = [](const QColor& c) {
            const int spread = qMax(c.red(), qMax(c.green(), c.blue())) - qMin(c.red(), qMin(c.green(), c.blue()));
            return spread >= 8 && c.hsvHue() >= 140 && c.hsvHue() <= 175;
        };
        const auto count = [](const QImage& picture, const QRect& area, auto&& match) {
            int found = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    found += match(picture.pixelColor(x, y)) ? 1 : 0;
            return found;
        };
        // The clicked tab shows no focus wash or line of the green.
        const QImage row = tabs->grab().toImage();
        QCOMPARE(count(row, row.rect(), greenish), 0);
        // The first card chosen by a click, then by the keyboard: its edge and fill.
        const QModelIndex first = list->model()->index(0, 0);
        const QRect item = list->visualRect(first);
        WindowInput::click(list->viewport(), item.center() + QPoint(0, item.height() / 4));
        QTRY_VERIFY(list->selectionModel()->isSelected(first));
        // A card that opens a sheet keeps the keyboard in it: Escape closes it first.
        const auto openSheet = [hub]() -> BottomSheet* {
            for (BottomSheet* sheet : hub->window()->findChildren<BottomSheet*>())
                if (sheet->isVisible())
                    return sheet;
            return nullptr;
        };
        if (BottomSheet* sheet = openSheet()) {
            QTest::keyClick(sheet->window()->focusWidget() ? sheet->window()->focusWidget() : sheet, Qt::Key_Escape);
            QTRY_VERIFY(!openSheet());
        }
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QApplication::processEvents();
        saveScreenshot(hub->window(), QStringLiteral("commerce_tab%1_selected_%2x720").arg(tab).arg(width));
        const QImage cards = list->viewport()->grab().toImage();
        const QRect card = CardDelegate::cardRect(item).toAlignedRect();
        const QRect edgeAndFill(card.left(), card.top() + 16, 6, card.height() - 32);
        QCOMPARE(count(cards, edgeAndFill, greenish), 0);
        QVERIFY(count(cards, edgeAndFill, [](const QColor& c) { return c == Palette::commerceAccent; }) > 0);
        QVERIFY(count(cards, edgeAndFill, [](const QColor& c) { return c.red() > c.blue() + 4 && c.red() > c.green(); }) > 0);
    }

    // Money is green in the hub: an order's total on its card and in its sheet, "Fulfill", the
    // payment's mark and amount, an invoice's amount and total billed, and the revenue figure.
    // The hub's orange stays on the order's mark and the products figure.
    void commerceMoneyIsGreen_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("width");
        QTest::addColumn<QColor>("colour");
        const struct {
            const char* where;
            QColor colour;
        } rows[] = {{"revenue figure", Palette::commerceMoney},  {"products figure", Palette::commerceAccent},
                    {"order card", Palette::commerceMoney},      {"order mark", Palette::commerceAccent},
                    {"order sheet", Palette::commerceMoney},     {"fulfill", Palette::commerceMoney},
                    {"payment card", Palette::commerceMoney},    {"payment sheet", Palette::commerceMoney},
                    {"invoice card", Palette::commerceMoney},    {"invoice sheet", Palette::commerceMoney}};
        for (const auto& row : rows)
            for (int width : {1280, 700})
                QTest::addRow("%s %d", row.where, width) << QString::fromLatin1(row.where) << width << row.colour;
    }
    void commerceMoneyIsGreen()
    {
        QFETCH(QString, where);
        QFETCH(int, width);
        QFETCH(QColor, colour);
        // No status of the pills in green: what is green is the money.
        for (const char* records : {"commerce_orders", "commerce_payments", "commerce_invoices"})
            for (Json& row : h.server.collection(1, records))
                row["status"] = "pending";
        auto* hub = h.mountAs(new CommerceScreen, width);
        const auto pixelsOf = [&colour](const QImage& picture, const QRect& area) {
            int found = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    found += picture.pixelColor(x, y) == colour ? 1 : 0;
            return found;
        };
        if (where.endsWith(QLatin1String("figure"))) {
            auto* value = h.waitFor<QLabel>(where.startsWith(QLatin1String("revenue")) ? QStringLiteral("figure0") : QStringLiteral("figure2"));
            QVERIFY(value);
            QWidget* tile = value->parentWidget();
            QTRY_VERIFY(tile->isVisible());
            saveScreenshot(hub->window(), QStringLiteral("commerce_overview_%1x720").arg(width));
            const QImage picture = tile->grab().toImage();
            QVERIFY2(pixelsOf(picture, picture.rect()) > 0, qPrintable(where));
            return;
        }
        const int tab = where.startsWith(QLatin1String("order")) || where == QLatin1String("fulfill") ? CommerceScreen::ordersTab
                        : where.startsWith(QLatin1String("payment"))                                    ? CommerceScreen::paymentsTab
                                                                                                         : CommerceScreen::invoicesTab;
        hub->tabs()->setCurrentIndex(tab);
        QListView* list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = [&]() -> QListView* {
            for (QListView* l : hub->findChildren<QListView*>())
                if (l->isVisible() && l->model() && l->model()->rowCount() > 0)
                    return l;
            return nullptr;
        }()), kEventWaitMs);
        const QRect item = list->visualRect(list->model()->index(0, 0));
        if (where.endsWith(QLatin1String("card")) || where.endsWith(QLatin1String("mark"))) {
            QApplication::processEvents();
            saveScreenshot(hub->window(), QStringLiteral("commerce_tab%1_%2x720").arg(tab).arg(width));
            const QImage cards = list->viewport()->grab().toImage();
            const QRect card = CardDelegate::cardRect(item).toAlignedRect() & cards.rect();
            QVERIFY2(pixelsOf(cards, card) > 0, qPrintable(where));
            return;
        }
        // The sheet of the first card, opened by a click on it.
        WindowInput::click(list->viewport(), item.center());
        const QString name = where == QLatin1String("fulfill")         ? QStringLiteral("orderFulfil")
                             : where == QLatin1String("order sheet")   ? QStringLiteral("orderTotal")
                             : where == QLatin1String("payment sheet") ? QStringLiteral("paymentAmount")
                                                                       : QStringLiteral("invoiceTotal");
        QWidget* shown = h.waitFor(name);
        QVERIFY(shown);
        QTest::qWait(50);  // the sheet settles in place
        saveScreenshot(shown->window(), QStringLiteral("commerce_%1_%2x720").arg(QString(where).replace(QLatin1Char(' '), QLatin1Char('_'))).arg(width));
        if (where == QLatin1String("fulfill")) {
            QCOMPARE(Pixels::fill(shown), colour);
            return;
        }
        const QImage picture = shown->grab().toImage();
        QVERIFY2(pixelsOf(picture, picture.rect()) > 0, qPrintable(where));
    }

    // The commerce hub's tonal buttons, the storefront's "Add Product" and the order sheet's
    // "Confirm": a pale wash without an edge, written in the accent, where a plain button is a
    // white box in a grey edge.
    void commerceTonalButtons_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("width");
        for (const char* which : {"overviewAddProduct", "orderConfirm"})
            for (int width : {1280, 700})
                QTest::addRow("%s %d", which, width) << QString::fromLatin1(which) << width;
    }
    void commerceTonalButtons()
    {
        QFETCH(QString, which);
        QFETCH(int, width);
        auto* hub = h.mountAs(new CommerceScreen, width);
        if (which == QLatin1String("orderConfirm")) {
            hub->tabs()->setCurrentIndex(CommerceScreen::ordersTab);
            QListView* list = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((list = [hub]() -> QListView* {
                for (QListView* l : hub->findChildren<QListView*>())
                    if (l->isVisible() && l->model() && l->model()->rowCount() > 0)
                        return l;
                return nullptr;
            }()), 15000);
            WindowInput::click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
        }
        auto* button = h.waitFor<QPushButton>(which);
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        QTest::qWait(50);  // a sheet settles in place
        saveScreenshot(button->window(), QStringLiteral("commerce_tonal_%1_%2x720").arg(which).arg(width));
        // As the window shows it: a wash may be a tone laid over what is under the button.
        QWidget* window = button->window();
        const QImage picture = window->grab(QRect(button->mapTo(window, QPoint()), button->size())).toImage();
        const QColor wash = picture.pixelColor(6, picture.height() / 2);
        QVERIFY2(wash != Palette::surface, qPrintable(wash.name()));
        // No edge: the wash reaches the left side halfway down.
        QCOMPARE(picture.pixelColor(0, picture.height() / 2), wash);
        // Written in a deeper colour of the same hue as the wash.
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                inked += c.hslSaturation() > 150 && c.lightness() < wash.lightness() - 60 && qAbs(c.hue() - wash.hue()) < 20;
            }
        QVERIFY2(inked > 10, qPrintable(QString::number(inked)));
    }

    // A message bar never covers a control, nor a heading, nor the words naming a control on its
    // line (a switch's title): the offline transfer's refusal inside its dialog, which is held at
    // its height, and the saved settings at the foot of their page, where Save is.
    void barCoversNoControl_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("width");
        for (const char* which : {"offline refusal", "settings saved"})
            for (int width : {1280, 700})
                QTest::addRow("%s %d", which, width) << QString::fromLatin1(which) << width;
    }
    void barCoversNoControl()
    {
        QFETCH(QString, which);
        QFETCH(int, width);
        QPushButton* pressed = nullptr;
        if (which == QLatin1String("offline refusal")) {
            QWidget* host = h.mount(new QWidget, width);
            // The service refuses this plan: its message comes back in a bar.
            auto* dialog = new OfflinePaymentDialog(Json{{"uid", "plan_gold"}}, {}, host);
            dialog->show();
            QTRY_VERIFY(!dialog->isLoading());
            QVERIFY(h.type(QStringLiteral("utrField"), QStringLiteral("UTR1")));
            pressed = h.find<QPushButton>(QStringLiteral("submitOffline"));
        } else {
            auto* screen = h.mountAs(new SettingsScreen, width);
            QVERIFY(h.waitForFace(screen, DataPage::Face::content));
            pressed = h.find<QPushButton>(QStringLiteral("saveButton"));
        }
        QVERIFY(pressed);
        QTest::qWait(50);  // the page settles
        scrollIntoView(pressed);
        WindowInput::click(pressed, pressed->rect().center());
        MessageBar* bar = h.bar();
        QVERIFY(bar);
        QVERIFY(!bar->text().isEmpty());
        QTest::qWait(50);  // a dialog grows by the bar in the next turns
        QWidget* window = bar->window();
        saveScreenshot(window, QStringLiteral("bar_%1_%2x720").arg(QString(which).replace(QLatin1Char(' '), QLatin1Char('_'))).arg(width));
        // What each widget shows of itself inside the window, clipped by the pages that hold it.
        const auto shownIn = [window](const QWidget* w) {
            QRect shown(w->mapTo(window, QPoint()), w->size());
            for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
                shown &= QRect(p->mapTo(window, QPoint()), p->size());
            return shown;
        };
        const QRect barAt = shownIn(bar);
        QVERIFY(!barAt.isEmpty());
        // The pressed button is still in sight, whole.
        QCOMPARE(shownIn(pressed), QRect(pressed->mapTo(window, QPoint()), pressed->size()));
        QList<QWidget*> controls;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            controls.append(b);
        for (QLineEdit* e : window->findChildren<QLineEdit*>())
            controls.append(e);
        for (QComboBox* c : window->findChildren<QComboBox*>())
            controls.append(c);
        for (QLabel* label : window->findChildren<QLabel*>()) {
            static const QStringList kHeadings{QStringLiteral("caption"), QStringLiteral("title"), QStringLiteral("subtitle"),
                                               QStringLiteral("heading"), QStringLiteral("headline")};
            const QWidget* row = label->parentWidget();
            // A label sharing a row with a switch or a button names it.
            const bool namesControl = row && row->parentWidget() && qobject_cast<QHBoxLayout*>(row->parentWidget()->layout())
                                      && !row->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly).isEmpty();
            if (!label->text().isEmpty() && (kHeadings.contains(label->property("role").toString()) || namesControl))
                controls.append(label);
        }
        for (QWidget* control : controls) {
            if (control->window() != window || !control->isVisibleTo(window) || bar->isAncestorOf(control))
                continue;
            QRect at = shownIn(control);
            // A one-line label's words, where it is laid wider than they are.
            if (auto* words = qobject_cast<QLabel*>(control); words && !words->wordWrap() && !(words->alignment() & Qt::AlignRight)
                                                               && !(words->alignment() & Qt::AlignHCenter))
                at.setWidth(qMin(at.width(), words->contentsMargins().left() + words->fontMetrics().horizontalAdvance(words->text())));
            QVERIFY2(!at.intersects(barAt), qPrintable(QStringLiteral("%1 %2 at %3,%4 %5x%6 under the bar at %7,%8 %9x%10")
                                                           .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName())
                                                           .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                                                           .arg(barAt.x()).arg(barAt.y()).arg(barAt.width()).arg(barAt.height())));
        }
    }

    // An empty reference is marked at its field, where the user writes it, and no bar stands
    // over the dialog's buttons; telling it moves nothing, so Submit stays under the pointer
    // that pressed it; the mark goes with the first key.
    void offlineMissingReferenceIsMarkedAtTheField_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("700") << 700;
    }
    void offlineMissingReferenceIsMarkedAtTheField()
    {
        QFETCH(int, width);
        QWidget* host = h.mount(new QWidget, width);
        auto* dialog = new OfflinePaymentDialog(Json{{"uid", "plan_growth"}}, {}, host);
        dialog->show();
        QTRY_VERIFY(!dialog->isLoading());
        h.server.clearRequests();
        auto* submit = h.find<QPushButton>(QStringLiteral("submitOffline"));
        QVERIFY(submit);
        scrollIntoView(submit);
        QTest::qWait(50);  // the dialog settles
        const QPoint before = submit->mapTo(dialog, QPoint());
        const QRect fieldBefore(h.find<QWidget>(QStringLiteral("utrField"))->mapTo(dialog, QPoint()), QSize());
        WindowInput::click(submit, submit->rect().center());
        auto* error = h.find<QLabel>(QStringLiteral("utrError"));
        QVERIFY(error);
        QTRY_COMPARE(error->text(), QStringLiteral("Please enter your UTR or Transaction Reference number."));
        auto* field = h.find<QLineEdit>(QStringLiteral("utrField"));
        QTRY_VERIFY(field->hasFocus());
        QTest::qWait(50);
        // Nothing moved: the button pressed, the field, and the note is shown whole where it stands.
        QCOMPARE(submit->mapTo(dialog, QPoint()), before);
        QCOMPARE(field->mapTo(dialog, QPoint()), fieldBefore.topLeft());
        QVERIFY(error->isVisible());
        QVERIFY(error->fontMetrics().horizontalAdvance(error->text()) <= error->width());
        saveScreenshot(dialog, QStringLiteral("offline_missing_reference_%1x720").arg(width));
        // The field's edge in the danger red, just under the error line's place, and no bar.
        QCOMPARE(Pixels::at(field, QPoint(field->width() / 2, 0)), Palette::danger);
        QVERIFY(!MessageBar::current(dialog));
        QCOMPARE(h.countRequests("POST", "/api/vendor/billing/submit-offline-payment"), 0);
        WindowInput::type(field, QStringLiteral("A"));
        QTRY_VERIFY(error->text().isEmpty());
        QVERIFY(Pixels::at(field, QPoint(field->width() / 2, 0)) != Palette::danger);
        QCOMPARE(submit->mapTo(dialog, QPoint()), before);
    }

    // The platform's pieces in the theme: a menu's highlighted row in the page's accent wash,
    // rounded away from the menu's edge; a chosen radio in the accent; an open drop-down's rows
    // as high as the theme's row, with the chosen one marked in the accent.
    void platformPiecesTakeTheTheme_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("accent");
        for (const char* piece : {"menu", "radio", "drop-down"})
            for (const char* accent : {"", "orange"})
                QTest::addRow("%s %s", piece, *accent ? accent : "plain") << QString::fromLatin1(piece) << QString::fromLatin1(accent);
    }
    void platformPiecesTakeTheTheme()
    {
        QFETCH(QString, piece);
        QFETCH(QString, accent);
        QWidget* page = h.mount(new QWidget);
        if (!accent.isEmpty())
            page->setProperty("pageAccent", accent);
        page->setStyleSheet(QString());  // re-reads the property
        const QColor ink = Palette::tone(accent.isEmpty() ? Palette::ToneName::accent : Palette::ToneName::orange).text;
        const QColor wrongInk = accent.isEmpty() ? Palette::commerceAccent : Palette::accent;
        auto* column = new QVBoxLayout(page);
        if (piece == QLatin1String("menu")) {
            auto* menu = new QMenu(page);
            menu->addAction(QStringLiteral("Edit"));
            menu->addAction(QStringLiteral("Delete"));
            menu->popup(page->mapToGlobal(QPoint(20, 20)));
            QTRY_VERIFY(menu->isVisible());
            WindowInput::key(menu, Qt::Key_Down);
            QTRY_VERIFY(menu->activeAction());
            const QRect row = menu->actionGeometry(menu->activeAction());
            saveScreenshot(menu, QStringLiteral("menu_%1").arg(accent.isEmpty() ? QStringLiteral("plain") : accent));
            const QColor wash = Pixels::at(menu, QPoint(row.center().x(), row.top() + 3));
            // The wash is the accent's hue on white, not the platform's blue and not the other accent.
            QVERIFY2(wash != AppTheme::lightTheme().surface, qPrintable(wash.name()));
            QVERIFY2(qAbs(wash.hslHue() - ink.hslHue()) < 12, qPrintable(wash.name()));
            // Rounded: the row's very corner is the menu's white.
            QCOMPARE(Pixels::at(menu, row.topLeft()), AppTheme::lightTheme().surface);
            QVERIFY(row.height() >= 30);
            menu->close();
        } else if (piece == QLatin1String("radio")) {
            auto* one = new QRadioButton(QStringLiteral("One"));
            auto* two = new QRadioButton(QStringLiteral("Two"));
            column->addWidget(one);
            column->addWidget(two);
            column->addStretch(1);
            QTRY_VERIFY(one->isVisible());
            WindowInput::click(one, QPoint(10, one->height() / 2));
            QTRY_VERIFY(one->isChecked());
            page->setFocus();
            QApplication::processEvents();
            saveScreenshot(page, QStringLiteral("radio_%1").arg(accent.isEmpty() ? QStringLiteral("plain") : accent));
            const QImage picture = one->grab().toImage();
            int inked = 0, wrong = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < qMin(picture.width(), 30); ++x) {
                    inked += picture.pixelColor(x, y) == ink ? 1 : 0;
                    wrong += picture.pixelColor(x, y) == wrongInk ? 1 : 0;
                }
            QVERIFY2(inked >= 20, qPrintable(QString::number(inked)));
            QCOMPARE(wrong, 0);
            // The chosen one's indicator is at least the theme's 18 pixels across.
            const QImage off = two->grab().toImage();
            int ringRows = 0;
            for (int y = 0; y < off.height(); ++y) {
                bool row = false;
                for (int x = 0; x < qMin(off.width(), 30); ++x)
                    row = row || off.pixelColor(x, y) == Palette::slateLight;
                ringRows += row ? 1 : 0;
            }
            QVERIFY2(ringRows >= 16, qPrintable(QString::number(ringRows)));
        } else {
            auto* box = new ChoiceBox;
            box->addChoices({QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly")});
            box->setCurrentIndex(1);
            column->addWidget(box);
            column->addStretch(1);
            QTRY_VERIFY(box->isVisible());
            box->setFocus(Qt::TabFocusReason);
            WindowInput::key(box, Qt::Key_F4);
            QAbstractItemView* list = box->view();
            QTRY_VERIFY(list->isVisible());
            QApplication::processEvents();
            saveScreenshot(list->window(), QStringLiteral("dropdown_%1").arg(accent.isEmpty() ? QStringLiteral("plain") : accent));
            const QImage picture = list->viewport()->grab().toImage();
            const qreal ratio = picture.devicePixelRatio();
            const auto near = [](const QColor& a, const QColor& b) {
                return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 60;
            };
            const auto marked = [&](int row) {
                const QRect at = list->visualRect(box->model()->index(row, 0));
                int found = 0;
                for (int y = at.top(); y <= at.bottom(); ++y)
                    for (int x = at.right() - 40; x <= at.right(); ++x)
                        found += near(picture.pixelColor(QPoint(qRound(x * ratio), qRound(y * ratio))), ink) ? 1 : 0;
                return found;
            };
            for (int row = 0; row < box->count(); ++row) {
                QVERIFY2(list->visualRect(box->model()->index(row, 0)).height() >= Metrics::choiceRowHeight,
                         qPrintable(QString::number(list->visualRect(box->model()->index(row, 0)).height())));
                if (row == 1)
                    QVERIFY2(marked(row) >= 6, qPrintable(QString::number(marked(row))));
                else
                    QCOMPARE(marked(row), 0);
            }
            WindowInput::key(list, Qt::Key_Escape);
        }
    }

    // The new campaign sheet keeps its place while the user works in it: choosing a template,
    // turning off "Send Immediately" and an empty submit move neither the sheet nor the rows
    // above what changed. An empty submit marks the title at its field and moves no row.
    void campaignSheetKeepsItsPlace_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("width");
        for (const char* action : {"choose template", "send later", "empty submit"})
            for (int width : {1280, 700})
                QTest::addRow("%s %d", action, width) << QString::fromLatin1(action) << width;
    }
    void campaignSheetKeepsItsPlace()
    {
        QFETCH(QString, action);
        QFETCH(int, width);
        auto* screen = h.mountLoaded(new CampaignsScreen, "the campaigns", width);
        CreateCampaignSheet* sheet = screen->_showCreateCampaignSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isLoaded());
        QTest::qWait(50);  // the form settles
        QWidget* window = sheet->window();
        const auto place = [&](QWidget* w) { return QRect(w->mapTo(window, QPoint()), w->size()); };
        QComboBox* templates = sheet->templateBox();
        QVERIFY(templates->count() >= 2);
        const QRect panel = place(sheet->panel());
        const QRect box = place(templates);
        const QRect sendNow = place(sheet->sendNow());
        saveScreenshot(window, QStringLiteral("campaign_sheet_opened_%1x720").arg(width));
        if (action == QLatin1String("choose template")) {
            templates->setFocus(Qt::TabFocusReason);
            const int was = templates->currentIndex();
            WindowInput::key(templates, was + 1 < templates->count() ? Qt::Key_Down : Qt::Key_Up);
            QTRY_VERIFY(templates->currentIndex() != was);
        } else if (action == QLatin1String("send later")) {
            WindowInput::click(sheet->sendNow(), QPoint(10, sheet->sendNow()->height() / 2));
            QTRY_VERIFY(!sheet->sendNow()->isChecked());
            QTRY_VERIFY(h.find<QWidget>(QStringLiteral("campaignDate"))->isVisible());
        } else {
            auto* submit = sheet->findChild<QPushButton*>(QStringLiteral("submitButton"));
            QVERIFY(submit);
            WindowInput::click(submit, submit->rect().center());
            QLabel* note = nullptr;
            QTRY_VERIFY((note = h.find<QLabel>(QStringLiteral("campaignTitleNote"))) && !note->text().isEmpty());
            QCOMPARE(note->text(), QStringLiteral("Campaign title is required."));
            QTRY_VERIFY(sheet->titleField()->hasFocus());
            QVERIFY(!h.find<QLabel>(QStringLiteral("campaignError")));  // no banner over the form
        }
        QTest::qWait(50);
        saveScreenshot(window, QStringLiteral("campaign_sheet_%1_%2x720").arg(QString(action).replace(QLatin1Char(' '), QLatin1Char('_'))).arg(width));
        QCOMPARE(place(sheet->panel()), panel);
        // The rows stay where they were; a scroll bar may take a few pixels of their width.
        QCOMPARE(place(templates).topLeft(), box.topLeft());
        QCOMPARE(place(templates).height(), box.height());
        if (action != QLatin1String("choose template"))
            QCOMPARE(place(sheet->sendNow()).topLeft(), sendNow.topLeft());
        if (action == QLatin1String("empty submit")) {
            // The title's edge in the danger red.
            QLineEdit* title = sheet->titleField();
            QCOMPARE(Pixels::at(title, QPoint(title->width() / 2, 0)), Palette::danger);
        }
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
