// The two shared form controls, and the icons they draw.
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/KeyboardHabits.h"
#include "shared/controls/StatePanels.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test, so the Return and Enter handling checked below is in place for
    // all of them.
    void initTestCase() { KeyboardHabits::install(); }

    // Return and Enter activate the focused button as Space does; a check box keeps Return
    // for its form.
    void returnActivatesFocusedButton_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("clicks");
        QTest::newRow("primary, Return") << "primary" << int(Qt::Key_Return) << false << 1;
        QTest::newRow("primary, keypad Enter") << "primary" << int(Qt::Key_Enter) << true << 1;
        QTest::newRow("plain button, Return") << "plain" << int(Qt::Key_Return) << false << 1;
        QTest::newRow("tool button, Enter") << "tool" << int(Qt::Key_Enter) << true << 1;
        QTest::newRow("check box keeps Return") << "check" << int(Qt::Key_Return) << false << 0;
        // A negative click count marks a Shift+Return row. Shift is added to the key, and no click
        // is expected.
        QTest::newRow("primary, Shift+Return") << "primary" << int(Qt::Key_Return) << false << -1;
    }
    void returnActivatesFocusedButton()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(int, clicks);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        column->addWidget(field);
        QAbstractButton* button = nullptr;
        if (kind == QLatin1String("primary"))
            button = new CorvaniButton(QStringLiteral("Sign In"), [] {});
        else if (kind == QLatin1String("plain"))
            button = new QPushButton(QStringLiteral("Cancel"));
        else if (kind == QLatin1String("tool"))
            button = new QToolButton;
        else
            button = new QCheckBox(QStringLiteral("Remember me"));
        // Every kind gets the same strong focus policy, so each can be reached by Tab the same
        // way.
        button->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(button);
        int clicked = 0;
        connect(button, &QAbstractButton::clicked, this, [&clicked] { ++clicked; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Reached by the keyboard: the program itself never moves the focus onto a button that
        // sends a request.
        field->setFocus();
        // Focus reaches the button by Tab from the line edit, as a keyboard user would get there.
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(button->hasFocus());
        // A keypad Enter carries KeypadModifier, as a real press on the keypad does.
        Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
        if (clicks < 0)
            modifiers |= Qt::ShiftModifier;
        QTest::keyClick(button, Qt::Key(key), modifiers);
        // qMax(0, clicks) turns -1 into 0, so a Shift+Return row and the check-box row both expect
        // the button not to be clicked.
        QCOMPARE(clicked, qMax(0, clicks));
    }

    // The show/hide toggle is the next stop after the password, and Return works it.
    void passwordToggleByKeyboard()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // The third argument set to true makes this a password field, which gives it the show/hide
        // toggle.
        auto* field = new CorvaniTextField(QStringLiteral("Password"), QStringLiteral("Enter password"), true);
        column->addWidget(field);
        column->addWidget(new CorvaniButton(QStringLiteral("Sign In"), [] {}));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->controller()->setFocus();
        QTRY_VERIFY(field->controller()->hasFocus());
        // Tab from the field's line edit must land on the toggle, named passwordToggleButton,
        // before the sign-in button.
        QTest::keyClick(field->controller(), Qt::Key_Tab);
        QWidget* toggle = QApplication::focusWidget();
        QVERIFY(toggle);
        QCOMPARE(toggle->objectName(), QStringLiteral("passwordToggleButton"));
        QTest::keyClick(toggle, Qt::Key_Return);
        QCOMPARE(field->controller()->echoMode(), QLineEdit::Normal);
        // One more Tab from the toggle must reach the CorvaniButton.
        QTest::keyClick(toggle, Qt::Key_Tab);
        QVERIFY(qobject_cast<CorvaniButton*>(QApplication::focusWidget()));
    }

    // Service text is cut before a label has to lay it out, never mid-character.
    void serviceTextIsCapped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // A character outside the Basic Multilingual Plane, which takes two UTF-16 code units.
        const QString face = QString::fromUcs4(U"\U0001F642");
        QTest::newRow("short") << "Invalid credentials" << "Invalid credentials";
        // 2 << 20 is 2,097,152 characters. The expected result is 1000 characters plus an
        // ellipsis, so the cap is 1000 UTF-16 units.
        QTest::newRow("2 MB") << QString(2 << 20, QLatin1Char('m')) << QString(1000, QLatin1Char('m')) + QChar(0x2026);
        // The surrogate pair sits at units 999 and 1000. Cutting at 1000 would split it, so the
        // whole character is dropped, leaving 999 letters and the ellipsis.
        QTest::newRow("surrogate pair at the cut") << QString(999, QLatin1Char('a')) + face + QStringLiteral("tail")
                                                   << QString(999, QLatin1Char('a')) + QChar(0x2026);
    }
    void serviceTextIsCapped()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        StatePanel panel(StatePanel::Kind::error);
        panel.setMessage(text);
        QCOMPARE(panel.message(), shown);
    }

    void passwordToggle()
    {
        CorvaniTextField field(QStringLiteral("Password"), QStringLiteral("Enter password"), true);
        field.show();
        QVERIFY(field.isObscured());
        QCOMPARE(field.controller()->echoMode(), QLineEdit::Password);
        QCOMPARE(field.toggleAction()->toolTip(), QStringLiteral("Show password"));
        // Each trigger flips the echo mode and swaps the tooltip, and a second trigger restores
        // both.
        field.toggleAction()->trigger();
        QCOMPARE(field.controller()->echoMode(), QLineEdit::Normal);
        QCOMPARE(field.toggleAction()->toolTip(), QStringLiteral("Hide password"));
        field.toggleAction()->trigger();
        QCOMPARE(field.controller()->echoMode(), QLineEdit::Password);
        QCOMPARE(field.toggleAction()->toolTip(), QStringLiteral("Show password"));
    }

    void plainFieldHasNoToggle()
    {
        CorvaniTextField field(QStringLiteral("Email"), QString(), false, CorvaniTextField::KeyboardType::emailAddress);
        // A field built without the password flag has no toggle action at all, and the check is
        // for null.
        QVERIFY(!field.toggleAction());
        QCOMPARE(field.controller()->echoMode(), QLineEdit::Normal);
    }

    void validatorShowsError()
    {
        CorvaniTextField field(QStringLiteral("Email"), QString(), false, CorvaniTextField::KeyboardType::text, {},
                               [](const QString& t) -> std::optional<QString> {
                                   if (t.isEmpty())
                                       return QStringLiteral("Email is required");
                                   return std::nullopt;
                               });
        field.show();
        QVERIFY(!field.validate());
        auto labels = field.findChildren<QLabel*>();
        // The error counts as shown if any visible label in the field carries the exact message.
        const bool shown = std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->isVisible() && l->text() == QStringLiteral("Email is required");
        });
        QVERIFY(shown);
        // Typing does not re-check the field; the next submit does.
        QTest::keyClicks(field.controller(), QStringLiteral("a@b.co"));
        // After valid text is typed, the fieldError label stays visible until validate() runs
        // again and clears it.
        QVERIFY(field.findChild<QLabel*>(QStringLiteral("fieldError"))->isVisible());
        QVERIFY(field.validate());
        QVERIFY(!field.findChild<QLabel*>(QStringLiteral("fieldError"))->isVisible());
    }

    void loadingButtonIgnoresPresses()
    {
        int presses = 0;
        CorvaniButton button(QStringLiteral("Sign In"), [&] { ++presses; });
        button.resize(300, 50);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(presses, 1);
        // While loading, the button is disabled and its text cleared, so the next click does not
        // run the callback. setLoading(false) brings back "Sign In".
        button.setLoading(true);
        QVERIFY(!button.isEnabled());
        QVERIFY(button.text().isEmpty());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(presses, 1);
        button.setLoading(false);
        QCOMPARE(button.text(), QStringLiteral("Sign In"));
        // A button made with a null callback starts disabled.
        CorvaniButton inert(QStringLiteral("Nothing"), nullptr);
        QVERIFY(!inert.isEnabled());
    }

    // Icons are drawn from their shapes in the asked colour, at each scale (through the SVG
    // image plug-in: a missing one would leave them blank).
    void iconsDrawnInTheirColour_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("stroke, 1x") << "mail" << 1.0;
        QTest::newRow("stroke, 2x") << "mail" << 2.0;
        QTest::newRow("filled, 2x") << "send" << 2.0;
    }
    void iconsDrawnInTheirColour()
    {
        QFETCH(QString, name);
        QFETCH(qreal, dpr);
        const QColor ink(0x12, 0x80, 0xd0);
        // Asked at 20 logical pixels, the pixmap is 20 times dpr device pixels a side, for example
        // 40x40 at 2x.
        const QPixmap pixmap = Icons::pixmap(name, ink, 20, dpr);
        QCOMPARE(pixmap.size(), QSize(20, 20) * dpr);
        QCOMPARE(pixmap.devicePixelRatio(), dpr);
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only fully opaque pixels are compared with the ink. Anti-aliased edge pixels
                // with partial alpha are skipped.
                if (pixel.alpha() == 255) {
                    QCOMPARE(pixel.rgb(), ink.rgb());
                    ++inked;
                }
            }
        // At least 10 opaque pixels per square of dpr must be inked: 10 at 1x and 40 at 2x.
        QVERIFY2(inked >= 10 * dpr * dpr, qPrintable(QStringLiteral("%1 inked pixels").arg(inked)));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);  // the shape keeps inside its frame
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
