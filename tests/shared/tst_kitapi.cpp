// The kit pieces screens build on: the switch, mnemonic-safe labels, the wheel guard, plain-text
// confirmations and tooltips, the action steps, the sensitive clipboard, the service-text cap,
// the page's slots and the busy texts.
#include "shared/controls/Badge.h"
#include "shared/controls/BusyButton.h"
#include "shared/controls/Chips.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/ElidedLabel.h"
#include "shared/controls/FloatingActionButton.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Painting.h"
#include "shared/controls/QuotaGauge.h"
#include "shared/controls/StepBadge.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/Switch.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/controls/Tooltips.h"
#include "shared/controls/WheelGuard.h"
#include "shared/controls/WrappingChoice.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/OutsideClickDialog.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordList.h"
#include "shared/list/RecordModel.h"
#include "shared/page/Action.h"
#include "shared/page/DataPage.h"
#include "shared/platform/Clipboard.h"
#include "features/SaveScreenshot.h"
#include "support/KitSamples.h"
#include "support/MnemonicWalker.h"
#include "support/PaintedText.h"
#include "support/WindowInput.h"
#include "ui/theme/AppTheme.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QListView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>
#include <cmath>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace {
// What a rich-text tooltip shows, as text.
QString shownTooltip(const QString& tooltip)
{
    // Exercises the kit's controls, dialogs and helpers one at a time, each on a throwaway window,
    // with the light theme's style sheet, the wheel guard and an in-memory clipboard set up once
    // in initTestCase. Data-driven slots pair a _data table with a body that builds only the
    // widgets its row names. The asynchronous APIs, Confirm::ask and Action::run, are awaited
    // inside small QCoro coroutines that write into optionals the test owns, which the test then
    // polls with QTRY. Gate plays a request the test releases by emitting opened(), and HeldDialog
    // opens OutsideClickDialog's setBusy to the test so a request can be held running.
    QTextDocument doc;
    doc.setHtml(tooltip);
    return doc.toPlainText();
}

// A bare & in a Qt button, menu or tab text is read as a mnemonic marker rather than drawn, so
// this string shows whether a control keeps it visible.
const QString kAmpersand = QStringLiteral("Save Settings & Sync Timezone");
}  // namespace

// A request the test answers when it chooses.
class Gate : public QObject {
    Q_OBJECT
signals:
    // Emitted by the test with the request's outcome; a coroutine awaiting it resumes with ok.
    void opened(bool ok);
};

// A dialog whose request the test holds open.
class HeldDialog : public OutsideClickDialog {
public:
    using OutsideClickDialog::OutsideClickDialog;
    using OutsideClickDialog::setBusy;
};

