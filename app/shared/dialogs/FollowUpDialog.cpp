/*
 * Builds the "Schedule Follow-Up" form on FormDialog: a title field, a day row and notes in the
 * dialog body. On submit, the action trims the title, turns the day row's wall moment into the
 * service's text and awaits `send` through `outcome`. insertField lets a caller add its own fields
 * between the day row and the notes.
 */
#include "shared/dialogs/FollowUpDialog.h"

#include "core/followups/FollowUpTask.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/DateTimePicker.h"
#include "shared/controls/Labels.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

FollowUpDialog::FollowUpDialog(QWidget* parent, const Texts& texts, Send send)
    : FormDialog(parent, QStringLiteral("Schedule Follow-Up"), QStringLiteral("Schedule")), _title(new QLineEdit),
      _day(new ScheduledDayRow), _notes(textArea(QStringLiteral("followUpNotes"), QString(), 2))
{
    _title->setObjectName(QStringLiteral("followUpTitle"));
    _title->setPlaceholderText(texts.titleHint);
    body()->addWidget(Labels::plain(texts.titleLabel, QStringLiteral("caption")));
    body()->addWidget(_title);
    body()->addWidget(_day);
    // The slot just after the day row; insertField inserts there and advances it, so fields added
    // in turn keep their order above the notes caption (count 3: caption at 3, field at 4, the
    // next caption at 5).
    _fieldsAt = body()->count();
    body()->addWidget(Labels::plain(texts.notesLabel, QStringLiteral("caption")));
    body()->addWidget(_notes);

    setAction([this, send = std::move(send)]() -> QCoro::Task<bool> {
        const QString title = _title->text().trimmed();
        if (title.isEmpty())
            co_return false;  // nothing to schedule: no message, no request
        const QString when = followups::wireText(_day->wallMoment());
        // `outcome` shows a refusal in the dialog and yields false, so the dialog stays open with
        // its text; true lets SubmitRow accept the dialog.
        co_return co_await outcome(send(title, when, _notes->toPlainText()));
    });
}

void FollowUpDialog::insertField(const QString& caption, QWidget* field)
{
    body()->insertWidget(_fieldsAt++, Labels::plain(caption, QStringLiteral("caption")));
    body()->insertWidget(_fieldsAt++, field);
}
