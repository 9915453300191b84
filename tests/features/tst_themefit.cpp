// What the theme lays out, measured once the style sheet and the screen's load are applied: a
// dialog's two buttons, multi-line fields, dividers, the recommended plan's card, the templates'
// chips at a narrow width and the commerce hub's own accent on a selected segment.
#include "features/ai_agents/AiAgentsScreen.h"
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
#include "shared/dialogs/Sheets.h"
#include "support/Pixels.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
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
        field->setPlainText(words.mid(0, lines + 1).join(QLatin1Char('\n')));
        QTRY_VERIFY2(field->verticalScrollBar()->maximum() > 0, qPrintable(sizes()));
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
};

QTEST_MAIN(ThemeFitTest)
#include "tst_themefit.moc"
