#include "screenshots/Screenshots.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/FocusOrigin.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/TextInput.h"
#include "support/MnemonicWalker.h"
#include "support/TextControls.h"
#include "support/WindowInput.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

bool registerShot(Shot shot)
{
    const_cast<QList<Shot>&>(registeredShots()).append(std::move(shot));
    return true;
}

const QList<Shot>& registeredShots()
{
    static QList<Shot> shots;
    return shots;
}

bool waitUntilLoaded(ScreenHarness& h, QWidget* page, int timeoutMs)
{
    DataPage* data = qobject_cast<DataPage*>(page);
    if (!data)
        data = page->findChild<DataPage*>();
    if (!data)
        return true;
    QPointer<DataPage> guard(data);
    return QTest::qWaitFor([&] { return guard && guard->face() != DataPage::Face::loading; }, timeoutMs);
}

using namespace TextControls;

namespace {

void deselect(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->deselect();
    } else if (auto* text = qobject_cast<QTextEdit*>(editor)) {
        QTextCursor cursor = text->textCursor();
        cursor.clearSelection();
        text->setTextCursor(cursor);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
        QTextCursor cursor = plain->textCursor();
        cursor.clearSelection();
        plain->setTextCursor(cursor);
    }
}

// True when a click at the middle of `surface` lands on it (no sheet or modal dialog over it).
bool reachable(QWidget* surface)
{
    for (QWidget* up = surface->parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(surface);
    QCoreApplication::processEvents();
    QWidget* top = surface->window();
    // A modal dialog takes every key and drop its window is given.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != top)
        return false;
    QWidget* hit = top->childAt(surface->mapTo(top, surface->rect().center()));
    return hit && (hit == surface || surface->isAncestorOf(hit));
}

struct Walked {
    int controls = 0;
    int pasted = 0;
    int dropped = 0;
};

// Counts the keys pressed in the application while it lives.
class KeyCount : public QObject {
public:
    KeyCount() { qApp->installEventFilter(this); }
    int keys = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        keys += event->type() == QEvent::KeyPress;
        return false;
    }
};

}  // namespace

class TestScreenshots : public QObject {
    Q_OBJECT
    ScreenHarness h;
    Walked walked;

    // Opens `shot` at `size` as shot() captures it; `keys` counts the keys its arrangement pressed.
    QWidget* open(const Shot& shot, QSize size, int* keys = nullptr)
    {
        h.init(shot.email);
        if (shot.prepare)
            shot.prepare(h);
        QWidget* page = h.mount(shot.open(h), size.width(), size.height());
        if (!page)
            return nullptr;
        // What the shot opens, it opens as after a click on the page.
        QTest::mouseClick(h.window.get(), Qt::LeftButton, {}, QPoint(0, 0));
        KeyCount typed;
        if (shot.arrange ? !shot.arrange(h, page) : !waitUntilLoaded(h, page))
            return nullptr;
        QTest::qWait(50);
        if (keys)
            *keys = typed.keys;
        return page;
    }

private slots:
    void initTestCase() { h.initTestCase(); }
    void cleanup() { h.cleanup(); }

