#pragma once
#include "core/api/Result.h"
#include "shared/page/Action.h"

#include <QList>
#include <QPair>
#include <QString>
#include <string>

class DataPage;
class ChoiceBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Pieces the governance tabs share.
namespace GovernanceWidgets {
using Entry = QPair<QString, QString>;  // label, value

ChoiceBox* combo(const QString& name, const QList<Entry>& entries);
// Picks `value` in `combo`, adding it as an entry of its own when the list lacks it.
void choose(ChoiceBox* combo, const QString& value);
QLabel* named(QLabel* label, const QString& name);

// A tab's scrolling page, already a child of `host` (the view's page stack): a subtree moved
// under its styled parent afterwards is polished again whole, which costs more than building it.
QWidget* tabPage(QWidget* host, const QString& pageName, QVBoxLayout*& column);
// A page of queued items: a tab page headed by `caption`, with `action` at the right.
QWidget* queuePage(QWidget* host, const QString& pageName, QLabel* caption, QWidget* action, QVBoxLayout*& column);
// A queue's heading that counts what waits in it, and the button that reloads the view.
QLabel* countHeading(const QString& text, qsizetype count, const QString& name);
QWidget* refreshButton(DataPage* view, const QString& name);
// A part of the view whose request failed: the message and "Retry", which reloads the view.
QWidget* failedPart(const QString& message, DataPage* view);
// A tab page that is only that failure.
QWidget* failedPage(DataPage* view, QWidget* host, const QString& pageName, const QString& message);
// A card showing a check icon, a title and a line: a queue with nothing waiting.
QFrame* cleanCard(const QString& name, const QString& title, const QString& line);
// The buttons at the end of a moderation or payment card.
QHBoxLayout* decisionRow(QPushButton* reject, QPushButton* approve);
QPlainTextEdit* reasonField(const QString& name, const QString& hint, const QString& text, int lines);

// A text's length in characters, from its UTF-8 bytes without decoding them: what a card's
// height estimate reads of a record.
qsizetype utf8Characters(const std::string& bytes);

// The neutral bar of releases, inquiries and the system panel.
void standardBar(QWidget* anchor, const QString& text);
// An action of `view` told in the neutral bar (`success`, or the failure's message) that
// reloads the view after a success.
Action::Steps standardSteps(DataPage* view, const QString& success);
// An action of `view` told in green with the reply's message (else `success`) or in red with
// the failure's, that reloads the view after a success.
Action::Steps outcomeSteps(DataPage* view, const QString& success);
}  // namespace GovernanceWidgets
