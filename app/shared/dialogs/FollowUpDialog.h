#pragma once
#include "core/api/Result.h"
#include "shared/dialogs/Sheets.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class ScheduledDayRow;

// "Schedule Follow-Up": a title, a day on the workspace calendar and notes. Untouched, the task
// is due 24 hours from now on the workspace clock; a picked day means its midnight. A blank title
// sends nothing; a refusal stays in the dialog with everything typed.
class FollowUpDialog : public FormDialog {
    Q_OBJECT
public:
    // Sends the trimmed title, the wall time as the service reads it ("2026-03-05T00:00:00.000")
    // and the notes as typed.
    using Send = std::function<QCoro::Task<Result<bool>>(QString title, QString scheduledAt, QString notes)>;
    struct Texts {
        QString titleLabel, titleHint, notesLabel;
    };
    FollowUpDialog(QWidget* parent, const Texts& texts, Send send);
    QLineEdit* title() const { return _title; }
    ScheduledDayRow* day() const { return _day; }
    QPlainTextEdit* notes() const { return _notes; }

protected:
    // A field of the caller's own, between the day and the notes.
    void insertField(const QString& caption, QWidget* field);

private:
    QLineEdit* _title;
    ScheduledDayRow* _day;
    QPlainTextEdit* _notes;
    int _fieldsAt;
};
