// The focus the program gives is not the user's choice: a dialog that opens on a drop-down keeps
// its value under the wheel until the user clicks it or reaches it with Tab, and a control shows
// its focus ring after the keyboard and where a dialog opens, never after a click nor where the
// program moves the focus after one, and never changes size for it.
#include "features/ai_agents/AiAgentsScreen.h"
#include "features/campaigns/CampaignsScreen.h"
#include "features/commerce/CommerceScreen.h"
#include "features/crm/ContactProfileSheet.h"
#include "features/instagram/InstagramScreen.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/KeyboardHabits.h"
#include "shared/controls/Switch.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/ConfirmLogoutDialog.h"
#include "core/auth/TokenManager.h"
#include "shared/dialogs/Sheets.h"
#include "SaveScreenshot.h"
#include "support/Pixels.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QScrollArea>
#include <QToolButton>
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

// A control in one of the theme's tones; "commerce ..." is that control on the commerce hub.
QAbstractButton* toned(QString tone)
{
    tone.remove(QStringLiteral("commerce "));
    if (tone == QLatin1String("primary"))
        return new CorvaniButton(QStringLiteral("Save Changes"), [] {});
    if (tone == QLatin1String("dark fill")) {  // "Upgrade Plan" of a plan not recommended
        auto* upgrade = new CorvaniButton(QStringLiteral("Upgrade Plan"), [] {});
        Looks::setFill(upgrade, Palette::ToneName::ink);
        return upgrade;
    }
    if (tone == QLatin1String("switch"))
        return new Switch(QStringLiteral("Send Immediately"));
    if (tone == QLatin1String("tool")) {
        auto* tool = new QToolButton;
        tool->setFocusPolicy(Qt::StrongFocus);
        tool->setIcon(Icons::icon(QStringLiteral("eye"), Palette::muted, 20));
        return tool;
    }
    auto* button = new QPushButton(QStringLiteral("Keep Editing"));
    if (tone == QLatin1String("ghost"))
        button->setProperty("flat", true);
    else if (tone == QLatin1String("destructive"))
        button->setProperty("destructive", true);
    else if (tone == QLatin1String("accent"))
        button->setProperty("accent", true);
    else if (tone == QLatin1String("link")) {
        button->setProperty("flat", true);
        button->setProperty("role", QStringLiteral("link"));
    } else if (tone.endsWith(QLatin1String("chip")) || tone.endsWith(QLatin1String("segment"))) {
        button->setProperty(tone.section(QLatin1Char(' '), -1).toLatin1().constData(), true);
        button->setProperty("position", QStringLiteral("first"));
        button->setCheckable(true);
        button->setChecked(tone.startsWith(QLatin1String("checked")));
    } else if (tone == QLatin1String("fill"))
        Looks::setFill(button, Palette::ToneName::danger);
    else if (tone == QLatin1String("outline"))
        Looks::setOutline(button, Palette::ToneName::danger);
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

    // Every tone rings its focus when the keyboard brings it, in a colour its own edge and fill
    // do not have, without changing its size; after a click, and where the program moves the
    // focus after a click (the clicked button turning busy), it holds the focus and looks as it
    // does without it.
    void focusRingFollowsTheKeyboard_data()
    {
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QColor>("ring");  // invalid: no ring
        const QColor orange = Palette::tone(Palette::ToneName::orange).text;
        const QColor success = Palette::tone(Palette::ToneName::success).text;
        const struct {
            const char* tone;
            QColor ring;
        } tones[] = {{"secondary", Palette::ink},     {"primary", Palette::ink},         {"ghost", Palette::ink},
                     {"destructive", Palette::ink},   {"accent", Palette::ink},          {"link", Palette::accent},
                     {"chip", Palette::accent},       {"checked chip", Palette::ink},    {"segment", Palette::accent},
                     {"checked segment", Palette::ink}, {"fill", Palette::ink},          {"dark fill", Palette::accent},
                     {"outline", Palette::ink},       {"tint", success},                 {"tool", Palette::ink},
                     {"switch", Palette::ink},        {"commerce link", orange},         {"commerce chip", orange}};
        for (const auto& t : tones) {
            QTest::addRow("%s, Tab", t.tone) << QString::fromLatin1(t.tone) << "Tab" << t.ring;
            QTest::addRow("%s, click", t.tone) << QString::fromLatin1(t.tone) << "click" << QColor();
            QTest::addRow("%s, after a click", t.tone) << QString::fromLatin1(t.tone) << "after a click" << QColor();
        }
    }
    void focusRingFollowsTheKeyboard()
    {
        QFETCH(QString, tone);
        QFETCH(QString, way);
        QFETCH(QColor, ring);
        QWidget window;
        window.setObjectName(QStringLiteral("CorvaniApp"));
        window.setAttribute(Qt::WA_StyledBackground);
        if (tone.startsWith(QLatin1String("commerce")))
            window.setProperty("pageAccent", Palette::toneKey(Palette::ToneName::orange));
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        column->addWidget(field);
        // Turns busy when clicked, as "Save Settings" does: the focus passes to the next control.
        auto* save = new QPushButton(QStringLiteral("Save Settings"));
        QObject::connect(save, &QPushButton::clicked, save, [save] { save->setEnabled(false); });
        column->addWidget(save);
        QAbstractButton* control = toned(tone);
        auto* row = new QHBoxLayout;
        row->addWidget(control);
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);
        window.resize(480, 240);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        const QRect place = control->geometry();
        const QSize hint = control->sizeHint();

        if (way == QLatin1String("Tab")) {
            WindowInput::key(&window, Qt::Key_Tab);
            QTRY_VERIFY(save->hasFocus());
            WindowInput::key(&window, Qt::Key_Tab);
        } else if (way == QLatin1String("click")) {
            WindowInput::click(control, control->rect().center());
        } else {
            WindowInput::click(save, save->rect().center());
            QVERIFY(!save->isEnabled());
        }
        QTRY_VERIFY(control->hasFocus());
        QApplication::processEvents();
        const QImage focused = control->grab().toImage();
        const QList<QColor> sides = edges(control);
        QCOMPARE(control->geometry(), place);
        QCOMPARE(control->sizeHint(), hint);

        field->setFocus();
        QTRY_VERIFY(!control->hasFocus());
        QApplication::processEvents();
        const QImage unfocused = control->grab().toImage();
        if (!ring.isValid()) {
            QVERIFY(focused == unfocused);
            return;
        }
        QVERIFY(focused != unfocused);
        // A switch rings its track, not its edge.
        if (!qobject_cast<Switch*>(control))
            QVERIFY2(std::all_of(sides.begin(), sides.end(), [&](const QColor& c) { return c == ring; }),
                     qPrintable(names(sides)));
    }

    // A tab row, a radio button and a slider show the kit's ring when the keyboard reaches them
    // (around the current tab, the radio or the slider), and no focus look at all after a click:
    // no platform frame and no wash.
    void ringOnTabsRadiosAndSliders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        for (const char* kind : {"tabs", "radio", "slider"})
            for (const char* way : {"Tab", "click"})
                QTest::addRow("%s, %s", kind, way) << QString::fromLatin1(kind) << QString::fromLatin1(way);
    }
    void ringOnTabsRadiosAndSliders()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QWidget window;
        window.setObjectName(QStringLiteral("CorvaniApp"));
        window.setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        column->addWidget(field);
        QWidget* control = nullptr;
        QRect ringed;  // where the ring goes, in the control
        if (kind == QLatin1String("tabs")) {
            auto* tabs = new TabStrip;
            tabs->setTabs({QStringLiteral("Specialized Agents"), QStringLiteral("Global Engine"), QStringLiteral("Sandbox")});
            control = tabs;
        } else if (kind == QLatin1String("radio")) {
            auto* radio = new QRadioButton(QStringLiteral("Assign to me"));
            radio->setChecked(true);
            control = radio;
        } else {
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 10);
            slider->setValue(5);
            slider->setFocusPolicy(Qt::StrongFocus);
            control = slider;
        }
        column->addWidget(control);
        column->addStretch(1);
        window.resize(480, 240);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        if (auto* tabs = qobject_cast<QTabBar*>(control))
            ringed = tabs->tabRect(tabs->currentIndex());
        else
            ringed = control->rect();

        if (way == QLatin1String("Tab"))
            WindowInput::key(&window, Qt::Key_Tab);
        else
            WindowInput::click(control, kind == QLatin1String("tabs") ? ringed.center() : QPoint(ringed.center().x(), ringed.center().y()));
        QTRY_VERIFY(control->hasFocus());
        QApplication::processEvents();
        const QImage focused = control->grab().toImage();
        const QColor left = Pixels::at(control, QPoint(ringed.left() + 1, ringed.center().y()));
        const QColor top = Pixels::at(control, QPoint(ringed.center().x(), ringed.top() + 1));
        field->setFocus();
        QTRY_VERIFY(!control->hasFocus());
        QApplication::processEvents();
        const QImage unfocused = control->grab().toImage();
        saveScreenshot(&window, QStringLiteral("ring_%1_%2").arg(kind, way));
        if (way == QLatin1String("click")) {
            QVERIFY(focused == unfocused);
            return;
        }
        QVERIFY(focused != unfocused);
        QCOMPARE(left, Palette::ink);
        QCOMPARE(top, Palette::ink);
    }

    // Every Tab stop of a page shows where the focus is: a control the kit rings, a field or a
    // list that draws its own focus. No plain area, scroll area or label takes the focus unseen.
    void everyTabStopShowsItsFocus_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("width");
        for (const char* page : {"ai agents", "commerce", "campaigns", "instagram"})
            for (int width : {1280, 700})
                QTest::addRow("%s %d", page, width) << QString::fromLatin1(page) << width;
    }
    void everyTabStopShowsItsFocus()
    {
        QFETCH(QString, page);
        QFETCH(int, width);
        h.init();
        DataPage* shown = nullptr;
        if (page == QLatin1String("ai agents"))
            shown = h.mountAs(new AiAgentsScreen, width);
        else if (page == QLatin1String("commerce"))
            shown = h.mountAs(new CommerceScreen, width);
        else if (page == QLatin1String("campaigns"))
            shown = h.mountAs(new CampaignsScreen, width);
        else
            shown = h.mountAs(new InstagramScreen, width);
        QVERIFY(h.waitForFace(shown, DataPage::Face::content));
        QTest::qWait(100);  // the page's lists fill
        const auto seen = [](QWidget* w) {
            return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)
                || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTabBar*>(w) || qobject_cast<QSlider*>(w)
                || w->property("sheetHandle").toBool();
        };
        QWidget* window = shown->window();
        shown->setFocus(Qt::OtherFocusReason);
        QStringList unseen;
        QList<QWidget*> visited;
        for (int step = 0; step < 120; ++step) {
            WindowInput::key(window, Qt::Key_Tab);
            QApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            if (!focus || visited.contains(focus))
                break;
            visited << focus;
            // A list's viewport hands its focus to the list itself.
            QWidget* stop = focus->focusProxy() ? focus->focusProxy() : focus;
            if (!seen(stop))
                unseen << QStringLiteral("%1 \"%2\" under %3")
                              .arg(QLatin1String(stop->metaObject()->className()), stop->objectName(),
                                   stop->parentWidget() ? stop->parentWidget()->objectName() : QString());
        }
        QVERIFY(visited.size() > 1);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral("; "))));
    }

    // The highlighted entry of an open list is in the page's accent: green on most pages,
    // orange in the commerce hub.
    void listHighlightTakesThePageAccent_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<bool>("orange");
        QTest::newRow("plain page") << QString() << false;
        QTest::newRow("commerce hub") << Palette::toneKey(Palette::ToneName::orange) << true;
    }
    void listHighlightTakesThePageAccent()
    {
        QFETCH(QString, accent);
        QFETCH(bool, orange);
        QWidget window;
        window.setObjectName(QStringLiteral("CorvaniApp"));
        window.setAttribute(Qt::WA_StyledBackground);
        if (!accent.isEmpty())
            window.setProperty("pageAccent", accent);
        auto* column = new QVBoxLayout(&window);
        auto* list = new QComboBox;
        list->addItems({QStringLiteral("Pending"), QStringLiteral("Shipped"), QStringLiteral("Delivered")});
        column->addWidget(list);
        column->addStretch(1);
        window.resize(480, 320);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        WindowInput::click(list, list->rect().center());
        QTRY_VERIFY(list->view()->isVisible());
        WindowInput::key(list->view(), Qt::Key_Down);
        QTRY_COMPARE(list->view()->currentIndex().row(), 1);
        QApplication::processEvents();
        const QRect row = list->view()->visualRect(list->view()->currentIndex());
        const QColor highlight = Pixels::at(list->view()->viewport(), QPoint(row.right() - 4, row.center().y()));
        QVERIFY2(orange ? highlight.red() > highlight.green() : highlight.green() > highlight.red(),
                 qPrintable(highlight.name()));
        WindowInput::key(list->view(), Qt::Key_Escape);
        QTRY_VERIFY(!list->view()->isVisible());
    }

    // On the pages where it went wrong: a control the keyboard reaches shows its ring and keeps
    // its size; a click that makes the page move the focus on (a button turning busy or hiding)
    // leaves no ring where the focus lands.
    void pagesRingOnlyForTheKeyboard_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("way");  // "Tab" to the control, or a click on it
        QTest::addColumn<QString>("control");
        QTest::addColumn<QColor>("ring");  // invalid: none where the focus is afterwards
        QTest::newRow("sign-in, forgot link") << Routes::name::login << "Tab" << "forgotPasswordButton" << Palette::accent;
        QTest::newRow("sign-in, register link") << Routes::name::login << "Tab" << "registerLink" << Palette::accent;
        QTest::newRow("sign-in, password eye") << Routes::name::login << "Tab" << "passwordToggleButton" << Palette::ink;
        QTest::newRow("sign-in, sign in") << Routes::name::login << "Tab" << "signInButton" << Palette::ink;
        QTest::newRow("settings, Save Settings clicked") << Routes::name::settings << "click" << "saveButton" << QColor();
        QTest::newRow("settings, Check for Updates clicked") << Routes::name::settings << "click" << "checkUpdateTile" << QColor();
        QTest::newRow("about, Check for Updates clicked") << Routes::name::about << "click" << "checkUpdateButton" << QColor();
    }
    void pagesRingOnlyForTheKeyboard()
    {
        QFETCH(QString, route);
        QFETCH(QString, way);
        QFETCH(QString, control);
        QFETCH(QColor, ring);
        h.init();
        QWidget* page = h.mountRoute(route);
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QAbstractButton* target = nullptr;
        QTRY_VERIFY((target = [&]() -> QAbstractButton* {
                         for (auto* b : page->findChildren<QAbstractButton*>())
                             if (b->objectName() == control && b->isVisible() && b->isEnabled())
                                 return b;
                         return nullptr;
                     }()) != nullptr);
        if (auto* scroll = page->findChild<QScrollArea*>())
            scroll->ensureWidgetVisible(target);

        if (way == QLatin1String("Tab")) {
            const QRect place = target->geometry();
            const QSize hint = target->sizeHint();
            const QImage plain = target->grab().toImage();
            for (int i = 0; i < 80 && !target->hasFocus(); ++i)
                WindowInput::key(h.window.get(), Qt::Key_Tab);
            QVERIFY(target->hasFocus());
            QApplication::processEvents();
            QVERIFY2(ringed(target, ring), qPrintable(names(edges(target))));
            QVERIFY(target->grab().toImage() != plain);
            QCOMPARE(target->geometry(), place);
            QCOMPARE(target->sizeHint(), hint);
            for (const int width : {1280, 700}) {
                h.resize(width);
                QTRY_COMPARE(h.window->width(), width);
                QVERIFY(target->hasFocus());
                saveScreenshot(h.window.get(), QStringLiteral("focus_%1_%2").arg(control).arg(width));
            }
            return;
        }
        WindowInput::click(target, target->rect().center());
        QTest::qWait(200);  // the page moves the focus on as it takes up the click
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QApplication::processEvents();
        const QImage focused = focus->grab().toImage();
        QVERIFY(!focus->findChild<QWidget*>(QStringLiteral("focusRing")));
        focus->clearFocus();
        QApplication::processEvents();
        QVERIFY2(focused == focus->grab().toImage(), qPrintable(focus->objectName()));
    }

    // The sign-out question, asked by a click: it opens on Cancel with its ring, Tab carries the
    // ring to "Logout", and neither button changes size for it.
    void logoutQuestionRingsWithoutResizing()
    {
        h.init();
        QWidget* page = h.mount(new QWidget);
        auto* column = new QVBoxLayout(page);
        auto* ask = new QPushButton(QStringLiteral("Logout"));
        column->addWidget(ask);
        column->addStretch(1);
        QObject::connect(ask, &QPushButton::clicked, page, [page] { ConfirmLogoutDialog::confirmAndSignOut(page); });
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QTRY_VERIFY(ask->isVisible() && ask->width() > 0);
        WindowInput::click(ask, ask->rect().center());

        ConfirmLogoutDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<ConfirmLogoutDialog*>()) != nullptr && dialog->isVisible());
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        auto* logout = dialog->findChild<QPushButton*>(QStringLiteral("logoutButton"));
        QVERIFY(cancel && logout);
        if (!cancel->hasFocus())
            WindowInput::key(dialog, Qt::Key_Tab);
        QTRY_VERIFY(cancel->hasFocus());
        QApplication::processEvents();
        const QSize cancelSize = cancel->size();
        const QSize logoutSize = logout->size();
        const QSize cancelHint = cancel->sizeHint();
        QVERIFY2(ringed(cancel, Palette::ink), qPrintable(names(edges(cancel))));
        QVERIFY2(!ringed(logout, Palette::ink), qPrintable(names(edges(logout))));

        WindowInput::key(dialog, Qt::Key_Tab);
        QTRY_VERIFY(logout->hasFocus());
        QApplication::processEvents();
        QVERIFY2(ringed(logout, Palette::ink), qPrintable(names(edges(logout))));
        QVERIFY2(!ringed(cancel, Palette::ink), qPrintable(names(edges(cancel))));
        QCOMPARE(cancel->size(), cancelSize);
        QCOMPARE(logout->size(), logoutSize);
        QCOMPARE(cancel->sizeHint(), cancelHint);
        saveScreenshot(dialog, QStringLiteral("focus_logout_dialog"));
        WindowInput::key(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!page->findChild<ConfirmLogoutDialog*>() || !dialog->isVisible());
        QVERIFY(TokenManager::isAuthenticated());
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
