/*
 * Small builders the governance tabs share: choice boxes filled from label/value pairs, tab and
 * queue pages parented to the view's page stack as soon as they exist, count headings, refresh and
 * retry controls that reload a DataPage, the empty-queue card, decision buttons, and the step sets
 * that report an action's outcome in a bar. None of them keeps state of its own. The only values
 * held past return are the view pointers captured by the refresh, retry and reload hooks.
 */
#include "features/super_admin/governance/GovernanceWidgets.h"

#include "features/super_admin/AdminWidgets.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/page/DataPage.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace GovernanceWidgets {

ChoiceBox* combo(const QString& name, const QList<Entry>& entries)
{
    auto* box = new ChoiceBox;
    box->setObjectName(name);
    for (const Entry& e : entries)
        box->addChoice(e.first, e.second);
    return box;
}

// Matching is on the item data, not the label. A value the service returns outside the fixed
// entries, say "EUR" when only "USD" and "INR" are listed, is appended with "EUR" as both label
// and value and selected, so the box never falls back to an unrelated first entry.
void choose(ChoiceBox* combo, const QString& value)
{
    int index = combo->findData(value);
    if (index < 0) {
        combo->addChoice(value, value);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

QLabel* named(QLabel* label, const QString& name)
{
    label->setObjectName(name);
    return label;
}

QWidget* tabPage(QWidget* host, const QString& pageName, QVBoxLayout*& column)
{
    QWidget* page = AdminWidgets::scrollingPage(pageName, column);
    page->setParent(host);
    return page;
}

// The caption takes the row's stretch (factor 1) so `action` stays pressed against the right edge.
// The row goes into `column` before the caller adds anything, which keeps the heading on top.
QWidget* queuePage(QWidget* host, const QString& pageName, QLabel* caption, QWidget* action, QVBoxLayout*& column)
{
    QWidget* page = tabPage(host, pageName, column);
    auto* row = new QHBoxLayout;
    row->addWidget(caption, 1);
    row->addWidget(action);
    column->addLayout(row);
    return page;
}

QLabel* countHeading(const QString& text, qsizetype count, const QString& name)
{
    return named(Labels::plain(text.arg(count), QStringLiteral("subtitle")), name);
}

QWidget* refreshButton(DataPage* view, const QString& name)
{
    QToolButton* refresh = AdminWidgets::iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh Queue"), name);
    QObject::connect(refresh, &QToolButton::clicked, view, &DataPage::reload);
    return refresh;
}

QWidget* failedPart(const QString& message, DataPage* view)
{
    return StatePanel::loadFailure(message, [view] { view->reload(); });
}

QWidget* failedPage(DataPage* view, QWidget* host, const QString& pageName, const QString& message)
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(host, pageName, column);
    column->addWidget(failedPart(message, view), 1);
    return page;
}

// The cast relies on the card from AdminWidgets::card carrying a vertical box layout. The icon,
// title and line are all centred so the card reads as a single block in the middle.
QFrame* cleanCard(const QString& name, const QString& title, const QString& line)
{
    QFrame* card = AdminWidgets::card(name);
    auto* inner = static_cast<QVBoxLayout*>(card->layout());
    inner->setAlignment(Qt::AlignHCenter);
    inner->addWidget(AdminWidgets::iconLabel(QStringLiteral("check-circle"), Palette::confirm, 40), 0, Qt::AlignHCenter);
    QLabel* heading = Labels::plain(title, QStringLiteral("subtitle"));
    heading->setAlignment(Qt::AlignCenter);
    inner->addWidget(heading);
    QLabel* text = Labels::wrapped(line, QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    inner->addWidget(text);
    return card;
}

// The leading stretch pushes both buttons to the right end, reject first and approve last.
QHBoxLayout* decisionRow(QPushButton* reject, QPushButton* approve)
{
    DecisionLooks::reject(reject);
    DecisionLooks::approve(approve);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(reject);
    row->addWidget(approve);
    return row;
}

QPlainTextEdit* reasonField(const QString& name, const QString& hint, const QString& text, int lines)
{
    QPlainTextEdit* field = textArea(name, hint, lines);
    field->setPlainText(text);
    return field;
}

// Display time in milliseconds shared by standardBar and standardSteps, so bars raised directly
// and those raised by an action stay up equally long.
constexpr int kGovBarMs = 4000;

void standardBar(QWidget* anchor, const QString& text) { MessageBar::show(anchor, text, MessageBar::Tone::snackbar, kGovBarMs); }

Action::Steps standardSteps(DataPage* view, const QString& success)
{
    Action::Steps steps;
    steps.successText = success;
    steps.successTone = MessageBar::Tone::snackbar;
    steps.errorTone = MessageBar::Tone::snackbar;
    steps.barMs = kGovBarMs;
    steps.errorFallback.clear();  // the service's refusal as sent
    steps.reload = [view] { view->reload(); };  // called only while the view is there
    return steps;
}

Action::Steps outcomeSteps(DataPage* view, const QString& success)
{
    Action::Steps steps;
    steps.successText = success;
    steps.preferServiceMessage = true;
    steps.errorFallback.clear();
    steps.reload = [view] { view->reload(); };
    return steps;
}

// UTF-8 continuation bytes have the form 10xxxxxx, so every byte that is not one starts a
// character. For "é", encoded as 0xC3 0xA9, the first byte counts and the second does not, giving
// 1. Malformed input is not checked; each stray lead byte adds one.
qsizetype utf8Characters(const std::string& bytes)
{
    qsizetype count = 0;
    for (const char byte : bytes)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

}  // namespace GovernanceWidgets
