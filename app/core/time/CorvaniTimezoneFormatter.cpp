/*
 * Turns the date values the service or client hands over (nothing, epoch integers, texts, client
 * date-times) into UTC instants and writes them as wall-clock text in the workspace zone. The
 * offset comes from a fixed table of 85 zone names, each with a standard offset and one of four
 * daylight-saving rules, so the shift never reads the machine's zone data. parseToUtc tries a fast
 * reader for the service's usual stamp first, then a bare date, then a general ISO reader; every
 * format method parses this way, shifts with toWorkspaceTime and writes with a fixed US English
 * locale. Shared state is the process-wide workspace zone (Asia/Kolkata until set), an optional
 * test clock and a per-thread cache of the last zone looked up.
 */
#include "CorvaniTimezoneFormatter.h"

#include <QDebug>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Which daylight-saving rule a row follows; None keeps the standard offset all year.
enum class DstRule { None, Europe, UnitedStates, Australia };

// One table row. Its name is matched exactly and with case against the trimmed zone text.
struct ZoneRow {
    const char* name;
    // Seconds east of UTC before any daylight hour is added, e.g. Asia/Kolkata is 5 * 3600 + 30 *
    // 60 = 19800.
    int standardOffsetSecs;
    DstRule rule;
    // United States rule only: the UTC hours of the March start and the November end.
    int usStartHourUtc = 0;
    // For New York, 7 and 6 are 02:00 local time at offsets of -5 and -4 hours.
    int usEndHourUtc = 0;
};

constexpr int kHour = 3600;
constexpr int kMinute = 60;