// Each slot builds its own widgets, mostly on the stack, so nothing carries over between tests
// except what initTestCase sets.
class KitApiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The style sheet goes on first, so every widget built later is themed as in the
        // application; the colour and size checks below depend on it.
        qApp->setStyleSheet(AppTheme::lightTheme().styleSheet());
        // Installed once for the whole run; the wheelGuard cases rely on it.
        WheelGuard::install();
        // Clipboard calls go to an in-memory store, so sensitiveClipboard neither reads nor
        // changes the desktop's clipboard.
        Clipboard::useInMemoryForTests(true);
    }

    void switchByKeyboardWithAccessibleState()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        // The label holds an &, so the accessible name checked below also shows it is kept rather
        // than taken as a mnemonic.
        auto* toggle = new Switch(QStringLiteral("Auto-reply & notify"));
        column->addWidget(before);
        column->addWidget(toggle);
        WindowInput::showActive(&window);
        QSignalSpy toggled(toggle, &Switch::toggled);

        before->setFocus();
        // Tab from the field must land on the switch: it takes keyboard focus.
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(toggle->hasFocus());
        // Space toggles it and emits toggled(true) once.
        QTest::keyClick(toggle, Qt::Key_Space);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.last().at(0).toBool(), true);
        QVERIFY(toggle->isChecked());

        // Screen readers see a checkable checkbox whose checked state follows the switch, named by
        // its whole label.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(toggle);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::CheckBox);
        QVERIFY(face->state().checkable);
        QVERIFY(face->state().checked);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Auto-reply & notify"));

        QTest::keyClick(toggle, Qt::Key_Space);
        QCOMPARE(toggled.last().at(0).toBool(), false);
        QVERIFY(!QAccessible::queryAccessibleInterface(toggle)->state().checked);
        // The size hint leaves room for the track plus at least the label's first word.
        QVERIFY(toggle->sizeHint().width() > Switch::kTrackWidth + toggle->fontMetrics().horizontalAdvance(QStringLiteral("Auto-reply")));
    }

    void mnemonicWalker_data()
    {
        QTest::addColumn<QString>("kind");
        // mangled is how many texts the walker must report as losing an & to mnemonic handling: 1
        // for the plain Qt controls, 0 for hand-escaped and kit controls.
        QTest::addColumn<int>("mangled");
        QTest::newRow("bare push button") << "push" << 1;
        QTest::newRow("bare menu action") << "menu" << 1;
        QTest::newRow("bare tab") << "tab" << 1;
        QTest::newRow("button's own menu") << "buttonMenu" << 1;
        QTest::newRow("escaped by hand") << "escaped" << 0;
        QTest::newRow("kit primary button") << "corvani" << 0;
        QTest::newRow("kit busy button") << "busy" << 0;
        QTest::newRow("kit menu helper") << "kitMenu" << 0;
        QTest::newRow("kit tabs") << "kitTabs" << 0;
        QTest::newRow("kit chips") << "chips" << 0;
        QTest::newRow("kit switch") << "switch" << 0;
        QTest::newRow("kit panel action") << "panel" << 0;
        QTest::newRow("kit confirmation") << "confirm" << 0;
        QTest::newRow("kit floating button") << "fab" << 0;
    }
    void mnemonicWalker()
    {
        QFETCH(QString, kind);
        QFETCH(int, mangled);
        QWidget root;
        auto* column = new QVBoxLayout(&root);
        if (kind == QLatin1String("push")) {
            column->addWidget(new QPushButton(kAmpersand));
        } else if (kind == QLatin1String("menu")) {
            auto* menu = new QMenu(&root);
            menu->addAction(kAmpersand);
        } else if (kind == QLatin1String("tab")) {
            auto* tabs = new QTabBar;
            tabs->addTab(kAmpersand);
            column->addWidget(tabs);
        } else if (kind == QLatin1String("buttonMenu")) {
            // The menu belongs to the button, not to root, so the walker must follow a button's
            // menu to find its action.
            auto* button = new QPushButton(QStringLiteral("More"));
            auto* menu = new QMenu(button);
            menu->addAction(QStringLiteral("Queue & Execution Logs"));
            button->setMenu(menu);
            column->addWidget(button);
        } else if (kind == QLatin1String("escaped")) {
            column->addWidget(new QPushButton(Mnemonics::escaped(kAmpersand)));
        } else if (kind == QLatin1String("corvani")) {
            column->addWidget(new CorvaniButton(kAmpersand, [] {}));
        } else if (kind == QLatin1String("busy")) {
            auto* busy = new BusyButton;
            busy->setLabel(kAmpersand);
            column->addWidget(busy);
        } else if (kind == QLatin1String("kitMenu")) {
            auto* menu = new QMenu(&root);
            Menus::addAction(menu, kAmpersand, &root, [] {});
        } else if (kind == QLatin1String("kitTabs")) {
            auto* tabs = new TabStrip;
            tabs->setTabs({kAmpersand, QStringLiteral("Groups (5)")});
            column->addWidget(tabs);
        } else if (kind == QLatin1String("chips")) {
            auto* chips = new ChipGroup;
            chips->setChips({{QStringLiteral("a"), kAmpersand}});
            column->addWidget(chips);
        } else if (kind == QLatin1String("switch")) {
            column->addWidget(new Switch(kAmpersand));
        } else if (kind == QLatin1String("panel")) {
            auto* panel = new StatePanel(StatePanel::Kind::empty);
            panel->setAction(kAmpersand, [] {});
            column->addWidget(panel);
        } else if (kind == QLatin1String("confirm")) {
            ConfirmSpec question;
            question.confirmText = kAmpersand;
            question.cancelText = QStringLiteral("Keep & Go Back");
            // The dialog is parented to root and never shown; the walker still finds it among
            // root's children.
            new ConfirmDialog(question, &root);
        } else if (kind == QLatin1String("fab")) {
            (new FloatingActionButton(&root))->setAction(QStringLiteral("plus"), kAmpersand);
        }
        // Walks the widgets, actions and tabs under root and returns the texts whose drawn form
        // would lose an &.
        const QStringList found = MnemonicWalker::mangled(&root);
        QCOMPARE(found.size(), mangled);
        // For a clean case the literal text must be among the drawn texts; the message lists
        // everything drawn, joined by |, to show what was found instead.
        if (mangled == 0)
            QVERIFY2(MnemonicWalker::drawnTexts(&root).contains(kAmpersand) || kind == QLatin1String("buttonMenu"),
                     qPrintable(MnemonicWalker::drawnTexts(&root).join(QLatin1Char('|'))));
    }

    void wheelGuard_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("focusBy");
        QTest::addColumn<bool>("changes");
        // Five rows for each of combo box, slider and spin box: no focus, focus by Tab, by click,
        // by the program, and by the program followed by a click.
        for (const char* control : {"combo", "slider", "spin"}) {
            const QString c = QString::fromLatin1(control);
            QTest::addRow("%s without focus scrolls the page", control) << c << QString() << false;
            QTest::addRow("%s reached with Tab changes", control) << c << QStringLiteral("tab") << true;
            QTest::addRow("%s clicked changes", control) << c << QStringLiteral("click") << true;
            // The program's focus (a dialog opening on the control) is no choice of the user's.
            QTest::addRow("%s focused by the program scrolls the page", control) << c << QStringLiteral("program") << false;
            QTest::addRow("%s focused by the program, then clicked, changes", control) << c << QStringLiteral("program click") << true;
        }
    }
    void wheelGuard()
    {
        QFETCH(QString, control);
        QFETCH(QString, focusBy);
        QFETCH(bool, changes);
        QScrollArea area;
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        auto* first = new QLineEdit;
        layout->addWidget(first);
        QWidget* target = nullptr;
        std::function<int()> value;
        if (control == QLatin1String("combo")) {
            auto* combo = new QComboBox;
            combo->addItems({QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("hi")});
            combo->setCurrentIndex(1);
            value = [combo] { return combo->currentIndex(); };
            target = combo;
        } else if (control == QLatin1String("slider")) {
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            slider->setValue(50);
            value = [slider] { return slider->value(); };
            target = slider;
        } else {
            auto* spin = new QSpinBox;
            spin->setRange(0, 100);
            spin->setValue(50);
            value = [spin] { return spin->value(); };
            target = spin;
        }
        layout->addWidget(target);
        // A 3000 px spacer makes the column far taller than the 300 px view, so the page can
        // scroll.
        layout->addSpacing(3000);
        area.setWidget(column);
        area.setWidgetResizable(true);
        area.resize(400, 300);
        WindowInput::showActive(&area);
        // The view starts at the top, so any scroll shows up as a value above 0.
        area.verticalScrollBar()->setValue(0);
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        // Program focus comes first; in the program click rows the click follows it.
        if (focusBy.startsWith(QLatin1String("program")))
            target->setFocus();
        if (focusBy == QLatin1String("tab")) {
            QTest::keyClick(first, Qt::Key_Tab);
        } else if (focusBy.endsWith(QLatin1String("click"))) {
            WindowInput::click(target, target->rect().center());
            // A click opens a combo's popup, which would take the wheel itself; hiding it leaves
            // the box focused.
            if (auto* combo = qobject_cast<QComboBox*>(target))
                combo->hidePopup();
        }
        const bool focused = !focusBy.isEmpty();
        // Focus may sit on a child, such as a spin box's line edit, so being the focus widget's
        // ancestor counts as focused.
        QTRY_COMPARE(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()), focused);

        const int before = value();
        // A notch down, as a mouse wheel sends it (the wheel points away from the user).
        WindowInput::wheel(target, target->rect().center(), -1);
        if (changes) {
            // The control used the wheel, so the page did not move.
            QVERIFY(value() != before);
            QCOMPARE(area.verticalScrollBar()->value(), 0);
        } else {
            // The control kept its value and the wheel scrolled the page instead.
            QCOMPARE(value(), before);
            QVERIFY(area.verticalScrollBar()->value() > 0);
            // The turn moved no focus.
            QVERIFY((focused ? target : first)->hasFocus());
        }
    }

    void confirmationIsPlainText_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("confirmed");
        // Each row gives whether the question is destructive, the key pressed and the answer
        // expected.
        QTest::newRow("Return confirms") << false << int(Qt::Key_Return) << true;
        QTest::newRow("Esc cancels") << false << int(Qt::Key_Escape) << false;
        // A destructive question opens on its safe answer: Return keeps things as they are.
        QTest::newRow("destructive, Return keeps") << true << int(Qt::Key_Return) << false;
        QTest::newRow("destructive, Esc cancels") << true << int(Qt::Key_Escape) << false;
    }
    void confirmationIsPlainText()
    {
        QFETCH(bool, destructive);
        QFETCH(int, key);
        QFETCH(bool, confirmed);
        QWidget page;
        page.resize(600, 400);
        WindowInput::showActive(&page);
        ConfirmSpec question;
        // Title, message and informative text carry markup, an image tag and a link; each must
        // show literally, as plain text.
        question.title = QStringLiteral("Delete <b>Acme</b> & Co?");
        question.message = QStringLiteral("<img src=x onerror=alert(1)> will be removed");
        question.informative = QStringLiteral("<i>This cannot be undone</i> & <a href='x'>link</a>");
        question.confirmText = QStringLiteral("Delete & Archive");
        question.destructive = destructive;

        std::optional<bool> answer;
        // The coroutine stores the answer when ask completes; the returned task is kept alive in
        // asking until the dialog is answered.
        auto asker = [](QWidget* p, ConfirmSpec s, std::optional<bool>* out) -> QCoro::Task<> {
            *out = co_await Confirm::ask(p, std::move(s));
        };
        const QCoro::Task<> asking = asker(&page, question, &answer);
        ConfirmDialog* dialog = nullptr;
        // ask shows a dialog parented to the page; the assignment inside QTRY picks it up once it
        // exists.
        QTRY_VERIFY((dialog = page.findChild<ConfirmDialog*>()) != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        const QList<QPair<QLabel*, QString>> lines{{dialog->titleLabel(), question.title},
                                                    {dialog->messageLabel(), question.message},
                                                    {dialog->informativeLabel(), question.informative}};
        for (const auto& [label, text] : lines) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->text(), text);
        }
        // The button's text may carry escaped ampersands; drawn() turns it back into what is
        // painted, which must equal the confirm text.
        QCOMPARE(Mnemonics::drawn(dialog->confirmButton()->text()), question.confirmText);
        QCOMPARE(dialog->confirmButton()->property("destructive").toBool(), destructive);
        // The focused button decides what Return does, which is why the expected answers differ by
        // row.
        QTRY_VERIFY((destructive ? dialog->cancelButton() : dialog->confirmButton())->hasFocus());
        WindowInput::key(dialog, key);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, confirmed);
    }

    // Two questions on one page: one answered through a callback, one awaited by a coroutine.
    void confirmationAfterPageGoneAnswersNothing()
    {
        auto page = std::make_unique<QWidget>();
        WindowInput::showActive(page.get());
        int calls = 0;
        Confirm::ask(page.get(), ConfirmSpec{.title = QStringLiteral("Sure?")}, [&calls](bool) { ++calls; });
        std::optional<bool> answer;
        auto asker = [](QWidget* p, std::optional<bool>* out) -> QCoro::Task<> {
            *out = co_await Confirm::ask(p, ConfirmSpec{.title = QStringLiteral("Really?")});
        };
        const QCoro::Task<> asking = asker(page.get(), &answer);
        // Both dialogs are up before the page is destroyed.
        QTRY_COMPARE(page->findChildren<ConfirmDialog*>().size(), 2);
        // Destroying the page ends both questions: the coroutine resumes with false, and the
        // callback is never called.
        page.reset();
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, false);
        QCOMPARE(calls, 0);
    }

    void plainTooltips_data()
    {
        QTest::addColumn<QString>("text");
        // Markup, bare comparison signs, an existing entity and plain words: each must read back
        // exactly as written.
        QTest::newRow("markup") << QStringLiteral("<b>Bold</b> & <i>italic</i>");
        QTest::newRow("comparison") << QStringLiteral("a < b && c > d");
        QTest::newRow("entity") << QStringLiteral("&amp; stays &amp;");
        QTest::newRow("plain") << QStringLiteral("Just words");
    }
    void plainTooltips()
    {
        QFETCH(QString, text);
        QWidget widget;
        // Whatever setPlain stores, shown as rich text it must read back as the exact text, signs
        // and entities included.
        Tooltips::setPlain(&widget, text);
        QCOMPARE(shownTooltip(widget.toolTip()), text);

        // The long tail cannot fit in 60 px, so the label elides.
        ElidedLabel label(text + QStringLiteral(" and a long tail that cannot fit in a narrow label at all"));
        label.resize(60, 20);
        label.show();
        QVERIFY(label.isElided());
        // Elided text ends in the ellipsis character U+2026.
        QVERIFY(label.shownText().endsWith(QChar(0x2026)));
        // While elided, the tooltip holds the whole text.
        QCOMPARE(shownTooltip(label.toolTip()), label.text());
        label.resize(4000, 20);
        QVERIFY(!label.isElided());
        // Once the text fits, the tooltip is cleared unless asked otherwise.
        QVERIFY(label.toolTip().isEmpty());
        // Asked to, the label keeps its whole text in the tooltip while it fits, and follows new texts.
        label.setFullTextTooltip(true);
        QCOMPARE(shownTooltip(label.toolTip()), label.text());
        label.setText(text);
        QCOMPARE(shownTooltip(label.toolTip()), text);
        label.setFullTextTooltip(false);
        QVERIFY(label.toolTip().isEmpty());
    }

    // Options: "service" prefers the service's message, "again" reloads after a failure too,
    // "plain" uses the plain tone and a longer bar, "slowError" a longer failure bar only.
    void actionSteps_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("pageGone");
        QTest::addColumn<QString>("successText");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("serviceMessage");
        QTest::addColumn<QString>("bar");  // empty: no bar
        QTest::addColumn<int>("reloads");
        // bar is the message bar's text after the run, empty when none shows; reloads is how many
        // times the reload step ran.
        const QString server = QStringLiteral("Saved on the server");
        // With no own success text, the service's message is shown and the list reloads once.
        QTest::newRow("success, service message") << true << false << QString() << "" << server << server << 1;
        QTest::newRow("success, own text") << true << false << "Product updated" << "" << server << "Product updated" << 1;
        // With service chosen, the service's message wins over the own text when the reply has
        // one, and the own text is used when it has none.
        QTest::newRow("success, service first") << true << false << "Product updated" << "service" << server << server << 1;
        QTest::newRow("success, service first but silent")
            << true << false << "Product updated" << "service" << QString() << "Product updated" << 1;
        QTest::newRow("success, plain tone") << true << false << "Agent configured" << "plain" << server << "Agent configured" << 1;
        QTest::newRow("failure, service message") << false << false << QString() << "" << server << "Name is taken" << 0;
        QTest::newRow("failure, reload anyway") << false << false << QString() << "again" << server << "Name is taken" << 1;
        // With the page gone nothing is shown and nothing reloads, whatever the outcome.
        QTest::newRow("success after page gone") << true << true << QString() << "" << server << QString() << 0;
        QTest::newRow("failure after page gone") << false << true << QString() << "again" << server << QString() << 0;
        // The sheet rows give the run a tracked widget; deleting it before the reply drops the
        // result, with no bar and no reload.
        QTest::newRow("success, sheet still open") << true << false << QString() << "sheet" << server << server << 1;
        QTest::newRow("success, sheet closed meanwhile") << true << false << QString() << "sheetGone" << server << QString() << 0;
        QTest::newRow("failure, sheet closed meanwhile") << false << false << QString() << "sheetGone" << server << QString() << 0;
        // dialog sends the failure message to onError instead of a bar.
        QTest::newRow("failure, dialog's own line") << false << false << QString() << "dialog" << server << QString() << 0;
        // hidden hides the page before the reply, and dropWhenHidden drops the result.
        QTest::newRow("success, dialog closed meanwhile") << true << false << QString() << "hidden" << server << QString() << 0;
        // below puts a success bar on another window, while a failure stays on the page's own
        // window.
        QTest::newRow("success, bar on the window below") << true << false << QString() << "below" << server << server << 1;
        QTest::newRow("failure, bar on the dialog itself") << false << false << QString() << "below" << server << "Name is taken" << 0;
        QTest::newRow("failure, its own bar time") << false << false << QString() << "slowError" << server << "Name is taken" << 0;
        QTest::newRow("success, failure bar time unused") << true << false << QString() << "slowError" << server << server << 1;
        QTest::newRow("failure, own failure text") << false << false << QString() << "ownError" << server << "Failed to save" << 0;
        QTest::newRow("success, own failure text unused") << true << false << QString() << "ownError" << server << server << 1;
    }
    void actionSteps()
    {
        QFETCH(bool, succeeds);
        QFETCH(bool, pageGone);
        QFETCH(QString, successText);
        QFETCH(QString, options);
        QFETCH(QString, serviceMessage);
        QFETCH(QString, bar);
        QFETCH(int, reloads);
        QWidget window;
        window.resize(600, 400);
        auto* page = new QWidget(&window);
        auto* save = new CorvaniButton(QStringLiteral("Save"), [] {}, false, page);
        WindowInput::showActive(&window);

        Gate gate;
        // request waits for Gate::opened, then succeeds with 7 and the service message, or fails
        // with a fixed message.
        auto request = [](Gate* g, QString message) -> QCoro::Task<Result<int>> {
            const bool ok = co_await qCoro(g, &Gate::opened);
            co_return ok ? Result<int>::success(7, message) : Result<int>::failure(QStringLiteral("Name is taken"));
        };
        int reloaded = 0;
        // Outer optional: whether run has finished; inner: the value it returned, empty when it
        // failed or was dropped.
        std::optional<std::optional<int>> outcome;
        auto runner = [](QWidget* p, QCoro::Task<Result<int>> req, Action::Steps steps,
                         std::optional<std::optional<int>>* out) -> QCoro::Task<> {
            *out = co_await Action::run(p, std::move(req), std::move(steps));
        };
        const bool plain = options == QLatin1String("plain");
        Action::Steps steps;
        // The button is marked busy with busyText while the request runs, which disables it, and
        // restored afterwards.
        steps.busy = save;
        steps.busyText = QStringLiteral("Saving...");
        steps.successText = successText;
        steps.preferServiceMessage = options == QLatin1String("service");
        steps.reloadOnFailure = options == QLatin1String("again");
        if (plain) {
            steps.successTone = MessageBar::Tone::plain;
            steps.barMs = 5000;
        }
        if (options == QLatin1String("slowError"))
            steps.errorBarMs = 4000;
        if (options == QLatin1String("ownError"))
            steps.errorText = QStringLiteral("Failed to save");
        steps.reload = [&reloaded] { ++reloaded; };
        int settled = 0;
        // settled must run after the button is released, which the QVERIFY inside checks, and on
        // every outcome while the page lives.
        steps.settled = [&settled, save] {
            QVERIFY(!save->isLoading());  // after the button is released
            ++settled;
        };
        bool busy = false;
        // busy is set while the request runs and cleared when it ends, but is left alone once the
        // page is gone.
        steps.busyFlag = &busy;
        QWidget* sheet = options.startsWith(QLatin1String("sheet")) ? new QWidget(page) : nullptr;
        steps.tracked = sheet;
        QString errorLine;
        if (options == QLatin1String("dialog"))
            steps.onError = [&errorLine](const QString& message) { errorLine = message; };
        steps.dropWhenHidden = options == QLatin1String("hidden");
        QWidget below;
        if (options == QLatin1String("below")) {
            // The page under a dialog, on screen as in the application.
            below.resize(600, 400);
            below.show();
            steps.successBarOn = &below;
        }
        // Starting the coroutine runs it up to its first await, so the busy state is already set
        // for the checks below.
        const QCoro::Task<> running = runner(page, request(&gate, serviceMessage), steps, &outcome);

        QVERIFY(save->isLoading());
        QCOMPARE(save->text(), QStringLiteral("Saving..."));
        QVERIFY(!save->isEnabled());
        QVERIFY(busy);
        if (options == QLatin1String("sheetGone"))
            delete sheet;
        if (options == QLatin1String("hidden"))
            page->hide();
        if (pageGone)
            delete page;
        // Releases the request with the row's outcome, after any deletion or hiding above.
        emit gate.opened(succeeds);
        QTRY_VERIFY(outcome.has_value());
        // dropped covers the three ways the result can outlive its target: page deleted, tracked
        // sheet deleted, page hidden.
        const bool dropped = pageGone || options == QLatin1String("sheetGone") || options == QLatin1String("hidden");
        QCOMPARE(outcome->has_value(), succeeds && !dropped);
        QCOMPARE(busy, pageGone);  // released while the page is there, untouched after it went
        QCOMPARE(settled, pageGone ? 0 : 1);  // whatever the outcome, even when the sheet went
        QCOMPARE(errorLine, options == QLatin1String("dialog") ? QStringLiteral("Name is taken") : QString());
        if (outcome->has_value())
            QCOMPARE(**outcome, 7);
        QCOMPARE(reloaded, reloads);
        const bool onBelow = succeeds && options == QLatin1String("below");
        // For a success in the below row the bar is looked up on the window below, otherwise on
        // the page's window.
        MessageBar* shown = MessageBar::current(onBelow ? &below : &window);
        QCOMPARE(shown ? shown->text() : QString(), bar);
        if (onBelow)
            QVERIFY(!MessageBar::current(&window));
        if (!pageGone) {
            QVERIFY(!save->isLoading());
            QCOMPARE(save->text(), QStringLiteral("Save"));
        }
        if (shown) {
            // Failures use the danger tone, plain successes the plain tone, the rest confirm.
            const MessageBar::Tone tone = !succeeds ? MessageBar::Tone::danger
                                          : plain   ? MessageBar::Tone::plain
                                                    : MessageBar::Tone::confirm;
            QCOMPARE(shown->background(), MessageBar::colour(tone));
            const bool slowFailure = !succeeds && options == QLatin1String("slowError");
            // Duration: 5000 ms for plain, 4000 ms for a slowError failure, otherwise the bar's
            // default.
            QCOMPARE(shown->durationMs(), plain ? 5000 : slowFailure ? 4000 : MessageBar::kDefaultMs);
        }
    }

    // Dragged by the handle's strip between its bounds, moved by keys from the handle, kept as a
    // fraction when the window resizes; Esc still closes; a press in the body drags nothing.
    void draggableSheet()
    {
        QWidget window;
        window.resize(800, 600);
        WindowInput::showActive(&window);
        auto* sheet = new BottomSheet(&window, QStringLiteral("Vendor"));
        auto* field = new QLineEdit;
        sheet->body()->addWidget(field);
        // Bounds as fractions of the window height: 0.5 least, 0.7 to start, 0.95 most, which at
        // 600 px gives 300, 420 and 570.
        sheet->setDraggable(0.5, 0.7, 0.95);
        sheet->open();
        QWidget* panel = sheet->panel();
        QCOMPARE(panel->height(), 420);
        // The panel sits on the window's bottom edge: its last row is 599.
        QCOMPARE(panel->geometry().bottom(), 599);
        QVERIFY(field->hasFocus());  // the first control, not the handle

        // drag sends a press, two moves and a release straight to target, with positions counted
        // from where target stood at the press.
        const auto drag = [&](QWidget* target, int fromY, int byY) {
            const QPointF from(panel->width() / 2.0, fromY);
            const QPointF origin = target->mapTo(&window, QPointF());  // where the cursor's travel is counted from
            const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
                // As the panel grows its top moves, so each position is shifted back by how far
                // target moved since the press, keeping the cursor's window position steady.
                const QPointF local = at - (target->mapTo(&window, QPointF()) - origin);
                QMouseEvent e(type, local, origin + at, window.mapToGlobal(origin + at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
                QApplication::sendEvent(target, &e);
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton);
            send(QEvent::MouseMove, from + QPointF(0, byY / 2.0), Qt::LeftButton);
            send(QEvent::MouseMove, from + QPointF(0, byY), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, from + QPointF(0, byY), Qt::NoButton);
        };
        drag(panel, 8, -60);  // up by 10 % of the window
        QCOMPARE(panel->height(), 480);
        // 480 + 400 = 880 px is asked for; the height stops at 570.
        drag(panel, 8, -400);
        QCOMPARE(panel->height(), 570);  // 95 % at the most
        // 570 - 1000 is below the least, so the height stops at 300.
        drag(panel, 8, 1000);
        QCOMPARE(panel->height(), 300);  // half at the least
        // A press 20 px above the panel's bottom is in the body, not the handle's strip.
        drag(panel, panel->height() - 20, -200);
        QCOMPARE(panel->height(), 300);  // the body is not a handle

        sheet->handle()->setFocus();
        QTest::keyClick(sheet->handle(), Qt::Key_Up);
        // Up grows the panel by 30 px, 5 % of the 600 px window.
        QCOMPARE(panel->height(), 330);
        QTest::keyClick(sheet->handle(), Qt::Key_PageUp);
        // PageUp takes a larger step, stopping at the 570 px bound.
        QCOMPARE(panel->height(), 570);
        QCOMPARE(sheet->handle()->accessibleName(), QStringLiteral("Sheet height"));
        window.resize(800, 400);
        // 570 of 600 is 0.95; at 400 px the same fraction gives 380, with the bottom at 399.
        QTRY_COMPARE(panel->height(), 380);
        QCOMPARE(panel->geometry().bottom(), 399);

        QSignalSpy closed(sheet, &BottomSheet::closed);
        // Esc on the focused handle closes the sheet, emitting closed once.
        QTest::keyClick(sheet->handle(), Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
    }

    void quotaGauge_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("value");
        // value is the fraction in thousandths: 0.5 gives 500, 10/11 rounds to 909, 1.5 stops at
        // 1000, negatives and NaN give 0, and 0.001 gives 1.
        QTest::newRow("a part") << 0.5 << 500;
        QTest::newRow("rounded") << 10.0 / 11.0 << 909;
        QTest::newRow("past the limit") << 1.5 << 1000;
        QTest::newRow("negative") << -0.2 << 0;
        QTest::newRow("not a number") << std::nan("") << 0;
        QTest::newRow("a trace") << 0.001 << 1;
    }
    // The value screen readers get, and the painted share: filled up to it, the track after.
    void quotaGauge()
    {
        QFETCH(double, fraction);
        QFETCH(int, value);
        QuotaGauge gauge;
        gauge.resize(200, 8);
        gauge.setColour(Palette::danger);
        gauge.setFraction(fraction);
        QCOMPARE(gauge.value(), value);
        QCOMPARE(gauge.focusPolicy(), Qt::NoFocus);
        const QImage shot = gauge.grab().toImage();
        // at maps a logical x in the 200 px width to an image column, so the checks hold at any
        // device pixel ratio.
        const auto at = [&](int x) { return QColor(shot.pixel(x * shot.width() / 200, shot.height() / 2)); };
        if (value > 0)
            QCOMPARE(at(2), Palette::danger);  // a trace still shows
        // For 500, x = 500 / 5 - 10 = 90, inside the 100 px that are filled.
        if (value >= 500)
            QCOMPARE(at(value / 5 - 10), Palette::danger);
        // At 500 or less the fill ends by x = 100, so x = 190 shows the track.
        if (value <= 500)
            QCOMPARE(at(190), Palette::toneNeutral.fill);
    }

    // An outlined button in a tone: written and edged in its colour on the page; under the
    // keyboard focus a ring in ink covers the edge, not a thicker edge in the same colour.
    void outlinedDangerButton()
    {
        QWidget window;
        window.resize(300, 100);
        auto* button = new QPushButton(QStringLiteral("Delete"), &window);
        auto* other = new QPushButton(QStringLiteral("Keep"), &window);
        other->move(0, 60);
        Looks::setOutline(button, Palette::ToneName::danger);
        button->resize(120, 40);
        WindowInput::showActive(&window);
        QCOMPARE(button->palette().color(QPalette::ButtonText), Palette::danger);
        // Counts pixels of the edge colour from the left along the middle row, stopping at half
        // the width, and returns the count in logical px.
        const auto edgeWidth = [&](const QColor& edge) {
            const QImage shot = button->grab().toImage();
            const int y = shot.height() / 2;
            int x = 0;
            while (x < shot.width() / 2 && QColor(shot.pixel(x, y)) == edge)
                ++x;
            return x * 1.0 / button->devicePixelRatioF();
        };
        // Focus is put on the other button first, so the danger button starts without focus and
        // with its 1 px edge.
        other->setFocus();
        QTRY_VERIFY(!button->hasFocus());
        QCOMPARE(edgeWidth(Palette::danger), 1.0);
        const QSize size = button->sizeHint();
        // Reached by the keyboard: the program itself never moves the focus onto a danger button.
        WindowInput::key(other, Qt::Key_Tab);
        QTRY_VERIFY(button->hasFocus());
        // Under keyboard focus the edge reads as 2 px of ink from the left.
        QCOMPARE(edgeWidth(Palette::ink), 2.0);
        // The ring takes no room: the size hint is unchanged.
        QCOMPARE(button->sizeHint(), size);
    }

    // The filled confirmation button beside an outlined danger one: green with white words, as
    // tall as its neighbour, and neither grows under the keyboard focus.
    void filledConfirmBesideOutlinedDanger()
    {
        QWidget window;
        window.resize(400, 100);
        auto* row = new QHBoxLayout(&window);
        auto* reject = new QPushButton(QStringLiteral("Reject"));
        auto* approve = new QPushButton(QStringLiteral("Approve"));
        Looks::setOutline(reject, Palette::ToneName::danger);
        Looks::setFill(approve, Palette::ToneName::confirm);
        row->addWidget(reject);
        row->addWidget(approve);
        row->addStretch(1);
        WindowInput::showActive(&window);
        QCOMPARE(approve->palette().color(QPalette::ButtonText), Palette::onAccent);
        const QImage shot = approve->grab().toImage();
        // A pixel 4 rows down the middle lies inside the fill, clear of text and edge.
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, 4)), Palette::confirm);
        QCOMPARE(approve->sizeHint().height(), reject->sizeHint().height());
        const QSize before = approve->sizeHint();
        approve->setFocus();
        QTRY_VERIFY(approve->hasFocus());
        // Focus does not change the size hint either.
        QCOMPARE(approve->sizeHint(), before);
    }

    // The icons the console asks for are drawn, each its own shape (an unknown name draws "info").
    void consoleIconsDrawn()
    {
        const QStringList names = {QStringLiteral("thumb-up"), QStringLiteral("thumb-down"), QStringLiteral("android"),
                                   QStringLiteral("desktop")};
        // Starts from info's image, so any name falling back to info would match it and fail.
        QList<QImage> drawn{Icons::pixmap(QStringLiteral("info"), Palette::ink, 24).toImage()};
        for (const QString& name : names) {
            QVERIFY2(Icons::has(name), qPrintable(name));
            const QImage image = Icons::pixmap(name, Palette::ink, 24).toImage();
            // Each image must differ from every earlier one, info's included.
            QVERIFY2(!drawn.contains(image), qPrintable(name));
            drawn.append(image);
        }
    }

    // A long choice wraps inside its button rather than widening the row, keeps its words for
    // a screen reader, and is chosen by Space; a plain choice is a button that is not a chip.
    void wrappingChoice_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::newRow("chip") << true;
        QTest::newRow("plain") << false;
    }
    void wrappingChoice()
    {
        QFETCH(bool, checkable);
        QWidget window;
        // A fixed 360 px window split by two equal stretches leaves each choice under 200 px.
        window.setFixedSize(360, 300);
        auto* row = new QHBoxLayout(&window);
        auto* choice = new WrappingChoice(QStringLiteral("UPI Transfer (GPay / PhonePe / Paytm)\nInstant approval"), checkable);
        auto* other = new WrappingChoice(QStringLiteral("Bank NEFT / IMPS / RTGS"), checkable);
        row->addWidget(choice, 1);
        row->addWidget(other, 1);
        WindowInput::showActive(&window);
        // The accessible name joins the two lines with a comma and a space.
        QCOMPARE(choice->accessibleName(), QStringLiteral("UPI Transfer (GPay / PhonePe / Paytm), Instant approval"));
        // The button's own text stays empty; the accessible name is what carries the words.
        QVERIFY(choice->text().isEmpty());
        QVERIFY(choice->width() < 200);
        QFont font = choice->font();
        // The first line alone is wider than the button, so it has to wrap.
        QVERIFY(QFontMetrics(font).horizontalAdvance(QStringLiteral("UPI Transfer (GPay / PhonePe / Paytm)")) > choice->width());
        // Height for width is larger at its own width than at 1000 px, showing that it wraps.
        QVERIFY(choice->heightForWidth(choice->width()) > choice->heightForWidth(1000));
        // The layout gave it at least the height it asked for.
        QVERIFY(choice->height() >= choice->heightForWidth(choice->width()));
        QCOMPARE(choice->property("chip").toBool(), checkable);
        QSignalSpy clicked(choice, &QPushButton::clicked);
        choice->setFocus();
        QTRY_VERIFY(choice->hasFocus());
        QTest::keyClick(choice, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
        // Space clicks both kinds; only a chip stays checked.
        QCOMPARE(choice->isChecked(), checkable);
    }

    // An open drop-down's list is drawn on the theme's surface to its very corners (the window
    // behind a rounded list showed there, dark on some desktops).
    void dropDownPopupHasNoDarkCorner()
    {
        QWidget window;
        window.resize(300, 200);
        auto* box = new QComboBox(&window);
        box->addItems({QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("hi")});
        WindowInput::showActive(&window);
        box->showPopup();
        QWidget* popup = box->view()->window();
        QTRY_VERIFY(popup->isVisible());
        const QImage shot = popup->grab().toImage();
        const qreal dpr = popup->devicePixelRatioF();
        // Each corner is sampled 1 px in from the edge, scaled by the device pixel ratio, and must
        // be the surface or the border colour.
        for (const QPoint corner : {QPoint(1, 1), QPoint(popup->width() - 2, 1), QPoint(1, popup->height() - 2),
                                    QPoint(popup->width() - 2, popup->height() - 2)}) {
            const QColor pixel(shot.pixel(corner * dpr));
            QVERIFY2(pixel == Palette::surface || pixel == Palette::border, qPrintable(pixel.name()));
        }
        box->hidePopup();
    }

    // Card frames are drawn once per size and state and copied after: each state still gets its
    // own fill and edge, on the same pixels as before, and repainting draws nothing new.
    void cardFramesPerState()
    {
        QStandardItemModel model(1, 1);
        // Card content 60 px tall; the item's height adds kGap.
        CardDelegate cards(60, {});
        const QRect item(0, 0, 300, 60 + CardDelegate::kGap);
        struct Case {
            QStyle::State state;
            QColor fill;
            QColor edge;
        };
        const QList<Case> cases = {
            {QStyle::State_None, Palette::surface, Palette::border},
            {QStyle::State_MouseOver, Palette::page, Palette::border},
            {QStyle::State_Selected, Palette::accentSoft, Palette::accentEdge},
            {QStyle::State_HasFocus | QStyle::State_Active, Palette::surface, Palette::accent},
        };
        for (int round = 0; round < 2; ++round) {
            for (const Case& c : cases) {
                // The image is 20 px taller and painting is shifted 10 px down, so a copied frame
                // must land where the painter's transform puts the item.
                QImage image(item.size() + QSize(0, 20), QImage::Format_ARGB32_Premultiplied);
                // Black background: any pixel the card does not paint stays black.
                image.fill(Qt::black);
                QPainter painter(&image);
                painter.translate(0, 10);  // a row further down the view
                QStyleOptionViewItem option;
                option.rect = item;
                option.state = c.state;
                cards.paint(&painter, option, model.index(0, 0));
                painter.end();
                const QRectF card = CardDelegate::cardRect(item).translated(0, 10);
                QCOMPARE(QColor(image.pixel(card.center().toPoint())), c.fill);
                // The top edge, taken at the centre column.
                QCOMPARE(QColor(image.pixel(int(card.center().x()), int(card.top()))), c.edge);
                QCOMPARE(QColor(image.pixel(int(card.left()), int(card.top()))), QColor(Qt::black));  // rounded corner
                // Two px above the card stays black: nothing spills over.
                QCOMPARE(QColor(image.pixel(int(card.center().x()), int(card.top()) - 2)), QColor(Qt::black));
            }
            // After each round there is one frame per state, so the second round drew only copies.
            QCOMPARE(cards.cachedFrames(), cases.size());
        }
        QImage wider(QSize(400, item.height()), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&wider);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(), wider.size());
        cards.paint(&painter, option, model.index(0, 0));
        // A wider item is a new size, adding one frame.
        QCOMPARE(cards.cachedFrames(), cases.size() + 1);
    }

    // A click on the window beside the dialog closes it and reaches nothing there; not while
    // its request runs (the click is still swallowed); Esc closes it too.
    void outsideClickDialog()
    {
        QWidget window;
        window.resize(700, 500);
        auto* under = new QPushButton(QStringLiteral("Under"), &window);
        under->setGeometry(10, 10, 120, 40);
        QSignalSpy pressed(under, &QPushButton::clicked);
        WindowInput::showActive(&window);

        // QPointer turns null when the dialog deletes itself, which the later QTRY waits for.
        QPointer<HeldDialog> dialog = new HeldDialog(&window);
        dialog->resize(300, 200);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Busy: a click outside and Esc both leave it open.
        dialog->setBusy(true);
        QTest::mouseClick(under, Qt::LeftButton);
        QVERIFY(dialog && dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog && dialog->isVisible());
        dialog->setBusy(false);
        QTest::mouseClick(under, Qt::LeftButton);
        QTRY_VERIFY(!dialog);  // closed and deleted
        // Neither click before this reached the button beneath.
        QCOMPARE(pressed.count(), 0);
        QTest::mouseClick(under, Qt::LeftButton);
        QCOMPARE(pressed.count(), 1);  // the window takes input again

        QPointer<HeldDialog> second = new HeldDialog(&window);
        second->show();
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QTest::keyClick(second, Qt::Key_Escape);
        QTRY_VERIFY(!second);
    }

    void stepBadge_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("to come") << int(StepBadge::State::upcoming) << "Step 3" << QColor(Palette::border);
        QTest::newRow("current") << int(StepBadge::State::current) << "Step 3, current" << QColor(Palette::accent);
        QTest::newRow("done") << int(StepBadge::State::done) << "Step 3, done" << QColor(Palette::confirm);
    }
    // What screen readers hear and the round mark's tone; the corner stays the page's.
    void stepBadge()
    {
        QFETCH(int, state);
        QFETCH(QString, spoken);
        QFETCH(QColor, fill);
        QWidget host;
        // Built as upcoming with label 1, then given label 3 and the row's state, so the name and
        // fill must follow the setters.
        auto* badge = new StepBadge(QStringLiteral("1"), StepBadge::State::upcoming, 32, &host);
        badge->setLabel(QStringLiteral("3"));
        badge->setState(StepBadge::State(state));
        QCOMPARE(badge->accessibleName(), spoken);
        QCOMPARE(badge->size(), QSize(32, 32));
        const QImage shot = badge->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        // Logical point (4, 16) is inside the round mark near its left edge, scaled to device
        // pixels.
        QCOMPARE(QColor(shot.pixel(int(4 * dpr), int(16 * dpr))), fill);
        // The corner pixel lies outside the circle and keeps the page's colour.
        QVERIFY(QColor(shot.pixel(0, 0)) != fill);
    }

    void busyTextBesideSpinner()
    {
        BusyButton button;
        button.setLabel(QStringLiteral("Sync & Save"));
        // setBusy(true, text) replaces the label with the busy text; setBusy(false) brings the
        // label back.
        button.setBusy(true, QStringLiteral("Saving..."));
        QCOMPARE(button.text(), QStringLiteral("Saving..."));
        QVERIFY(button.isBusy());
        button.setBusy(false, {});
        // drawn() undoes any escaping, giving the label back with its &.
        QCOMPARE(Mnemonics::drawn(button.text()), QStringLiteral("Sync & Save"));

        CorvaniButton primary(QStringLiteral("Pay & Continue"), [] {});
        // Loading with no text empties the text.
        primary.setLoading(true);
        QVERIFY(primary.text().isEmpty());  // no busy text: the ring alone, as before
        primary.setLoading(true, QStringLiteral("Paying..."));
        QCOMPARE(primary.text(), QStringLiteral("Paying..."));
        primary.setLoading(false);
        QCOMPARE(Mnemonics::drawn(primary.text()), QStringLiteral("Pay & Continue"));
    }

    void sensitiveClipboard_data()
    {
        QTest::addColumn<bool>("replacedMeanwhile");
        QTest::newRow("cleared when still ours") << false;
        QTest::newRow("what the user copied since stays") << true;
    }
    void sensitiveClipboard()
    {
        QFETCH(bool, replacedMeanwhile);
        const QString secret = QStringLiteral("whsec_4f9a2c");
        // Besides the text, two extra formats are set and checked by name; a plain setText
        // afterwards must not carry them.
        Clipboard::setSensitiveText(secret, 30);
        QCOMPARE(Clipboard::text(), secret);
        QVERIFY(Clipboard::formats().contains(QStringLiteral("x-kde-passwordManagerHint")));
        QVERIFY(Clipboard::formats().contains(
            QStringLiteral("application/x-qt-windows-mime;value=\"CanIncludeInClipboardHistory\"")));
        if (replacedMeanwhile)
            Clipboard::setText(QStringLiteral("copied by the user"));
        // A timer due after the clearing one: once it fires, the clearing has had its turn.
        bool later = false;
        // Waiting on a timer runs the event loop, so the clearing timer gets to fire.
        QTimer::singleShot(60, qApp, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(Clipboard::text(), replacedMeanwhile ? QStringLiteral("copied by the user") : QString());
        Clipboard::setText(QStringLiteral("plain"));
        QVERIFY(!Clipboard::formats().contains(QStringLiteral("x-kde-passwordManagerHint")));
    }

    // Every entry point of the kit that shows service text shows it capped: the text shown
    // is the capped text, ending in "…", whatever the entry point.
    void everyEntryPointCaps_data()
    {
        QTest::addColumn<QString>("where");
        // The cap per row: kMaxServiceTextChars for short texts, kMaxMessageBodyChars for
        // long-form ones.
        QTest::addColumn<qsizetype>("bound");
        for (const char* where : {"plain label", "wrapped label", "label set later", "elided label", "tooltip",
                                  "painted line", "status pill", "text field", "drop-down item", "drop-down item renamed",
                                  "accessible name", "list row's accessible name"})
            QTest::newRow(where) << QString::fromLatin1(where) << kMaxServiceTextChars;
        // Long-form texts are read whole where they show, up to a message body's bound.
        QTest::newRow("long-form label") << "long-form label" << kMaxMessageBodyChars;
        QTest::newRow("long-form label set later") << "long-form label set later" << kMaxMessageBodyChars;
    }
    void everyEntryPointCaps()
    {
        QFETCH(QString, where);
        QFETCH(qsizetype, bound);
        // "Name " plus 2 << 20 = 2,097,152 letters, longer than either cap.
        const QString text = QStringLiteral("Name ") + QString(2 << 20, QLatin1Char('n'));
        const QString capped = cappedServiceText(text, bound);
        // The capped text is bound characters plus one, the trailing ellipsis.
        QCOMPARE(capped.size(), bound + 1);
        QString shown;
        if (where == u"plain label" || where == u"wrapped label") {
            std::unique_ptr<QLabel> label(where == u"plain label" ? Labels::plain(text) : Labels::wrapped(text));
            shown = label->text();
        } else if (where == u"label set later") {
            QLabel label;
            Labels::setText(&label, text);
            QCOMPARE(label.textFormat(), Qt::PlainText);
            shown = label.text();
        } else if (where == u"long-form label") {
            std::unique_ptr<QLabel> label(Labels::longForm(text));
            QCOMPARE(label->textFormat(), Qt::PlainText);
            shown = label->text();
        } else if (where == u"long-form label set later") {
            std::unique_ptr<QLabel> label(Labels::longForm({}));
            Labels::setText(label.get(), text);
            shown = label->text();
        } else if (where == u"elided label") {
            ElidedLabel label(text);
            label.resize(200, 20);
            shown = label.text();
            // The tooltip shows the capped text too, not the whole.
            QCOMPARE(shownTooltip(label.toolTip()), capped);
        } else if (where == u"tooltip") {
            QWidget widget;
            Tooltips::setPlain(&widget, text);
            shown = shownTooltip(widget.toolTip());
        } else if (where == u"painted line") {
            const QFontMetrics metrics(QApplication::font());
            const int wide = metrics.horizontalAdvance(capped) + 10;  // room for more than the cap
            shown = Paint::elided(metrics, text, Qt::ElideRight, wide);
        } else if (where == u"status pill") {
            StatusPill pill;
            pill.setStatus(text);
            shown = pill.text();
        } else if (where == u"drop-down item" || where == u"drop-down item renamed") {
            ChoiceBox box;
            box.addChoice(QStringLiteral("Short"), QStringLiteral("short"));
            if (where == u"drop-down item")
                box.addChoice(text);
            else
                box.setChoiceText(0, text);
            const int item = box.count() - 1;
            shown = box.itemText(item);
            // What a form sends is the whole value.
            QCOMPARE(box.itemData(item).toString(), where == u"drop-down item" ? text : QStringLiteral("short"));
            // findData finds the whole value; after renaming, the long text is no item's data.
            QCOMPARE(box.findData(text), where == u"drop-down item" ? item : -1);
        } else if (where == u"accessible name") {
            QWidget widget;
            setCappedAccessibleName(&widget, text);
            shown = widget.accessibleName();
        } else if (where == u"list row's accessible name") {
            RecordModel<QString> model;
            model.setSummary([](const QString& record) { return record; });
            model.setRecords({QStringLiteral("First"), text});
            QListView view;
            view.setModel(&model);
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
            QVERIFY(list);
            QCOMPARE(list->childCount(), 2);
            shown = list->child(1)->text(QAccessible::Name);
            QCOMPARE(model.index(1, 0).data().toString(), text);  // the row itself keeps the whole record
        } else {
            CorvaniTextField field(QStringLiteral("Title"), {});
            field.setText(text);
            shown = field.controller()->text();
            QCOMPARE(field.text(), text);  // kept whole for what the form sends
        }
        QCOMPARE(shown, capped);
    }

    // A drop-down grows with its items up to a bound: a form of 480 px holds one with a long
    // item, which shows elided within the box; a short item shows whole.
    void choiceBoxKeepsItsFormWidth_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("short item") << QStringLiteral("Asia/Kolkata");
        // 5 << 20 = 5,242,880 letters with nowhere to break.
        QTest::newRow("long zone name") << QStringLiteral("Zone ") + QString(5 << 20, QLatin1Char('z'));
        // 60 copies of a 22-character phrase, 1,320 characters.
        QTest::newRow("long words") << QString(QStringLiteral("Eastern Standard Time ")).repeated(60);
    }
    void choiceBoxKeepsItsFormWidth()
    {
        QFETCH(QString, item);
        QWidget page;
        auto* form = new QFormLayout(&page);
        auto* box = new ChoiceBox;
        box->addChoice(QStringLiteral("UTC"));
        box->addChoice(item);
        box->setCurrentIndex(1);
        form->addRow(QStringLiteral("System Timezone"), box);
        page.resize(480, 200);
        WindowInput::showActive(&page);
        // The minimum hint stays within 480 px, so the form does not force the window wider.
        QVERIFY2(page.minimumSizeHint().width() <= 480, qPrintable(QString::number(page.minimumSizeHint().width())));
        QCOMPARE(page.width(), 480);
        QVERIFY2(box->geometry().right() < 480, qPrintable(QString::number(box->geometry().right())));

        const QStringList painted = paintedTexts(box);
        QCOMPARE(painted.size(), 1);
        const QString shown = painted.first();
        // Items under 40 characters are the short row; both long rows must elide.
        if (item.size() < 40) {
            QCOMPARE(shown, item);
            QVERIFY(box->fontMetrics().horizontalAdvance(item) < box->width());
        } else {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown.right(20)));
            // The shown text is a prefix of the item followed by the ellipsis.
            QVERIFY(item.startsWith(shown.chopped(1)));
            QVERIFY2(box->fontMetrics().horizontalAdvance(shown) < box->width(), qPrintable(shown));
            QCOMPARE(box->currentData().toString(), item);  // the whole value is what a form sends
        }
    }

    // A 3,000-character word from the service must not widen the window: the state panel and
    // the bar show the capped text whole, wrapped inside the word.
    void longWordNeverWidensWindow_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("error panel") << "panel";
        QTest::newRow("message bar") << "bar";
    }
    void longWordNeverWidensWindow()
    {
        QFETCH(QString, where);
        const QString word(3000, QLatin1Char('x'));
        DataPage page(QStringLiteral("Orders"), false);
        page.resize(480, 600);
        WindowInput::showActive(&page);
        if (where == QLatin1String("panel")) {
            page.showError(word);
            QCOMPARE(page.errorText(), cappedServiceText(word));
            // Capped length plus one for the ellipsis.
            QCOMPARE(page.errorText().size(), kMaxServiceTextChars + 1);
        } else {
            MessageBar* bar = MessageBar::show(&page, word, MessageBar::Tone::danger);
            QCOMPARE(bar->text(), cappedServiceText(word));
            QVERIFY(bar->width() <= page.width());
            QVERIFY(bar->height() > 3 * bar->fontMetrics().height());  // wrapped over lines
        }
        // Lets pending layout run before the sizes are read.
        QApplication::processEvents();
        // The hint stays under 480 px despite the 3,000-character word.
        QVERIFY2(page.minimumSizeHint().width() < 480, qPrintable(QString::number(page.minimumSizeHint().width())));
        QCOMPARE(page.width(), 480);
        QVERIFY(page.height() <= 600);
    }

    // With the theme applied, a bar is a padded box holding its whole text: one line makes the
    // 40-px rounded bar, more lines a taller one, never a strip the text overflows.
    void messageBarHoldsItsTextWithPadding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << "Workspace settings saved successfully." << 1;
        QTest::newRow("wrapped") << "The service could not save the workspace settings because another administrator "
                                    "changed them a moment ago; reload the page and try again." << 2;
    }
    void messageBarHoldsItsTextWithPadding()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        DataPage page(QStringLiteral("Settings"), false);
        page.resize(480, 600);
        WindowInput::showActive(&page);
        MessageBar* bar = MessageBar::show(&page, text, MessageBar::Tone::confirm);
        QVERIFY(bar && bar->isVisible());
        const QRect inside = bar->contentsRect();
        const QFontMetrics metrics(bar->font());
        // The height the text needs, wrapped at the bar's inner width.
        const int needed = metrics.boundingRect(QRect(0, 0, inside.width(), 10000), Qt::TextWordWrap, text).height();
        const QString sizes = QStringLiteral("bar %1x%2, text box %3, needs %4").arg(bar->width()).arg(bar->height()).arg(inside.height()).arg(needed);
        QVERIFY2(inside.height() >= needed, qPrintable(sizes));
        // At least 8 px of padding above and below the text box.
        QVERIFY2(inside.top() >= 8 && bar->height() - inside.bottom() - 1 >= 8, qPrintable(sizes));
        if (lines == 1)
            QVERIFY2(bar->height() >= 36 && bar->height() <= 48, qPrintable(sizes));
        else
            QVERIFY2(needed >= 2 * metrics.lineSpacing(), qPrintable(sizes));
        QVERIFY(page.rect().contains(bar->geometry()));
        // Saves a screenshot named by the line count, kit_message_bar_1_line or
        // kit_message_bar_2_line.
        saveScreenshot(&page, QStringLiteral("kit_message_bar_%1_line").arg(lines));
    }

    // A label remembers the heights it measured: each answer follows the text and the font it
    // has now, never one measured before a change.
    void serviceLabelHeightFollowsTextAndFont()
    {
        ServiceLabel label(QStringLiteral("Short"));
        const QFont initial = label.font();
        const int width = 200;
        const int oneLine = label.heightForWidth(width);
        const QString longText = QStringLiteral("Several words that cannot share one line at this width, so they wrap");
        label.setText(longText);
        const int wrapped = label.heightForWidth(width);
        // The wrapped text takes at least two lines, with 2 px of slack.
        QVERIFY2(wrapped >= 2 * oneLine - 2, qPrintable(QStringLiteral("%1 vs %2").arg(wrapped).arg(oneLine)));
        QCOMPARE(label.heightForWidth(width), wrapped);  // asked again
        QVERIFY(label.heightForWidth(4 * width) < wrapped);  // wider: fewer lines
        QFont bigger = label.font();
        // A pixel size three times the line height makes every line taller.
        bigger.setPixelSize(3 * QFontMetrics(bigger).height());
        label.setFont(bigger);
        QVERIFY(label.heightForWidth(width) > wrapped);
        label.setFont(initial);
        label.setText(QStringLiteral("Short"));
        // Back to the first font and text, the answer equals the first: no height stays cached
        // across the changes.
        QCOMPARE(label.heightForWidth(width), oneLine);
    }

    void pageSlotsKeepTheFaces()
    {
        DataPage page(QStringLiteral("Chat"), true);
        page.resize(600, 500);
        auto* top = new QLabel(QStringLiteral("Contact header"));
        auto* notice = new QLabel(QStringLiteral("Notice"));
        auto* composer = new QLineEdit;
        page.setTitleArea(top);
        page.setHeader(notice);
        page.setFooter(composer);
        page.setContent(new QLabel(QStringLiteral("thread")));
        WindowInput::showActive(&page);
        // Moves through every face and checks each time that title area, header and footer stay
        // shown and in that order.
        for (auto face : {DataPage::Face::loading, DataPage::Face::error, DataPage::Face::empty, DataPage::Face::content}) {
            switch (face) {
            case DataPage::Face::loading: page.showLoading(); break;
            case DataPage::Face::error: page.showError(QStringLiteral("Failed")); break;
            case DataPage::Face::empty: page.showEmpty(); break;
            case DataPage::Face::content: page.showContent(); break;
            }
            QCOMPARE(page.face(), face);
            QApplication::processEvents();
            // A title area takes the title bar's place.
            QVERIFY(!page.titleBar()->isVisible());
            QVERIFY(top->isVisible() && notice->isVisible() && composer->isVisible());
            QVERIFY(top->y() < notice->y());
            QVERIFY(notice->y() < composer->y());
        }
        // A second header takes the first one's place, still between title area and body.
        auto* second = new QLabel(QStringLiteral("Filters"));
        page.setHeader(second);
        QApplication::processEvents();
        QCOMPARE(page.header(), second);
        QVERIFY(top->y() < second->y() && second->y() < composer->y());
        // Clearing the title area brings the title bar back.
        page.setTitleArea(nullptr);
        QApplication::processEvents();
        QVERIFY(page.titleBar()->isVisible());
    }

    void floatingButtonFollowsResizes()
    {
        QWidget host;
        host.resize(500, 400);
        auto* fab = new FloatingActionButton(&host);
        fab->setAction(QStringLiteral("plus"), QStringLiteral("Add Product"));
        WindowInput::showActive(&host);
        for (const QSize size : {QSize(500, 400), QSize(900, 700), QSize(320, 480)}) {
            host.resize(size);
            // The button's right and bottom sit kMargin px in from the host's edges at every size;
            // the -1 is because right() is x + width - 1.
            QTRY_COMPARE(fab->geometry().right(), size.width() - FloatingActionButton::kMargin - 1);
            QCOMPARE(fab->geometry().bottom(), size.height() - FloatingActionButton::kMargin - 1);
        }
    }

    void pillsAndTabsFitTheirBoldText()
    {
        StatusPill pill;
        pill.setStatus(QStringLiteral("LOST"), Palette::toneDanger);
        // A danger tone draws a border in its own border colour.
        QVERIFY(pill.isBordered());
        QCOMPARE(pill.borderColor(), Palette::toneDanger.border);
        QFont bold = pill.font();
        bold.setWeight(QFont::DemiBold);
        // Sized for the text in demi-bold.
        QVERIFY(pill.sizeHint().width() > QFontMetrics(bold).horizontalAdvance(QStringLiteral("LOST")));
        pill.setStatus(QStringLiteral("Paid"));
        // A status set with no tone has no border.
        QVERIFY(!pill.isBordered());

        TabStrip tabs;
        tabs.setTabs({QStringLiteral("All Contacts"), QStringLiteral("Groups (5)")});
        QFont tabBold = tabs.font();
        tabBold.setWeight(QFont::DemiBold);
        // Not selected, the tab still has the room its bold label needs.
        QVERIFY(tabs.tabRect(1).width() >= QFontMetrics(tabBold).horizontalAdvance(QStringLiteral("Groups (5)")));
    }

    // A strip placed beside a stretch keeps every tab in view whichever tab is current, and
    // widens when a count badge or an icon arrives after it was placed.
    void tabStripShowsEveryTab()
    {
        QWidget window;
        window.resize(1200, 120);
        auto* column = new QVBoxLayout(&window);
        auto* tabs = new TabStrip;
        tabs->setTabs(kit_samples::eightTabs());
        // The strip is placed through inHeaderRow, with a stretch below it taking the rest of the
        // column.
        column->addWidget(tabs->inHeaderRow());
        column->addStretch(1);
        WindowInput::showActive(&window);
        // All in view: the first tab starts at 0 or later, the last ends inside the strip, and a
        // hit test at the last tab's centre finds it.
        const auto allInView = [tabs] {
            const int last = tabs->count() - 1;
            return tabs->tabRect(0).left() >= 0 && tabs->tabRect(last).right() < tabs->width()
                && tabs->tabAt(tabs->tabRect(last).center()) == last;
        };
        // The size hint must not change with the current tab, so the row does not shift as tabs
        // are picked.
        const int width = tabs->sizeHint().width();
        for (int i = tabs->count() - 1; i >= 0; --i) {
            tabs->setCurrentIndex(i);
            QCOMPARE(tabs->sizeHint().width(), width);
            QTRY_VERIFY2(allInView(), qPrintable(tabs->tabText(i)));
        }
        // A count on tab 1 widens its label, so the strip must grow past the width measured
        // before.
        tabs->setTabCount(1, 12);
        QTRY_VERIFY(tabs->width() > width);
        QTRY_VERIFY(allInView());
        const int withBadge = tabs->width();
        // An icon on the last tab widens the strip again.
        tabs->setTabIcon(7, Icons::icon(QStringLiteral("desktop"), Palette::muted, 16));
        QTRY_VERIFY(tabs->width() > withBadge);
        QTRY_VERIFY(allInView());
        tabs->setCurrentIndex(7);
        QTRY_VERIFY(allInView());
    }
};

// Runs every private slot, initTestCase first.
QTEST_MAIN(KitApiTest)
#include "tst_kitapi.moc"
