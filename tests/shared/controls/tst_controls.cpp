// The two shared form controls.
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void passwordToggle()
    {
        CorvaniTextField field(QStringLiteral("Password"), QStringLiteral("Enter password"), true);
        field.show();
        QVERIFY(field.isObscured());
        QCOMPARE(field.controller()->echoMode(), QLineEdit::Password);
        QCOMPARE(field.toggleAction()->toolTip(), QStringLiteral("Show password"));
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
        const bool shown = std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->isVisible() && l->text() == QStringLiteral("Email is required");
        });
        QVERIFY(shown);
        // Typing does not re-check the field; the next submit does.
        QTest::keyClicks(field.controller(), QStringLiteral("a@b.co"));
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
        button.setLoading(true);
        QVERIFY(!button.isEnabled());
        QVERIFY(button.text().isEmpty());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(presses, 1);
        button.setLoading(false);
        QCOMPARE(button.text(), QStringLiteral("Sign In"));
        CorvaniButton inert(QStringLiteral("Nothing"), nullptr);
        QVERIFY(!inert.isEnabled());
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