// The zones the service hands out. Offsets and rules are fixed here on purpose: the client must
// show the same wall clock on every machine, whatever tz data (if any) the machine carries.
constexpr std::array<ZoneRow, 85> kZones{{
    {"UTC", 0, DstRule::None},
    {"GMT", 0, DstRule::None},
    {"Etc/UTC", 0, DstRule::None},
    {"Etc/GMT", 0, DstRule::None},
    {"Asia/Kolkata", 5 * kHour + 30 * kMinute, DstRule::None},
    {"Asia/Calcutta", 5 * kHour + 30 * kMinute, DstRule::None},
    {"IST", 5 * kHour + 30 * kMinute, DstRule::None},
    {"Asia/Dubai", 4 * kHour, DstRule::None},
    {"Asia/Muscat", 4 * kHour, DstRule::None},
    {"Asia/Riyadh", 3 * kHour, DstRule::None},
    {"Asia/Qatar", 3 * kHour, DstRule::None},
    {"Asia/Bahrain", 3 * kHour, DstRule::None},
    {"Asia/Dhaka", 6 * kHour, DstRule::None},
    {"Asia/Karachi", 5 * kHour, DstRule::None},
    {"Asia/Kathmandu", 5 * kHour + 45 * kMinute, DstRule::None},
    {"Asia/Colombo", 5 * kHour + 30 * kMinute, DstRule::None},
    {"Asia/Singapore", 8 * kHour, DstRule::None},
    {"Asia/Kuala_Lumpur", 8 * kHour, DstRule::None},
    {"Asia/Hong_Kong", 8 * kHour, DstRule::None},
    {"Asia/Manila", 8 * kHour, DstRule::None},
    {"Asia/Shanghai", 8 * kHour, DstRule::None},
    {"Asia/Bangkok", 7 * kHour, DstRule::None},
    {"Asia/Jakarta", 7 * kHour, DstRule::None},
    {"Asia/Tokyo", 9 * kHour, DstRule::None},
    {"Asia/Seoul", 9 * kHour, DstRule::None},
    {"Europe/London", 0, DstRule::Europe},
    {"Europe/Dublin", 0, DstRule::Europe},
    {"Europe/Lisbon", 0, DstRule::Europe},
    {"BST", 0, DstRule::Europe},
    {"Europe/Paris", 1 * kHour, DstRule::Europe},
    {"Europe/Berlin", 1 * kHour, DstRule::Europe},
    {"Europe/Rome", 1 * kHour, DstRule::Europe},
    {"Europe/Madrid", 1 * kHour, DstRule::Europe},
    {"Europe/Amsterdam", 1 * kHour, DstRule::Europe},
    {"Europe/Brussels", 1 * kHour, DstRule::Europe},
    {"Europe/Vienna", 1 * kHour, DstRule::Europe},
    {"Europe/Zurich", 1 * kHour, DstRule::Europe},
    {"Europe/Stockholm", 1 * kHour, DstRule::Europe},
    {"Europe/Oslo", 1 * kHour, DstRule::Europe},
    {"Europe/Copenhagen", 1 * kHour, DstRule::Europe},
    {"Europe/Warsaw", 1 * kHour, DstRule::Europe},
    {"Europe/Athens", 2 * kHour, DstRule::Europe},
    {"Europe/Bucharest", 2 * kHour, DstRule::Europe},
    {"Europe/Helsinki", 2 * kHour, DstRule::Europe},
    {"Europe/Kyiv", 2 * kHour, DstRule::Europe},
    {"Europe/Moscow", 3 * kHour, DstRule::None},
    {"Europe/Istanbul", 3 * kHour, DstRule::None},
    {"America/New_York", -5 * kHour, DstRule::UnitedStates, 7, 6},
    {"America/Detroit", -5 * kHour, DstRule::UnitedStates, 7, 6},
    {"America/Toronto", -5 * kHour, DstRule::UnitedStates, 7, 6},
    {"America/Montreal", -5 * kHour, DstRule::UnitedStates, 7, 6},
    {"US/Eastern", -5 * kHour, DstRule::UnitedStates, 7, 6},
    {"EST", -5 * kHour, DstRule::UnitedStates, 7, 6},
    {"EDT", -5 * kHour, DstRule::UnitedStates, 7, 6},
    {"America/Chicago", -6 * kHour, DstRule::UnitedStates, 8, 7},
    {"US/Central", -6 * kHour, DstRule::UnitedStates, 8, 7},
    {"CST", -6 * kHour, DstRule::UnitedStates, 8, 7},
    {"CDT", -6 * kHour, DstRule::UnitedStates, 8, 7},
    {"America/Denver", -7 * kHour, DstRule::UnitedStates, 9, 8},
    {"US/Mountain", -7 * kHour, DstRule::UnitedStates, 9, 8},
    {"MST", -7 * kHour, DstRule::UnitedStates, 9, 8},
    {"MDT", -7 * kHour, DstRule::UnitedStates, 9, 8},
    {"America/Los_Angeles", -8 * kHour, DstRule::UnitedStates, 10, 9},
    {"America/Vancouver", -8 * kHour, DstRule::UnitedStates, 10, 9},
    {"US/Pacific", -8 * kHour, DstRule::UnitedStates, 10, 9},
    {"PST", -8 * kHour, DstRule::UnitedStates, 10, 9},
    {"PDT", -8 * kHour, DstRule::UnitedStates, 10, 9},
    {"America/Phoenix", -7 * kHour, DstRule::None},
    {"America/Anchorage", -9 * kHour, DstRule::UnitedStates, 11, 10},
    {"US/Alaska", -9 * kHour, DstRule::UnitedStates, 11, 10},
    {"Pacific/Honolulu", -10 * kHour, DstRule::None},
    {"US/Hawaii", -10 * kHour, DstRule::None},
    {"America/Sao_Paulo", -3 * kHour, DstRule::None},
    {"America/Buenos_Aires", -3 * kHour, DstRule::None},
    {"America/Mexico_City", -6 * kHour, DstRule::None},
    {"Australia/Sydney", 10 * kHour, DstRule::Australia},
    {"Australia/Melbourne", 10 * kHour, DstRule::Australia},
    {"Australia/Brisbane", 10 * kHour, DstRule::None},
    {"Australia/Perth", 8 * kHour, DstRule::None},
    {"Pacific/Auckland", 12 * kHour, DstRule::Australia},
    {"Pacific/Fiji", 12 * kHour, DstRule::None},
    {"Africa/Cairo", 2 * kHour, DstRule::None},
    {"Africa/Johannesburg", 2 * kHour, DstRule::None},
    {"Africa/Lagos", 1 * kHour, DstRule::None},
    {"Africa/Nairobi", 3 * kHour, DstRule::None},
}};

