// Where the focus goes when the program takes it from a control: deleted, hidden or disabled, or
// a dialog or sheet closing after its opener went. Never to the title bar nor to a control that
// changes a record; back to the control when it comes back untouched; else to the list or page
// around it. Windows and sheets open on nothing that changes a record, and show the keyboard's
// ring only when the keyboard opened them or was used in them.
#include "shared/controls/FocusOrigin.h"
#include "shared/controls/KeyboardHabits.h"
#include "shared/controls/Switch.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "ui/theme/AppTheme.h"

#include "support/WindowInput.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A page as the screens build it: a title bar with Back and an action, a field, a list of rows
// (Edit, then a destructive Delete), a Save button and a switch. Every press of a button or
// toggle of the switch is counted.
struct Page {
    QWidget window;
    TitleBar* bar = nullptr;
    QLineEdit* field = nullptr;
    QWidget* list = nullptr;
    QList<QPointer<QWidget>> rows;
    QPushButton* save = nullptr;
    Switch* listing = nullptr;
    QStringList pressed;

    Page()
    {
        window.setObjectName(QStringLiteral("CorvaniApp"));
        auto* column = new QVBoxLayout(&window);
        bar = new TitleBar(QStringLiteral("Quick Replies"), true);
        QToolButton* about = bar->addAction(QStringLiteral("info"), QStringLiteral("About & Releases"),
                                            [this] { pressed << QStringLiteral("About"); });
        about->setObjectName(QStringLiteral("about"));
        connect(bar->backButton(), QStringLiteral("Back"));
        column->addWidget(bar);
        field = new QLineEdit;
        field->setObjectName(QStringLiteral("field"));
        column->addWidget(field);
        list = new QWidget;
        list->setObjectName(QStringLiteral("list"));
        auto* rowsColumn = new QVBoxLayout(list);
        for (int i = 0; i < 3; ++i) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("row%1").arg(i));
            auto* line = new QHBoxLayout(row);
            auto* edit = new QPushButton(QStringLiteral("Edit"));
            edit->setObjectName(QStringLiteral("edit%1").arg(i));
            connect(edit, edit->objectName());
            auto* remove = new QPushButton(QStringLiteral("Delete"));
            remove->setObjectName(QStringLiteral("delete%1").arg(i));
            remove->setProperty("destructive", true);
            connect(remove, remove->objectName());
            line->addWidget(edit);
            line->addWidget(remove);
            rowsColumn->addWidget(row);
            rows << row;
        }
        column->addWidget(list);
        save = new QPushButton(QStringLiteral("Save Changes"));
        save->setObjectName(QStringLiteral("save"));
        connect(save, QStringLiteral("save"));
        column->addWidget(save);
        listing = new Switch(QStringLiteral("Listing"));
        listing->setObjectName(QStringLiteral("listing"));
        QObject::connect(listing, &QAbstractButton::toggled, &window, [this] { pressed << QStringLiteral("listing"); });
        column->addWidget(listing);
        column->addStretch(1);
        window.resize(640, 480);
    }

    void connect(QAbstractButton* button, const QString& name)
    {
        QObject::connect(button, &QAbstractButton::clicked, &window, [this, name] { pressed << name; });
    }

    QWidget* named(const QString& name) const
    {
        if (name == QLatin1String("window"))
            return const_cast<QWidget*>(&window);
        return window.findChild<QWidget*>(name);
    }

    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

QString nameOf(const QWidget* w) { return w ? w->objectName() : QStringLiteral("nothing"); }

// Whether `w` is in a title bar.
bool inTitleBar(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const TitleBar*>(w))
            return true;
    return false;
}

}  // namespace

class FocusPassingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qApp->setStyleSheet(AppTheme::lightTheme().styleSheet());
        FocusOrigin::install();
        KeyboardHabits::install();
    }

    // The user put the focus on `from`; the program then does `action` to it (or around it).
    // The focus lands on `lands` (the nearest list or page still shown, or the control itself
    // when it comes back), and Space and Return there press nothing.
    void passedOnFocusGoesWhereTheUserWas_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("lands");
        // A quick reply's Delete: its row goes, the next row's Delete is next in the chain.
        QTest::newRow("row deleted") << "delete0" << "delete row" << "list";
        QTest::newRow("row hidden, deleted later") << "delete0" << "hide row, delete later" << "list";
        // Send hidden once the text is sent: the title bar's Back is the chain's next stop
        // after the last control.
        QTest::newRow("save hidden") << "save" << "hide" << "window";
        QTest::newRow("save disabled") << "save" << "disable" << "window";
        QTest::newRow("save disabled, enabled again") << "save" << "disable, enable" << "save";
        QTest::newRow("switch hidden, shown again") << "listing" << "hide, show" << "listing";
        QTest::newRow("switch disabled, user moved meanwhile") << "listing" << "disable, click field, enable" << "field";
        QTest::newRow("row disabled") << "edit1" << "disable row" << "list";
        QTest::newRow("list hidden while it reloads") << "edit1" << "hide list" << "window";
        QTest::newRow("list hidden, shown again") << "edit1" << "hide list, show list" << "edit1";
        QTest::newRow("title bar action hidden") << "about" << "hide" << "window";
        // A question asked over the page, and the row that opened it is gone when it closes.
        QTest::newRow("dialog closes, opener deleted") << "edit0" << "dialog, delete row" << "list";
        QTest::newRow("dialog closes, opener hidden") << "edit0" << "dialog, hide row" << "list";
        QTest::newRow("dialog closes, opener there") << "edit0" << "dialog" << "edit0";
        QTest::newRow("sheet closes, opener deleted") << "edit0" << "sheet, delete row" << "list";
        QTest::newRow("sheet closes, opener there") << "edit0" << "sheet" << "edit0";
    }
    void passedOnFocusGoesWhereTheUserWas()
    {
        QFETCH(QString, from);
        QFETCH(QString, action);
        QFETCH(QString, lands);
        Page page;
        QVERIFY(page.show());
        QWidget* start = page.named(from);
        QVERIFY(start);
        // Reached with the keyboard, as a user reaches it.
        page.field->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 30 && !start->hasFocus(); ++i)
            WindowInput::key(&page.window, inTitleBar(start) ? Qt::Key_Backtab : Qt::Key_Tab,
                             inTitleBar(start) ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY2(start->hasFocus(), qPrintable(nameOf(QApplication::focusWidget())));

        QWidget* row = page.rows[from.right(1).toInt() % 3];
        QPointer<QDialog> dialog;
        QPointer<BottomSheet> sheet;
        for (const QString& step : action.split(QStringLiteral(", "))) {
            if (step == QLatin1String("delete row"))
                delete row;
            else if (step == QLatin1String("hide row, delete later")) {
                row->hide();
                row->deleteLater();
            } else if (step == QLatin1String("hide row"))
                row->hide();
            else if (step == QLatin1String("disable row"))
                row->setEnabled(false);
            else if (step == QLatin1String("hide list"))
                page.list->hide();
            else if (step == QLatin1String("show list"))
                page.list->show();
            else if (step == QLatin1String("hide"))
                start->hide();
            else if (step == QLatin1String("show"))
                start->show();
            else if (step == QLatin1String("disable"))
                start->setEnabled(false);
            else if (step == QLatin1String("enable"))
                start->setEnabled(true);
            else if (step == QLatin1String("click field"))
                WindowInput::click(page.field, page.field->rect().center());
            else if (step == QLatin1String("dialog")) {
                dialog = new QDialog(&page.window);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
                (new QVBoxLayout(dialog))->addWidget(ok);
                dialog->open();
                QApplication::setActiveWindow(dialog);
                QVERIFY(QTest::qWaitForWindowActive(dialog));
            } else if (step == QLatin1String("sheet")) {
                sheet = new BottomSheet(&page.window, QStringLiteral("Reply"));
                sheet->body()->addWidget(new QLineEdit);
                sheet->open();
                QTRY_VERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (dialog) {
            dialog->accept();
            QTRY_VERIFY(!dialog);
            page.window.activateWindow();
            QApplication::setActiveWindow(&page.window);
            QVERIFY(QTest::qWaitForWindowActive(&page.window));
        }
        if (sheet)
            QVERIFY(sheet->dismiss());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QWidget* expected = page.named(lands);
        QVERIFY(expected);
        QTRY_COMPARE(nameOf(QApplication::focusWidget()), nameOf(expected));
        QApplication::processEvents();
        QCOMPARE(nameOf(QApplication::focusWidget()), nameOf(expected));
        // Space and Return there act on nothing the user did not choose.
        page.pressed.clear();
        WindowInput::key(&page.window, Qt::Key_Space);
        WindowInput::key(&page.window, Qt::Key_Return);
        if (expected == page.listing)
            QCOMPARE(page.pressed, QStringList{QStringLiteral("listing")});  // Space toggles; Return is the form's
        else if (expected == start)
            QCOMPARE(page.pressed, QStringList(2, from));  // the user's own control, pressed by the user's keys
        else
            QVERIFY2(page.pressed.isEmpty(), qPrintable(page.pressed.join(QLatin1Char(' '))));
        // Tab carries on from where the focus was put, outside the title bar.
        if (expected == page.list) {
            WindowInput::key(&page.window, Qt::Key_Tab);
            QVERIFY2(page.list->isAncestorOf(QApplication::focusWidget()), qPrintable(nameOf(QApplication::focusWidget())));
        }
    }

    // A window or sheet the program opens never holds the focus on a control that changes or
    // deletes a record, even when that is its first one.
    void opensOnNothingThatChangesARecord_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("dialog, switch first") << "switch" << false;
        QTest::newRow("dialog, destructive first") << "destructive" << false;
        QTest::newRow("sheet, switch first") << "switch" << true;
        QTest::newRow("sheet, destructive first") << "destructive" << true;
    }
    void opensOnNothingThatChangesARecord()
    {
        QFETCH(QString, first);
        QFETCH(bool, sheet);
        Page page;
        QVERIFY(page.show());
        page.field->setFocus();
        QWidget* host = sheet ? static_cast<QWidget*>(new BottomSheet(&page.window, QStringLiteral("Product")))
                              : static_cast<QWidget*>(new QDialog(&page.window));
        QVBoxLayout* body = sheet ? static_cast<BottomSheet*>(host)->body() : new QVBoxLayout(host);
        QAbstractButton* changes = nullptr;
        if (first == QLatin1String("switch"))
            changes = new Switch(QStringLiteral("Listing"));
        else {
            changes = new QPushButton(QStringLiteral("Archive"));
            changes->setProperty("destructive", true);
        }
        int acted = 0;
        QObject::connect(changes, &QAbstractButton::clicked, host, [&acted] { ++acted; });
        body->addWidget(changes);
        auto* adjust = new QPushButton(QStringLiteral("Adjust Stock"));
        body->addWidget(adjust);
        if (sheet) {
            static_cast<BottomSheet*>(host)->open();
        } else {
            host->setAttribute(Qt::WA_DeleteOnClose);
            static_cast<QDialog*>(host)->open();
            QApplication::setActiveWindow(host);
            QVERIFY(QTest::qWaitForWindowActive(host));
        }
        QTRY_VERIFY(host->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == host);
        QVERIFY2(!changes->hasFocus(), "opened on a control that changes a record");
        WindowInput::key(host, Qt::Key_Space);
        QCOMPARE(acted, 0);
        host->close();
    }

    // The keyboard's ring in a dialog shows when the keyboard opened it or is used in it, never
    // when a click opened it.
    void ringOnlyAfterTheKeyboard_data()
    {
        QTest::addColumn<QString>("openedBy");
        QTest::addColumn<bool>("ringAtOpening");
        QTest::newRow("click") << "click" << false;
        QTest::newRow("Return") << "Return" << true;
        QTest::newRow("Space") << "Space" << true;
    }
    void ringOnlyAfterTheKeyboard()
    {
        QFETCH(QString, openedBy);
        QFETCH(bool, ringAtOpening);
        Page page;
        QPointer<QDialog> dialog;
        QPointer<QPushButton> cancel, assign;
        QObject::connect(page.save, &QPushButton::clicked, &page.window, [&] {
            dialog = new QDialog(&page.window);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            auto* column = new QVBoxLayout(dialog);
            cancel = new QPushButton(QStringLiteral("Cancel"));
            assign = new QPushButton(QStringLiteral("Assign"));
            column->addWidget(cancel);
            column->addWidget(assign);
            dialog->open();
            cancel->setFocus();
        });
        QVERIFY(page.show());
        if (openedBy == QLatin1String("click"))
            WindowInput::click(page.save, page.save->rect().center());
        else {
            page.save->setFocus();
            WindowInput::key(&page.window, openedBy == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Space);
        }
        QTRY_VERIFY(dialog && dialog->isVisible());
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_VERIFY(cancel->hasFocus());
        QCOMPARE(FocusOrigin::showsRing(cancel), ringAtOpening);
        // Tab in the dialog is the keyboard used in it: the ring shows from then on.
        WindowInput::key(dialog, Qt::Key_Tab);
        QTRY_VERIFY(assign->hasFocus());
        QVERIFY(FocusOrigin::showsRing(assign));
        dialog->close();
    }

    // A sheet over a window that is hidden and shown again (minimised to the task bar and
    // restored) keeps the keyboard: Tab stays in it and the page's shortcuts stay quiet.
    void sheetKeepsTheKeyboardAfterMinimising()
    {
        Page page;
        int shortcuts = 0;
        auto* refresh = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), &page.window);
        QObject::connect(refresh, &QShortcut::activated, &page.window, [&shortcuts] { ++shortcuts; });
        QVERIFY(page.show());
        auto* sheet = new BottomSheet(&page.window, QStringLiteral("Product"));
        auto* title = new QLineEdit;
        sheet->body()->addWidget(title);
        sheet->body()->addWidget(new QPushButton(QStringLiteral("Adjust Stock")));
        sheet->open();
        QTRY_VERIFY(title->hasFocus());

        page.window.hide();
        QVERIFY(!sheet->isVisible());
        page.window.show();
        QApplication::setActiveWindow(&page.window);
        QVERIFY(QTest::qWaitForWindowActive(&page.window));
        QTRY_VERIFY(sheet->isVisible());

        for (int i = 0; i < 8; ++i) {
            WindowInput::key(&page.window, Qt::Key_Tab);
            QVERIFY2(sheet->isAncestorOf(QApplication::focusWidget()), qPrintable(nameOf(QApplication::focusWidget())));
        }
        // Put on the page behind by the program: the sheet takes it back.
        page.save->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        WindowInput::key(&page.window, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(shortcuts, 0);
        QVERIFY(sheet->dismiss());
    }
};

QTEST_MAIN(FocusPassingTest)
#include "tst_focuspassing.moc"
