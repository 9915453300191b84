/*
 * Date and time fields that keep the height of the kit's text fields, and a workspace-clock
 * date-time editor built on them. TextFieldHeight watches a field and sets its fixed height from a
 * hidden probe line edit styled in the same place. WorkspaceDateTimeEdit keeps its editor in UTC
 * so the editor holds a plain wall reading, and converts between that reading and a real instant
 * through the workspace zone's offsets. ScheduledDayRow holds a default moment until the user
 * picks a day, then that day's start.
 */
#include "shared/controls/DateTimePicker.h"

#include "core/followups/FollowUpTask.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "ui/theme/AppTheme.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QTimeEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {
const QString kDatePattern = QStringLiteral("dd MMM yyyy");
const QString kDateTimePattern = QStringLiteral("dd MMM yyyy, hh:mm AP");

// A wall-clock reading held as UTC, so the computer's own zone and its daylight-saving gaps
// never move it.
QDateTime asReading(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }
}  // namespace

namespace {
// Measures its field again when the style changes what the box takes.
class TextFieldHeight : public QObject {
public:
    explicit TextFieldHeight(QDateTimeEdit* field) : QObject(field), _field(field) { field->installEventFilter(this); }
    void apply() const
    {
        // A text field styled where this one is, as the style sheet sizes it.
        QLineEdit probe(_field->parentWidget());
        // Kept off screen so measuring never flashes a widget.
        probe.setAttribute(Qt::WA_DontShowOnScreen);
        probe.setFont(_field->font());
        probe.ensurePolished();
        // The probe is a child of the field's parent, so it picks up the same style sheet rules.
        // It is destroyed when apply returns.
        _field->setFixedHeight(probe.sizeHint().height());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // A polish, font, style or parent change can each give a text field a different height, so
        // each one measures again.
        if (watched == _field && (type == QEvent::Polish || type == QEvent::FontChange || type == QEvent::StyleChange ||
                                  type == QEvent::ParentChange))
            apply();
        // Returns false so the field still handles every event itself.
        return false;
    }

private:
    QDateTimeEdit* _field;
};
}  // namespace

namespace DateFields {
void matchTextField(QDateTimeEdit* field)
{
    // The flag makes a repeat call do nothing, so one field never gets two filters measuring it.
    if (field->property("textFieldHeight").toBool())
        return;
    field->setProperty("textFieldHeight", true);
    (new TextFieldHeight(field))->apply();
}

QDateEdit* day(const QString& objectName, const QString& format, QDate first, QDate last, QDate day)
{
    auto* field = new QDateEdit;
    field->setObjectName(objectName);
    field->setCalendarPopup(true);
    field->setDisplayFormat(format);
    field->setDateRange(first, last);
    field->setDate(day);
    matchTextField(field);
    return field;
}

QTimeEdit* time(const QString& objectName, const QString& format, QTime time)
{
    auto* field = new QTimeEdit(time);
    field->setObjectName(objectName);
    field->setDisplayFormat(format);
    matchTextField(field);
    return field;
}
}  // namespace DateFields

WorkspaceDateTimeEdit::WorkspaceDateTimeEdit(bool withTime, QWidget* parent)
    : QWidget(parent), m_edit(new QDateTimeEdit(this)), m_withTime(withTime)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_edit);
    m_edit->setObjectName(QStringLiteral("workspaceDateTime"));
    // With a UTC spec, the editor's values are never shifted by the computer's zone or its
    // daylight-saving gaps.
    m_edit->setTimeSpec(Qt::UTC);
    m_edit->setCalendarPopup(true);
    // A fixed locale keeps the month names and AM/PM of the patterns the same on every computer.
    m_edit->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    DateFields::matchTextField(m_edit);
    setFocusProxy(m_edit);
    setTimeShown(withTime);
    setUtcDateTime(QDateTime::currentDateTimeUtc());
    // Connected after the first value is set, so building the widget emits no changed().
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &WorkspaceDateTimeEdit::changed);
}

void WorkspaceDateTimeEdit::setTimeShown(bool withTime)
{
    m_withTime = withTime;
    m_edit->setDisplayFormat(withTime ? kDateTimePattern : kDatePattern);
    // A date-only field holds midnight, so a time left from the date-time mode never carries over.
    if (!withTime)
        m_edit->setTime(QTime(0, 0));
}

QDateTime WorkspaceDateTimeEdit::utcFromWorkspace(const QDateTime& wall)
{
    const QDateTime reading = asReading(wall.date(), wall.time());
    const QString zone = CorvaniTimezoneFormatter::workspaceTimezone();
    // The offset at the reading taken as UTC is off by at most the offset itself; a second
    // look at the candidate instant settles it, also next to a daylight-saving change.
    QDateTime guess = reading.addSecs(-CorvaniTimezoneFormatter::getOffsetForTimezone(zone, reading));
    return reading.addSecs(-CorvaniTimezoneFormatter::getOffsetForTimezone(zone, guess));
}

QDateTime WorkspaceDateTimeEdit::utcDateTime() const
{
    const QDateTime shown = m_edit->dateTime();
    // Without time, the start of the picked day counts, whatever time the editor holds.
    return utcFromWorkspace(asReading(shown.date(), m_withTime ? shown.time() : QTime(0, 0)));
}

void WorkspaceDateTimeEdit::setUtcDateTime(const QDateTime& instant)
{
    // An invalid instant leaves the field as it was.
    if (!instant.isValid())
        return;
    const QDateTime wall = CorvaniTimezoneFormatter::toWorkspaceTime(instant);
    // Seconds are dropped, since the patterns show minutes at most.
    m_edit->setDateTime(asReading(wall.date(), m_withTime ? QTime(wall.time().hour(), wall.time().minute()) : QTime(0, 0)));
}

QDate WorkspaceDateTimeEdit::date() const { return m_edit->date(); }

void WorkspaceDateTimeEdit::setDate(const QDate& date)
{
    if (date.isValid())
        m_edit->setDate(date);
}

ScheduledDayRow::ScheduledDayRow(QWidget* parent)
    : QWidget(parent), m_date(new WorkspaceDateTimeEdit(false)), m_moment(followups::defaultWallMoment())
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("calendar"), Palette::accent, 20, devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(Labels::plain(QStringLiteral("Scheduled Date"), QStringLiteral("caption")));
    row->addStretch(1);
    m_date->setObjectName(QStringLiteral("scheduledDate"));
    m_date->editor()->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    const QDate today = followups::workspaceToday();
    // The range is set before the date, so the starting day is applied within the allowed days.
    m_date->editor()->setDateRange(today, today.addDays(365));
    m_date->setDate(m_moment.date());
    row->addWidget(m_date);
    // m_moment keeps its default until the user changes the day. After that it is the start of the
    // picked day.
    connect(m_date, &WorkspaceDateTimeEdit::changed, this, [this] { m_moment = followups::wallStartOf(m_date->date()); });
}