// Scans the table in order and returns a pointer into it, which stays valid for the whole program;
// unknown names give null.
const ZoneRow* findZone(const QString& trimmedName)
{
    // Every time shown asks for the workspace's zone: the last one found is remembered (per
    // thread, as replies are also read on workers).
    thread_local QString lastName;
    thread_local const ZoneRow* lastRow = nullptr;
    // A miss leaves the cache as it was, so an unknown name is scanned again on every call.
    if (lastRow && trimmedName == lastName)
        return lastRow;
    for (const ZoneRow& row : kZones) {
        if (trimmedName == QLatin1String(row.name)) {
            lastName = trimmedName;
            lastRow = &row;
            return &row;
        }
    }
    return nullptr;
}

const QString kDiagnosticPrefix = QStringLiteral("[CorvaniTimezoneFormatter] ");

// noquote keeps qDebug from wrapping the text in quotes.
void writeDiagnostic(const QString& text)
{
    qDebug().noquote() << kDiagnosticPrefix + text;
}

// A refused zone name comes from the service: a huge one is cut (never half a surrogate pair)
// rather than written whole to the log.
QString loggedName(const QString& name)
{
    // A 200-character name logs as its first 120 characters plus an ellipsis; when the 120th is a
    // high surrogate the cut moves back one so the pair stays whole.
    constexpr qsizetype kMostLogged = 120;
    if (name.size() <= kMostLogged)
        return name;
    const qsizetype cut = name.at(kMostLogged - 1).isHighSurrogate() ? kMostLogged - 1 : kMostLogged;
    return name.left(cut) + QChar(0x2026);
}

// One value for the whole process, read by toWorkspaceTime for every shift; setWorkspaceTimezone
// is what changes it.
QString& workspaceZone()
{
    static QString zone = QStringLiteral("Asia/Kolkata");
    return zone;
}

// Empty unless a test has set a clock.
std::optional<QDateTime>& injectedNow()
{
    static std::optional<QDateTime> now;
    return now;
}

// A fixed locale, so month and weekday names and AM/PM do not follow the machine's language.
const QLocale& enUs()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Qt's spelling of the display patterns: "MMM"/"ddd" are the short English month/weekday
// names and "AP" the upper-case AM/PM marker with a 12-hour "hh" (formatClock writes "hh:mm AP"
// itself).
const QString kDisplayPattern = QStringLiteral("dd MMM yyyy");
const QString kDateTimePattern = QStringLiteral("dd MMM yyyy, hh:mm AP");
const QString kIsoDatePattern = QStringLiteral("yyyy-MM-dd");
const QString kWeekdayTimePattern = QStringLiteral("ddd, hh:mm AP");

// Instants further than this from the epoch are outside what the service can mean by a date.
constexpr qint64 kMaxAbsMsecs = 100'000'000LL * 24 * 3600 * 1000;
// Integers up to 10^12 are seconds, larger ones milliseconds: 1700000000 is seconds, 1700000000000
// is milliseconds.
constexpr qint64 kSecondsLimit = 1'000'000'000'000LL;

// \d in QRegularExpression also matches non-ASCII digits, hence the explicit classes.
const QRegularExpression& bareDatePattern()
{
    // Anchored at both ends; captures year, month and day for bareDate.
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    return re;
}

const QRegularExpression& spacedDateTimePattern()
{
    // Anchored only at the start: it just spots a date, a space and a time so the first space can
    // become "T".
    static const QRegularExpression re(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}\\s[0-9]{2}:[0-9]{2}:[0-9]{2}"));
    return re;
}