    void shot_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("size");
        const auto& shots = registeredShots();
        for (int i = 0; i < shots.size(); ++i)
            for (const QSize& size : shots[i].sizes)
                QTest::addRow("%s %dx%d", qPrintable(shots[i].name), size.width(), size.height()) << i << size;
        if (shots.isEmpty())
            QTest::newRow("none") << -1 << QSize();
    }
    void shot()
    {
        QFETCH(int, index);
        QFETCH(QSize, size);
        if (index < 0)
            QSKIP("no screenshots registered");
        const Shot& shot = registeredShots()[index];
        int keys = 0;
        QVERIFY2(open(shot, size, &keys), qPrintable(shot.name));  // and lets pictures and animations settle
        // The window in front opened on nothing that changes or deletes a record, and shows no
        // keyboard ring unless the keyboard was used.
        QWidget* front = h.dialog(0) ? static_cast<QWidget*>(h.dialog(0)) : h.window.get();
        front->activateWindow();
        QApplication::setActiveWindow(front);
        const bool active = QTest::qWaitForWindowActive(front);
        QApplication::processEvents();
        if (!active)
            qWarning("%s: its window never became active; where it opens the focus is not checked", qPrintable(shot.name));
        else if (QWidget* focus = front->focusWidget(); focus && keys == 0) {
            const QString where = shot.name + QStringLiteral(": ") + focus->objectName() + QStringLiteral(" (")
                + QString::fromLatin1(focus->metaObject()->className()) + QStringLiteral(")");
            QVERIFY2(!FocusOrigin::changesState(focus) || FocusOrigin::chosenByUser(focus), qPrintable(where + QStringLiteral(" changes a record")));
            QVERIFY2(!FocusOrigin::showsRing(focus), qPrintable(where + QStringLiteral(" rings after a click")));
        }
        // Every label as it shows once loaded: a single "&" must not turn into a mnemonic.
        VERIFY_NO_MANGLED_LABELS(h.window.get());
        if (QDialog* dialog = h.dialog(0))
            VERIFY_NO_MANGLED_LABELS(dialog);
        // A search box offers to clear only what it holds.
        for (SearchField* search : h.window->findChildren<SearchField*>())
            for (QToolButton* b : search->findChildren<QToolButton*>())
                if (b->defaultAction() == search->clearAction())
                    QVERIFY2(b->isVisibleTo(search) == !search->text().isEmpty(), qPrintable(search->objectName()));
        QPixmap pixels = h.window->grab();
        QVERIFY(!pixels.isNull());
        // An open dialog is a window of its own: drawn centred over the dimmed page, as on screen.
        if (QDialog* dialog = h.dialog(0)) {
            QPainter painter(&pixels);
            painter.fillRect(QRect(QPoint(), pixels.deviceIndependentSize().toSize()), QColor(15, 23, 42, 90));
            const QPixmap front = dialog->grab();
            const QSize room = pixels.deviceIndependentSize().toSize();
            const QSize shown = front.deviceIndependentSize().toSize().boundedTo(room);
            painter.drawPixmap(QRect(QPoint((room.width() - shown.width()) / 2, (room.height() - shown.height()) / 2), shown), front);
        }
        const QString dir = qEnvironmentVariable("CORVANI_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(pixels.save(QStringLiteral("%1/%2_%3x%4.png").arg(dir, shot.name).arg(size.width()).arg(size.height())));
        }
    }

    // Every editable text control of every screen, sheet and dialog, as the registry opens
    // them: a paste (Ctrl+V) and a drop one character longer than the control has room for are
    // refused whole, nothing inserted, with the reason shown by the field.
    void textInputs_data()
    {
        QTest::addColumn<int>("index");
        const auto& shots = registeredShots();
        for (int i = 0; i < shots.size(); ++i)
            QTest::newRow(qPrintable(shots[i].name)) << i;
    }
    void textInputs()
    {
        QFETCH(int, index);
        const Shot& shot = registeredShots()[index];
        QVERIFY2(open(shot, shot.sizes.value(0, QSize(1280, 720))), qPrintable(shot.name));
        QList<QWidget*> editors;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (QWidget* w : top->findChildren<QWidget*>())
                if (QWidget* editor = w->isVisibleTo(top) ? TextInput::editableText(w) : nullptr; editor && !editors.contains(editor))
                    editors << editor;
        }
        for (QWidget* editor : editors) {
            QWidget* control = controlOf(editor);
            QWidget* surface = surfaceOf(editor);
            if (!editor->isVisible() || !reachable(surface))
                continue;  // under a sheet or dialog: the user cannot reach it either
            ++walked.controls;
            const QString name = QStringLiteral("%1 %2 \"%3\"").arg(shot.name, QString::fromLatin1(editor->metaObject()->className()),
                                                                    control->objectName());
            control->window()->activateWindow();
            control->setFocus(Qt::OtherFocusReason);
            QCoreApplication::processEvents();
            deselect(editor);
            const QString before = valueOf(editor);
            const qsizetype room = TextInput::room(editor, 0);
            QVERIFY2(room >= 0 && room < 1000000, qPrintable(name));
            const QString text(room + 1, u'7');
            const QString reason = TextInput::refusal(room + 1, room);
            if (control->hasFocus() || editor->hasFocus()) {
                QGuiApplication::clipboard()->setText(text);
                WindowInput::key(control, Qt::Key_V, Qt::ControlModifier);
                QVERIFY2(valueOf(editor) == before, qPrintable(name + QStringLiteral(": the paste went in")));
                QVERIFY2(showsReason(editor, reason), qPrintable(name + QStringLiteral(": no reason shown for the paste")));
                if (QLabel* note = refusalNote(editor->window()))
                    QVERIFY2(controlsUnder(note).isEmpty(), qPrintable(name + QStringLiteral(": the reason covers ") + controlsUnder(note).join(u',')));
                ++walked.pasted;
            }
            if (surface->acceptDrops() && editor->isVisible() && reachable(surface)) {
                // Offered as a move, as a text editor offers it: the refusal tells it nothing was taken.
                const WindowInput::DragAnswer answer
                    = WindowInput::dragFromAnotherProgram(surface, surface->rect().center(), text, Qt::CopyAction | Qt::MoveAction);
                QVERIFY2(answer.overTarget == Qt::IgnoreAction && answer.dropped == Qt::IgnoreAction,
                         qPrintable(name + QStringLiteral(": the dragging program was told the text was taken")));
                QVERIFY2(valueOf(editor) == before, qPrintable(name + QStringLiteral(": the drop went in")));
                QVERIFY2(showsReason(editor, reason), qPrintable(name + QStringLiteral(": no reason shown for the drop")));
                ++walked.dropped;
            }
        }
    }
    void cleanupTestCase()
    {
        if (walked.controls)
            qInfo("text controls walked: %d on %lld screens, %d pasted into, %d dropped on", walked.controls,
                  qlonglong(registeredShots().size()), walked.pasted, walked.dropped);
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
