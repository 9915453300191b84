#pragma once
#include <QDate>
#include <QDateTime>
#include <QWidget>

class QDateEdit;
class QDateTimeEdit;
class QTimeEdit;

// Date and time fields in the look of the kit's text fields: as high as a text field, in its
// border and radius, a day dropping its calendar from a chevron, a time stepping by chevrons.
namespace DateFields {
// A day from `first` to `last`, shown in `format`, starting on `day`.
QDateEdit* day(const QString& objectName, const QString& format, QDate first, QDate last, QDate day);
// A time of day shown in `format`, starting at `time`.
QTimeEdit* time(const QString& objectName, const QString& format, QTime time);
// Holds `field` at the height of a text field in the same style.
void matchTextField(QDateTimeEdit* field);
}  // namespace DateFields

// Picks a day (and optionally a time) on the workspace's wall clock, whatever the computer's
// zone: the field shows and edits workspace time, utcDateTime() is the instant it means and
// date() the calendar day as picked.
class WorkspaceDateTimeEdit : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceDateTimeEdit(bool withTime = false, QWidget* parent = nullptr);

    bool hasTime() const { return m_withTime; }
    void setTimeShown(bool withTime);

    // The instant of what is shown: the picked time (or the start of the picked day) in the
    // workspace zone, in UTC.
    QDateTime utcDateTime() const;
    void setUtcDateTime(const QDateTime& instant);
    QDate date() const;
    void setDate(const QDate& date);
    QDateTimeEdit* editor() const { return m_edit; }

    // The UTC instant at which the workspace's wall clock reads `wall` (taken as a plain
    // reading, whether it is marked UTC, local or offset).
    static QDateTime utcFromWorkspace(const QDateTime& wall);

signals:
    void changed();

private:
    QDateTimeEdit* m_edit;
    bool m_withTime;
};

// The "Scheduled Date" row of a follow-up: a calendar icon, the caption and a day picker on the
// workspace calendar from today to 365 days ahead, shown as yyyy-MM-dd. Untouched it holds the
// workspace clock now + 24 hours; a picked day means its midnight.
class ScheduledDayRow : public QWidget {
    Q_OBJECT
public:
    explicit ScheduledDayRow(QWidget* parent = nullptr);
    WorkspaceDateTimeEdit* date() const { return m_date; }
    // The scheduled moment as the workspace clock reads it.
    QDateTime wallMoment() const { return m_moment; }

private:
    WorkspaceDateTimeEdit* m_date;
    QDateTime m_moment;
};