const QRegularExpression& zonelessDateTimePattern()
{
    // The full "T" form with an optional fraction and no zone at all; parseToUtc appends "Z" to
    // such texts.
    static const QRegularExpression re(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?$"));
    return re;
}

const QRegularExpression& isoDateTimePattern()
{
    // Groups: 1 to 3 the date, 4 to 6 hour, minute and second, 7 the fraction ("." or ","), 8 "Z",
    // 9 the sign, 10 and 11 the offset; seconds and the offset's colon are optional, so
    // "2024-05-01T10:30+0530" matches.
    static const QRegularExpression re(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})"
        "(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?"
        "(?:(Z)|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    return re;
}

// The calendar date of a bare "yyyy-MM-dd" text; nothing for other texts or impossible dates.
std::optional<QDate> bareDate(const QString& trimmed)
{
    const QRegularExpressionMatch m = bareDatePattern().match(trimmed);
    if (!m.hasMatch())
        return std::nullopt;
    // QDate rejects impossible dates such as month 13 or 30 February, which bareDate then refuses.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Every variant as text: empty for nothing, the decimal digits of an integer, a date-time as ISO
// with milliseconds.
QString valueText(const CorvaniTimezoneFormatter::DateValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* number = std::get_if<qint64>(&value))
        return QString::number(*number);
    if (const auto* dateTime = std::get_if<QDateTime>(&value))
        return dateTime->toString(Qt::ISODateWithMs);
    return {};
}

// Every negative number falls in the seconds branch; both branches refuse values that would lie
// more than kMaxAbsMsecs from the epoch, and the seconds check comes before the multiply so it
// cannot overflow.
std::optional<QDateTime> fromEpochNumber(qint64 number)
{
    qint64 msecs = 0;
    if (number <= kSecondsLimit) {
        if (number < -kMaxAbsMsecs / 1000)
            return std::nullopt;
        msecs = number * 1000;
    } else {
        if (number > kMaxAbsMsecs)
            return std::nullopt;
        msecs = number;
    }
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

std::optional<QDateTime> readIsoDateTime(const QString& text)
{
    const QRegularExpressionMatch m = isoDateTimePattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;

    // The fraction keeps its first three digits, padded with zeros: ".5" gives 500 ms, ".123456"
    // gives 123.
    int msecs = 0;
    const QString fraction = m.captured(7);
    if (!fraction.isEmpty())
        msecs = fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    // With no time part the instant is midnight.
    const QTime time = m.captured(4).isEmpty()
        ? QTime(0, 0)
        : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msecs);
    // QTime refuses values such as hour 24 or second 60.
    if (!time.isValid())
        return std::nullopt;

    QDateTime result;
    if (!m.captured(8).isEmpty()) {
        result = QDateTime(date, time, Qt::UTC);
    } else if (!m.captured(9).isEmpty()) {
        // "+05:30" gives hours 5 and minutes 30; the offset is subtracted, so 10:00+05:30 becomes
        // 04:30 UTC.
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        result = QDateTime(date, time, Qt::UTC).addSecs(-sign * (hours * kHour + minutes * kMinute));
    } else {
        // A time with no zone that parseToUtc did not end with "Z", such as "2024-05-01T10:30", is
        // read in the machine's local zone.
        result = QDateTime(date, time, Qt::LocalTime).toUTC();
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}

// The first Sunday of a month as a day number (1 to 7).
int firstSunday(int year, int month)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday): a month starting on Sunday gives 1, one
    // starting on Monday gives 1 + 6 = 7.
    return 1 + (7 - QDate(year, month, 1).dayOfWeek()) % 7;
}

int lastSundayOf31DayMonth(int year, int month)
{
    // Only right for months with 31 days: a Sunday 31st gives 31, a Monday 31st gives 30.
    return 31 - QDate(year, month, 31).dayOfWeek() % 7;
}

