#pragma once
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/json/RecordTexts.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

// Shows every server time in the workspace's time zone (not the computer's) from a fixed
// table of zones and daylight-saving rules, so results never depend on the machine's tz data.
class CorvaniTimezoneFormatter {
public:
    // A date value as the service or the client hands it over: nothing, an integer (Unix
    // seconds or milliseconds), a text, or a date-time of the client.
    using DateValue = std::variant<std::monostate, qint64, QString, QDateTime>;
    static DateValue fromJson(const Json& value);
    static DateValue fromJson(cjson::View value);
    // The same, a text written into a record's block of texts (RecordTexts) rather than a block
    // of its own.
    static DateValue fromJson(cjson::View value, cjson::RecordTexts& texts)
    {
        return value.is_string() ? DateValue(texts.text(value)) : fromJson(value);
    }

    static QString workspaceTimezone();
    static bool setWorkspaceTimezone(const QString& zoneName);
    static bool isValidTimezone(const QString& zoneName);
    // Offset in seconds of a zone at a UTC instant; zero outside the table.
    static int getOffsetForTimezone(const QString& zoneName, const QDateTime& utcInstant);
    static QDateTime toWorkspaceTime(const QDateTime& utcInstant);
    static std::optional<QDateTime> parseToUtc(const DateValue& value);

    static QString formatDateDisplay(const DateValue& value);
    static QString formatTime(const DateValue& value);
    static QString formatDateTime(const DateValue& value);
    static QString formatDateIso(const DateValue& value);
    static QString formatRelativeOrTime(const DateValue& value);

    // The current UTC instant: the test clock when one is set, else the system's.
    static QDateTime now();
    // Test seam: the clock that relative times are measured against.
    static void setNowForTesting(std::optional<QDateTime> utcNow);

private:
    static int _computeOffset(const QString& zoneName, const QDateTime& utcInstant);
    static bool _isEuropeDst(const QDateTime& utcInstant);
    static bool _isUsDst(const QDateTime& utcInstant, int endHourUtc, int startHourUtc);
    static bool _isAustraliaDst(const QDateTime& utcInstant);
};
