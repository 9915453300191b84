// Record texts on chips, buttons and card titles, and a refusal inside a dialog, on the real
// screens at 1280x720 against the devserver: a record's "&" is drawn as written and is no
// shortcut, a long name is cut or wrapped where it is shown and never widens the window, and a
// long refusal wraps inside its dialog (also at 700x720) while the form keeps its size, its
// place and its focus.
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"

#include "devserver/Routes.h"
#include "features/SaveScreenshot.h"
#include "features/billing/OfflinePaymentDialog.h"
#include "features/commerce/CommerceScreen.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "features/crm/CrmScreen.h"
#include "features/inbox/InboxDriver.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "features/more/MoreTile.h"
#include "features/shell/MainShell.h"
#include "features/super_admin/AdminBillingPlansView.h"
#include "features/super_admin/console/AdminContentSeoView.h"
#include "features/support/HelpSupportScreen.h"
#include "features/team/TeamMembersScreen.h"
#include "features/workflows/WorkflowsScreen.h"
#include "features/whatsapp/screens/WhatsAppChatScreen.h"
#include "shared/controls/Chips.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/Tooltips.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordModel.h"
#include "shared/controls/ServiceText.h"
#include "support/PaintedText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QtTest>

namespace {
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr qsizetype kHugeChars = 5 << 20;
// What the theme puts on each side of a chip's label: 14 px of padding and a 1 px border (a
// focused chip: 13 and 2).
constexpr int kChipPaddingAndBorder = 15;

// `chars` characters of words, as a long but ordinary name reads.
QString wordsOf(qsizetype chars)
{
    return QStringLiteral("Cold Pressed Organic Groundnut and Sesame Oils ").repeated(chars / 47 + 1).left(chars).trimmed();
}

// The picture of this row, when the tests save them.
QString shotName(const char* screen)
{
    QString name = QStringLiteral("record_") + QLatin1String(screen);
    if (const char* row = QTest::currentDataTag())
        name += QLatin1Char('_') + QString::fromLatin1(row).replace(QLatin1Char(' '), QLatin1Char('_'));
    return name + QStringLiteral("_%1x%2").arg(kWidth).arg(kHeight);
}

// `what` at its size: "323" characters of words, or "5 MB" of one unbroken word.
QString nameOf(const QString& what) { return what == QLatin1String("5 MB") ? QString(kHugeChars, QLatin1Char('x')) : wordsOf(what.toInt()); }

QRect within(const QWidget* widget, const QWidget* ancestor) { return {widget->mapTo(ancestor, QPoint()), widget->size()}; }

QScrollArea* scrollAreaOf(QWidget* widget)
{
    QWidget* up = widget->parentWidget();
    while (up && !qobject_cast<QScrollArea*>(up))
        up = up->parentWidget();
    return qobject_cast<QScrollArea*>(up);
}

// Where a bar shows in `dialog`: the frame it scrolls in there, else the bar itself.
QWidget* barFrame(QWidget* bar, QWidget* dialog)
{
    QScrollArea* box = scrollAreaOf(bar);
    return box && dialog->isAncestorOf(box) ? static_cast<QWidget*>(box) : bar;
}
}  // namespace

class RecordTextsTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // The shell at 1280x720 with the rail's `nav` entry clicked.
    MainShell* shellAt(const char* nav)
    {
        auto* shell = h.mountAs(new MainShell, kWidth, kHeight);
        QWidget* entry = h.waitFor(QString::fromLatin1(nav));
        if (!entry)
            return nullptr;
        WindowInput::click(entry, entry->rect().center());
        return shell;
    }

    // The dialog a click on the button of that name opens, or nullptr.
    FormDialog* clickForDialog(const char* button)
    {
        QWidget* opener = h.waitFor(QString::fromLatin1(button));
        if (!opener)
            return nullptr;
        WindowInput::click(opener, opener->rect().center());
        return qobject_cast<FormDialog*>(h.dialog());
    }

    // A chip whose label is cut: within its bound in the checked look's bold, the start of the
    // label and "…", the whole label in its tooltip.
    static void verifyCut(QPushButton* chip, const QString& label)
    {
        const QString drawn = Mnemonics::drawn(chip->text());
        QVERIFY2(drawn.size() < 200, qPrintable(QStringLiteral("%1 characters drawn").arg(drawn.size())));
        QVERIFY2(drawn.endsWith(QChar(0x2026)), qPrintable(drawn));
        QVERIFY(label.startsWith(drawn.chopped(1)));
        QFont bold = chip->font();
        bold.setWeight(QFont::DemiBold);
        // The label's bound plus the chip's own padding and border.
        QTRY_VERIFY2(chip->width() >= chip->sizeHint().width(), qPrintable(QString::number(chip->width())));
        // Cut only as far as it must be: the cut label fits the room the theme's padding and
        // border leave inside the chip, in the checked look's bold, and one more character of
        // the label would not.
        const int room = chip->width() - 2 * kChipPaddingAndBorder;
        const QFontMetricsF metrics(bold);
        const QString longer = label.left(drawn.size()) + QChar(0x2026);
        QVERIFY2(metrics.horizontalAdvance(drawn) <= room,
                 qPrintable(QStringLiteral("%1 px drawn in a room of %2").arg(metrics.horizontalAdvance(drawn)).arg(room)));
        QVERIFY2(metrics.horizontalAdvance(longer) > room,
                 qPrintable(QStringLiteral("cut at %1 px (%3) in a room of %2").arg(metrics.horizontalAdvance(drawn)).arg(room).arg(drawn.left(40))));
        QVERIFY2(chip->width() <= ChipButton::kMaxLabelWidth + 60, qPrintable(QString::number(chip->width())));
        QCOMPARE(chip->toolTip(), Tooltips::plainForm(label));
    }

    static void verifyWhole(QPushButton* chip, const QString& label)
    {
        QCOMPARE(Mnemonics::drawn(chip->text()), label);
        QVERIFY(chip->toolTip().isEmpty());
    }

    // A long but ordinary name of `chars` characters, and 5 MB of one word.
    static void nameRows(int chars)
    {
        QTest::addColumn<QString>("what");
        QTest::newRow(qPrintable(QStringLiteral("%1 characters").arg(chars))) << QString::number(chars);
        QTest::newRow("5 MB") << QStringLiteral("5 MB");
    }

    // A console page with a card of a long title: the page is the window's width and nothing
    // scrolls sideways, the title lies within its card and `button` within the page's view.
    void verifyOnThePage(QWidget* view, QWidget* card, QWidget* title, QWidget* button)
    {
        QScrollArea* scroll = scrollAreaOf(card);
        QVERIFY(scroll);
        QTRY_COMPARE(h.window->width(), kWidth);
        QCOMPARE(view->width(), kWidth);
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QVERIFY2(card->rect().contains(within(title, card)), qPrintable(QStringLiteral("title %1 wide").arg(title->width())));
        QVERIFY(within(card, scroll->viewport()).right() < scroll->viewport()->width());
        const QRect shown = within(button, scroll->viewport());
        QVERIFY2(shown.left() >= 0 && shown.right() < scroll->viewport()->width(),
                 qPrintable(QStringLiteral("%1 at x %2").arg(button->objectName()).arg(shown.left())));
        QVERIFY(button->isVisible());
    }

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void init()
    {
        h.init();
        registerSupportRoutes(h.server);  // undo a replaced route
    }
    void cleanup() { h.cleanup(); }

    // A category with a long name, through the shell's More page into the commerce hub and
    // back: the window keeps its width, the chip is cut at its bound, short names stay whole.
    void categoryChipKeepsTheWindow_data() { nameRows(323); }
    void categoryChipKeepsTheWindow()
    {
        QFETCH(QString, what);
        const QString name = nameOf(what);
        h.server.collection(1, "commerce_categories").push_back(Json{{"id", 901}, {"name", name.toStdString()}});
        QVERIFY(shellAt("navMore"));
        MoreTile* tile = nullptr;
        QTRY_VERIFY([&] {
            for (MoreTile* t : h.window->findChildren<MoreTile*>(QStringLiteral("moreTile")))
                if (t->title() == QLatin1String("Digital Commerce Workspace") && t->isVisible())
                    tile = t;
            return tile != nullptr;
        }());
        scrollAreaOf(tile)->ensureWidgetVisible(tile);
        WindowInput::click(tile, tile->rect().center());
        CommerceScreen* hub = nullptr;
        QTRY_VERIFY((hub = h.window->findChild<CommerceScreen*>()) && hub->isVisible());
        WindowInput::click(hub->tabs(), hub->tabs()->tabRect(CommerceScreen::catalogTab).center());
        QTRY_VERIFY(hub->catalog()->isVisible());
        QPushButton* chip = nullptr;
        QTRY_VERIFY((chip = hub->catalog()->categoryChips()->chip(QStringLiteral("901"))) && chip->isVisible());
        QTRY_COMPARE(h.window->width(), kWidth);
        QCOMPARE(hub->width(), kWidth);
        verifyCut(chip, name);
        verifyWhole(hub->catalog()->categoryChips()->chip(QStringLiteral("all")), QStringLiteral("All Categories"));
        verifyWhole(hub->catalog()->categoryChips()->chip(QStringLiteral("1")), QStringLiteral("Cold-Pressed Oils"));
        saveScreenshot(h.window.get(), shotName("category_chip"));

        // Back to the More page: the window is as wide as it was.
        QWidget* back = hub->findChild<QWidget*>(QStringLiteral("backButton"));
        QVERIFY(back && back->isVisible());
        WindowInput::click(back, back->rect().center());
        QTRY_VERIFY(!h.window->findChild<CommerceScreen*>() || !hub->isVisible());
        QCOMPARE(h.window->width(), kWidth);
    }

    // A CRM group with a long title: its filter chip, in the real shell.
    void groupChipKeepsTheWindow_data() { nameRows(323); }
    void groupChipKeepsTheWindow()
    {
        QFETCH(QString, what);
        const QString title = nameOf(what);
        h.server.collection(1, "crm_groups").push_back(Json{{"id", 77}, {"title", title.toStdString()}});
        QVERIFY(shellAt("navCrm"));
        QPushButton* chip = nullptr;
        QTRY_VERIFY((chip = h.find<QPushButton>(QStringLiteral("chip_group_77"))) && h.find(QStringLiteral("chip_tag_1")));
        QTRY_COMPARE(h.window->width(), kWidth);
        verifyCut(chip, QStringLiteral("Group: ") + title);
        verifyWhole(h.find<QPushButton>(QStringLiteral("chip_group_1")), QStringLiteral("Group: Mumbai Retail"));
        saveScreenshot(h.window.get(), shotName("group_chip"));
    }

    // A stored variant whose value holds "&": the product form's chip draws it, and Alt with the
    // letter after it leaves the variant in place.
    void variantChipDrawsItsAmpersand_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("key");
        QTest::newRow("between words") << QStringLiteral("Black & White") << int(Qt::Key_Space);
        QTest::newRow("inside a word") << QStringLiteral("Rock&Roll") << int(Qt::Key_R);
    }
    void variantChipDrawsItsAmpersand()
    {
        QFETCH(QString, value);
        QFETCH(int, key);
        Json& products = h.server.collection(1, "commerce_products");
        products[0]["variants"] = Json::array({Json{{"name", "Colour"}, {"value", value.toStdString()}}});
        const std::string uid = products[0]["uid"];
        auto* hub = h.mountAs(new CommerceScreen, kWidth, kHeight);
        hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
        QVERIFY(h.waitForFace(hub->catalog(), DataPage::Face::content));
        const int row = hub->catalogueModel()->find(
            [&](const commerce::Product& p) { return p.uid() == QString::fromStdString(uid); });
        QVERIFY(row >= 0);
        commerce::ProductFormDialog* form = hub->_openEditProductDialog(row);
        QVERIFY(form);
        QPushButton* chip = nullptr;
        QTRY_VERIFY((chip = form->findChild<QPushButton*>(QStringLiteral("variant_0"))) && chip->isVisible());
        const QString label = QStringLiteral("Colour: ") + value;
        QCOMPARE(Mnemonics::drawn(chip->text()), label);
        QVERIFY(chip->shortcut().isEmpty());
        WindowInput::key(form, key, Qt::AltModifier);
        QCOMPARE(form->variantLabels(), QStringList{label});
        QVERIFY(form->isVisible());
    }

    // A long plan name on the console's Plans page: the title wraps within its card, and the
    // card's "Edit Plan Pricing" stays on the page.
    void planTitleStaysInItsCard_data() { nameRows(300); }
    void planTitleStaysInItsCard()
    {
        QFETCH(QString, what);
        h.init(ScreenHarness::kAdminEmail);
        h.server.data()["central"]["plans"][0]["title"] = nameOf(what).toStdString();
        auto* view = h.mountLoaded(new AdminBillingPlansView, "plans", kWidth, kHeight);
        QWidget* card = nullptr;
        QTRY_VERIFY((card = h.find(QStringLiteral("planCard"))));
        auto* edit = card->findChild<QToolButton*>(QStringLiteral("editPlan"));
        auto* title = card->findChild<QLabel*>(QStringLiteral("planTitle"));
        QVERIFY(edit && title);
        verifyOnThePage(view, card, title, edit);
        saveScreenshot(h.window.get(), shotName("plan_title"));
    }

    // A long CMS page title: the card keeps to the page, the "Add Page" button stays on it.
    void cmsTitleStaysInItsCard_data() { nameRows(300); }
    void cmsTitleStaysInItsCard()
    {
        QFETCH(QString, what);
        h.init(ScreenHarness::kAdminEmail);
        h.server.data()["central"]["cms_pages"][0]["title"] = nameOf(what).toStdString();
        auto* view = h.mountLoaded(new AdminContentSeoView, "content", kWidth, kHeight);
        auto* tabs = view->findChild<TabStrip*>(QStringLiteral("contentTabs"));
        QVERIFY(tabs);
        WindowInput::click(tabs, tabs->tabRect(1).center());
        QWidget* add = nullptr;
        QTRY_VERIFY((add = h.find(QStringLiteral("addPageButton"))));
        QWidget* card = h.find(QStringLiteral("pageCard"));
        QVERIFY(card);
        auto* title = card->findChild<QLabel*>(QStringLiteral("pageTitle"));
        QVERIFY(title);
        verifyOnThePage(view, card, title, add);
        saveScreenshot(h.window.get(), shotName("cms_title"));
    }

    // The service refuses a ticket with a long message: it wraps inside the dialog above the
    // buttons, the dialog keeps its width and every field its height.
    void ticketRefusalKeepsTheForm_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("width");
        QTest::newRow("300 characters") << wordsOf(300) << kWidth;
        QTest::newRow("300 characters in one word") << QString(300, QLatin1Char('W')) << kWidth;
        QTest::newRow("a short one") << QStringLiteral("The subject field is required.") << kWidth;
        QTest::newRow("1000 characters at 700") << wordsOf(1000) << 700;
        QTest::newRow("1000 characters in one word at 700") << QString(1000, QLatin1Char('W')) << 700;
        QTest::newRow("a short one at 700") << QStringLiteral("The subject field is required.") << 700;
    }
    void ticketRefusalKeepsTheForm()
    {
        QFETCH(QString, message);
        QFETCH(int, width);
        h.replyWith("POST", QStringLiteral("/api/vendor/support/ticket"), DevServer::Reply::fail(message, 422));
        h.mountAs(new HelpSupportScreen, width, kHeight);
        FormDialog* dialog = clickForDialog("openTicket");
        QVERIFY(dialog);
        QVERIFY(h.type(QStringLiteral("ticketSubject"), QStringLiteral("Template stuck in review")));
        QVERIFY(h.type(QStringLiteral("ticketDescription"), QStringLiteral("Submitted two days ago.")));
        QTRY_VERIFY(dialog->isVisible());
        const QList<QWidget*> fields{h.find(QStringLiteral("ticketCategory")), h.find(QStringLiteral("ticketPriority")),
                                     h.find(QStringLiteral("ticketSubject")), h.find(QStringLiteral("ticketDescription"))};
        QVERIFY(!fields.contains(nullptr));
        const int dialogWidth = dialog->width();
        QList<QRect> places;
        for (QWidget* field : fields)
            places << within(field, dialog);

        CorvaniButton* submit = dialog->submitRow()->submitButton();
        WindowInput::click(submit, submit->rect().center());
        QWidget* focused = submit;  // the button clicked
        QLabel* error = dialog->submitRow()->errorLabel();
        QTRY_VERIFY(error->isVisible() && !dialog->submitRow()->isBusy());
        QTest::qWait(50);  // the layout after the message
        QCOMPARE(dialog->width(), dialogWidth);
        // The refusal's frame: the part of it on show.
        const QRect shown = within(dialog->submitRow()->errorBox(), dialog);
        for (int i = 0; i < fields.size(); ++i) {
            const QRect now = within(fields[i], dialog);
            QVERIFY2(now.size() == places[i].size() && fields[i]->isVisible(),
                     qPrintable(QStringLiteral("%1: %2 high, was %3 high").arg(fields[i]->objectName()).arg(now.height()).arg(places[i].height())));
            QVERIFY(!now.intersects(shown));
            QVERIFY(dialog->rect().contains(now));
        }
        QCOMPARE(dialog->focusWidget(), focused);
        QVERIFY2(dialog->rect().contains(shown), qPrintable(QStringLiteral("%1 wide").arg(error->width())));
        // Its whole text wraps at its width: no word is wider than the line, no line is lost.
        QVERIFY2(error->minimumSizeHint().width() <= error->width(),
                 qPrintable(QStringLiteral("needs %1, has %2").arg(error->minimumSizeHint().width()).arg(error->width())));
        QVERIFY2(error->height() >= error->heightForWidth(error->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(error->height()).arg(error->heightForWidth(error->width()))));
        // What the frame does not show is a scroll away.
        if (shown.height() < error->height()) {
            auto* scroll = qobject_cast<QScrollArea*>(dialog->submitRow()->errorBox());
            QVERIFY(scroll);
            QScrollBar* bar = scroll->verticalScrollBar();
            QVERIFY2(bar->isVisibleTo(dialog) && bar->maximum() > 0,
                     qPrintable(QStringLiteral("frame %1 high, text %2, scroll to %3").arg(shown.height()).arg(error->height()).arg(bar->maximum())));
        }
        for (QWidget* button : {static_cast<QWidget*>(submit), static_cast<QWidget*>(dialog->submitRow()->cancelButton())}) {
            QVERIFY(!shown.intersects(within(button, dialog)));
            QVERIFY(dialog->rect().contains(within(button, dialog)));
        }
        if (MessageBar* bar = MessageBar::current(dialog))
            QVERIFY(!within(barFrame(bar, dialog), dialog).intersects(within(submit, dialog)));
        saveScreenshot(dialog, shotName("ticket_refused").replace(QStringLiteral("_1280x"), QStringLiteral("_%1x").arg(width)));
    }

    // A bar shown over a dialog (the workflow editor refusing to save without an action)
    // stands above the dialog's buttons.
    void barStandsAboveADialogsButtons()
    {
        auto* page = h.mountAs(new WorkflowsScreen, kWidth, kHeight);
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        FormDialog* dialog = clickForDialog("newWorkflowButton");
        QVERIFY(dialog);
        QVERIFY(h.type(QStringLiteral("workflowTitleField"), QStringLiteral("Greeting")));
        QVERIFY(h.click(QStringLiteral("removeAction_0")));
        QTRY_VERIFY(!h.find(QStringLiteral("actionType_0")));
        CorvaniButton* submit = dialog->submitRow()->submitButton();
        WindowInput::click(submit, submit->rect().center());
        MessageBar* bar = h.bar();
        QVERIFY(bar);
        QCOMPARE(bar->window(), dialog);
        const QRect shown = within(barFrame(bar, dialog), dialog);
        QVERIFY(dialog->rect().contains(shown));
        for (QWidget* button : {static_cast<QWidget*>(submit), static_cast<QWidget*>(dialog->submitRow()->cancelButton())})
            QVERIFY2(!shown.intersects(within(button, dialog)),
                     qPrintable(QStringLiteral("bar %1..%2, button from %3").arg(shown.top()).arg(shown.bottom()).arg(within(button, dialog).top())));
        saveScreenshot(dialog, shotName("dialog_bar"));
    }
    // The service refuses a stock change or an offline payment with a long message: the bar
    // takes its own place in the dialog, covering no field, the fields stay where they were and
    // the focus where the user left it, pressing Return in a field or clicking the button.
    void refusalBarKeepsTheFormInPlace_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("width");
        for (const char* dialog : {"stock", "offline payment"})
            for (const char* how : {"Return", "click"})
                for (int width : {700, kWidth})
                    QTest::addRow("%s %s %d", dialog, how, width) << QString::fromLatin1(dialog) << QString::fromLatin1(how) << width;
    }
    void refusalBarKeepsTheFormInPlace()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, how);
        QFETCH(int, width);
        const QString refusal = wordsOf(300);
        QPointer<QDialog> shown;
        QStringList names;
        QString typedIn;
        QString button;
        if (dialog == QLatin1String("stock")) {
            h.replyWith("POST", QStringLiteral("/api/vendor/commerce/inventory/adjust/<uid>"), DevServer::Reply::fail(refusal, 422));
            auto* hub = h.mountAs(new CommerceScreen, width, kHeight);
            hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
            QVERIFY(h.waitForFace(hub->catalog(), DataPage::Face::content));
            shown = static_cast<QDialog*>(hub->_openStockDialog(0));
            names = {QStringLiteral("stockQuantity"), QStringLiteral("stockReason")};
            typedIn = QStringLiteral("stockReason");
            button = QStringLiteral("submitButton");
        } else {
            h.replyWith("POST", QStringLiteral("/api/vendor/billing/submit-offline-payment"), DevServer::Reply::fail(refusal, 422));
            QWidget* host = h.mount(new QWidget, width, kHeight);
            auto* offline = new OfflinePaymentDialog(Json{{"uid", "plan_growth"}, {"name", "Growth"}, {"price", 2499}}, [] {}, host);
            offline->show();
            QTRY_VERIFY(!offline->isLoading());
            shown = offline;
            names = {QStringLiteral("utrField"), QStringLiteral("transferDate"), QStringLiteral("remarksField")};
            typedIn = QStringLiteral("utrField");
            button = QStringLiteral("submitOffline");
        }
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisible());
        QVERIFY(h.type(typedIn, QStringLiteral("IMPS492810")));
        QList<QWidget*> fields;
        for (const QString& name : names)
            fields << h.waitFor(name);
        QVERIFY(!fields.contains(nullptr));
        // What the user acts on is in sight, scrolled to as the user would.
        QWidget* acted = how == QLatin1String("Return") ? shown->focusWidget() : h.find(button);
        QVERIFY(acted && acted != shown.data());
        if (QScrollArea* scroll = scrollAreaOf(acted))
            scroll->ensureWidgetVisible(acted);
        QTest::qWait(50);
        QList<QRect> places;
        for (QWidget* field : fields)
            places << within(field, shown);
        if (how == QLatin1String("Return"))
            WindowInput::key(acted, Qt::Key_Return);
        else
            WindowInput::click(acted, acted->rect().center());
        // The focus stays in the field, or on the button clicked.
        QWidget* focused = how == QLatin1String("Return") ? acted : acted->focusProxy() ? acted->focusProxy() : acted;
        MessageBar* bar = nullptr;
        QTRY_VERIFY((bar = MessageBar::current(shown)) && bar->text() == refusal);
        QTest::qWait(50);  // the layout after the bar
        const QRect barAt = within(barFrame(bar, shown), shown);
        QVERIFY(shown->rect().contains(barAt));
        for (int i = 0; i < fields.size(); ++i) {
            const QRect now = within(fields[i], shown);
            QVERIFY2(now == places[i], qPrintable(QStringLiteral("%1 at %2,%3 %4 high, was %5,%6 %7 high").arg(names[i])
                                                       .arg(now.x()).arg(now.y()).arg(now.height())
                                                       .arg(places[i].x()).arg(places[i].y()).arg(places[i].height())));
            // The part of it on show, where a scrolled form shows a part.
            const QRegion seen = fields[i]->visibleRegion().translated(now.topLeft());
            QVERIFY2(!seen.intersects(barAt), qPrintable(names[i]));
        }
        QTRY_COMPARE(shown->focusWidget(), focused);
        saveScreenshot(shown, shotName("refusal_bar").replace(QStringLiteral("_1280x"), QStringLiteral("_%1x").arg(width)));
        // When the bar goes, once the user acts in the form, the fields are still in place.
        WindowInput::key(fields.first(), Qt::Key_End);
        QTRY_VERIFY(!MessageBar::current(shown));
        QTest::qWait(50);
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(within(fields[i], shown), places[i]);
    }

    // A refusal of 1,000 characters to a dialog's request: the dialog stays inside the screen
    // with its buttons in sight, the refusal shows in the dialog (not on the page behind it),
    // whole a scroll away, and stays until the user acts in the dialog.
    void longRefusalStaysInItsDialog_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("width");
        for (const char* dialog : {"stock", "offline payment", "invite"})
            for (int width : {700, kWidth})
                QTest::addRow("%s %d", dialog, width) << QString::fromLatin1(dialog) << width;
    }
    void longRefusalStaysInItsDialog()
    {
        QFETCH(QString, dialog);
        QFETCH(int, width);
        const QString refusal = wordsOf(1000);
        QPointer<QDialog> shown;
        QString field;  // where the user types next
        if (dialog == QLatin1String("stock")) {
            h.replyWith("POST", QStringLiteral("/api/vendor/commerce/inventory/adjust/<uid>"), DevServer::Reply::fail(refusal, 422));
            auto* hub = h.mountAs(new CommerceScreen, width, kHeight);
            hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
            QVERIFY(h.waitForFace(hub->catalog(), DataPage::Face::content));
            shown = static_cast<QDialog*>(hub->_openStockDialog(0));
            field = QStringLiteral("stockReason");
        } else if (dialog == QLatin1String("offline payment")) {
            h.replyWith("POST", QStringLiteral("/api/vendor/billing/submit-offline-payment"), DevServer::Reply::fail(refusal, 422));
            auto* offline = new OfflinePaymentDialog(Json{{"uid", "plan_growth"}, {"name", "Growth"}, {"price", 2499}}, [] {},
                                                     h.mount(new QWidget, width, kHeight));
            offline->show();
            QTRY_VERIFY(!offline->isLoading());
            shown = offline;
            field = QStringLiteral("utrField");
        } else {
            h.replyWith("POST", QStringLiteral("/api/vendor/team/members/invite"), DevServer::Reply::fail(refusal, 422));
            h.mountLoaded(new TeamMembersScreen, "the team page", width, kHeight);
            shown = clickForDialog("inviteMember");
            field = QStringLiteral("inviteEmail");
        }
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisible());
        QVERIFY(h.type(field, dialog == QLatin1String("invite") ? QStringLiteral("meera@sunrise.test") : QStringLiteral("IMPS492810")));
        // The buttons that answer the dialog: its foot, or the offline form's submit and close.
        QList<QWidget*> buttons;
        if (auto* form = qobject_cast<FormDialog*>(shown.data()))
            buttons = {form->submitRow()->submitButton(), form->submitRow()->cancelButton()};
        else
            buttons = {h.find(QStringLiteral("submitOffline")), h.find(QStringLiteral("dialogClose"))};
        QVERIFY(!buttons.contains(nullptr));
        if (QScrollArea* scroll = scrollAreaOf(buttons.first()))
            scroll->ensureWidgetVisible(buttons.first());
        WindowInput::click(buttons.first(), buttons.first()->rect().center());

        MessageBar* bar = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((bar = MessageBar::current(shown)) && bar->text() == refusal, 
                                  qPrintable(MessageBar::current(h.window.get()) ? QStringLiteral("the refusal is on the page behind the dialog")
                                                                                 : QStringLiteral("no refusal in the dialog")),
                                  kEventWaitMs);
        // The dialog inside the screen, once laid out, and the refusal's frame inside the dialog.
        const QRect screen = shown->screen()->availableGeometry();
        QTRY_VERIFY2(screen.contains(shown->frameGeometry()),
                     qPrintable(QStringLiteral("dialog %1 px high from y %2 on a screen of %3").arg(shown->frameGeometry().height())
                                    .arg(shown->frameGeometry().top()).arg(screen.height())));
        auto* box = qobject_cast<QScrollArea*>(barFrame(bar, shown));
        const QRect barAt = within(box ? static_cast<QWidget*>(box) : bar, shown);
        QVERIFY2(shown->rect().contains(barAt), qPrintable(QStringLiteral("bar %1..%2 in a dialog %3 high").arg(barAt.top())
                                                                .arg(barAt.bottom()).arg(shown->height())));
        // Every button whole in sight, on the screen and clear of the bar.
        if (QScrollArea* scroll = scrollAreaOf(buttons.first()); scroll && shown->isAncestorOf(scroll))
            scroll->ensureWidgetVisible(buttons.first());
        for (QWidget* button : buttons) {
            QTRY_COMPARE(button->visibleRegion().boundingRect(), button->rect());
            QVERIFY(screen.contains(QRect(button->mapToGlobal(QPoint()), button->size())));
            QVERIFY2(!barAt.intersects(within(button, shown)), qPrintable(button->objectName()));
        }
        // The form keeps room beside it: at least two of its fields' height in sight.
        QWidget* typed = h.find(field);
        QWidget* form = scrollAreaOf(typed) && shown->isAncestorOf(scrollAreaOf(typed)) ? scrollAreaOf(typed)->viewport() : typed;
        QVERIFY2(!within(form, shown).intersects(barAt) && form->height() >= qMin(2 * typed->height(), form->sizeHint().height()),
                 qPrintable(QStringLiteral("the form %1 px high beside a bar of %2").arg(form->height()).arg(barAt.height())));
        // The whole text laid out; what the frame does not show is a scroll away.
        QVERIFY2(bar->height() >= bar->heightForWidth(bar->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(bar->height()).arg(bar->heightForWidth(bar->width()))));
        if (barAt.height() < bar->height()) {
            QVERIFY(box);
            QVERIFY(box->verticalScrollBar()->isVisibleTo(shown));
            QCOMPARE(box->verticalScrollBar()->maximum(), bar->height() - box->viewport()->height());
        }
        saveScreenshot(shown, shotName("long_refusal").replace(QStringLiteral("_1280x"), QStringLiteral("_%1x").arg(width)));

        // Past the time a bar took to go, it is still there (once per dialog: the time does not
        // depend on the width).
        if (width == 700) {
            QSignalSpy gone(bar, &QObject::destroyed);
            QVERIFY(!gone.wait(bar->durationMs() + 1000));
            QCOMPARE(MessageBar::current(shown), bar);
        }
        // The user acts in the form: the bar goes, and the dialog is still inside the screen.
        WindowInput::key(typed, Qt::Key_End);
        QTRY_VERIFY(!MessageBar::current(shown));
        QTRY_VERIFY(screen.contains(shown->frameGeometry()));
    }

    // A record's name of megabytes in a kit dialog's title (the team's role dialog, the console's
    // plan pricing, a question about a record): the window's title is capped as a label's text.
    void dialogTitleIsCapped_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("team: change role") << QStringLiteral("role");
        QTest::newRow("console: plan pricing") << QStringLiteral("pricing");
        QTest::newRow("question about a record") << QStringLiteral("confirm");
    }
    void dialogTitleIsCapped()
    {
        QFETCH(QString, dialog);
        const QString name = nameOf(QStringLiteral("5 MB"));
        QPointer<QDialog> shown;
        if (dialog == QLatin1String("role")) {
            h.server.collection(1, "team_members")[0]["name"] = name.toStdString();
            auto* page = h.mountLoaded(new TeamMembersScreen, "the team page", kWidth, kHeight);
            page->showChangeRoleDialog(h.server.collection(1, "team_members")[0]);
            shown = h.dialog();
        } else if (dialog == QLatin1String("pricing")) {
            h.init(ScreenHarness::kAdminEmail);
            h.server.data()["central"]["plans"][0]["title"] = name.toStdString();
            auto* view = h.mountLoaded(new AdminBillingPlansView, "plans", kWidth, kHeight);
            shown = view->editPlan(0);
        } else {
            shown = Confirm::ask(h.mount(new QWidget, kWidth, kHeight), {.title = name, .message = QStringLiteral("Remove it?")}, [](bool) {});
        }
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisible());
        QVERIFY2(shown->windowTitle().size() <= kMaxServiceTextChars + 1,
                 qPrintable(QStringLiteral("a title of %1 characters").arg(shown->windowTitle().size())));
        QVERIFY(shown->windowTitle().endsWith(QStringLiteral("xxx") + QChar(0x2026)));
        shown->reject();
    }

    // Pills and chips that delegates and sheets draw: a short word that fits is drawn whole; a
    // long one is cut with "…" within its pill, the whole (capped) text in its tooltip.
    void pillsCutOnlyWhatDoesNotFit_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("what");
        QTest::newRow("inbox: Instagram channel chip selected, 1280 wide") << "inbox" << "1280";
        QTest::newRow("inbox: Instagram channel chip selected, 700 wide") << "inbox" << "700";
        QTest::newRow("CRM contacts: stage INTERESTED") << "crm" << "interested";
        QTest::newRow("CRM contacts: stage NEGOTIATION") << "crm" << "negotiation";
        QTest::newRow("WhatsApp template selector: category UTILITY") << "chat" << "UTILITY";
        QTest::newRow("WhatsApp template selector: category of 323 characters") << "chat" << "323";
        QTest::newRow("WhatsApp template selector: category of 5 MB") << "chat" << "5 MB";
    }
    void pillsCutOnlyWhatDoesNotFit()
    {
        QFETCH(QString, where);
        QFETCH(QString, what);
        if (where == u"inbox") {
            // A chip with an icon before its label: the label is drawn whole beside the icon,
            // inside the padding and border, selected (bold) or not.
            UnifiedInboxScreen* page = inboxdriver::open(h, what.toInt());
            auto* chip = page->findChild<ChipButton*>(QStringLiteral("chip_instagram"));
            QVERIFY(chip);
            QVERIFY(!chip->icon().isNull());
            WindowInput::click(chip, chip->rect().center());
            QTRY_VERIFY(chip->isChecked());
            QTRY_VERIFY(!page->isLoadingConversations());
            QTRY_VERIFY(chip->label().startsWith(QStringLiteral("Instagram (")));
            QStyleOptionButton option;
            option.initFrom(chip);
            option.text = chip->text();
            option.icon = chip->icon();
            option.iconSize = chip->iconSize();
            option.state |= QStyle::State_On;
            const QRect inside = chip->style()->subElementRect(QStyle::SE_PushButtonContents, &option, chip);
            TextDevice device(chip->size());
            chip->render(&device);
            QCOMPARE(device.texts().join(QString()), chip->label());
            QVERIFY(!chip->isElided());
            for (const QRectF& box : device.boxes())
                QVERIFY2(box.right() <= inside.right() + 1,
                         qPrintable(QStringLiteral("text drawn up to %1, room to %2").arg(box.right()).arg(inside.right())));
            saveScreenshot(h.window.get(), QStringLiteral("inbox_channel_chips_%1x720").arg(what));
            return;
        }
        if (where == u"crm") {
            for (Json& contact : h.server.collection(1, "contacts")) {
                contact.erase("lead");
                contact["lead_stage"] = what.toStdString();
            }
            auto* crm = h.mountAs(new CrmScreen, kWidth, kHeight);
            QVERIFY(h.waitForFace(crm->contacts(), DataPage::Face::content));
            QListView* list = nullptr;
            for (QListView* v : crm->contacts()->findChildren<QListView*>())
                if (v->isVisible() && v->model()->rowCount() > 0)
                    list = v;
            QVERIFY(list);
            const QString stage = what.toUpper();
            QTRY_VERIFY(paintedTexts(list->viewport()).contains(stage));
            for (const QString& text : paintedTexts(list->viewport()))
                QVERIFY2(!text.endsWith(QChar(0x2026)) || !stage.startsWith(text.chopped(1)), qPrintable(text));
            saveScreenshot(h.window.get(), shotName("crm_stage"));
            return;
        }
        const QString category = what == u"UTILITY" ? what : nameOf(what);
        h.server.collection(1, "templates")[0]["category"] = category.toStdString();
        h.mountAs(new WhatsAppChatScreen(QStringLiteral("ct_51a8e2d9c4"), QStringLiteral("Rahul Sharma"), QStringLiteral("919876543210"), true),
                  kWidth, kHeight);
        QWidget* button = h.waitFor(QStringLiteral("templateButton"));
        QVERIFY(button);
        WindowInput::click(button, button->rect().center());
        QVERIFY(h.sheet());
        QLabel* chip = nullptr;
        QTRY_VERIFY([&] {
            for (QLabel* l : h.sheet()->findChildren<QLabel*>())
                if (l->isVisible() && l->text() == cappedServiceText(category))
                    chip = l;
            return chip != nullptr;
        }());
        QTRY_VERIFY(chip->width() > 0);
        TextDevice device(chip->size());
        chip->render(&device);
        const QString drawn = device.texts().join(QString());
        qreal right = 0;
        for (const QRectF& box : device.boxes())
            right = qMax(right, box.right());
        QVERIFY2(right <= chip->contentsRect().right() + 1, qPrintable(QStringLiteral("drawn up to %1 in %2").arg(right).arg(chip->width())));
        if (what == u"UTILITY") {
            QCOMPARE(drawn, category);
            QVERIFY(chip->toolTip().isEmpty());
        } else {
            QVERIFY2(drawn.endsWith(QChar(0x2026)) && category.startsWith(drawn.chopped(1)), qPrintable(drawn.left(80)));
            QCOMPARE(chip->toolTip(), Tooltips::plainForm(category));
            QVERIFY(chip->toolTip().size() < 2 * kMaxServiceTextChars);
        }
        // The sheet keeps its row within the window.
        QVERIFY(chip->mapTo(h.window.get(), QPoint(chip->width(), 0)).x() <= kWidth);
        saveScreenshot(h.window.get(), shotName("template_category"));
    }
};

QTEST_MAIN(RecordTextsTest)
#include "tst_recordtexts.moc"