QDateTime utcAt(const QDate& date, int hour)
{
    return QDateTime(date, QTime(hour, 0), Qt::UTC);
}

QString formatShifted(const QDateTime& utcInstant, const QString& pattern)
{
    // The shifted value still carries a UTC spec, so the pattern writes the workspace wall clock
    // unchanged.
    return enUs().toString(CorvaniTimezoneFormatter::toWorkspaceTime(utcInstant), pattern);
}

// "hh:mm AP" as the English locale writes it, without the locale's pattern reader: a chat
// formats the time of every message it reads.
QString formatClock(const QDateTime& utcInstant)
{
    const QTime time = CorvaniTimezoneFormatter::toWorkspaceTime(utcInstant).time();
    // Hour 0 shows as 12 AM and 13 as 01 PM, so 13:05 writes "01:05 PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const char16_t out[] = {char16_t(u'0' + hour / 10), char16_t(u'0' + hour % 10), u':',
                            char16_t(u'0' + time.minute() / 10), char16_t(u'0' + time.minute() % 10), u' ',
                            time.hour() < 12 ? u'A' : u'P', u'M'};
    // QChar is one UTF-16 unit, so the eight char16_t values read as eight characters.
    return QString(reinterpret_cast<const QChar*>(out), 8);
}

// The service's usual stamp, read without the patterns: "yyyy-MM-dd", "T" or a space,
// "hh:mm:ss", an optional "." fraction, then "Z", "+hh", "+hhmm", "+hh:mm" or nothing (UTC).
// Anything else, or any value out of range, is left to the general reader below, so both
// always agree.
std::optional<QDateTime> readCommonStamp(const QString& text)
{
    // 19 is the length of "yyyy-MM-ddThh:mm:ss", so every fixed position read below exists.
    const qsizetype n = text.size();
    if (n < 19)
        return std::nullopt;
    const QChar* c = text.constData();
    // Any character outside ASCII "0" to "9" makes the field -1.
    const auto digits = [&](qsizetype at, int count) {
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            if (c[i] < u'0' || c[i] > u'9')
                return -1;
            value = value * 10 + (c[i].unicode() - u'0');
        }
        return value;
    };
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || c[4] != u'-'
        || c[7] != u'-' || (c[10] != u'T' && c[10] != u' ') || c[13] != u':' || c[16] != u':')
        return std::nullopt;
    qsizetype at = 19;
    int msecs = 0;
    // A "." must be followed by at least one digit; only the first three count, padded with zeros.
    if (at < n && c[at] == u'.') {
        const qsizetype start = ++at;
        while (at < n && c[at] >= u'0' && c[at] <= u'9')
            ++at;
        if (at == start)
            return std::nullopt;
        for (qsizetype i = start; i < start + 3; ++i)
            msecs = msecs * 10 + (i < at ? c[i].unicode() - u'0' : 0);
    }
    int offsetSecs = 0;
    if (at < n && c[at] == u'Z') {
        ++at;
    } else if (at < n && (c[at] == u'+' || c[at] == u'-')) {
        const int sign = c[at] == u'-' ? -1 : 1;
        // The characters after the sign decide the form: 2 for "+hh", 4 for "+hhmm", 5 with a
        // colon for "+hh:mm"; any other count leaves hours at -1 and is refused.
        const qsizetype rest = n - at - 1;
        int hours = -1, minutes = 0;
        if (rest == 2) {
            hours = digits(at + 1, 2);
        } else if (rest == 4) {
            hours = digits(at + 1, 2);
            minutes = digits(at + 3, 2);
        } else if (rest == 5 && c[at + 3] == u':') {
            hours = digits(at + 1, 2);
            minutes = digits(at + 4, 2);
        }
        if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSecs = sign * (hours * kHour + minutes * kMinute);
        at = n;
    }
    // Trailing text such as " UTC" is refused here and left to the general reader; a stamp with no
    // zone stays UTC.
    if (at != n)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msecs);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The offset is subtracted: "2024-03-10 08:00:00-05" gives 13:00 UTC.
    const QDateTime result = QDateTime(date, time, Qt::UTC).addSecs(-offsetSecs);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

}  // namespace

