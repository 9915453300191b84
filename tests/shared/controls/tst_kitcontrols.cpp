// The screen kit's controls, driven by keyboard and mouse the way a user would.
#include "ui/theme/AppTheme.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "shared/controls/Badge.h"
#include "shared/controls/Chips.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/DateTimePicker.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/SegmentedFilter.h"
#include "shared/controls/TabStrip.h"

#include "support/EditKeys.h"
#include "support/Measure.h"
#include "support/WindowInput.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>
#include <cmath>

namespace {

// Key and label pairs shared by the chip and segment tests. Their order matters: "open" comes
// first, and that is where a choice group or a segmented filter lands when nothing else is chosen.
// Tests also pick single entries out by index, such as kStatuses[1] for "won".
const QList<QPair<QString, QString>> kStatuses{
    {QStringLiteral("open"), QStringLiteral("Open")},
    {QStringLiteral("won"), QStringLiteral("Won")},
    {QStringLiteral("lost"), QStringLiteral("Lost")},
};

// Looks among the edit's tool-button children for the one whose default action is `action`, so a
// test can click or inspect the button shown for that action. Returns nullptr when no such button
// exists, and callers check for that with QVERIFY.
QToolButton* buttonFor(QLineEdit* edit, QAction* action)
{
    for (QToolButton* b : edit->findChildren<QToolButton*>())
        if (b->defaultAction() == action)
            return b;
    return nullptr;
}
}  // namespace


class KitControlsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every other slot. The stylesheet gives the controls the app's fonts,
    // weights and padding, so the size checks below measure what users see.
    void initTestCase()
    {
        // The computer's zone is far from the workspace's; nothing may depend on it.
        qputenv("TZ", "Pacific/Kiritimati");
        qApp->setStyleSheet(AppTheme::lightTheme().styleSheet());
    }

    // Columns: the group's mode, whether a choice may be emptied, the chip keys clicked in order,
    // the selectedKeys expected after, and how many selectionChanged signals are expected. The
    // selection follows chip order, not click order: clicking "lost" then "open" gives {"open",
    // "lost"}.
    void chipClicks_data()
    {
        QTest::addColumn<bool>("choice");
        QTest::addColumn<bool>("noneAllowed");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("emitted");

        // Each click toggles its chip, so two clicks give two signals.
        QTest::newRow("filter toggles each") << false << false << QStringList{"lost", "open"}
                                             << QStringList{"open", "lost"} << 2;
        QTest::newRow("filter untoggles") << false << false << QStringList{"won", "won"} << QStringList{} << 2;
        // No clicks at all, yet a choice group already holds its first key, and it emits nothing.
        QTest::newRow("choice starts on first") << true << false << QStringList{} << QStringList{"open"} << 0;
        QTest::newRow("choice moves") << true << false << QStringList{"won", "lost"} << QStringList{"lost"} << 2;
        // Clicking the chip that is already chosen is refused while none is allowed, so the
        // selection stays the same and no signal is sent.
        QTest::newRow("choice keeps its one") << true << false << QStringList{"open", "open"}
                                              << QStringList{"open"} << 0;
        // With setNoneAllowed(true), the second click on "won" empties the choice: one signal to
        // select and one to clear.
        QTest::newRow("choice may clear") << true << true << QStringList{"won", "won"} << QStringList{} << 2;
    }
    // Clicks each listed chip with the real mouse on a shown, active group, then compares the
    // selection and the signal count.
    void chipClicks()
    {
        QFETCH(bool, choice);
        QFETCH(bool, noneAllowed);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, selected);
        QFETCH(int, emitted);

        ChipGroup group(choice ? ChipGroup::Mode::choice : ChipGroup::Mode::filter);
        group.setNoneAllowed(noneAllowed);
        group.setChips(kStatuses);
        group.resize(400, 60);
        WindowInput::showActive(&group);
        QSignalSpy changed(&group, &ChipGroup::selectionChanged);
        for (const QString& key : clicks) {
            // Chips are found by the object name "chip_" followed by their key.
            auto* chip = group.findChild<QPushButton*>(QStringLiteral("chip_") + key);
            QVERIFY(chip);
            QTest::mouseClick(chip, Qt::LeftButton);
        }
        QCOMPARE(group.selectedKeys(), selected);
        QCOMPARE(changed.count(), emitted);
        // Each chip's checked state must match the selection, so the buttons and selectedKeys()
        // cannot drift apart.
        for (const QString& key : group.keys())
            QCOMPARE(group.chip(key)->isChecked(), selected.contains(key));
    }

    // Tab from the button before the group reaches the first chip. In filter mode both Space and
    // Return toggle the focused chip. Three toggles happen in all: "open" on, "won" on, then "won"
    // off, which is why three signals are expected.
    void chipsByKeyboard()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QPushButton(QStringLiteral("Before"));
        auto* group = new ChipGroup(ChipGroup::Mode::filter);
        column->addWidget(before);
        column->addWidget(group);
        group->setChips(kStatuses);
        WindowInput::showActive(&window);
        before->setFocus();
        QSignalSpy changed(group, &ChipGroup::selectionChanged);

        // Each key goes to whatever widget holds the focus at that moment, just as a real key
        // press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), group->chip(QStringLiteral("open")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), group->chip(QStringLiteral("won")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(group->selectedKeys(), (QStringList{"open", "won"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(group->selectedKeys(), QStringList{"open"});
        QCOMPARE(changed.count(), 3);
    }

    // Replacing the chips keeps each selected key that still exists and drops the rest. Selecting
    // a key that is not present changes nothing.
    void chipsReplacedKeepTheirSelection()
    {
        ChipGroup filter(ChipGroup::Mode::filter);
        filter.setChips(kStatuses);
        filter.setSelected(QStringLiteral("won"));
        filter.setSelected(QStringLiteral("lost"));
        QSignalSpy changed(&filter, &ChipGroup::selectionChanged);
        // "won" is missing from the new chips, so it is dropped from the selection, "lost" stays,
        // and exactly one signal is sent.
        filter.setChips({{QStringLiteral("lost"), QStringLiteral("Lost")}, {QStringLiteral("new"), QStringLiteral("New")}});
        QCOMPARE(filter.selectedKeys(), QStringList{"lost"});
        QCOMPARE(changed.count(), 1);
        // "gone" is not one of the chip keys, so the selection stays {"lost"}.
        filter.setSelected(QStringLiteral("gone"));
        QCOMPARE(filter.selectedKeys(), QStringList{"lost"});

        ChipGroup choice(ChipGroup::Mode::choice);
        choice.setChips(kStatuses);
        choice.setSelected(QStringLiteral("lost"));
        QCOMPARE(choice.selectedKeys(), QStringList{"lost"});
        // Deselecting the only choice is refused; replacing the chips falls back to the first.
        choice.setSelected(QStringLiteral("lost"), false);
        QCOMPARE(choice.selectedKeys(), QStringList{"lost"});
        choice.setChips({{QStringLiteral("a"), QStringLiteral("A & B")}, {QStringLiteral("b"), QStringLiteral("B")}});
        QCOMPARE(choice.selectedKeys(), QStringList{"a"});
        // The ampersand is shown, not turned into a shortcut.
        QCOMPARE(choice.chip(QStringLiteral("a"))->text(), QStringLiteral("A && B"));
    }

    // Each slot below rebuilds the very control whose signal it is handling, while the click or
    // key press that set off the signal is still being delivered. The checks only run if the
    // control survives that.
    void listsRebuiltFromTheirOwnSignals()
    {
        // Screens refill a filter from its own change (a choice that narrows the next row).
        ChipGroup chips(ChipGroup::Mode::choice);
        chips.setChips(kStatuses);
        // Only the selection {"won"} triggers the rebuild, which keeps "won" and adds "x".
        connect(&chips, &ChipGroup::selectionChanged, &chips, [&] {
            if (chips.selectedKeys() == QStringList{"won"})
                chips.setChips({{QStringLiteral("won"), QStringLiteral("Won")}, {QStringLiteral("x"), QStringLiteral("X")}});
        });
        WindowInput::showActive(&chips);
        QTest::mouseClick(chips.chip(QStringLiteral("won")), Qt::LeftButton);
        QCOMPARE(chips.keys(), (QStringList{"won", "x"}));
        QCOMPARE(chips.selectedKeys(), QStringList{"won"});

        SegmentedFilter segments;
        segments.setSegments(kStatuses);
        // The move to "won" cuts the segments down to that one key.
        connect(&segments, &SegmentedFilter::currentChanged, &segments, [&](const QString& key) {
            if (key == QLatin1String("won"))
                segments.setSegments({kStatuses[1]});
        });
        WindowInput::showActive(&segments);
        segments.segment(QStringLiteral("open"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(segments.current(), QStringLiteral("won"));
        // Only the new single segment button is left.
        QCOMPARE(segments.findChildren<QPushButton*>().size(), 1);
        // Exactly one chip is named chip_won, so the old chip does not stay alongside its
        // replacement.
        QCOMPARE(chips.findChildren<QPushButton*>(QStringLiteral("chip_won")).size(), 1);
    }

    // Arrow keys move both the current segment and the focus, and they stop at the ends. Counting
    // the signals: Right gives won (1), Right gives lost (2), Right on the last segment changes
    // nothing, and Left gives won (3).
    void segmentsFollowArrows()
    {
        SegmentedFilter filter;
        filter.setSegments(kStatuses);
        WindowInput::showActive(&filter);
        QCOMPARE(filter.current(), QStringLiteral("open"));
        QSignalSpy changed(&filter, &SegmentedFilter::currentChanged);
        filter.segment(QStringLiteral("open"))->setFocus();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // stays on the last
        QCOMPARE(filter.current(), QStringLiteral("lost"));
        QCOMPARE(QApplication::focusWidget(), filter.segment(QStringLiteral("lost")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(filter.current(), QStringLiteral("won"));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("won"));
        QVERIFY(filter.segment(QStringLiteral("won"))->isChecked());
        QVERIFY(!filter.segment(QStringLiteral("lost"))->isChecked());

        QTest::mouseClick(filter.segment(QStringLiteral("open")), Qt::LeftButton);
        // The second click lands on the segment that is already current, so it emits nothing and
        // the segment stays checked. The count is 4, not 5.
        QTest::mouseClick(filter.segment(QStringLiteral("open")), Qt::LeftButton);
        QCOMPARE(filter.current(), QStringLiteral("open"));
        QCOMPARE(changed.count(), 4);
        QVERIFY(filter.segment(QStringLiteral("open"))->isChecked());

        // New segments keep the current key when they still have it, without a signal.
        filter.setSegments({{QStringLiteral("all"), QStringLiteral("All")}, kStatuses[0]});
        QCOMPARE(filter.current(), QStringLiteral("open"));
        QCOMPARE(changed.count(), 4);
        // "open" is no longer among the segments, so current falls back to the first key, "all",
        // and that change sends the fifth signal.
        filter.setSegments({{QStringLiteral("all"), QStringLiteral("All")}});
        QCOMPARE(filter.current(), QStringLiteral("all"));
        QCOMPARE(changed.count(), 5);
    }

    // Each label fits its button in the checked look's bold, whichever is checked (the theme's
    // checked rule sets the weight; the twin measures what the style gives that weight).
    void chipsAndSegmentsFitTheirCheckedText_data()
    {
        // Each row gives real screen labels of different lengths. The keys are made from the
        // labels' positions.
        QTest::addColumn<bool>("segments");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("stage chips") << false << QStringList{"All Stages", "NEW LEAD", "PROPOSAL", "CONVERTED"};
        QTest::newRow("category chips") << false << QStringList{"All Categories", "Spices & Masala", "Personal Care"};
        QTest::newRow("stock segments") << true << QStringList{"Set Total", "Add (+)", "Subtract (-)"};
    }
    void chipsAndSegmentsFitTheirCheckedText()
    {
        QFETCH(bool, segments);
        QFETCH(QStringList, labels);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QList<QPair<QString, QString>> entries;
        for (const QString& label : labels)
            entries.append({QString::number(entries.size()), label});
        ChipGroup* chips = nullptr;
        SegmentedFilter* filter = nullptr;
        if (segments) {
            filter = new SegmentedFilter;
            filter->setSegments(entries);
            // Left alignment makes the layout give the filter its size-hint width instead of
            // stretching it. Without that, a hint that is too narrow would stay hidden.
            column->addWidget(filter, 0, Qt::AlignLeft);
        } else {
            chips = new ChipGroup(ChipGroup::Mode::choice);
            chips->setChips(entries);
            column->addWidget(chips);
        }
        // The window is wide enough that the window width never caps a button.
        window.resize(900, 200);
        WindowInput::showActive(&window);
        // Each entry is checked in turn, so every label gets its turn in the bold checked look
        // before its button is measured.
        for (const auto& [key, label] : std::as_const(entries)) {
            if (filter)
                filter->setCurrent(key);
            else
                chips->setSelected(key);
            QPushButton* button = filter ? filter->segment(key) : chips->chip(key);
            QVERIFY(button->isChecked());
            // QTRY waits while the layout catches up with the new checked style. On failure the
            // message shows the label, the button width and the width needed.
            QTRY_VERIFY2(button->width() >= Measure::boldLabelWidth(button),
                         qPrintable(QStringLiteral("%1: %2 < %3").arg(label).arg(button->width()).arg(Measure::boldLabelWidth(button))));
        }
    }

    // A count that is over its cap shows the cap followed by "+". A cap of 0 shows the whole
    // number. A negative count shows "0".
    void countText_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << qint64(99) << "0";
        QTest::newRow("at cap") << qint64(99) << qint64(99) << "99";
        QTest::newRow("over cap") << qint64(100) << qint64(99) << "99+";
        QTest::newRow("other cap") << qint64(1000) << qint64(999) << "999+";
        QTest::newRow("whole count") << qint64(123456) << qint64(0) << "123456";
        QTest::newRow("negative") << qint64(-4) << qint64(99) << "0";
    }
    // Checks the static text function on its own, without a widget.
    void countText()
    {
        QFETCH(qint64, n);
        QFETCH(qint64, cap);
        QFETCH(QString, text);
        QCOMPARE(Badge::countText(n, cap), text);
    }

    // The parent window is shown so that isVisible() reports the badge's own visibility. With the
    // default cap, 250 reads "99+". With a cap of 0 it reads "250". A count of 0 hides the badge.
    void badgeHidesAtZero()
    {
        QWidget window;
        auto* badge = new Badge(&window);
        window.show();
        badge->setCount(250);
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->text(), QStringLiteral("99+"));
        badge->setCount(250, 0);
        QCOMPARE(badge->text(), QStringLiteral("250"));
        badge->setCount(0);
        QVERIFY(!badge->isVisible());
    }

    // Each group of status words expects one of four tone colours, and anything unknown or empty
    // gets the muted one. Words match after trimming and regardless of case, as " Delivered "
    // shows. They must match whole: "unpaid" is muted even though it contains "paid".
    void statusTone_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("tone");
        const QColor success(0xFF10B981), warning(0xFFF59E0B), danger(0xFFF43F5E), muted(0xFF64748B);
        for (const char* s : {"active", "approved", "completed", "delivered", "paid", "sent", "read"})
            QTest::newRow(s) << QString::fromLatin1(s) << success;
        for (const char* s : {"pending", "scheduled", "processing", "queued"})
            QTest::newRow(s) << QString::fromLatin1(s) << warning;
        for (const char* s : {"failed", "rejected", "cancelled", "expired", "error"})
            QTest::newRow(s) << QString::fromLatin1(s) << danger;
        for (const char* s : {"draft", "paused", "archived", "something else", ""})
            QTest::newRow(s) << QString::fromLatin1(s) << muted;
        QTest::newRow("case and spaces") << " Delivered " << success;
        QTest::newRow("part of a word") << "unpaid" << muted;
    }
    // Checks the static lookup directly, without building a pill.
    void statusTone()
    {
        QFETCH(QString, status);
        QFETCH(QColor, tone);
        QCOMPARE(StatusPill::toneFor(status), tone);
    }

    // With no colour given, setStatus uses toneFor, so "Paid" takes the success colour from the
    // table above. With an explicit colour, the pill keeps the exact text it was given, markup
    // included. Its size hint grows with the text, and its accessible name follows the text.
    void pillFitsItsText()
    {
        StatusPill pill;
        pill.setStatus(QStringLiteral("Paid"));
        QCOMPARE(pill.color(), QColor(0xFF10B981));
        const int shortWidth = pill.sizeHint().width();
        pill.setStatus(QStringLiteral("<b>Awaiting approval</b>"), QColor(Qt::blue));
        QCOMPARE(pill.text(), QStringLiteral("<b>Awaiting approval</b>"));
        QVERIFY(pill.sizeHint().width() > shortWidth);
        QCOMPARE(pill.accessibleName(), pill.text());
    }

    // In on-enter mode, typing sends nothing. Both Return and the keypad Enter send the current
    // text, and they send it again even when it has not changed, giving two signals for "asha".
    void searchOnEnter()
    {
        SearchField field(SearchField::Trigger::onEnter);
        WindowInput::showActive(&field);
        QSignalSpy searches(&field, &SearchField::searchRequested);
        QTest::keyClicks(&field, QStringLiteral("asha"));
        // qWaitFor returns false when nothing is emitted within 50 ms, so this asserts that typing
        // alone did not search.
        QVERIFY(!QTest::qWaitFor([&] { return !searches.isEmpty(); }, 50));
        QTest::keyClick(&field, Qt::Key_Return);
        QTest::keyClick(&field, Qt::Key_Enter);
        QCOMPARE(searches.count(), 2);
        QCOMPARE(searches.at(0).at(0).toString(), QStringLiteral("asha"));
        QCOMPARE(searches.at(1).at(0).toString(), QStringLiteral("asha"));
    }

    // With a 30 ms debounce, typing "rao" quickly gives one search once the typing settles, not
    // one search per key.
    void searchAsYouTypeSettles()
    {
        SearchField field(SearchField::Trigger::asYouType);
        field.setDebounceMs(30);
        WindowInput::showActive(&field);
        QSignalSpy searches(&field, &SearchField::searchRequested);
        QTest::keyClicks(&field, QStringLiteral("rao"));
        QVERIFY(searches.wait(kEventWaitMs));
        QCOMPARE(searches.count(), 1);
        QCOMPARE(searches.at(0).at(0).toString(), QStringLiteral("rao"));

        // Enter during the wait searches at once, and the timer does not search again.
        QTest::keyClicks(&field, QStringLiteral("ul"));
        QTest::keyClick(&field, Qt::Key_Return);
        // Return sends "raoul" at once, and the count stays 2 after that, so the pending debounce
        // did not search again.
        QCOMPARE(searches.count(), 2);
        QCOMPARE(searches.at(1).at(0).toString(), QStringLiteral("raoul"));
        // An edit that settles where it began is no new search.
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClicks(&field, QStringLiteral("l"));
        // 120 ms is four times the 30 ms debounce, so any search still pending would have fired by
        // now.
        QTest::qWait(120);
        QCOMPARE(searches.count(), 2);
        // Typed text set by the screen is no search either.
        field.setText(QStringLiteral("preset"));
        QTest::qWait(120);
        QCOMPARE(searches.count(), 2);
    }

    // The clear button shows only while there is text; clearing searches for "" only when the
    // list was searched for something else (typed text never searched leaves it as it is).
    void searchClears_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<bool>("asYouType");
        QTest::addColumn<bool>("searchedFirst");
        for (bool searched : {true, false}) {
            const char* what = searched ? "after a search" : "typed only";
            QTest::addRow("button, on enter, %s", what) << true << false << searched;
            QTest::addRow("button, as you type, %s", what) << true << true << searched;
            QTest::addRow("escape, on enter, %s", what) << false << false << searched;
            QTest::addRow("escape, as you type, %s", what) << false << true << searched;
        }
    }
    // The field sits inside a QDialog, so Escape can be seen doing both jobs: clearing the text,
    // and then closing the dialog once the box is empty.
    void searchClears()
    {
        QFETCH(bool, byButton);
        QFETCH(bool, asYouType);
        QFETCH(bool, searchedFirst);
        QDialog dialog;
        auto* field = new SearchField(asYouType ? SearchField::Trigger::asYouType : SearchField::Trigger::onEnter,
                                      &dialog);
        // In the as-you-type case with no earlier search, a 5000 ms debounce keeps the typed
        // "leads" from ever being searched before it is cleared. With 30 ms it would turn into a
        // search.
        field->setDebounceMs(asYouType && !searchedFirst ? 5000 : 30);
        (new QVBoxLayout(&dialog))->addWidget(field);
        WindowInput::showActive(&dialog);
        field->setFocus();
        // The clear button belongs to the field's clearAction, and it is hidden while the box is
        // empty.
        QToolButton* clear = buttonFor(field, field->clearAction());
        QVERIFY(clear);
        QVERIFY(!clear->isVisible());
        QSignalSpy searches(field, &SearchField::searchRequested);
        QTest::keyClicks(field, QStringLiteral("leads"));
        QTRY_VERIFY(clear->isVisible());
        if (searchedFirst) {
            if (asYouType)
                QVERIFY(searches.wait(kEventWaitMs));
            else
                QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(searches.count(), 1);
        }
        if (byButton)
            WindowInput::click(clear, clear->rect().center());
        else
            QTest::keyClick(field, Qt::Key_Escape);
        // After the clear, the box is empty and the clear button is hidden again. The dialog is
        // still open, so Escape on text only cleared it.
        QVERIFY(field->text().isEmpty());
        QVERIFY(!clear->isVisible());
        QVERIFY(dialog.isVisible());
        QTest::qWait(120);
        // After a search, the count is that search plus the clear's empty search, which is 2.
        // Typed text that was never searched leaves 0.
        QCOMPARE(searches.count(), searchedFirst ? 2 : 0);
        if (searchedFirst)
            QCOMPARE(searches.last().at(0).toString(), QString());
        // Esc on an empty box is the dialog's: it closes, and nothing is searched.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(searches.count(), searchedFirst ? 2 : 0);
    }

    // A text too long for its field shows capped and read-only, its length said under it, and
    // goes back whole: no key, clipboard, input-method, drop or menu route makes the display the
    // value, and a copy takes the whole text. Replace empties the field for the user's own text;
    // undoing that, or Keep original, brings the loaded text back.
    void keptTextRoutes_data()
    {
        // Every route runs on both a single-line field and an area. Ten routes must leave the
        // loaded text as it was, the two replace routes end with "Fresh", and "fits" ends with the
        // loaded text plus "x".
        QTest::addColumn<bool>("area");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("holds");  // what the field then holds; "loaded" for the loaded text
        const QStringList untouched{
            QStringLiteral("all, cut, type, paste"),   QStringLiteral("copy, paste into another field"),
            QStringLiteral("input method at its end"), QStringLiteral("word dropped at its start"),
            QStringLiteral("all, abc, undo, q"),       QStringLiteral("context menu"),
            QStringLiteral("replace, undo"),           QStringLiteral("replace, type, undo twice"),
            QStringLiteral("replace, type, keep original"), QStringLiteral("replace, undo, redo"),
        };
        for (bool area : {false, true}) {
            const char* field = area ? "area" : "line";
            for (const QString& route : untouched)
                QTest::addRow("%s: %s", field, qPrintable(route)) << area << route << QStringLiteral("loaded");
            QTest::addRow("%s: replace, type", field) << area << QStringLiteral("replace, type") << QStringLiteral("Fresh");
            QTest::addRow("%s: replace by keyboard, paste", field) << area << QStringLiteral("replace by keyboard, paste") << QStringLiteral("Fresh");
            QTest::addRow("%s: fits, typed at its end", field) << area << QStringLiteral("fits") << QStringLiteral("loaded x");
        }
    }
    // bound is the area's own limit, or 32767, which is QLineEdit's default maximum length, for
    // the line field.
    void keptTextRoutes()
    {
        QFETCH(bool, area);
        QFETCH(QString, route);
        QFETCH(QString, holds);
        const qsizetype bound = area ? CorvaniTextArea::kMaxChars : 32767;
        const bool fits = route == QLatin1String("fits");
        QString loaded = QStringLiteral("cotton ");
        // The text grows in 34-character steps after a 7-character start. For "fits" it stops at
        // the first size of at least bound-100, which is under bound-66, so it fits. Otherwise it
        // goes past bound+3000. For the line that gives 7 + 34×1052 = 35,775 characters.
        while (loaded.size() < (fits ? bound - 100 : bound + 3000))
            loaded += QStringLiteral("https://cdn.example.test/p/a1b2c3 ");

        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* line = area ? nullptr : new CorvaniTextField(QStringLiteral("Product Image URL"), {});
        auto* otherLine = area ? nullptr : new CorvaniTextField(QStringLiteral("Notes"), {});
        auto* box = area ? new CorvaniTextArea(QStringLiteral("description"), {}, 3) : nullptr;
        auto* otherBox = area ? new CorvaniTextArea(QStringLiteral("notes"), {}, 3) : nullptr;
        // input is the widget that takes keys and focus. For the line that is its controller, and
        // for the area that is its plain-text edit.
        QWidget* input = area ? static_cast<QWidget*>(box->edit()) : line->controller();
        QWidget* other = area ? static_cast<QWidget*>(otherBox->edit()) : otherLine->controller();
        QWidget* surface = area ? box->edit()->viewport() : input;  // where the mouse and drops land
        column->addWidget(area ? static_cast<QWidget*>(box) : line);
        column->addWidget(area ? static_cast<QWidget*>(otherBox) : otherLine);
        window.resize(560, 400);
        WindowInput::showActive(&window);
        area ? box->setText(loaded) : line->setText(loaded);
        // value() is what the field gives back, and shown() is what its editor displays. The two
        // differ while the text is capped.
        const auto value = [&] { return area ? box->text() : line->text(); };
        const auto shown = [&] { return area ? box->edit()->toPlainText() : line->controller()->text(); };
        const auto readOnly = [&] { return area ? box->edit()->isReadOnly() : line->controller()->isReadOnly(); };
        const auto key = [&](int k, Qt::KeyboardModifiers m = Qt::ControlModifier) { WindowInput::key(input, k, m); };
        // The display is kept so that untouched routes can later prove it came back exactly.
        const QString display = shown();
        // A line whose text fits may have no Replace button at all, which the fits branch allows.
        auto* replace = (area ? static_cast<QWidget*>(box) : line)->findChild<QToolButton*>(QStringLiteral("keptReplace"));
        // The area has its own note label. The line shows the length note in its error label.
        auto* note = area ? box->findChild<QLabel*>(QStringLiteral("keptNote")) : line->findChild<QLabel*>(QStringLiteral("fieldError"));
        QVERIFY(note);
        if (fits) {
            QCOMPARE(display, loaded);
            QVERIFY(!readOnly());
            QVERIFY(!replace || !replace->isVisible());
            QVERIFY(!note->isVisible());
        } else {
            // The capped start, read-only, its length said under it, Replace at hand.
            QCOMPARE(display, loaded.left(area ? bound : 1000) + QChar(0x2026));
            QVERIFY(readOnly());
            QVERIFY(note->isVisible());
            // The length is grouped in English style. For the line case above, the note must
            // contain "35,775 characters".
            QVERIFY2(note->text().contains(QLocale(QLocale::English).toString(loaded.size()) + QStringLiteral(" characters")), qPrintable(note->text()));
            QVERIFY(replace && replace->isVisible());
            QCOMPARE(replace->text(), QStringLiteral("Replace"));
        }
        // The click gives the input focus the way a user would, ready for the keys and menus
        // below.
        WindowInput::click(surface, QPoint(8, 8));
        QCOMPARE(QApplication::focusWidget(), input);

        const auto pressReplace = [&] { WindowInput::click(replace, replace->rect().center()); };
        if (fits) {
            EditKeys::send(input, {QStringLiteral("end"), QStringLiteral("type x")}, area);
        } else if (route == QLatin1String("all, cut, type, paste")) {
            key(Qt::Key_A);
            key(Qt::Key_X);
            WindowInput::type(input, QStringLiteral("Note: "));
            key(Qt::Key_V);
        } else if (route == QLatin1String("copy, paste into another field")) {
            key(Qt::Key_A);
            key(Qt::Key_C);
            QCOMPARE(QGuiApplication::clipboard()->text(), loaded);  // whole, never the display
            WindowInput::click(area ? otherBox->edit()->viewport() : other, QPoint(8, 8));
            QCOMPARE(QApplication::focusWidget(), other);
            // The other field is of the same kind and cannot hold text longer than its limit, so
            // the whole paste must be refused there.
            WindowInput::key(other, Qt::Key_V, Qt::ControlModifier);
            // More than the other field holds: refused whole there.
            QCOMPARE(area ? otherBox->text() : otherLine->text(), QString());
            auto* refusal = (area ? static_cast<QWidget*>(otherBox) : otherLine)->findChild<QLabel*>(QStringLiteral("fieldError"));
            QVERIFY(refusal && refusal->isVisible());
            QVERIFY2(refusal->text().startsWith(QStringLiteral("Not inserted")), qPrintable(refusal->text()));
        } else if (route == QLatin1String("input method at its end")) {
            EditKeys::send(input, {QStringLiteral("end")}, area);
            // An input-method commit at the very end, after a composing step, must not change the
            // read-only value.
            WindowInput::compose(QStringLiteral("\u00b4"), QStringLiteral("\u00e9"));
        } else if (route == QLatin1String("word dropped at its start")) {
            // The drop must be refused, so drop() returns false.
            QVERIFY(!WindowInput::drop(surface, QPoint(6, 8), QStringLiteral("cotton"), Qt::MoveAction));
        } else if (route == QLatin1String("all, abc, undo, q")) {
            // Select all, type, undo, then type again. None of it may change the value.
            EditKeys::send(input, {QStringLiteral("all"), QStringLiteral("type abc"), QStringLiteral("undo"), QStringLiteral("type q")}, area);
        } else if (route == QLatin1String("context menu")) {
            WindowInput::rightClick(surface, QPoint(8, 8));
            QMenu* menu = nullptr;
            // The context menu opens asynchronously, so QTRY waits for it to become the active
            // popup.
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
            QAction* copy = nullptr;
            // Every editing action in the menu must be disabled. Copy must stay enabled, and it
            // must copy the whole text.
            for (QAction* action : menu->actions()) {
                const QString name = action->objectName();
                if (name == QLatin1String("edit-copy"))
                    copy = action;
                else if (QStringList{"edit-undo", "edit-redo", "edit-cut", "edit-paste", "edit-delete"}.contains(name))
                    QVERIFY2(!action->isEnabled(), qPrintable(name));
            }
            QVERIFY(copy && copy->isEnabled());
            copy->trigger();
            menu->close();
            QCOMPARE(QGuiApplication::clipboard()->text(), loaded);
        } else if (route.startsWith(QLatin1String("replace"))) {
            if (route == QLatin1String("replace by keyboard, paste")) {
                // Tab reaches it; Space presses it.
                for (int i = 0; i < 4 && QApplication::focusWidget() != replace; ++i)
                    key(Qt::Key_Tab, Qt::NoModifier);
                QCOMPARE(QApplication::focusWidget(), replace);
                key(Qt::Key_Space, Qt::NoModifier);
            } else {
                pressReplace();
            }
            QTRY_COMPARE(QApplication::focusWidget(), input);
            QCOMPARE(shown(), QString());
            QVERIFY(!readOnly());
            QCOMPARE(value(), QString());
            QCOMPARE(replace->text(), QStringLiteral("Keep original"));
            QVERIFY(!note->isVisible());
            if (route == QLatin1String("replace by keyboard, paste")) {
                EditKeys::send(input, {QStringLiteral("paste Fresh")}, area);
            } else if (route != QLatin1String("replace, undo") && route != QLatin1String("replace, undo, redo")) {
                WindowInput::type(input, QStringLiteral("Fresh"));
                QCOMPARE(value(), QStringLiteral("Fresh"));
            }
            // Undo straight after Replace brings the loaded text back. Undoing twice takes back
            // the typing and then the Replace. Keep original restores it in one press.
            if (route == QLatin1String("replace, undo") || route == QLatin1String("replace, undo, redo"))
                key(Qt::Key_Z);
            else if (route == QLatin1String("replace, type, undo twice"))
                EditKeys::send(input, {QStringLiteral("undo"), QStringLiteral("undo")}, area);
            else if (route == QLatin1String("replace, type, keep original"))
                pressReplace();
            // After the undo, the field is back in its capped read-only state, so the redo that
            // follows must not empty it again.
            if (route == QLatin1String("replace, undo, redo")) {
                QCOMPARE(value(), loaded);
                key(Qt::Key_Y);  // read-only again: redo takes nothing back
            }
        } else {
            QFAIL("unknown route");
        }
        // holds maps to the expected value: "loaded" means the loaded text, "loaded x" means the
        // loaded text plus "x", and anything else is taken literally.
        const QString expected = holds == QLatin1String("loaded") ? loaded : holds == QLatin1String("loaded x") ? loaded + u'x' : holds;
        // Comparing sizes first gives a short failure message for these texts tens of thousands of
        // characters long.
        QCOMPARE(value().size(), expected.size());
        QCOMPARE(value(), expected);
        // On untouched routes the whole capped state must return: the same display, read-only, the
        // note shown, and the button reading "Replace".
        if (holds == QLatin1String("loaded") && !fits) {
            QCOMPARE(shown(), display);
            QVERIFY(readOnly());
            QVERIFY(note->isVisible());
            QCOMPARE(replace->text(), QStringLiteral("Replace"));
        }
    }

    // An insertion the field cannot hold (a paste by key or menu, a drop, an input method's
    // text) is refused whole, said in the field's error line until the next edit; one that just
    // fits goes in whole.
    void overlongInsertRefused_data()
    {
        // Sixteen rows: two field kinds, four insertion routes, and two sizes. One size is exactly
        // the room left, the other is 200,000 characters.
        QTest::addColumn<bool>("area");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("over");
        for (bool area : {false, true})
            for (const char* route : {"paste", "menu paste", "drop", "input method"})
                for (bool over : {false, true})
                    QTest::addRow("%s: %s, %s", area ? "area" : "line", route, over ? "200,000" : "the room left")
                        << area << QString::fromLatin1(route) << over;
    }
    // start is 8 characters long, so for the line the room is 32767 - 8 = 32759.
    void overlongInsertRefused()
    {
        QFETCH(bool, area);
        QFETCH(QString, route);
        QFETCH(bool, over);
        const QString start = QStringLiteral("Keep me ");
        const qsizetype room = (area ? CorvaniTextArea::kMaxChars : 32767) - start.size();
        // The chunk is 13 characters long. Repeating it n/13 + 1 times always reaches n: for
        // 200,000 that is 15385 × 13 = 200,005, which is then truncated to exactly 200,000.
        QString text = QStringLiteral("Mon-Sat 9-18 ").repeated(int(over ? 200000 : room) / 13 + 1);
        text.truncate(over ? 200000 : room);

        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* line = area ? nullptr : new CorvaniTextField(QStringLiteral("Agent name"), {});
        auto* box = area ? new CorvaniTextArea(QStringLiteral("schedule"), {}, 3) : nullptr;
        QWidget* field = area ? static_cast<QWidget*>(box) : line;
        QWidget* input = area ? static_cast<QWidget*>(box->edit()) : line->controller();
        QWidget* surface = area ? box->edit()->viewport() : input;
        column->addWidget(field);
        window.resize(560, 300);
        WindowInput::showActive(&window);
        area ? box->setText(start) : line->setText(start);
        const auto value = [&] { return area ? box->text() : line->text(); };
        // The click and then "end" put the caret after "Keep me ", so every route inserts at the
        // end.
        WindowInput::click(surface, QPoint(8, 8));
        EditKeys::send(input, {QStringLiteral("end")}, area);

        if (route == QLatin1String("paste")) {
            EditKeys::send(input, {QStringLiteral("paste ") + text}, area);
        } else if (route == QLatin1String("menu paste")) {
            // The menu route pastes from the system clipboard, so the text is put there first.
            QGuiApplication::clipboard()->setText(text);
            WindowInput::rightClick(surface, QPoint(8, 8));
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
            QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
            QVERIFY(paste && paste->isEnabled());
            paste->trigger();
            menu->close();
        } else if (route == QLatin1String("drop")) {
            // Dropped at the end of the text.
            QCOMPARE(WindowInput::drop(surface, QPoint(surface->width() - 10, 8), text, Qt::CopyAction), !over);
        } else {
            // A composition that starts with "M" and commits the whole text in one go.
            WindowInput::compose(QStringLiteral("M"), text);
        }
        auto* error = field->findChild<QLabel*>(QStringLiteral("fieldError"));
        QVERIFY(error);
        // A text of exactly the room left goes in whole, filling the line to 8 + 32759 = 32767
        // characters, and no error is shown.
        if (!over) {
            QCOMPARE(value().size(), start.size() + text.size());
            QCOMPARE(value(), start + text);
            QVERIFY(!error->isVisible());
            return;
        }
        // A refused insertion leaves the value exactly as it was, with nothing partly inserted.
        QCOMPARE(value(), start);
        QVERIFY(error->isVisible());
        // For the line the message ends "room for 32,759 more.", using English digit grouping.
        QCOMPARE(error->text(), QStringLiteral("Not inserted: 200,000 characters, and this field has room for %1 more.")
                                    .arg(QLocale(QLocale::English).toString(room)));
        // Gone with the next edit.
        WindowInput::type(input, QStringLiteral("x"));
        QCOMPARE(value(), start + u'x');
        QVERIFY(!error->isVisible());
    }

    // A multi-line field gives back each loaded character the user left alone as it was, also
    // those its text document takes for separators; a line break the user types is "\n".
    void areaKeepsCodePoints_data()
    {
        // Each row lists edit steps and the text they should append after the loaded text.
        QTest::addColumn<QStringList>("keys");  // after a click and "end"
        QTest::addColumn<QString>("added");     // what the keys add at the end, if anything
        QTest::newRow("typed at its end") << QStringList{QStringLiteral("type x")} << QStringLiteral("x");
        QTest::newRow("Return") << QStringList{QStringLiteral("return")} << QStringLiteral("\n");
        QTest::newRow("Shift+Return") << QStringList{QStringLiteral("shift return"), QStringLiteral("type y")} << QStringLiteral("\ny");
        // Return followed by Backspace adds nothing, so the value must be the loaded text exactly,
        // "\r\n" included.
        QTest::newRow("a line typed and removed") << QStringList{QStringLiteral("return"), QStringLiteral("backspace")} << QString();
    }
    // The loaded text mixes characters that a QTextDocument treats as block or line separators
    // (U+2028, U+2029, "\r", "\r\n") with U+FDD0 and U+FDD1, which Qt's text document uses as
    // frame markers, and with a character outside the Basic Multilingual Plane.
    void areaKeepsCodePoints()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, added);
        const QString loaded = QString::fromUtf16(u"Price\u00a0\u20b9\u2028per\tlitre \U0001F33B\r\nCold\u2029pressed\uFDD0in\uFDD1glass\rjars");
        // Once the text has been edited, only each "\r\n" pair reads back as "\n". A lone "\r" and
        // the other separators stay as they came.
        const QString asTheyWere = QString(loaded).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QWidget window;
        auto* box = new CorvaniTextArea(QStringLiteral("description"), {}, 3);
        (new QVBoxLayout(&window))->addWidget(box);
        window.resize(560, 300);
        WindowInput::showActive(&window);
        box->setText(loaded);
        // Loaded and not touched, even the "\r\n" pair comes back.
        QCOMPARE(box->text(), loaded);  // untouched: as it came
        WindowInput::click(box->edit()->viewport(), QPoint(8, 8));
        // Ctrl+End puts the caret at the end of the whole document, not just of the line that was
        // clicked.
        WindowInput::key(box->edit(), Qt::Key_End, Qt::ControlModifier);
        for (const QString& step : keys) {
            if (step == QLatin1String("return"))
                WindowInput::key(box->edit(), Qt::Key_Return);
            else if (step == QLatin1String("shift return"))
                WindowInput::key(box->edit(), Qt::Key_Return, Qt::ShiftModifier);
            else
                EditKeys::send(box->edit(), {step}, true);
        }
        // Back to what it showed, it is the text as it came.
        QCOMPARE(box->text(), added.isEmpty() ? loaded : asTheyWere + added);
        // A copy of all of it carries the same characters.
        WindowInput::key(box->edit(), Qt::Key_A, Qt::ControlModifier);
        WindowInput::key(box->edit(), Qt::Key_C, Qt::ControlModifier);
        // The copy carries the edited form, so "\r\n" arrives as "\n" even in the row where the
        // value itself still matches the loaded text.
        QCOMPARE(QGuiApplication::clipboard()->text(), asTheyWere + added);
    }

    // A multi-line field shows the lines it is made for whole, in the themed font and padding:
    // no more than a part of one more.
    void textAreaShowsItsLines_data()
    {
        // Rows for fields made for 2, 3 and 5 lines.
        QTest::addColumn<int>("lines");
        for (int lines : {2, 3, 5})
            QTest::addRow("%d lines", lines) << lines;
    }
    // The text is two lines longer than the field shows, so the viewport is what limits it. For
    // example, with 20 px lines and 3 lines, the space inside must be at least 60 px and less than
    // 80 px.
    void textAreaShowsItsLines()
    {
        QFETCH(int, lines);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        CorvaniTextArea* area = new CorvaniTextArea(QStringLiteral("notes"), {}, lines);
        column->addWidget(area);
        column->addStretch(1);
        window.resize(480, 400);
        WindowInput::showActive(&window);
        area->setText(QStringList(lines + 2, QStringLiteral("A line of notes")).join(u'\n'));
        QPlainTextEdit* edit = area->edit();
        const int spacing = edit->fontMetrics().lineSpacing();
        // The space inside is the viewport height minus the document margin on top and bottom,
        // each rounded up.
        const int inside = edit->viewport()->height() - 2 * int(std::ceil(edit->document()->documentMargin()));
        const QString sizes = QStringLiteral("%1 px inside for lines of %2 px").arg(inside).arg(spacing);
        QVERIFY2(inside >= lines * spacing, qPrintable(sizes));
        QVERIFY2(inside < (lines + 1) * spacing, qPrintable(sizes));
    }

    // Right, Right, Left moves 0→1→2→1, and each move sends a signal, so three are expected.
    // Clicking the centre of tab 2 selects it.
    void tabStrip()
    {
        TabStrip tabs;
        tabs.setTabs({QStringLiteral("All"), QStringLiteral("Unread"), QStringLiteral("Archived")});
        WindowInput::showActive(&tabs);
        tabs.setFocus();
        QSignalSpy changed(&tabs, &TabStrip::currentChanged);
        QTest::keyClick(&tabs, Qt::Key_Right);
        QTest::keyClick(&tabs, Qt::Key_Right);
        QTest::keyClick(&tabs, Qt::Key_Left);
        QCOMPARE(tabs.currentIndex(), 1);
        QCOMPARE(changed.count(), 3);
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(2).center());
        QCOMPARE(tabs.currentIndex(), 2);
        QCOMPARE(changed.last().at(0).toInt(), 2);

        const int plainWidth = tabs.tabRect(1).width();
        // 1500 is over the default cap, so the badge reads "99+" and the tab widens to fit it.
        tabs.setTabCount(1, 1500);
        QVERIFY(tabs.countBadge(1));
        QTRY_VERIFY(tabs.countBadge(1)->isVisible());
        QCOMPARE(tabs.countBadge(1)->text(), QStringLiteral("99+"));
        QVERIFY(tabs.tabRect(1).width() > plainWidth);
        tabs.setTabCount(1, 7);
        QCOMPARE(tabs.countBadge(1)->text(), QStringLiteral("7"));
        // A count of 0 removes the badge altogether, so countBadge returns null and the tab goes
        // back to its plain width.
        tabs.setTabCount(1, 0);
        QVERIFY(!tabs.countBadge(1));
        QCOMPARE(tabs.tabRect(1).width(), plainWidth);
        QVERIFY(!tabs.countBadge(0));

        // When the tabs are replaced by one, current is set to 0 and that change is signalled.
        tabs.setTabs({QStringLiteral("One")});
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.currentIndex(), 0);
        QCOMPARE(changed.last().at(0).toInt(), 0);
    }

    // dayStart is midnight of the workspace day, given in UTC. For example, 00:00 on 11 March at
    // UTC+5:30 is 18:30 UTC on 10 March, and 00:00 on 2 July in London summer time (UTC+1) is
    // 23:00 UTC on 1 July.
    void pickerShowsWorkspaceDay_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDateTime>("dayStart");

        // 20:00 UTC is already the next day in India; the picker shows India's day.
        QTest::newRow("ahead of UTC") << "Asia/Kolkata" << QDateTime(QDate(2026, 3, 10), QTime(20, 0), Qt::UTC)
                                      << QDate(2026, 3, 11) << QDateTime(QDate(2026, 3, 10), QTime(18, 30), Qt::UTC);
        QTest::newRow("behind UTC") << "America/New_York" << QDateTime(QDate(2026, 1, 5), QTime(3, 0), Qt::UTC)
                                    << QDate(2026, 1, 4) << QDateTime(QDate(2026, 1, 4), QTime(5, 0), Qt::UTC);
        QTest::newRow("summer time") << "Europe/London" << QDateTime(QDate(2026, 7, 1), QTime(23, 30), Qt::UTC)
                                     << QDate(2026, 7, 2) << QDateTime(QDate(2026, 7, 1), QTime(23, 0), Qt::UTC);
        QTest::newRow("same as UTC") << "UTC" << QDateTime(QDate(2026, 12, 31), QTime(23, 59), Qt::UTC)
                                     << QDate(2026, 12, 31) << QDateTime(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC);
    }
    // Sets the workspace zone for the row and puts the earlier zone back at the end.
    void pickerShowsWorkspaceDay()
    {
        QFETCH(QString, zone);
        QFETCH(QDateTime, instant);
        QFETCH(QDate, day);
        QFETCH(QDateTime, dayStart);
        const QString saved = CorvaniTimezoneFormatter::workspaceTimezone();
        QVERIFY(CorvaniTimezoneFormatter::setWorkspaceTimezone(zone));

        // A date-only picker shows the workspace day and gives back that day's start, not the
        // instant it was given.
        WorkspaceDateTimeEdit dateOnly(false);
        dateOnly.setUtcDateTime(instant);
        QCOMPARE(dateOnly.date(), day);
        QCOMPARE(dateOnly.utcDateTime(), dayStart);

        // A picker with time keeps the exact instant, and its editor shows the same text as the
        // formatter.
        WorkspaceDateTimeEdit withTime(true);
        withTime.setUtcDateTime(instant);
        QCOMPARE(withTime.date(), day);
        QCOMPARE(withTime.utcDateTime(), instant);
        QCOMPARE(withTime.editor()->text(), CorvaniTimezoneFormatter::formatDateTime(instant));

        CorvaniTimezoneFormatter::setWorkspaceTimezone(saved);
    }

    void pickerAcrossDaylightSaving_data()
    {
        // wall is a workspace wall-clock time carried in a QDateTime marked UTC. utc is the real
        // instant it stands for in New York.
        QTest::addColumn<QDateTime>("wall");
        QTest::addColumn<QDateTime>("utc");
        // New York moves to summer time at 07:00 UTC on 8 March 2026.
        QTest::newRow("before the change") << QDateTime(QDate(2026, 3, 8), QTime(1, 30), Qt::UTC)
                                           << QDateTime(QDate(2026, 3, 8), QTime(6, 30), Qt::UTC);
        QTest::newRow("after the change") << QDateTime(QDate(2026, 3, 8), QTime(3, 30), Qt::UTC)
                                          << QDateTime(QDate(2026, 3, 8), QTime(7, 30), Qt::UTC);
        QTest::newRow("summer") << QDateTime(QDate(2026, 7, 4), QTime(12, 0), Qt::UTC)
                                << QDateTime(QDate(2026, 7, 4), QTime(16, 0), Qt::UTC);
    }
    void pickerAcrossDaylightSaving()
    {
        QFETCH(QDateTime, wall);
        QFETCH(QDateTime, utc);
        const QString saved = CorvaniTimezoneFormatter::workspaceTimezone();
        QVERIFY(CorvaniTimezoneFormatter::setWorkspaceTimezone(QStringLiteral("America/New_York")));
        // 01:30 at UTC-5 gives 06:30, 03:30 at UTC-4 gives 07:30, and 12:00 in July at UTC-4 gives
        // 16:00.
        QCOMPARE(WorkspaceDateTimeEdit::utcFromWorkspace(wall), utc);
        CorvaniTimezoneFormatter::setWorkspaceTimezone(saved);
    }

    // With the day at 11 March, as the note on the next line says, Up in the day section moves to
    // 12 March. The date-only value becomes that day's start, 18:30 UTC on 11 March.
    void pickerByKeyboard()
    {
        WorkspaceDateTimeEdit picker(false);
        picker.setUtcDateTime(QDateTime(QDate(2026, 3, 10), QTime(20, 0), Qt::UTC));  // 11 March in India
        WindowInput::showActive(&picker);
        picker.setFocus();
        QSignalSpy changed(&picker, &WorkspaceDateTimeEdit::changed);
        // Focus given to the picker lands in its inner editor, which is where the keys go.
        QCOMPARE(QApplication::focusWidget(), picker.editor());
        picker.editor()->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(picker.editor(), Qt::Key_Up);
        QCOMPARE(picker.date(), QDate(2026, 3, 12));
        QCOMPARE(picker.utcDateTime(), QDateTime(QDate(2026, 3, 11), QTime(18, 30), Qt::UTC));
        QVERIFY(!changed.isEmpty());
    }
};

// Builds the application object and runs each private slot in order, calling the _data slots
// first. The moc include supplies the meta-object code that Q_OBJECT classes in this .cpp file
// need.
QTEST_MAIN(KitControlsTest)
#include "tst_kitcontrols.moc"
