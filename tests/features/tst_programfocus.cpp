// The focus the program gives is not the user's choice: a dialog that opens on a drop-down keeps
// its value under the wheel until the user clicks it or reaches it with Tab, and a button shows
// its focus where the keyboard or the program put it, never after a click.
#include "features/crm/ContactProfileSheet.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/KeyboardHabits.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "support/Pixels.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"
#include "ui/theme/AppTheme.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// What each side of `button` shows one pixel inside its edge, halfway along.
QList<QColor> edges(QWidget* button)
{
    const int w = button->width();
    const int h = button->height();
    return {Pixels::at(button, QPoint(1, h / 2)), Pixels::at(button, QPoint(w - 2, h / 2)),
            Pixels::at(button, QPoint(w / 2, 1)), Pixels::at(button, QPoint(w / 2, h - 2))};
}

QString names(const QList<QColor>& colours)
{
    QStringList out;
    for (const QColor& c : colours)
        out << c.name();
    return out.join(QLatin1Char(' '));
}

bool ringed(QWidget* button, const QColor& ring)
{
    const QList<QColor> sides = edges(button);
    return std::all_of(sides.begin(), sides.end(), [&](const QColor& c) { return c == ring; });
}

// A button in one of the theme's tones.
QPushButton* toned(const QString& tone)
{
    if (tone == QLatin1String("primary"))
        return new CorvaniButton(QStringLiteral("Save Changes"), [] {});
    auto* button = new QPushButton(QStringLiteral("Keep Editing"));
    if (tone == QLatin1String("ghost"))
        button->setProperty("flat", true);
    else if (tone == QLatin1String("destructive"))
        button->setProperty("destructive", true);
    else if (tone == QLatin1String("accent"))
        button->setProperty("accent", true);
    else if (tone == QLatin1String("link"))
        button->setProperty("role", QStringLiteral("link"));
    else if (tone == QLatin1String("chip") || tone == QLatin1String("segment")) {
        button->setProperty(tone.toLatin1().constData(), true);
        button->setProperty("position", QStringLiteral("first"));
        button->setCheckable(true);
    } else if (tone == QLatin1String("fill"))
        Looks::setFill(button, Palette::ToneName::danger);
    else if (tone == QLatin1String("outline"))
        Looks::setOutline(button, Palette::ToneName::info);
    else if (tone == QLatin1String("tint"))
        Looks::setTint(button, Palette::ToneName::success);
    return button;
}

}  // namespace

class ProgramFocusTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // Opens the dialog of that row, as its page opens it; its drop-down holds the focus.
    QDialog* open(const QString& which)
    {
        if (which == QLatin1String("publish release"))
            return h.mountLoaded(new AdminSystemGovernanceView, "governance")->publishRelease();
        QWidget* page = h.mount(new QWidget);
        const Json& contact = h.server.collection(1, "contacts").at(0);
        auto* dialog = new crm::LinkChannelDialog(page, QString::fromStdString(contact.at("uid").get<std::string>()), [] {});
        dialog->open();
        return dialog;
    }

    // Fills what the dialog needs besides its drop-down and presses its submit button.
    void submit(const QString& which, QDialog* dialog)
    {
        if (which == QLatin1String("publish release")) {
            QVERIFY(h.type(QStringLiteral("releaseVersion"), QStringLiteral("9.1.0")));
            QVERIFY(h.type(QStringLiteral("releaseSha256"), QString(64, QLatin1Char('a'))));
        } else {
            QVERIFY(h.type(QStringLiteral("channelIdField"), QStringLiteral("178414000555")));
        }
        auto* button = dialog->findChild<CorvaniButton*>(QStringLiteral("submitButton"));
        QVERIFY(button);
        WindowInput::click(button, button->rect().center());
    }

