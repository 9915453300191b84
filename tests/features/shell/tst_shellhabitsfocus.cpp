// The keyboard on the vendor shell's More page and the pages it opens: Escape with a drop-down's
// list open closes only the list, and Tab walks the page from top to bottom.
#include "ShellFixture.h"

#include "features/campaigns/CampaignsScreen.h"
#include "features/campaigns/CreateCampaignSheet.h"
#include "features/more/MoreTile.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/DataPage.h"
#include "support/WindowInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>

class ShellHabitsFocusTest : public QObject {
    Q_OBJECT
    ShellFixture f;
    MainShell* shell = nullptr;
    QWidget* more = nullptr;

    bool openMore(int width) { return (more = f.showMore(width, shell)) != nullptr; }
    MoreTile* tile(const QString& title) const { return ShellFixture::moreTile<MoreTile>(more, title); }

    // The widget whose window takes the keys: the open list's, else the page's.
    static QWidget* keyboardWindow(QWidget* page)
    {
        QWidget* popup = QApplication::activePopupWidget();
        return popup ? popup : page;
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    void init() { f.init(); }
    void cleanup()
    {
        shell = nullptr;
        more = nullptr;
        f.cleanup();
    }

    // The list opened by Alt+Down, F4 or a click closes on Escape, and the page stays with what
    // was typed in it; the next Escape leaves the page.
    void escapeClosesOnlyTheOpenList_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("opening");
        for (const char* opening : {"Alt+Down", "F4", "click"}) {
            QTest::addRow("direct chat, %s", opening) << "Direct Number Instant Chat" << "dialCode" << "phoneField"
                                                     << QString::fromLatin1(opening);
            QTest::addRow("settings, %s", opening) << "Workspace Settings" << "timezoneField" << "hoursField"
                                                  << QString::fromLatin1(opening);
        }
    }
    void escapeClosesOnlyTheOpenList()
    {
        QFETCH(QString, tile);
        QFETCH(QString, box);
        QFETCH(QString, field);
        QFETCH(QString, opening);
        QVERIFY(openMore(1280));
        MoreTile* pick = this->tile(tile);
        QVERIFY(pick);
        more->findChild<QScrollArea*>()->ensureWidgetVisible(pick);
        WindowInput::click(pick, pick->rect().center());
        QTRY_COMPARE(f.navigator->depth(), 2);
        QPointer<QWidget> page = f.navigator->current();
        QTRY_VERIFY(page->isVisible());
        if (auto* data = page->findChild<DataPage*>(); data || (data = qobject_cast<DataPage*>(page.data())))
            QTRY_VERIFY(data->face() == DataPage::Face::content);
        QPointer<QLineEdit> input = page->findChild<QLineEdit*>(field);
        QPointer<QComboBox> list = page->findChild<QComboBox*>(box);
        QVERIFY(input && list);
        QTRY_VERIFY(input->isVisible() && list->isVisible());
        WindowInput::click(input, input->rect().center());
        QTRY_VERIFY(input->hasFocus());
        WindowInput::type(input, QStringLiteral("9876543210"));
        const QString typed = input->text();
        QVERIFY(typed.endsWith(QStringLiteral("9876543210")));
        const QString chosen = list->currentText();

        if (opening == QLatin1String("click")) {
            WindowInput::click(list, list->rect().center());
        } else {
            WindowInput::click(list, list->rect().center());
            QTRY_VERIFY(QApplication::activePopupWidget());
            WindowInput::key(keyboardWindow(page), Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            QVERIFY(list);
            QTRY_VERIFY(list->hasFocus());
            if (opening == QLatin1String("F4"))
                WindowInput::key(page, Qt::Key_F4);
            else
                WindowInput::key(page, Qt::Key_Down, Qt::AltModifier);
        }
        QTRY_VERIFY(QApplication::activePopupWidget());
        QVERIFY(list->view()->isVisible());

        WindowInput::key(keyboardWindow(page), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // A page left on that Escape is taken off the stack at once and deleted with the posted
        // events: once they have run, the page must still be there.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.navigator->depth(), 2);
        QVERIFY(page);
        QCOMPARE(f.navigator->current(), page.data());
        QVERIFY(input && list);
        QCOMPARE(input->text(), typed);
        QCOMPARE(list->currentText(), chosen);

        WindowInput::key(keyboardWindow(page), Qt::Key_Escape);
        QTRY_COMPARE(f.navigator->depth(), 1);
        QCOMPARE(f.navigator->current(), shell);
    }

    // The New Campaign sheet over its pushed page keeps the keyboard: Tab never reaches the
    // page's Back, Space there leaves nothing, Escape closes the sheet and only the next one
    // leaves the page.
    void campaignSheetKeepsThePage_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 700;
    }
    void campaignSheetKeepsThePage()
    {
        QFETCH(int, width);
        QVERIFY(openMore(width));
        MoreTile* pick = tile(QStringLiteral("Broadcast Campaigns Engine"));
        QVERIFY(pick);
        more->findChild<QScrollArea*>()->ensureWidgetVisible(pick);
        WindowInput::click(pick, pick->rect().center());
        QTRY_COMPARE(f.navigator->depth(), 2);
        QPointer<QWidget> page = f.navigator->current();
        auto* campaigns = qobject_cast<CampaignsScreen*>(page.data());
        if (!campaigns)
            campaigns = page->findChild<CampaignsScreen*>();
        QVERIFY(campaigns);
        QTRY_VERIFY(campaigns->isVisible());
        CreateCampaignSheet* sheet = campaigns->_showCreateCampaignSheet();
        QTRY_VERIFY(sheet->isVisible());
        // The form comes with the templates; it opens in its title.
        QLineEdit* title = nullptr;
        QTRY_VERIFY((title = sheet->findChild<QLineEdit*>(QStringLiteral("campaignTitle"))) != nullptr);
        QTRY_VERIFY(title->hasFocus());
        WindowInput::type(f.window.get(), QStringLiteral("Diwali offer"));
        QCOMPARE(title->text(), QStringLiteral("Diwali offer"));

        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::NoModifier}, std::pair{Qt::Key_Backtab, Qt::ShiftModifier}})
            for (int i = 0; i < 60; ++i) {
                WindowInput::key(f.window.get(), key, modifiers);
                QWidget* focus = QApplication::focusWidget();
                QVERIFY2(focus && sheet->isAncestorOf(focus),
                         qPrintable(QStringLiteral("press %1 reached %2").arg(i + 1).arg(focus ? focus->objectName() : QString())));
            }
        f.saveScreenshot(f.window.get(), QStringLiteral("focus_campaign_sheet_%1").arg(width));
        // The page's Back put in the focus by the program: the sheet takes it back. A pushed page
        // shows its Back; without one this check would try nothing.
        QWidget* back = nullptr;
        for (QWidget* b : page->findChildren<QWidget*>(QStringLiteral("backButton")))
            if (b->isVisible())
                back = b;
        QVERIFY2(back, "the pushed page shows no Back to put the focus on");
        back->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        title->setFocus();
        WindowInput::key(f.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!BottomSheet::current(f.window.get()));
        QCOMPARE(f.navigator->depth(), 2);
        QCOMPARE(f.navigator->current(), page.data());
        WindowInput::key(f.window.get(), Qt::Key_Escape);
        QTRY_COMPARE(f.navigator->depth(), 1);
    }

    // From the rail, Tab visits the tiles in the order the page shows them, the sign-out last,
    // in one column and in two.
    void tabFollowsTheMorePage_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("two columns") << 1280;
        QTest::newRow("one column") << 700;
    }
    void tabFollowsTheMorePage()
    {
        QFETCH(int, width);
        QVERIFY(openMore(width));
        QList<QWidget*> expected;
        for (MoreTile* t : more->findChildren<MoreTile*>(QStringLiteral("moreTile")))
            expected.append(t);
        // Top to bottom, and left to right within a row.
        std::stable_sort(expected.begin(), expected.end(), [this](QWidget* a, QWidget* b) {
            const QPoint pa = a->mapTo(more, QPoint());
            const QPoint pb = b->mapTo(more, QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        QVERIFY(expected.size() > 20);
        expected.append(more->findChild<MoreTile*>(QStringLiteral("logoutTile")));

        QList<QWidget*> visited;
        for (int i = 0; i < 200 && visited.size() < expected.size(); ++i) {
            WindowInput::key(f.window.get(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (focus && qobject_cast<MoreTile*>(focus) && more->isAncestorOf(focus) && !visited.contains(focus)) {
                visited.append(focus);
                if (visited.size() == 2)
                    f.saveScreenshot(f.window.get(), QStringLiteral("focus_more_tab_%1").arg(width));
            }
        }
        QCOMPARE(visited, expected);
    }
};

QTEST_MAIN(ShellHabitsFocusTest)
#include "tst_shellhabitsfocus.moc"