namespace {
// One reading for a tree's value and a document's view.
template <typename Value>
CorvaniTimezoneFormatter::DateValue tzDateValueOf(const Value& value)
{
    // Written once for both the parsed tree and the document view, which answer the same type
    // questions.
    if (value.is_null())
        return std::monostate{};
    // An unsigned number beyond qint64's range is kept as text rather than wrapped negative.
    if (value.is_number_unsigned()) {
        const auto number = value.template get<std::uint64_t>();
        if (number <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(number);
        return cjson::toText(value);
    }
    if (value.is_number_integer())
        return value.template get<qint64>();
    // Only integers are epoch values: a real ("1.7e9") is text, and unreadable as such.
    if (value.is_string()) {
        // The tree holds strings as std::string while the view gives Qt text directly, so the
        // branch is chosen at compile time.
        if constexpr (std::is_same_v<Value, Json>)
            return QString::fromStdString(value.template get_ref<const std::string&>());
        else
            return value.qtext();
    }
    // Booleans, reals, objects and arrays all become text.
    return cjson::toText(value);
}
}  // namespace

CorvaniTimezoneFormatter::DateValue CorvaniTimezoneFormatter::fromJson(const Json& value)
{
    return tzDateValueOf(value);
}

CorvaniTimezoneFormatter::DateValue CorvaniTimezoneFormatter::fromJson(cjson::View value)
{
    // A missing member reads as nothing, as a missing tree value does.
    return tzDateValueOf(value);
}

QString CorvaniTimezoneFormatter::workspaceTimezone()
{
    return workspaceZone();
}

// Empty text keeps the current zone; a known name is stored trimmed ("  Europe/Paris " becomes
// "Europe/Paris"); an unknown name replaces the zone with UTC. Only the second case returns true.
bool CorvaniTimezoneFormatter::setWorkspaceTimezone(const QString& zoneName)
{
    const QString trimmed = zoneName.trimmed();
    if (trimmed.isEmpty()) {
        writeDiagnostic(QStringLiteral("Null or empty timezone provided. Keeping \"%1\".").arg(workspaceZone()));
        return false;
    }
    if (isValidTimezone(trimmed)) {
        workspaceZone() = trimmed;
        return true;
    }
    writeDiagnostic(QStringLiteral("Rejected invalid workspace timezone \"%1\". Safe controlled fallback to UTC.")
                        .arg(loggedName(trimmed)));
    workspaceZone() = QStringLiteral("UTC");
    return false;
}

// Trims its own argument, so raw names are accepted, and a hit also fills findZone's cache.
bool CorvaniTimezoneFormatter::isValidTimezone(const QString& zoneName)
{
    const QString trimmed = zoneName.trimmed();
    return !trimmed.isEmpty() && findZone(trimmed) != nullptr;
}

// An unknown name writes a log line on every call and gives zero.
int CorvaniTimezoneFormatter::getOffsetForTimezone(const QString& zoneName, const QDateTime& utcInstant)
{
    const QString trimmed = zoneName.trimmed();
    if (!isValidTimezone(trimmed)) {
        writeDiagnostic(QStringLiteral("Warning: Unknown IANA timezone \"%1\". Controlled fallback to UTC+00:00.")
                            .arg(loggedName(trimmed)));
        return 0;
    }
    return _computeOffset(trimmed, utcInstant);
}

// An invalid instant gets the standard offset; otherwise one hour is added while the zone's rule
// says daylight time, so Europe/Paris in July gives 3600 + 3600 = 7200.
int CorvaniTimezoneFormatter::_computeOffset(const QString& zoneName, const QDateTime& utcInstant)
{
    const ZoneRow* row = findZone(zoneName);
    if (!row)
        return 0;
    if (!utcInstant.isValid())
        return row->standardOffsetSecs;
    const QDateTime utc = utcInstant.toUTC();
    bool dst = false;
    switch (row->rule) {
    case DstRule::None:
        break;
    case DstRule::Europe:
        dst = _isEuropeDst(utc);
        break;
    case DstRule::UnitedStates:
        // The helper takes the end hour before the start hour, the reverse of the row's field
        // order.
        dst = _isUsDst(utc, row->usEndHourUtc, row->usStartHourUtc);
        break;
    case DstRule::Australia:
        dst = _isAustraliaDst(utc);
        break;
    }
    return row->standardOffsetSecs + (dst ? kHour : 0);
}

// From 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday of October, the same
// instants for every European row; for 2024 that is 31 March to 27 October.
bool CorvaniTimezoneFormatter::_isEuropeDst(const QDateTime& utcInstant)
{
    const int year = utcInstant.date().year();
    const QDateTime start = utcAt(QDate(year, 3, lastSundayOf31DayMonth(year, 3)), 1);
    const QDateTime end = utcAt(QDate(year, 10, lastSundayOf31DayMonth(year, 10)), 1);
    return utcInstant >= start && utcInstant < end;
}

// From the second Sunday of March to the first Sunday of November at the row's UTC hours: for New
// York in 2024, 10 March 07:00 UTC to 3 November 06:00 UTC.
bool CorvaniTimezoneFormatter::_isUsDst(const QDateTime& utcInstant, int endHourUtc, int startHourUtc)
{
    const int year = utcInstant.date().year();
    const QDateTime start = utcAt(QDate(year, 3, firstSunday(year, 3) + 7), startHourUtc);
    const QDateTime end = utcAt(QDate(year, 11, firstSunday(year, 11)), endHourUtc);
    return utcInstant >= start && utcInstant < end;
}

// Daylight time runs from October into April, so it holds before the April switch or after the
// October one; for 2024 these are 6 April and 5 October at 16:00 UTC.
bool CorvaniTimezoneFormatter::_isAustraliaDst(const QDateTime& utcInstant)
{
    // Both switches fall at 16:00 UTC on the Saturday before the first Sunday of the month,
    // which is the last day of the month before when the 1st is a Sunday. Comparing with the
    // switch instants themselves (not the instant's month) keeps those days right.
    const int year = utcInstant.date().year();
    const QDateTime end = utcAt(QDate(year, 4, firstSunday(year, 4)).addDays(-1), 16);
    const QDateTime start = utcAt(QDate(year, 10, firstSunday(year, 10)).addDays(-1), 16);
    return utcInstant < end || utcInstant >= start;
}

// The result's fields are the workspace wall clock, though its spec is still UTC; an invalid
// instant gives an invalid result.
QDateTime CorvaniTimezoneFormatter::toWorkspaceTime(const QDateTime& utcInstant)
{
    if (!utcInstant.isValid())
        return {};
    const QDateTime utc = utcInstant.toUTC();
    return utc.addSecs(_computeOffset(workspaceZone(), utc));
}

std::optional<QDateTime> CorvaniTimezoneFormatter::parseToUtc(const DateValue& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    if (const auto* dateTime = std::get_if<QDateTime>(&value)) {
        if (!dateTime->isValid())
            return std::nullopt;
        return dateTime->toUTC();
    }
    // Integers skip the text readers entirely.
    if (const auto* number = std::get_if<qint64>(&value))
        return fromEpochNumber(*number);

    QString text = valueText(value).trimmed();
    // A literal "null" text counts as nothing.
    if (text.isEmpty() || text == QLatin1String("null"))
        return std::nullopt;
    if (std::optional<QDateTime> common = readCommonStamp(text))
        return common;

    // A text that has the bare date's shape but names an impossible day, such as "2024-02-30",
    // ends here with nothing instead of trying the later readers.
    if (bareDatePattern().match(text).hasMatch()) {
        const std::optional<QDate> date = bareDate(text);
        if (!date)
            return std::nullopt;
        return QDateTime(*date, QTime(0, 0), Qt::UTC);
    }
    // Only the first space is changed, which the pattern places between date and time.
    if (spacedDateTimePattern().match(text).hasMatch()) {
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        if (space >= 0)
            text[space] = QLatin1Char('T');
    }
    // The service's zone-less times are UTC.
    if (zonelessDateTimePattern().match(text).hasMatch())
        text.append(QLatin1Char('Z'));
    // Handles what the earlier steps did not: no seconds, a "," fraction, an offset without its
    // minutes.
    return readIsoDateTime(text);
}

// Text that cannot be read is shown trimmed as it came ("soon" shows as "soon"); nothing gives
// empty text.
QString CorvaniTimezoneFormatter::formatDateDisplay(const DateValue& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    const QString trimmed = valueText(value).trimmed();
    // A bare calendar date has no time of day to shift: it reads the same in every zone.
    if (const std::optional<QDate> date = bareDate(trimmed))
        return enUs().toString(*date, kDisplayPattern);
    const std::optional<QDateTime> utc = parseToUtc(value);
    if (!utc)
        return trimmed;
    return formatShifted(*utc, kDisplayPattern);
}

// Empty text when the value cannot be read.
QString CorvaniTimezoneFormatter::formatTime(const DateValue& value)
{
    const std::optional<QDateTime> utc = parseToUtc(value);
    return utc ? formatClock(*utc) : QString();
}

QString CorvaniTimezoneFormatter::formatDateTime(const DateValue& value)
{
    const std::optional<QDateTime> utc = parseToUtc(value);
    return utc ? formatShifted(*utc, kDateTimePattern) : QString();
}

// A bare date text is returned unchanged; anything else is parsed and shifted to the workspace
// day.
QString CorvaniTimezoneFormatter::formatDateIso(const DateValue& value)
{
    if (const auto* dateTime = std::get_if<QDateTime>(&value)) {
        // A date picker hands over the chosen day as local midnight. That value names a calendar
        // day, not an instant, so shifting it into the workspace zone would move it to another
        // day whenever the two zones differ; its own date is the answer.
        if (dateTime->isValid() && dateTime->timeSpec() == Qt::LocalTime && dateTime->time() == QTime(0, 0))
            return enUs().toString(dateTime->date(), kIsoDatePattern);
    } else {
        const QString trimmed = valueText(value).trimmed();
        if (bareDatePattern().match(trimmed).hasMatch())
            return trimmed;
    }
    const std::optional<QDateTime> utc = parseToUtc(value);
    return utc ? formatShifted(*utc, kIsoDatePattern) : QString();
}

// 30 seconds ago gives "Just now", 90 seconds "1m ago", 3 hours the clock time, 2 days the weekday
// and time, older the date. A future instant gives a negative count that fails every step and
// falls to the date.
QString CorvaniTimezoneFormatter::formatRelativeOrTime(const DateValue& value)
{
    const std::optional<QDateTime> utc = parseToUtc(value);
    if (!utc)
        return {};
    const QDateTime now = CorvaniTimezoneFormatter::now();
    // Integer division truncates toward zero, as the steps below expect.
    const qint64 seconds = utc->msecsTo(now) / 1000;
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;

    if (seconds >= 0 && seconds < 60)
        return QStringLiteral("Just now");
    if (minutes > 0 && minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    if (hours > 0 && hours < 24)
        return formatTime(value);
    if (days > 0 && days < 7)
        return formatShifted(*utc, kWeekdayTimePattern);
    return formatDateDisplay(value);
}

// The system clock is read on every call, even while a test clock is set, because value_or takes
// its argument already evaluated.
QDateTime CorvaniTimezoneFormatter::now()
{
    return injectedNow().value_or(QDateTime::currentDateTimeUtc());
}

// Passing nothing restores the system clock; the setting holds for every thread.
void CorvaniTimezoneFormatter::setNowForTesting(std::optional<QDateTime> utcNow)
{
    injectedNow() = std::move(utcNow);
}
