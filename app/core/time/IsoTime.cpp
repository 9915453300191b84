/*
 * Parses a date with an optional time of day and zone into a UTC QDateTime. A regular expression
 * splits the text into numbered groups, and QDate and QTime check the calendar fields. The zone
 * part then picks UTC, a fixed offset or the computer's local time. Bad fields, offsets past 23:59
 * and local times that a daylight-saving change skips give nothing.
 */
#include "core/time/IsoTime.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace isotime {

std::optional<QDateTime> parseLocalByDefault(QStringView text)
{
    // Groups 1–3 are the date, 4–6 hour, minute and second, 7 the fraction digits, 8 the "Z", 9
    // the offset sign, and 10–11 the offset hours and minutes, with the colon optional.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2})(?::(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?(?:([Zz])|([+-])(\d{2})(?::?(\d{2}))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // An absent group counts as 0, so text with only a date reads as midnight.
    const auto number = [&m](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };

    const QDate date(number(1), number(2), number(3));
    int msec = 0;
    if (!m.capturedView(7).isEmpty())
        msec = m.capturedView(7).left(3).toString().leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(number(4), number(5), number(6), msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    if (!m.capturedView(8).isEmpty())
        return QDateTime(date, time, QTimeZone::utc());
    if (!m.capturedView(9).isEmpty()) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int sign = m.capturedView(9) == u"-" ? -1 : 1;
        // Offset in seconds: "+05:30" gives 19800 and "-01" gives -3600.
        const QDateTime zoned(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
        return zoned.isValid() ? std::optional<QDateTime>(zoned.toUTC()) : std::nullopt;
    }
    const QDateTime local(date, time, Qt::LocalTime);
    // A wall-clock time skipped by a daylight-saving change names no instant.
    if (!local.isValid() || local.time() != time)
        return std::nullopt;
    return local.toUTC();
}

}  // namespace isotime
