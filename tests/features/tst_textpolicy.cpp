// Text the user puts into any field goes in whole or not at all, with the reason shown; a
// screen's own limit refuses typing, never the text the program or undo puts back; and what
// the forms send is what the fields hold.
#include "features/ai_agents/AiAgentsScreen.h"
#include "features/billing/OfflinePaymentDialog.h"
#include "features/campaigns/CampaignsScreen.h"
#include "features/campaigns/CreateCampaignSheet.h"
#include "features/crm/CrmScreen.h"
#include "features/leads/CreateLeadDialog.h"
#include "features/whatsapp/screens/DirectNumberChatScreen.h"
#include "features/follow_ups/FollowUpsScreen.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "features/whatsapp/screens/WhatsAppChatScreen.h"
#include "features/whatsapp/screens/WhatsAppPhoneNumbersDialog.h"
#include "features/SaveScreenshot.h"
#include "features/workflows/WorkflowEditorDialog.h"
#include "features/inbox/InboxDriver.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/DateTimePicker.h"
#include "shared/controls/TextInput.h"
#include "support/EditKeys.h"
#include "support/ScreenHarness.h"
#include "support/TextControls.h"
#include "support/WindowInput.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace TextControls;

namespace {

enum class Kind { line, line120, plain, rich, combo, spin, date, kitLine, kitArea };
enum class Form { followUp, inboxComposer, templateParameter, campaignTitle, offlineUtr };

// The editor a control's text goes into.
QWidget* editorOf(QWidget* control)
{
    if (auto* area = qobject_cast<CorvaniTextArea*>(control))
        return area->edit();
    if (auto* field = qobject_cast<CorvaniTextField*>(control))
        return field->controller();
    return TextInput::editableText(control);
}

// A visible label of an open window reads `text`.
bool shows(const QString& text)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (QLabel* label : top->findChildren<QLabel*>())
                if (label->isVisibleTo(top) && label->text() == text)
                    return true;
    return false;
}

// Opens a context menu by `open` (a right click, the Menu key) and picks its Paste with the
// mouse, as the user does: a menu closed by the program instead leaves Qt taking the next press
// for the one that closed it. A spin box runs its menu in an event loop of its own, inside `open`.
bool pasteFromMenu(const std::function<void()>& open)
{
    bool picked = false;
    bool found = false;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        look.stop();
        found = true;
        for (QAction* action : menu->actions()) {
            if (action->text().section(u'\t', 0, 0).remove(u'&') == QLatin1String("Paste")) {
                WindowInput::click(menu, menu->actionGeometry(action).center());
                picked = true;
                return;
            }
        }
        WindowInput::key(menu, Qt::Key_Escape);
    });
    look.start();
    open();
    (void)QTest::qWaitFor([&] { return found && QApplication::activePopupWidget() == nullptr; }, kEventWaitMs);
    return picked && QApplication::activePopupWidget() == nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Form)

class TextPolicyTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    Json& ws() { return h.server.workspace(1); }

    // A window with `kind` holding "kept" and a line edit beside it.
    QWidget* control(Kind kind)
    {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        QWidget* control = nullptr;
        switch (kind) {
        case Kind::line:
        case Kind::line120: {
            auto* line = new QLineEdit(QStringLiteral("kept"));
            if (kind == Kind::line120)
                TextInput::setTypedLimit(line, 120);
            control = line;
            break;
        }
        case Kind::plain:
            control = new QPlainTextEdit(QStringLiteral("kept"));
            break;
        case Kind::rich:
            control = new QTextEdit(QStringLiteral("kept"));
            break;
        case Kind::combo: {
            auto* box = new QComboBox;
            box->setEditable(true);
            box->setEditText(QStringLiteral("kept"));
            control = box;
            break;
        }
        case Kind::spin: {
            auto* spin = new QSpinBox;
            spin->setRange(0, 2000000000);
            spin->setValue(4444);
            control = spin;
            break;
        }
        case Kind::date:
            control = DateFields::day(QStringLiteral("date"), QStringLiteral("dd MMM yyyy"), QDate(2020, 1, 1), QDate(2030, 12, 31),
                                      QDate(2026, 12, 18));
            break;
        case Kind::kitLine: {
            auto* field = new CorvaniTextField(QStringLiteral("Title"), QString());
            field->setText(QStringLiteral("kept"));
            control = field;
            break;
        }
        case Kind::kitArea: {
            auto* area = new CorvaniTextArea(QStringLiteral("area"), QString(), 3);
            area->setText(QStringLiteral("kept"));
            control = area;
            break;
        }
        }
        control->setObjectName(QStringLiteral("control"));
        column->addWidget(control);
        column->addWidget(new QLineEdit);
        column->addStretch(1);
        h.mount(page, 700, 500);
        return control;
    }

    // Opens `form` and returns the field, empty, with the focus in it.
    QLineEdit* open(Form form)
    {
        QLineEdit* field = nullptr;
        switch (form) {
        case Form::followUp: {
            auto* screen = h.mountLoaded(new FollowUpsScreen, "the follow-ups");
            field = screen->_showCreateDialog()->task();
            break;
        }
        case Form::inboxComposer: {
            auto* page = inboxdriver::open(h, 1280);
            const QString uid = QStringLiteral("ct_51a8e2d9c4");  // Rahul Sharma, window open
            if (!inboxdriver::clickRow(page, uid) || !inboxdriver::settled(page, uid))
                return nullptr;
            field = h.waitFor<QLineEdit>(QStringLiteral("messageField"));
            break;
        }
        case Form::templateParameter: {
            auto* page = h.mountAs(new WhatsAppChatScreen(QStringLiteral("ct_8d3f1a6c92"), QStringLiteral("Arjun Nair"),
                                                          QStringLiteral("919876543210"), true));
            if (!h.waitFor(QStringLiteral("templateButton")) || !h.click(QStringLiteral("templateButton")) || !h.sheet())
                return nullptr;
            if (!h.waitFor(QStringLiteral("templateRow_0")) || !h.click(QStringLiteral("templateRow_0")) || !h.dialog())
                return nullptr;
            Q_UNUSED(page);
            field = h.waitFor<QLineEdit>(QStringLiteral("placeholder_2"));  // order_confirmation: {{1}} and {{2}}
            break;
        }
        case Form::campaignTitle: {
            auto* screen = h.mountLoaded(new CampaignsScreen, "the campaigns");
            CreateCampaignSheet* sheet = screen->_showCreateCampaignSheet();
            if (!QTest::qWaitFor([&] { return sheet->isLoaded(); }, kEventWaitMs) || !h.waitFor(QStringLiteral("submitButton")))
                return nullptr;
            for (const auto& [n, placeholder] : sheet->placeholderFields())
                placeholder->setText(QStringLiteral("A"));
            field = sheet->titleField();
            break;
        }
        case Form::offlineUtr: {
            auto* dialog = new OfflinePaymentDialog(Json{{"uid", "plan_growth"}, {"name", "Growth"}, {"price", 1499}}, [] {},
                                                    h.mount(new QWidget));
            dialog->show();
            (void)QTest::qWaitFor([dialog] { return !dialog->isLoading(); }, kEventWaitMs);
            field = h.waitFor<QLineEdit>(QStringLiteral("utrField"));
            break;
        }
        }
        if (!field)
            return nullptr;
        field->clear();
        field->activateWindow();
        field->setFocus(Qt::OtherFocusReason);
        (void)QTest::qWaitFor([field] { return field->hasFocus(); }, kEventWaitMs);
        return field;
    }
    // Sends `form` as the user does; returns the text it sent of the field, if it sent any.
    std::optional<QString> send(Form form, QLineEdit* field)
    {
        h.server.clearRequests();
        QByteArray path;
        std::function<QString(const Json&)> read = [](const Json& body) { return QString::fromStdString(body.value("title", std::string())); };
        switch (form) {
        case Form::followUp:
            h.click(QStringLiteral("submitButton"));
            path = "/api/vendor/follow-ups/create";
            break;
        case Form::inboxComposer:
            WindowInput::key(field, Qt::Key_Return);
            path = "/api/vendor/chat/unified/send-message";
            read = [](const Json& body) { return QString::fromStdString(body.value("message", std::string())); };
            break;
        case Form::templateParameter:
            h.click(QStringLiteral("submitButton"));
            path = "/api/vendor/chat/send-template";
            read = [](const Json& body) { return QString::fromStdString(body.value("parameters", Json::object()).value("2", std::string())); };
            break;
        case Form::campaignTitle:
            h.click(QStringLiteral("submitButton"));
            path = "/api/vendor/campaigns/create";
            break;
        case Form::offlineUtr:
            h.click(QStringLiteral("submitOffline"));
            path = "/api/vendor/billing/submit-offline-payment";
            read = [](const Json& body) { return QString::fromStdString(body.value("txn_reference", std::string())); };
            break;
        }
        const auto request = h.waitForRequest("POST", path, kEventWaitMs);
        if (!request)
            return std::nullopt;
        return read(ScreenHarness::bodyOf(*request));
    }

    // The business profile dialog on its profile tab, loaded with `about` and `description`.
    QPointer<WhatsAppPhoneNumbersDialog> openProfile(const QString& about, const QString& description)
    {
        ws()["business_profile"][0]["about"] = about.toStdString();
        ws()["business_profile"][0]["description"] = description.toStdString();
        QPointer<WhatsAppPhoneNumbersDialog> dialog = WhatsAppPhoneNumbersDialog::show(h.mount(new QWidget), [] {});
        (void)QTest::qWaitFor([&] { return dialog && dialog->findChild<QWidget*>("numbersList")->isVisible(); }, kEventWaitMs);
        if (!dialog)
            return dialog;
        dialog->findChild<QTabBar*>("profileTabs")->setCurrentIndex(1);
        (void)QTest::qWaitFor([&] { return dialog->findChild<QWidget*>("profileForm")->isVisible(); }, kEventWaitMs);
        return dialog;
    }

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void init() { h.init(); }
    void cleanup()
    {
        QGuiApplication::clipboard()->clear();
        h.cleanup();
    }

    // Every kind of text control refuses an insertion it cannot hold whole, by every route the
    // window system delivers one, and says why where the field is. A refused drop tells the
    // program that dragged the text that nothing was taken, so a move never deletes it there.
    void insertionRefusedWholeWithTheReason_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("route");
        const QList<QPair<const char*, Kind>> kinds{
            {"line edit", Kind::line},        {"line edit typed up to 120", Kind::line120},
            {"plain text edit", Kind::plain}, {"rich text edit", Kind::rich},
            {"editable drop-down", Kind::combo}, {"spin box", Kind::spin}, {"date box", Kind::date},
            {"kit line field", Kind::kitLine}, {"kit multi-line field", Kind::kitArea},
        };
        for (const auto& [name, kind] : kinds) {
            for (const char* route : {"Ctrl+V", "Shift+Insert", "menu", "Menu key", "middle click", "drop", "input method"}) {
                // A composition's first preedit takes the place of the day a date box selects, as a
                // typed key does, before any text comes to be refused.
                if (kind == Kind::date && qstrcmp(route, "input method") == 0)
                    continue;
                QTest::addRow("%s, %s", name, route) << kind << QString::fromLatin1(route);
            }
        }
    }
    void insertionRefusedWholeWithTheReason()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, route);
        const bool selection = route == QLatin1String("middle click");
        if (selection && !QGuiApplication::clipboard()->supportsSelection()) {
            if (qEnvironmentVariableIsSet("CORVANI_TEST_SELECTION"))
                QFAIL("this run was to have the X server's primary selection, and has none");
            QSKIP("no primary selection on this platform: tst_textpolicy_x11 checks this route under Xvfb");
        }
        QWidget* box = control(kind);
        QWidget* editor = editorOf(box);
        QVERIFY(editor);
        // The control the user clicks into: a spin box or drop-down, else the editor itself.
        const bool inBox = kind == Kind::spin || kind == Kind::date || kind == Kind::combo;
        QWidget* focus = inBox ? box : editor;
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(focus->hasFocus());
        const QString before = valueOf(editor);
        QCOMPARE(TextInput::room(editor, 0),
                 kind == Kind::line120 ? 116 : qobject_cast<QLineEdit*>(editor) ? 32767 - before.size() : 131072 - before.size());
        // A paste or a composition takes the place of the selection (a date box selects its day);
        // a drop or a middle click goes in beside it.
        const bool beside = selection || route == QLatin1String("drop");
        const qsizetype room = TextInput::room(editor, beside ? 0 : TextInput::selectedChars(editor));
        const bool digits = kind == Kind::spin || kind == Kind::date;
        const QString text(room + 1, digits ? u'7' : u'x');
        if (route == QLatin1String("Ctrl+V") || route == QLatin1String("Shift+Insert") || route.startsWith(QLatin1String("menu"))
            || route == QLatin1String("Menu key"))
            QGuiApplication::clipboard()->setText(text);
        if (selection)
            QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
        if (route == QLatin1String("Ctrl+V"))
            WindowInput::key(focus, Qt::Key_V, Qt::ControlModifier);
        else if (route == QLatin1String("Shift+Insert"))
            WindowInput::key(focus, Qt::Key_Insert, Qt::ShiftModifier);
        else if (route == QLatin1String("menu"))
            QVERIFY(pasteFromMenu([editor] { WindowInput::rightClick(surfaceOf(editor), QPoint(8, 8)); }));
        else if (route == QLatin1String("Menu key"))
            QVERIFY(pasteFromMenu([focus] { WindowInput::menuKey(focus); }));
        else if (selection)
            WindowInput::middleClick(surfaceOf(editor), QPoint(8, 8));
        else if (route == QLatin1String("drop")) {
            const WindowInput::DragAnswer answer
                = WindowInput::dragFromAnotherProgram(surfaceOf(editor), QPoint(8, 8), text, Qt::CopyAction | Qt::MoveAction);
            QCOMPARE(answer.overTarget, Qt::IgnoreAction);
            QCOMPARE(answer.dropped, Qt::IgnoreAction);
        } else
            WindowInput::compose(QStringLiteral("x"), text);
        QCOMPARE(valueOf(editor).size(), before.size());
        QCOMPARE(valueOf(editor), before);
        // A control that takes no drops has nothing to refuse.
        if (route != QLatin1String("drop") || surfaceOf(editor)->acceptDrops())
            QVERIFY2(shows(TextInput::refusal(room + 1, room)), qPrintable(TextInput::refusal(room + 1, room)));
        // What fits goes in whole, and the reason goes with the change.
        if (route == QLatin1String("Ctrl+V")) {
            QGuiApplication::clipboard()->setText(QString(2, digits ? u'1' : u'y'));
            WindowInput::key(focus, Qt::Key_V, Qt::ControlModifier);
            if (kind == Kind::date)
                return;  // a date box takes no digits past its day, and its text stays as it was
            QCOMPARE(valueOf(editor).size(), before.size() + 2);
            QVERIFY(!shows(TextInput::refusal(room + 1, room)));
        }
    }

    void refusalWording_data()
    {
        QTest::addColumn<int>("limit");  // typed, -1 for none
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("reason");
        QTest::newRow("200,000") << -1 << 200000
                                 << QStringLiteral("Not inserted: 200,000 characters, and this field has room for 32,763 more.");
        QTest::newRow("one") << 4 << 1 << QStringLiteral("Not inserted: 1 character, and this field has room for 0 more.");
        QTest::newRow("two") << 5 << 2 << QStringLiteral("Not inserted: 2 characters, and this field has room for 1 more.");
    }
    void refusalWording()
    {
        QFETCH(int, limit);
        QFETCH(int, size);
        QFETCH(QString, reason);
        auto* line = qobject_cast<QLineEdit*>(control(Kind::line));
        TextInput::setTypedLimit(line, limit);
        line->setFocus(Qt::OtherFocusReason);
        QGuiApplication::clipboard()->setText(QString(size, u'x'));
        WindowInput::key(line, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(line->text(), QStringLiteral("kept"));
        QVERIFY2(shows(reason), qPrintable(reason));
    }

    // The reason stands where it covers nothing the user acts on: not the fields under New
    // Lead's title and notes, the CRM's filter chips, the Direct Number chat's quick starters.
    // A drop there is refused with the same reason, and the dragging program told nothing was
    // taken.
    void refusalCoversNoControl_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("width");
        for (const char* place : {"new lead title", "new lead notes", "crm search", "direct chat message"})
            for (const int width : {1280, 700})
                QTest::addRow("%s, %d", place, width) << QString::fromLatin1(place) << width;
    }
    void refusalCoversNoControl()
    {
        QFETCH(QString, place);
        QFETCH(int, width);
        QWidget* editor = nullptr;
        if (place.startsWith(QLatin1String("new lead"))) {
            auto* dialog = new CreateLeadDialog(h.mount(new QWidget, width));
            dialog->open();
            editor = h.waitFor(place.endsWith(QLatin1String("title")) ? QStringLiteral("leadTitleField") : QStringLiteral("notesField"));
        } else if (place == QLatin1String("crm search")) {
            h.mountLoaded(new CrmScreen, "the CRM", width);
            editor = h.waitFor(QStringLiteral("contactSearch"));
        } else {
            h.mountAs(new DirectNumberChatScreen, width);
            editor = h.waitFor(QStringLiteral("messageField"));
        }
        QVERIFY(editor);
        QWidget* window = editor->window();
        WindowInput::showActive(window);
        QTRY_VERIFY_WITH_TIMEOUT((WindowInput::click(surfaceOf(editor), QPoint(8, 8)), editor->hasFocus()), 10000);
        const QString before = valueOf(editor);
        const qsizetype room = TextInput::room(editor, 0);
        const QString reason = TextInput::refusal(200000, room);
        for (const char* route : {"paste", "drop"}) {
            if (qstrcmp(route, "paste") == 0) {
                QGuiApplication::clipboard()->setText(QString(200000, u'x'));
                WindowInput::key(editor, Qt::Key_V, Qt::ControlModifier);
            } else {
                const WindowInput::DragAnswer answer = WindowInput::dragFromAnotherProgram(
                    surfaceOf(editor), QPoint(8, 8), QString(200000, u'x'), Qt::CopyAction | Qt::MoveAction);
                QCOMPARE(answer.overTarget, Qt::IgnoreAction);
                QCOMPARE(answer.dropped, Qt::IgnoreAction);
            }
            QCOMPARE(valueOf(editor), before);
            QLabel* note = refusalNote(window);
            QVERIFY2(note && note->text() == reason, route);
            // The page may still be filling in (a list's reply on a busy machine): the note moves
            // off what comes.
            QTRY_VERIFY2(controlsUnder(note).isEmpty(), qPrintable(controlsUnder(note).join(u'\n')));
            // Whole inside the window, and beside the field: the reason is read where the text was refused.
            QVERIFY(window->rect().contains(note->geometry()));
        }
        // A control that comes where the note stands (a late reply filling the CRM's row of
        // chips) does not stay under it, on a page with room beside it.
        if (place == QLatin1String("crm search")) {
            QLabel* note = refusalNote(window);
            QVERIFY(note && note->isVisible());
            auto* late = new QPushButton(QStringLiteral("Late"), window);
            late->setGeometry(note->geometry());
            late->show();
            QTRY_VERIFY2(controlsUnder(note).isEmpty(), qPrintable(controlsUnder(note).join(u'\n')));
            delete late;
        }
        saveScreenshot(window, QStringLiteral("refusal_%1_%2x720").arg(QString(place).replace(u' ', u'_')).arg(width));
    }

    // A typed limit refuses keys past it; the text the program sets or undo brings back stays
    // whole, longer than the limit too.
    void typedLimitNeverCutsWhatComesBack()
    {
        auto* line = qobject_cast<QLineEdit*>(control(Kind::line));
        TextInput::setTypedLimit(line, 5);
        line->setText(QStringLiteral("123456789"));
        QCOMPARE(line->text(), QStringLiteral("123456789"));
        line->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(line->hasFocus());
        EditKeys::send(line, {QStringLiteral("end"), QStringLiteral("type x")}, false);
        QCOMPARE(line->text(), QStringLiteral("123456789"));
        QVERIFY(shows(TextInput::refusal(1, 0)));
        EditKeys::send(line, {QStringLiteral("all"), QStringLiteral("backspace"), QStringLiteral("type abcdefg")}, false);
        QCOMPARE(line->text(), QStringLiteral("abcde"));
        EditKeys::send(line, {QStringLiteral("all"), QStringLiteral("backspace"), QStringLiteral("undo"), QStringLiteral("undo")}, false);
        QCOMPARE(line->text(), QStringLiteral("123456789"));
    }

    // The forms found cutting a 200,000-character paste (or keeping 120 of it) and sending it
    // with success: the paste is refused whole with the reason, and what the user then types is
    // what goes on the wire.
    void namedFormsRefuseAndSendWhatWasTyped_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QString>("typed");
        QTest::newRow("follow-up task") << Form::followUp << QStringLiteral("Call about the quote");
        QTest::newRow("inbox composer") << Form::inboxComposer << QStringLiteral("Packed and ready");
        QTest::newRow("chat template parameter") << Form::templateParameter << QStringLiteral("SO-1042");
        QTest::newRow("campaign title") << Form::campaignTitle << QStringLiteral("Festive");
        QTest::newRow("offline payment UTR") << Form::offlineUtr << QStringLiteral("IMPS492810");
    }
    void namedFormsRefuseAndSendWhatWasTyped()
    {
        QFETCH(Form, form);
        QFETCH(QString, typed);
        QLineEdit* field = open(form);
        QVERIFY(field);
        const qsizetype room = TextInput::room(field, 0);
        EditKeys::send(field, {QStringLiteral("paste ") + QString(200000, u'7')}, false);
        QCOMPARE(field->text(), QString());
        QVERIFY2(shows(TextInput::refusal(200000, room)), qPrintable(TextInput::refusal(200000, room)));
        saveScreenshot(field->window(), QStringLiteral("textpolicy_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
        WindowInput::type(field, typed);
        QCOMPARE(field->text(), typed);
        const std::optional<QString> sent = send(form, field);
        QVERIFY(sent);
        QCOMPARE(*sent, typed);
    }

    // The business profile's limits (About 139, Business Description 512) never throw away the
    // loaded text: Replace and Keep original, undo, and a text longer than the limit but short
    // enough to edit come back whole.
    void profileKeepsTheLoadedText_data()
    {
        QTest::addColumn<QString>("field");  // about or description
        QTest::addColumn<int>("size");       // of the loaded text
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("sent");   // "loaded", or the text sent
        for (const char* field : {"about", "description"}) {
            const int tooLong = QLatin1String(field) == QLatin1String("about") ? 40000 : 140000;
            QTest::addRow("%s %d: replace, keep original", field, tooLong) << QString::fromLatin1(field) << tooLong
                << QStringList{"replace", "keep"} << QStringLiteral("loaded");
            QTest::addRow("%s %d: replace, type, keep original", field, tooLong) << QString::fromLatin1(field) << tooLong
                << QStringList{"replace", "type Fresh oils", "keep"} << QStringLiteral("loaded");
            QTest::addRow("%s %d: replace, abc, undo x6", field, tooLong) << QString::fromLatin1(field) << tooLong
                << QStringList{"replace", "type abc", "undo", "undo", "undo", "undo", "undo", "undo"} << QStringLiteral("loaded");
            QTest::addRow("%s %d: replace, type", field, tooLong) << QString::fromLatin1(field) << tooLong
                << QStringList{"replace", "type Fresh oils"} << QStringLiteral("Fresh oils");
            QTest::addRow("%s 600: all, delete, undo", field) << QString::fromLatin1(field) << 600
                << QStringList{"all", "backspace", "undo"} << QStringLiteral("loaded");
            QTest::addRow("%s 600: typing past the limit refused", field) << QString::fromLatin1(field) << 600
                << QStringList{"end", "type x"} << QStringLiteral("loaded");
        }
    }
    void profileKeepsTheLoadedText()
    {
        QFETCH(QString, field);
        QFETCH(int, size);
        QFETCH(QStringList, steps);
        QFETCH(QString, sent);
        QString loaded;
        while (loaded.size() < size)
            loaded += QStringLiteral("Cold pressed oils, ");
        loaded.truncate(size - 1);
        loaded += u'z';
        const bool about = field == QLatin1String("about");
        QPointer<WhatsAppPhoneNumbersDialog> dialog = openProfile(about ? loaded : QStringLiteral("Fresh daily"),
                                                                  about ? QStringLiteral("Oils and ghee") : loaded);
        QVERIFY(dialog);
        QWidget* edit = h.find(about ? QStringLiteral("aboutField") : QStringLiteral("descriptionField"));
        QVERIFY(edit);
        QWidget* fieldWidget = about ? edit : edit->parentWidget();
        edit->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        for (const QString& step : steps) {
            if (step == QLatin1String("replace") || step == QLatin1String("keep")) {
                auto* button = fieldWidget->findChild<QToolButton*>(QStringLiteral("keptReplace"));
                QVERIFY(button && button->isVisible());
                QCOMPARE(button->text(), step == QLatin1String("replace") ? QStringLiteral("Replace") : QStringLiteral("Keep original"));
                button->click();
                edit->setFocus(Qt::OtherFocusReason);
            } else {
                EditKeys::send(edit, {step}, !about);
            }
        }
        h.server.clearRequests();
        h.click(QStringLiteral("saveProfileButton"));
        const auto request = h.waitForRequest("POST", "/api/vendor/whatsapp/business-profile/update", kEventWaitMs);
        QVERIFY(request);
        const QString received = QString::fromStdString(ScreenHarness::bodyOf(*request).value(about ? "about" : "description", std::string()));
        const QString expected = sent == QLatin1String("loaded") ? loaded : sent;
        QCOMPARE(received.size(), expected.size());
        QVERIFY(received == expected);
    }

    // Undo in the multi-line field brings back the characters that were there, the separators a
    // text document keeps as its own too; of two adjacent line breaks, the one deleted goes.
    void textAreaUndoBringsBackTheCharacters_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<int>("at");  // the cursor, -1 for the end
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        const QString mixed = QString::fromUtf16(u"Cold\u2029pressed\uFDD0in\rglass\n\nnow\u2028x");
        QTest::newRow("edit, all, delete, undo") << mixed << -1 << QStringList{"type y", "all", "backspace", "undo"} << mixed + u'y';
        QTest::newRow("all, delete, undo, redo, undo")
            << mixed << -1 << QStringList{"all", "backspace", "undo", "redo Ctrl+Y", "undo"} << mixed;
        QTest::newRow("first of CR, U+2029 deleted") << QString::fromUtf16(u"a\r\u2029b") << 2 << QStringList{"backspace"}
                                                     << QString::fromUtf16(u"a\u2029b");
        QTest::newRow("second of CR, U+2029 deleted") << QString::fromUtf16(u"a\r\u2029b") << 3 << QStringList{"backspace"}
                                                      << QStringLiteral("a\rb");
        // A loaded separator taken out comes back by undo and redo alone: the user's next line
        // break, typed or pasted, is a new line.
        for (const char16_t separator : {u'\r', u'\u2029'}) {
            const QString loaded = QStringLiteral("a") + QChar(separator) + QStringLiteral("b");
            const char* name = separator == u'\r' ? "CR" : "U+2029";
            QTest::addRow("%s deleted, Return", name) << loaded << 2 << QStringList{"backspace", "return"} << QStringLiteral("a\nb");
            QTest::addRow("%s deleted, pasted back", name) << loaded << 2 << QStringList{"backspace", QStringLiteral("paste ") + QChar(separator)}
                                                          << QStringLiteral("a\nb");
            QTest::addRow("%s deleted, Return, undo x2, redo", name) << loaded << 2
                << QStringList{"backspace", "return", "undo", "undo", "redo Ctrl+Y"} << QStringLiteral("ab");
            QTest::addRow("%s deleted, undo, redo, undo", name) << loaded << 2
                << QStringList{"backspace", "undo", "redo Ctrl+Y", "undo"} << loaded;
        }
        QTest::newRow("first of U+FDD0, LF deleted, undo") << QString::fromUtf16(u"a\uFDD0\nb") << 2
                                                           << QStringList{"backspace", "undo"} << QString::fromUtf16(u"a\uFDD0\nb");
    }
    void textAreaUndoBringsBackTheCharacters()
    {
        QFETCH(QString, loaded);
        QFETCH(int, at);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        auto* area = qobject_cast<CorvaniTextArea*>(control(Kind::kitArea));
        area->setText(loaded);
        QCOMPARE(area->text(), loaded);
        QPlainTextEdit* edit = area->edit();
        edit->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(at < 0 ? edit->document()->characterCount() - 1 : at);
        edit->setTextCursor(cursor);
        EditKeys::send(edit, steps, true);
        QCOMPARE(area->text(), expected);
    }

    // Under X11: the primary selection of a text too long to edit is the whole text, never its
    // shortened display; a middle click pastes it whole or refuses it, and the form sends whole.
    void primarySelectionCarriesTheWholeText_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("workflow title into its description") << QStringLiteral("workflow");
        QTest::newRow("agent name into its description") << QStringLiteral("agent");
    }
    void primarySelectionCarriesTheWholeText()
    {
        QFETCH(QString, form);
        if (!QGuiApplication::clipboard()->supportsSelection()) {
            if (qEnvironmentVariableIsSet("CORVANI_TEST_SELECTION"))
                QFAIL("this run was to have the X server's primary selection, and has none");
            QSKIP("no primary selection on this platform: tst_textpolicy_x11 checks this route under Xvfb");
        }
        QString loaded;
        while (loaded.size() < 40000)
            loaded += QStringLiteral("Order placed auto-responder ");
        loaded.truncate(39999);
        loaded += u'z';
        const bool workflow = form == QLatin1String("workflow");
        QLineEdit* source = nullptr;
        QWidget* target = nullptr;
        if (workflow) {
            Json& record = ws()["workflows"][0];
            record["title"] = loaded.toStdString();
            record["description"] = "Sends the invoice";
            auto* dialog = new WorkflowEditorDialog(record, {}, h.mount(new QWidget));
            dialog->open();
            source = h.waitFor<QLineEdit>(QStringLiteral("workflowTitleField"));
            target = h.waitFor<QLineEdit>(QStringLiteral("workflowDescriptionField"));
        } else {
            Json& general = ws()["ai_agents"]["sections"]["general"];
            general["agent_name"] = loaded.toStdString();
            general["agent_description"] = "";
            h.mountLoaded(new AiAgentsScreen, "the AI agents page");
            QVERIFY(h.waitFor(QStringLiteral("agentConfigure_general")) && h.click(QStringLiteral("agentConfigure_general")) && h.sheet());
            source = h.waitFor<QLineEdit>(QStringLiteral("configureName"));
            target = h.waitFor<QPlainTextEdit>(QStringLiteral("configureDescription"));
        }
        QVERIFY(source && target);
        QVERIFY(source->isReadOnly());  // too long to edit: kept
        // The window the user works in is the active one (an X server without a window manager
        // activates none by itself).
        source->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(source->window()));
        // Clicked into as the user does, once the sheet has come up.
        QTRY_VERIFY_WITH_TIMEOUT((WindowInput::click(source, QPoint(8, 8)), source->hasFocus()), kEventWaitMs);
        WindowInput::key(source, Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection).size(), loaded.size());
        QVERIFY(QGuiApplication::clipboard()->text(QClipboard::Selection) == loaded);

        WindowInput::middleClick(surfaceOf(target), QPoint(8, 8));
        const QString held = valueOf(target);
        if (workflow) {
            // 40,000 characters do not fit a line: refused whole, the reason shown.
            QCOMPARE(held, QStringLiteral("Sends the invoice"));
            QVERIFY(shows(TextInput::refusal(loaded.size(), 32767 - held.size())));
        } else {
            QCOMPARE(held.size(), loaded.size());
        }
        h.server.clearRequests();
        h.click(QStringLiteral("submitButton"));
        const auto request = h.waitForRequest("POST", workflow ? "/api/vendor/automation/workflow/save" : "/api/vendor/ai-agents/sections/general", kEventWaitMs);
        QVERIFY(request);
        const Json body = ScreenHarness::bodyOf(*request);
        const QString title = QString::fromStdString(body.value(workflow ? "title" : "agent_name", std::string()));
        const QString description = QString::fromStdString(body.value(workflow ? "description" : "agent_description", std::string()));
        QVERIFY(title == loaded);
        QCOMPARE(description.size(), workflow ? 17 : loaded.size());
        QVERIFY(description == (workflow ? QStringLiteral("Sends the invoice") : loaded));
        QVERIFY(!description.contains(QChar(0x2026)));
    }
};

QTEST_MAIN(TextPolicyTest)
#include "tst_textpolicy.moc"
