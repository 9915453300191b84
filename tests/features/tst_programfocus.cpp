// The focus the program gives is not the user's choice: a dialog that opens on a drop-down keeps
// its value under the wheel until the user clicks it or reaches it with Tab, and a control shows
// its focus ring after the keyboard (also where a dialog the keyboard opened opens), never after
// a click, and never changes size for it.
#include "features/ai_agents/AiAgentsScreen.h"
#include "features/campaigns/CampaignsScreen.h"
#include "features/commerce/CommerceScreen.h"
#include "features/crm/ContactProfileSheet.h"
#include "features/instagram/InstagramScreen.h"
#include "features/crm/CrmScreen.h"
#include "shared/controls/Chips.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/FocusOrigin.h"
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
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QTableView>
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

    // The page of `route` in the active window, and its shown, enabled button of that name
    // scrolled into view; nullptr when it does not show up.
    QAbstractButton* shownButton(const QString& route, const QString& control, QWidget*& page)
    {
        page = h.mountRoute(route);
        QApplication::setActiveWindow(h.window.get());
        if (!QTest::qWaitForWindowActive(h.window.get()))
            return nullptr;
        QAbstractButton* target = nullptr;
        (void)QTest::qWaitFor([&] {
            for (auto* b : page->findChildren<QAbstractButton*>())
                if (b->objectName() == control && b->isVisible() && b->isEnabled())
                    target = b;
            return target != nullptr;
        }, kEventWaitMs);
        if (auto* scroll = target ? page->findChild<QScrollArea*>() : nullptr)
            scroll->ensureWidgetVisible(target);
        return target;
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
            // The busy button's focus is not handed to the next control, ringed or not.
            QApplication::processEvents();
            QVERIFY(!control->hasFocus());
            QVERIFY(!save->hasFocus() || !FocusOrigin::showsRing(save));
            return;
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
        QWidget* page = nullptr;
        QAbstractButton* target = shownButton(route, control, page);
        QVERIFY(target);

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
        // The button turns busy, its window holds the focus meanwhile, and the button has it
        // back once its work is done.
        QTRY_VERIFY_WITH_TIMEOUT(target->isEnabled() && QApplication::focusWidget() == target, kEventWaitMs);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QApplication::processEvents();
        const QImage focused = focus->grab().toImage();
        QVERIFY(!focus->findChild<QWidget*>(QStringLiteral("focusRing")));
        focus->clearFocus();
        QApplication::processEvents();
        QVERIFY2(focused == focus->grab().toImage(), qPrintable(focus->objectName()));
    }

    // A sheet is modal: Tab and Shift+Tab go round its controls and reach every one; the focus
    // put on the page behind comes back; the page's shortcuts, its reload and its Escape take
    // no key; Escape closes the sheet and the page keeps what was typed in it.
    void sheetKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("form with fields") << "form";
        QTest::newRow("buttons and a close mark") << "buttons";
        QTest::newRow("draggable, with a list") << "draggable";
        QTest::newRow("controls added after opening") << "late";
    }
    void sheetKeepsTheKeyboard()
    {
        QFETCH(QString, shape);
        h.init();
        QWidget* page = h.mount(new QWidget);
        auto* column = new QVBoxLayout(page);
        auto* back = new QToolButton;
        back->setObjectName(QStringLiteral("backButton"));
        back->setFocusPolicy(Qt::StrongFocus);
        int leftPage = 0;
        QObject::connect(back, &QToolButton::clicked, page, [&leftPage] { ++leftPage; });
        auto* typed = new QLineEdit;
        column->addWidget(back);
        column->addWidget(typed);
        column->addStretch(1);
        // The page's own keys: Escape leaves it, Ctrl+N starts something new, F5 reloads it.
        int pageKeys = 0;
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(escape, &QShortcut::activated, page, [&leftPage] { ++leftPage; });
        auto* create = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), page);
        QObject::connect(create, &QShortcut::activated, page, [&pageKeys] { ++pageKeys; });
        KeyboardHabits::refreshesWindow(page, [&pageKeys] { ++pageKeys; });
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        typed->setFocus();
        QTRY_VERIFY(typed->hasFocus());
        WindowInput::type(h.window.get(), QStringLiteral("kept"));
        QCOMPARE(typed->text(), QStringLiteral("kept"));

        auto* sheet = new BottomSheet(page, QStringLiteral("Configure Agent"));
        QList<QWidget*> controls;
        auto addButton = [&](const QString& label) {
            auto* b = new QPushButton(label);
            sheet->body()->addWidget(b);
            controls << b;
        };
        if (shape == QLatin1String("form")) {
            for (const char* name : {"agentName", "agentGoal"}) {
                auto* field = new QLineEdit;
                field->setObjectName(QString::fromLatin1(name));
                sheet->body()->addWidget(field);
                controls << field;
            }
            addButton(QStringLiteral("Save Agent"));
        } else if (shape == QLatin1String("buttons")) {
            controls << sheet->addCloseButton();
            controls.last()->setFocusPolicy(Qt::StrongFocus);
            addButton(QStringLiteral("Duplicate"));
            addButton(QStringLiteral("Export"));
        } else if (shape == QLatin1String("draggable")) {
            sheet->setDraggable(0.3, 0.6, 0.9);
            controls << sheet->handle();
            auto* notes = new QPlainTextEdit;
            notes->setTabChangesFocus(true);
            sheet->body()->addWidget(notes);
            controls << notes;
            addButton(QStringLiteral("Done"));
        } else {
            addButton(QStringLiteral("Reload"));
        }
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        if (shape == QLatin1String("late")) {
            for (const char* label : {"First Result", "Second Result"})
                addButton(QString::fromLatin1(label));
            sheet->focusFirstField();
        }
        QTRY_VERIFY(sheet->isAncestorOf(h.window->focusWidget()));

        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::NoModifier}, std::pair{Qt::Key_Backtab, Qt::ShiftModifier}}) {
            QSet<QWidget*> visited;
            for (int i = 0; i < 2 * controls.size() + 2; ++i) {
                WindowInput::key(h.window.get(), key, modifiers);
                QWidget* focus = h.window->focusWidget();
                QVERIFY2(focus && sheet->isAncestorOf(focus),
                         qPrintable(QStringLiteral("press %1 put the focus on %2 %3").arg(i + 1).arg(focus ? focus->objectName() : QString(), focus ? QString::fromLatin1(focus->metaObject()->className()) : QString())));
                visited.insert(focus);
            }
            for (QWidget* control : std::as_const(controls))
                QVERIFY2(visited.contains(control), qPrintable(control->objectName() + QLatin1Char(' ') + control->metaObject()->className()));
        }

        // The program puts the focus on the page: it comes back to the sheet, and Space there
        // presses nothing of the page.
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        back->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(sheet->isAncestorOf(h.window->focusWidget()));
        WindowInput::key(h.window.get(), Qt::Key_N, Qt::ControlModifier);
        WindowInput::key(h.window.get(), Qt::Key_F5);
        WindowInput::key(h.window.get(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(pageKeys, 0);
        QCOMPARE(leftPage, 0);

        WindowInput::key(h.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!BottomSheet::current(page));
        QCOMPARE(leftPage, 0);
        QCOMPARE(typed->text(), QStringLiteral("kept"));
        // The page has its keys back.
        WindowInput::key(h.window.get(), Qt::Key_F5);
        QCOMPARE(pageKeys, 1);
    }

    // A sheet closes with the page it was opened from: nothing is left over the next page.
    void sheetClosesWithItsPage()
    {
        h.init();
        QWidget* holder = h.mount(new QWidget);
        auto* column = new QVBoxLayout(holder);
        auto* opener = new QWidget;
        column->addWidget(opener);
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QPointer<BottomSheet> sheet = new BottomSheet(opener, QStringLiteral("New Campaign"));
        sheet->body()->addWidget(new QLineEdit);
        QSignalSpy closed(sheet.data(), &BottomSheet::closed);
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        opener->deleteLater();
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!sheet || !sheet->isVisible());
        QVERIFY(!BottomSheet::current(holder));
    }

    // The contact's profile opens on something that destroys nothing: Return at once asks
    // nothing; a destructive button never becomes a dialog's default.
    void destructiveControlsNeverTakeTheFocusUnasked()
    {
        h.init();
        auto* screen = h.mountLoaded(new CrmScreen, "crm");
        QVERIFY(screen);
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QTRY_VERIFY(screen->contactModel()->size() > 0);
        QSignalSpy opened(screen, &CrmScreen::profileOpened);
        screen->_showContactDetail(0);
        QTRY_COMPARE(opened.count(), 1);
        auto* sheet = opened.at(0).at(0).value<crm::ContactProfileSheet*>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        auto* remove = sheet->findChild<QWidget*>(QStringLiteral("deleteContactButton"));
        QVERIFY(remove);
        QVERIFY2(QApplication::focusWidget() != remove, "the sheet opened on Delete");
        WindowInput::key(h.window.get(), Qt::Key_Return);
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible() || !qobject_cast<QDialog*>(top), qPrintable(top->windowTitle()));
        saveScreenshot(h.window.get(), QStringLiteral("focus_profile_sheet_1280"));

        // A dialog's destructive push button, reached with Tab, is not made its default.
        QDialog dialog(h.window.get());
        auto* field = new QLineEdit(&dialog);
        auto* wipe = new QPushButton(QStringLiteral("Delete All"), &dialog);
        wipe->setProperty("destructive", true);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(wipe);
        int wiped = 0;
        QObject::connect(wipe, &QPushButton::clicked, &dialog, [&wiped] { ++wiped; });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        WindowInput::key(&dialog, Qt::Key_Tab);
        QTRY_VERIFY(wipe->hasFocus());
        WindowInput::key(&dialog, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(field->hasFocus());
        WindowInput::key(&dialog, Qt::Key_Return);
        QCOMPARE(wiped, 0);
        QVERIFY(!wipe->isDefault());
    }

    // A click on a button that turns busy leaves the focus on it (held by its window while it
    // is disabled): Space right after runs nothing else and leaves no page.
    void clickKeepsTheFocusWhereItWas_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("control");
        QTest::newRow("settings, Save Settings") << Routes::name::settings << "saveButton";
        QTest::newRow("settings, Check for Updates") << Routes::name::settings << "checkUpdateTile";
        QTest::newRow("about, Check for Updates") << Routes::name::about << "checkUpdateButton";
    }
    void clickKeepsTheFocusWhereItWas()
    {
        QFETCH(QString, route);
        QFETCH(QString, control);
        h.init();
        QWidget* page = nullptr;
        QAbstractButton* target = shownButton(route, control, page);
        QVERIFY(target);
        QWidget* window = h.window.get();
        // Any focus change while the click's work runs must end on the button or the page or
        // window around it.
        QList<QPointer<QWidget>> focused;
        QObject watching;  // ends the watch however the test returns
        QObject::connect(qApp, &QApplication::focusChanged, &watching,
                         [&focused](QWidget*, QWidget* now) { focused << now; });
        WindowInput::click(target, target->rect().center());
        const auto around = [target](const QWidget* w) { return w == target || w->isAncestorOf(target); };
        QTRY_VERIFY(target->hasFocus() || (QApplication::focusWidget() && around(QApplication::focusWidget())) || !target->isEnabled());
        for (const auto& w : std::as_const(focused))
            QVERIFY2(!w || around(w) || w->window() != window,
                     qPrintable(QStringLiteral("the focus went to %1").arg(w->objectName())));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus && around(focus), qPrintable(focus ? focus->objectName() : QStringLiteral("nothing")));
        // Once the work is done the button has the focus again.
        QTRY_VERIFY_WITH_TIMEOUT(target->isEnabled(), kEventWaitMs);
        QTRY_VERIFY(target->hasFocus());
        QVERIFY(page->isVisible());
    }

    // In the commerce hub Tab reaches the category chips, and passes the products table in one
    // press; the arrows move inside the table.
    void tabPassesTablesAndReachesChips()
    {
        h.init();
        auto* hub = h.mountAs(new CommerceScreen, 1280);
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
        QVERIFY(h.waitForFace(hub->catalog(), DataPage::Face::content));
        ChipGroup* chips = hub->catalog()->categoryChips();
        QTRY_VERIFY(!chips->keys().isEmpty());
        QTableView* table = hub->catalog()->findChild<RecordList*>(QStringLiteral("catalogList"))->tableView();
        QTRY_VERIFY(table->isVisible() && table->model()->rowCount() > 1);
        auto* search = hub->catalog()->findChild<QWidget*>(QStringLiteral("catalogSearch"));
        QVERIFY(search);
        search->setFocus(Qt::TabFocusReason);

        // From the search field to the table, every chip on the way, in order.
        QList<QWidget*> path;
        for (int i = 0; i < 40 && !table->hasFocus(); ++i) {
            WindowInput::key(h.window.get(), Qt::Key_Tab);
            path << QApplication::focusWidget();
        }
        QVERIFY2(table->hasFocus(), "Tab never reached the products table");
        int last = -1;
        for (const QString& key : chips->keys()) {
            const int at = int(path.indexOf(chips->chip(key)));
            QVERIFY2(at > last, qPrintable(QStringLiteral("chip %1 at %2").arg(key).arg(at)));
            last = at;
        }
        saveScreenshot(h.window.get(), QStringLiteral("focus_catalog_table_1280"));
        // Arrows move inside; one Tab leaves.
        table->setCurrentIndex(table->model()->index(0, 0));
        WindowInput::key(h.window.get(), Qt::Key_Down);
        QCOMPARE(table->currentIndex().row(), 1);
        WindowInput::key(h.window.get(), Qt::Key_Tab);
        QVERIFY2(!table->hasFocus(), "one Tab stayed in the table");
        WindowInput::key(h.window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(table->hasFocus());
        WindowInput::key(h.window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY2(!table->hasFocus(), "one Shift+Tab stayed in the table");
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
        QTRY_VERIFY(cancel->hasFocus());
        QApplication::processEvents();
        const QSize cancelSize = cancel->size();
        const QSize logoutSize = logout->size();
        const QSize cancelHint = cancel->sizeHint();
        // Opened by a click: no ring until the keyboard is used in it.
        QVERIFY2(!ringed(cancel, Palette::ink), qPrintable(names(edges(cancel))));
        QVERIFY(!FocusOrigin::showsRing(cancel));
        WindowInput::key(dialog, Qt::Key_Tab);
        QTRY_VERIFY(logout->hasFocus());
        WindowInput::key(dialog, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(cancel->hasFocus());
        QApplication::processEvents();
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