private slots:
    void initTestCase()
    {
        h.initTestCaseWithPages();
        KeyboardHabits::install();  // as the application does
    }
    void cleanup() { h.cleanup(); }

    // One notch over the drop-down the dialog opened on: kept, and sent as it was; after the
    // user clicked it or came back to it with Tab, the same notch picks the next entry.
    void wheelOverTheDropDownADialogOpensOn_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("focusBy");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sent");
        const QByteArray publish("/api/central/app-releases/save");
        const QByteArray link("/api/vendor/identity/link");
        QTest::newRow("publish, as opened") << "publish release" << "opening" << "Android (APK)" << publish << "platform" << "android";
        QTest::newRow("publish, Tab and back") << "publish release" << "tab" << "Windows (Native EXE)" << publish << "platform" << "windows";
        QTest::newRow("publish, clicked") << "publish release" << "click" << "Windows (Native EXE)" << publish << "platform" << "windows";
        QTest::newRow("link, as opened") << "link channel" << "opening" << "Instagram DM" << link << "channel" << "instagram";
        QTest::newRow("link, Tab and back") << "link channel" << "tab" << "Telegram" << link << "channel" << "telegram";
        QTest::newRow("link, clicked") << "link channel" << "click" << "Telegram" << link << "channel" << "telegram";
    }
    void wheelOverTheDropDownADialogOpensOn()
    {
        QFETCH(QString, which);
        QFETCH(QString, focusBy);
        QFETCH(QString, shown);
        QFETCH(QByteArray, path);
        QFETCH(QString, key);
        QFETCH(QString, sent);
        h.init(which == QLatin1String("publish release") ? ScreenHarness::kAdminEmail : ScreenHarness::kVendorEmail);
        QPointer<QDialog> dialog = open(which);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* combo = dialog->findChild<QComboBox*>();
        QVERIFY(combo);
        QTRY_VERIFY(combo->hasFocus());

        if (focusBy == QLatin1String("tab")) {
            WindowInput::key(dialog, Qt::Key_Tab);
            QTRY_VERIFY(!combo->hasFocus());
            WindowInput::key(dialog, Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (focusBy == QLatin1String("click")) {
            WindowInput::click(combo, combo->rect().center());
            combo->hidePopup();
        }
        QTRY_VERIFY(combo->hasFocus());
        WindowInput::wheel(combo, combo->rect().center(), -1);
        QCOMPARE(combo->currentText(), shown);
        QVERIFY(combo->hasFocus());

        h.server.clearRequests();
        submit(which, dialog);
        const auto request = h.waitForRequest("POST", path);
        QVERIFY(request);
        QCOMPARE(cjson::toText(ScreenHarness::bodyOf(*request)[key.toStdString()]), sent);
    }

    // Every tone rings its focus when Tab brings it, in its own colour, without changing its
    // size; clicked, it holds the focus and looks as it does without it.
    void focusRingByKeyboardOnly_data()
    {
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QColor>("ring");
        const ThemeData theme = AppTheme::lightTheme();
        QTest::newRow("secondary") << "secondary" << Palette::ink;
        QTest::newRow("primary") << "primary" << Palette::ink;
        QTest::newRow("ghost") << "ghost" << Palette::ink;
        QTest::newRow("destructive") << "destructive" << Palette::ink;
        QTest::newRow("accent") << "accent" << Palette::ink;
        QTest::newRow("link") << "link" << theme.primary;
        QTest::newRow("chip") << "chip" << theme.primary;
        QTest::newRow("segment") << "segment" << theme.primary;
        QTest::newRow("fill") << "fill" << Palette::ink;
        QTest::newRow("outline") << "outline" << Palette::tone(Palette::ToneName::info).text;
        QTest::newRow("tint") << "tint" << Palette::tone(Palette::ToneName::success).text;
    }
    void focusRingByKeyboardOnly()
    {
        QFETCH(QString, tone);
        QFETCH(QColor, ring);
        QWidget window;
        window.setObjectName(QStringLiteral("CorvaniApp"));
        window.setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        column->addWidget(field);
        QPushButton* button = toned(tone);
        auto* row = new QHBoxLayout;
        row->addWidget(button);
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);
        window.resize(480, 240);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        const QList<QColor> plain = edges(button);
        const QRect place = button->geometry();

        WindowInput::key(&window, Qt::Key_Tab);
        QTRY_VERIFY(button->hasFocus());
        QVERIFY2(ringed(button, ring), qPrintable(names(edges(button))));
        QVERIFY(edges(button) != plain);
        QApplication::processEvents();
        QCOMPARE(button->geometry(), place);

        WindowInput::key(&window, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(edges(button), plain);
        WindowInput::click(button, button->rect().center());
        QTRY_VERIFY(button->hasFocus());
        const QImage clicked = button->grab().toImage();
        field->setFocus();
        QTRY_VERIFY(!button->hasFocus());
        QVERIFY(clicked == button->grab().toImage());
    }

    // A destructive question asked from the keyboard opens on Cancel, and Cancel shows its ring;
    // Tab carries the ring to the destructive answer.
    void destructiveQuestionShowsWhereItOpens()
    {
        h.init();
        QWidget* page = h.mount(new QWidget);
        auto* column = new QVBoxLayout(page);
        auto* field = new QLineEdit;
        auto* remove = new QPushButton(QStringLiteral("Delete Contact"));
        column->addWidget(field);
        column->addWidget(remove);
        column->addStretch(1);
        std::optional<bool> answer;
        QObject::connect(remove, &QPushButton::clicked, page, [page, &answer] {
            Confirm::ask(page,
                         ConfirmSpec{.title = QStringLiteral("Delete contact?"), .message = QStringLiteral("Priya Sharma"),
                                     .confirmText = QStringLiteral("Delete"), .destructive = true},
                         [&answer](bool confirmed) { answer = confirmed; });
        });
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        WindowInput::key(h.window.get(), Qt::Key_Tab);
        QTRY_VERIFY(remove->hasFocus());
        WindowInput::key(h.window.get(), Qt::Key_Return);

        ConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<ConfirmDialog*>()) != nullptr && dialog->isVisible());
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_VERIFY(dialog->cancelButton()->hasFocus());
        QVERIFY2(ringed(dialog->cancelButton(), Palette::ink), qPrintable(names(edges(dialog->cancelButton()))));
        QVERIFY2(!ringed(dialog->confirmButton(), Palette::ink), qPrintable(names(edges(dialog->confirmButton()))));

        WindowInput::key(dialog, Qt::Key_Tab);
        QTRY_VERIFY(dialog->confirmButton()->hasFocus());
        QVERIFY2(ringed(dialog->confirmButton(), Palette::ink), qPrintable(names(edges(dialog->confirmButton()))));
        QVERIFY2(!ringed(dialog->cancelButton(), Palette::ink), qPrintable(names(edges(dialog->cancelButton()))));
        WindowInput::key(dialog, Qt::Key_Escape);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, false);
    }
};

QTEST_MAIN(ProgramFocusTest)
#include "tst_programfocus.moc"
