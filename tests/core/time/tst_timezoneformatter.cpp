#include "core/time/CorvaniTimezoneFormatter.h"

#include <QtTest>
#include <ctime>

using F = CorvaniTimezoneFormatter;

namespace {

// Offsets are compared in seconds.
constexpr int kHour = 3600;

// Every case reads the value from a tree and from a document and needs both to agree.
F::DateValue valueOf(const QByteArray& jsonText)
{
    // If cjson cannot parse the text, a default DateValue is used, so the check below passes only
    // if the tree read gave that same empty value.
    const F::DateValue fromTree = F::fromJson(Json::parse(jsonText.toStdString()));
    const std::optional<cjson::Document> document = cjson::Document::parse(jsonText);
    const F::DateValue fromDocument = document ? F::fromJson(document->root()) : F::DateValue();
    // qVerify records a mismatch as a failure with the JSON text attached but does not leave this
    // function; the tree's value is returned either way.
    QTest::qVerify(fromTree == fromDocument, "fromTree == fromDocument", jsonText.constData(), __FILE__, __LINE__);
    return fromTree;
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

QByteArray jsonText(const QDateTime& instant)
{
    // The result is a JSON string such as "2024-03-05T14:00:00.000Z", since ISODateWithMs writes a
    // UTC time with milliseconds and Z.
    return '"' + instant.toString(Qt::ISODateWithMs).toUtf8() + '"';
}

void setComputerZone(const char* posixTz)
{
    // tzset makes the C library reread TZ, so the new zone applies within this running process.
    qputenv("TZ", posixTz);
    tzset();
}

}  // namespace

// Each _data slot supplies the rows for the slot of the same name without the suffix.
class TimezoneFormatterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void setWorkspaceTimezone_data();
    void setWorkspaceTimezone();
    void isValidTimezone_data();
    void isValidTimezone();
    void zoneTable_data();
    void zoneTable();
    void daylightSwitches_data();
    void daylightSwitches();
    void unknownZoneOffset();
    void toWorkspaceTime();

    void parseToUtc_data();
    void parseToUtc();
    void parseDateTimeValues();

    void formatters_data();
    void formatters();
    void clockMatchesTheLocale();
    void formatDateIsoText_data();
    void formatDateIsoText();
    void formatDateIsoPicked_data();
    void formatDateIsoPicked();
    void formatRelativeOrTime_data();
    void formatRelativeOrTime();
};

void TimezoneFormatterTest::initTestCase()
{
    // This checks the default zone, before any slot has set one.
    QCOMPARE(F::workspaceTimezone(), QStringLiteral("Asia/Kolkata"));
    // The computer sits in UTC+05:30 with no daylight saving, so local-time reads are known.
    setComputerZone("IST-5:30");
}

void TimezoneFormatterTest::init()
{
    QVERIFY(F::setWorkspaceTimezone(QStringLiteral("Asia/Kolkata")));
    // This clears any fixed clock that formatRelativeOrTime left set.
    F::setNowForTesting(std::nullopt);
}

void TimezoneFormatterTest::setWorkspaceTimezone_data()
{
    QTest::addColumn<QString>("startZone");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("zoneAfter");
    QTest::addColumn<QString>("diagnostic");

    // startZone is set first so each row shows what a rejected name does to it. An unknown name
    // replaces it with UTC and returns false, while a blank name keeps it and also returns false.
    QTest::newRow("padded valid name is trimmed")
        << "Asia/Tokyo" << "  Europe/Paris \t" << true << "Europe/Paris" << QString();
    QTest::newRow("abbreviation") << "Asia/Tokyo" << "EST" << true << "EST" << QString();
    // Names are matched case-sensitively, so "europe/paris" is unknown.
    QTest::newRow("wrong case falls back to UTC")
        << "Asia/Tokyo" << "europe/paris" << false << "UTC"
        << R"([CorvaniTimezoneFormatter] Rejected invalid workspace timezone "europe/paris". Safe controlled fallback to UTC.)";
    QTest::newRow("unknown name is trimmed in the diagnostic")
        << "Europe/Paris" << "  Mars/Olympus  " << false << "UTC"
        << R"([CorvaniTimezoneFormatter] Rejected invalid workspace timezone "Mars/Olympus". Safe controlled fallback to UTC.)";
    // A name from the service is logged whole while ordinary, cut when huge.
    const QString longName = QStringLiteral("America/Argentina/") + QString(102, QLatin1Char('x'));
    // longName is 18 + 102 = 120 characters, and this row expects it in the diagnostic in full.
    QTest::newRow("long name is logged whole")
        << "Asia/Tokyo" << longName << false << "UTC"
        << QStringLiteral(R"([CorvaniTimezoneFormatter] Rejected invalid workspace timezone "%1". Safe controlled fallback to UTC.)")
               .arg(longName);
    // Adding 5 << 20 'y' characters cuts the logged name to its first 120 characters, which are
    // exactly longName, followed by an ellipsis.
    QTest::newRow("huge name is cut in the diagnostic")
        << "Asia/Tokyo" << longName + QString(5 << 20, QLatin1Char('y')) << false << "UTC"
        << QStringLiteral(R"([CorvaniTimezoneFormatter] Rejected invalid workspace timezone "%1…". Safe controlled fallback to UTC.)")
               .arg(longName);
    // At 125 characters this name is longer than the 120 logged whole above. A cut at 120 would
    // split the emoji's two UTF-16 units, so the logged name stops after the 119 'z'.
    QTest::newRow("cut before a split pair")
        << "Asia/Tokyo" << QString(119, QLatin1Char('z')) + QStringLiteral("😀tail") << false << "UTC"
        << QStringLiteral(R"([CorvaniTimezoneFormatter] Rejected invalid workspace timezone "%1…". Safe controlled fallback to UTC.)")
               .arg(QString(119, QLatin1Char('z')));
    QTest::newRow("spaces only keep the zone")
        << "Asia/Tokyo" << "   " << false << "Asia/Tokyo"
        << R"([CorvaniTimezoneFormatter] Null or empty timezone provided. Keeping "Asia/Tokyo".)";
    QTest::newRow("empty keeps the zone")
        << "Europe/London" << "" << false << "Europe/London"
        << R"([CorvaniTimezoneFormatter] Null or empty timezone provided. Keeping "Europe/London".)";
}

void TimezoneFormatterTest::setWorkspaceTimezone()
{
    QFETCH(QString, startZone);
    QFETCH(QString, name);
    QFETCH(bool, applied);
    QFETCH(QString, zoneAfter);
    QFETCH(QString, diagnostic);

    QVERIFY(F::setWorkspaceTimezone(startZone));
    if (!diagnostic.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, diagnostic.toUtf8().constData());
    QCOMPARE(F::setWorkspaceTimezone(name), applied);
    QCOMPARE(F::workspaceTimezone(), zoneAfter);
}

void TimezoneFormatterTest::isValidTimezone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    // A name is valid only if it is in the formatter's table after trimming. Case matters, and
    // real zones missing from the table are rejected, as are fixed-offset forms.
    QTest::newRow("table name") << "America/Los_Angeles" << true;
    QTest::newRow("padded") << " Asia/Kathmandu\n" << true;
    QTest::newRow("lower case") << "asia/kolkata" << false;
    QTest::newRow("real zone outside the table") << "Europe/Prague" << false;
    QTest::newRow("fixed-offset form") << "UTC+05:30" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "  " << false;
}

void TimezoneFormatterTest::isValidTimezone()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(F::isValidTimezone(name), valid);
}

// Every name of the table, in mid-January and mid-July 2024.
void TimezoneFormatterTest::zoneTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("januaryOffset");
    QTest::addColumn<int>("julyOffset");

    // One row is added per name, with offsets given in minutes and stored as seconds. For example,
    // 330 becomes 19800.
    const auto rows = [](const QStringList& names, int januaryMinutes, int julyMinutes) {
        for (const QString& name : names)
            QTest::newRow(name.toUtf8().constData()) << name << januaryMinutes * 60 << julyMinutes * 60;
    };
    rows({"UTC", "GMT", "Etc/UTC", "Etc/GMT"}, 0, 0);
    rows({"Asia/Kolkata", "Asia/Calcutta", "IST", "Asia/Colombo"}, 330, 330);
    rows({"Asia/Dubai", "Asia/Muscat"}, 240, 240);
    rows({"Asia/Riyadh", "Asia/Qatar", "Asia/Bahrain", "Europe/Moscow", "Europe/Istanbul", "Africa/Nairobi"}, 180, 180);
    rows({"Asia/Dhaka"}, 360, 360);
    rows({"Asia/Karachi"}, 300, 300);
    rows({"Asia/Kathmandu"}, 345, 345);
    rows({"Asia/Singapore", "Asia/Kuala_Lumpur", "Asia/Hong_Kong", "Asia/Manila", "Asia/Shanghai", "Australia/Perth"},
         480, 480);
    rows({"Asia/Bangkok", "Asia/Jakarta"}, 420, 420);
    rows({"Asia/Tokyo", "Asia/Seoul"}, 540, 540);
    // The abbreviations follow their region's daylight rules rather than a fixed offset: BST is
    // +00:00 in January, and EST to PST gain an hour in July.
    rows({"Europe/London", "Europe/Dublin", "Europe/Lisbon", "BST"}, 0, 60);
    rows({"Europe/Paris", "Europe/Berlin", "Europe/Rome", "Europe/Madrid", "Europe/Amsterdam", "Europe/Brussels",
          "Europe/Vienna", "Europe/Zurich", "Europe/Stockholm", "Europe/Oslo", "Europe/Copenhagen", "Europe/Warsaw"},
         60, 120);
    rows({"Europe/Athens", "Europe/Bucharest", "Europe/Helsinki", "Europe/Kyiv"}, 120, 180);
    rows({"America/New_York", "America/Detroit", "America/Toronto", "America/Montreal", "US/Eastern", "EST", "EDT"},
         -300, -240);
    rows({"America/Chicago", "US/Central", "CST", "CDT"}, -360, -300);
    rows({"America/Denver", "US/Mountain", "MST", "MDT"}, -420, -360);
    rows({"America/Los_Angeles", "America/Vancouver", "US/Pacific", "PST", "PDT"}, -480, -420);
    // Phoenix keeps -07:00 all year, unlike Denver.
    rows({"America/Phoenix"}, -420, -420);
    rows({"America/Anchorage", "US/Alaska"}, -540, -480);
    rows({"Pacific/Honolulu", "US/Hawaii"}, -600, -600);
    rows({"America/Sao_Paulo", "America/Buenos_Aires"}, -180, -180);
    rows({"America/Mexico_City"}, -360, -360);
    // Southern zones are on summer time in January, so their January offset is the larger one.
    rows({"Australia/Sydney", "Australia/Melbourne"}, 660, 600);
    rows({"Australia/Brisbane"}, 600, 600);
    rows({"Pacific/Auckland"}, 780, 720);
    rows({"Pacific/Fiji"}, 720, 720);
    rows({"Africa/Cairo", "Africa/Johannesburg"}, 120, 120);
    rows({"Africa/Lagos"}, 60, 60);
}

void TimezoneFormatterTest::zoneTable()
{
    QFETCH(QString, name);
    QFETCH(int, januaryOffset);
    QFETCH(int, julyOffset);
    // Every table name must also pass isValidTimezone.
    QVERIFY(F::isValidTimezone(name));
    // Noon UTC on the 15th is far from any switch, so these rows test the base and summer offsets
    // rather than the edges of the rules.
    QCOMPARE(F::getOffsetForTimezone(name, utc(2024, 1, 15, 12)), januaryOffset);
    QCOMPARE(F::getOffsetForTimezone(name, utc(2024, 7, 15, 12)), julyOffset);
}

void TimezoneFormatterTest::daylightSwitches_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<int>("offset");

    // European: last Sunday of March / October at 01:00 UTC.
    QTest::newRow("London before start") << "Europe/London" << utc(2024, 3, 31, 0, 59, 59) << 0;
    // London reaches +01:00 exactly at 01:00 UTC; one second earlier it is still +00:00.
    QTest::newRow("London at start") << "Europe/London" << utc(2024, 3, 31, 1) << kHour;
    QTest::newRow("London before end") << "Europe/London" << utc(2024, 10, 27, 0, 59, 59) << kHour;
    QTest::newRow("London at end") << "Europe/London" << utc(2024, 10, 27, 1) << 0;
    // kHour here is Paris's standard +01:00. The 2024 switch waits for the last Sunday, the 31st.
    QTest::newRow("Paris, 31 March is the last Sunday") << "Europe/Paris" << utc(2024, 3, 30, 12) << kHour;
    // In 2025 the last Sunday of March is the 30th, so 01:00 UTC that day already gives +02:00.
    QTest::newRow("Paris, 2025 start") << "Europe/Paris" << utc(2025, 3, 30, 1) << 2 * kHour;
    QTest::newRow("Paris, 2025 day before start") << "Europe/Paris" << utc(2025, 3, 29, 23) << kHour;

    // United States: second Sunday of March / first Sunday of November, per-zone UTC hours.
    QTest::newRow("New York before start") << "America/New_York" << utc(2024, 3, 10, 6, 59) << -5 * kHour;
    // 07:00 UTC is 02:00 at New York's -05:00. Each zone's switch falls at its own UTC hour: 08:00
    // for Chicago and 10:00 for Los Angeles.
    QTest::newRow("New York at start") << "America/New_York" << utc(2024, 3, 10, 7) << -4 * kHour;
    QTest::newRow("New York before end") << "America/New_York" << utc(2024, 11, 3, 5, 59) << -4 * kHour;
    // The switch back at 06:00 UTC is 02:00 at the daylight offset of -04:00.
    QTest::newRow("New York at end") << "America/New_York" << utc(2024, 11, 3, 6) << -5 * kHour;
    // EST follows New York's rules, so in July it is -04:00.
    QTest::newRow("EST in July") << "EST" << utc(2024, 7, 4, 12) << -4 * kHour;
    QTest::newRow("BST in January") << "BST" << utc(2024, 1, 4, 12) << 0;
    QTest::newRow("Chicago before start") << "America/Chicago" << utc(2024, 3, 10, 7, 59) << -6 * kHour;
    QTest::newRow("Chicago at start") << "America/Chicago" << utc(2024, 3, 10, 8) << -5 * kHour;
    // 08:00 UTC is 02:00 at Denver's daylight offset of -06:00.
    QTest::newRow("Denver at end") << "America/Denver" << utc(2024, 11, 3, 8) << -7 * kHour;
    QTest::newRow("Los Angeles at start") << "America/Los_Angeles" << utc(2024, 3, 10, 10) << -7 * kHour;
    QTest::newRow("Los Angeles before end") << "America/Los_Angeles" << utc(2024, 11, 3, 8, 59) << -7 * kHour;
    QTest::newRow("Anchorage at start") << "America/Anchorage" << utc(2024, 3, 10, 11) << -8 * kHour;
    QTest::newRow("Anchorage at end") << "America/Anchorage" << utc(2024, 11, 3, 10) << -9 * kHour;
    // 2026: 1 March is a Sunday, so the second Sunday is the 8th.
    QTest::newRow("New York 2026 start") << "America/New_York" << utc(2026, 3, 8, 7) << -4 * kHour;
    // 1 March 2026 is the first Sunday, not the second, so New York is still on -05:00.
    QTest::newRow("New York 2026 week before") << "America/New_York" << utc(2026, 3, 1, 12) << -5 * kHour;

    // Australian: 16:00 UTC on the Saturday before the first Sunday of October / April.
    QTest::newRow("Sydney before start") << "Australia/Sydney" << utc(2024, 10, 5, 15, 59) << 10 * kHour;
    // The switch at 16:00 UTC on Saturday 5 October is 02:00 on Sunday 6 October at +10:00.
    QTest::newRow("Sydney at start") << "Australia/Sydney" << utc(2024, 10, 5, 16) << 11 * kHour;
    QTest::newRow("Sydney before end") << "Australia/Sydney" << utc(2025, 4, 5, 15, 59) << 11 * kHour;
    QTest::newRow("Sydney at end") << "Australia/Sydney" << utc(2025, 4, 5, 16) << 10 * kHour;
    // The southern summer period spans the new year, so 31 December is inside it.
    QTest::newRow("Sydney new year") << "Australia/Sydney" << utc(2024, 12, 31, 23) << 11 * kHour;
    // Years where the 1st is a Sunday: the switch lies on the last day of the month before.
    QTest::newRow("Sydney 2023, 30 Sep before switch") << "Australia/Sydney" << utc(2023, 9, 30, 15, 59) << 10 * kHour;
    // 1 October 2023 was a Sunday, so the switch falls at 16:00 UTC on 30 September.
    QTest::newRow("Sydney 2023, 30 Sep at switch") << "Australia/Sydney" << utc(2023, 9, 30, 16) << 11 * kHour;
    QTest::newRow("Sydney 2023, 30 Sep late") << "Australia/Sydney" << utc(2023, 9, 30, 23, 30) << 11 * kHour;
    // 1 October 2028 is also a Sunday, and Melbourne follows the same rule.
    QTest::newRow("Melbourne 2028, 30 Sep at switch") << "Australia/Melbourne" << utc(2028, 9, 30, 16) << 11 * kHour;
    QTest::newRow("Auckland 2023, 30 Sep at switch") << "Pacific/Auckland" << utc(2023, 9, 30, 16) << 13 * kHour;
    // 1 April 2018 was a Sunday, so summer time ended at 16:00 UTC on 31 March.
    QTest::newRow("Sydney 2018, 31 Mar before switch") << "Australia/Sydney" << utc(2018, 3, 31, 15, 59) << 11 * kHour;
    QTest::newRow("Sydney 2018, 31 Mar at switch") << "Australia/Sydney" << utc(2018, 3, 31, 16) << 10 * kHour;
    QTest::newRow("Sydney 2029, 31 Mar late") << "Australia/Sydney" << utc(2029, 3, 31, 20) << 10 * kHour;
    // 10:00 UTC on 1 April is after that switch, so the offset is back to +10:00.
    QTest::newRow("Sydney 2018, 1 Apr") << "Australia/Sydney" << utc(2018, 4, 1, 10) << 10 * kHour;
    QTest::newRow("Auckland January") << "Pacific/Auckland" << utc(2024, 1, 20) << 13 * kHour;
    QTest::newRow("Auckland June") << "Pacific/Auckland" << utc(2024, 6, 20) << 12 * kHour;
}

void TimezoneFormatterTest::daylightSwitches()
{
    QFETCH(QString, zone);
    QFETCH(QDateTime, instant);
    QFETCH(int, offset);
    QCOMPARE(F::getOffsetForTimezone(zone, instant), offset);
}

// The name is trimmed before lookup and logged trimmed. Lower case is not found, so the offset is
// 0.
void TimezoneFormatterTest::unknownZoneOffset()
{
    QTest::ignoreMessage(QtDebugMsg,
                         R"([CorvaniTimezoneFormatter] Warning: Unknown IANA timezone "asia/tokyo". Controlled fallback to UTC+00:00.)");
    QCOMPARE(F::getOffsetForTimezone(QStringLiteral(" asia/tokyo "), utc(2024, 3, 5, 12)), 0);
    // The workspace zone is not touched by a lookup.
    QCOMPARE(F::workspaceTimezone(), QStringLiteral("Asia/Kolkata"));
}

void TimezoneFormatterTest::toWorkspaceTime()
{
    // Kathmandu is +05:45, so 02:30 UTC shifts to 08:15. The result keeps the UTC spec while its
    // fields show workspace wall time.
    QVERIFY(F::setWorkspaceTimezone(QStringLiteral("Asia/Kathmandu")));
    const QDateTime offsetInput(QDate(2024, 3, 5), QTime(23, 30), QTimeZone(-3 * kHour));  // 02:30 UTC on the 6th
    const QDateTime shifted = F::toWorkspaceTime(offsetInput);
    QCOMPARE(shifted.timeSpec(), Qt::UTC);
    QCOMPARE(shifted.date(), QDate(2024, 3, 6));
    QCOMPARE(shifted.time(), QTime(8, 15));
}

void TimezoneFormatterTest::parseToUtc_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QDateTime>("expected");  // invalid: nothing

    const QDateTime nothing;
    QTest::newRow("null") << QByteArray("null") << nothing;
    // 1000000000000 still counts as seconds and the next integer as milliseconds, so the limit
    // itself is read as seconds.
    QTest::newRow("seconds at the limit") << QByteArray("1000000000000") << QDateTime::fromSecsSinceEpoch(1000000000000LL, Qt::UTC);
    QTest::newRow("milliseconds past the limit") << QByteArray("1000000000001") << QDateTime::fromMSecsSinceEpoch(1000000000001LL, Qt::UTC);
    QTest::newRow("1.7e9 seconds") << QByteArray("1700000000") << utc(2023, 11, 14, 22, 13, 20);
    // Only integers are epoch values; any real, even in exponent form, gives nothing.
    QTest::newRow("real is not an epoch") << QByteArray("1700000000.9") << nothing;
    QTest::newRow("real in exponent form") << QByteArray("1.7e9") << nothing;
    // Negative seconds are accepted: -1 is one second before the epoch.
    QTest::newRow("negative seconds") << QByteArray("-1") << utc(1969, 12, 31, 23, 59, 59);
    // A number whose instant lies outside the date range gives nothing, whether read as
    // milliseconds or as seconds.
    QTest::newRow("milliseconds beyond the date range") << QByteArray("9000000000000000000") << nothing;
    QTest::newRow("seconds beyond the date range") << QByteArray("-9000000000000000000") << nothing;
    QTest::newRow("unsigned beyond qint64") << QByteArray("18446744073709551615") << nothing;
    QTest::newRow("boolean") << QByteArray("true") << nothing;
    QTest::newRow("object") << QByteArray(R"({"at":"2024-03-05"})") << nothing;
    // Text is trimmed first, so blank text gives nothing, and so does the word "null" inside a
    // string.
    QTest::newRow("empty text") << QByteArray(R"("   ")") << nothing;
    QTest::newRow("text null") << QByteArray(R"("null")") << nothing;
    QTest::newRow("unreadable text") << QByteArray(R"("N/A")") << nothing;
    // A bare date is taken as midnight UTC, not midnight in the computer's or the workspace's
    // zone.
    QTest::newRow("bare date is midnight UTC") << QByteArray(R"("2024-03-05")") << utc(2024, 3, 5);
    QTest::newRow("impossible bare date") << QByteArray(R"("2024-02-30")") << nothing;
    // A stamp with seconds and no zone is read as UTC, even when space-separated and padded.
    QTest::newRow("space-separated is UTC") << QByteArray(R"(" 2024-03-05 10:00:00 ")") << utc(2024, 3, 5, 10);
    QTest::newRow("fraction without zone is UTC") << QByteArray(R"("2024-03-05T10:00:00.123")") << utc(2024, 3, 5, 10, 0, 0, 123);
    // Only milliseconds are kept, so .123456 gives 123 ms.
    QTest::newRow("microseconds") << QByteArray(R"("2024-03-05 10:00:00.123456")") << utc(2024, 3, 5, 10, 0, 0, 123);
    QTest::newRow("own offset kept") << QByteArray(R"("2024-03-05T10:00:00+05:30")") << utc(2024, 3, 5, 4, 30);
    QTest::newRow("space form with offset") << QByteArray(R"("2024-03-05 10:00:00-08:00")") << utc(2024, 3, 5, 18);
    QTest::newRow("hour-only offset") << QByteArray(R"("2024-03-05T10:00:00-08")") << utc(2024, 3, 5, 18);
    QTest::newRow("Z") << QByteArray(R"("2024-03-05T10:00:00.5Z")") << utc(2024, 3, 5, 10, 0, 0, 500);
    // Without seconds and without a zone, the stamp is read in the computer's local time (+05:30),
    // so 10:00 becomes 04:30 UTC.
    QTest::newRow("no seconds is local time") << QByteArray(R"("2024-03-05T10:00")") << utc(2024, 3, 5, 4, 30);
    QTest::newRow("space, no seconds is local time") << QByteArray(R"("2024-03-05 10:00")") << utc(2024, 3, 5, 4, 30);
    QTest::newRow("no seconds with Z") << QByteArray(R"("2024-03-05T10:00Z")") << utc(2024, 3, 5, 10);
    QTest::newRow("impossible hour") << QByteArray(R"("2024-03-05T25:00:00")") << nothing;
    QTest::newRow("impossible day") << QByteArray(R"("2023-02-29T10:00:00Z")") << nothing;
    QTest::newRow("trailing words") << QByteArray(R"("2024-03-05T10:00:00Z tomorrow")") << nothing;
    QTest::newRow("numeric text is not an epoch") << QByteArray(R"("1700000000")") << nothing;
    // The usual stamp has a reader of its own; these rows sit on its edges.
    QTest::newRow("comma fraction without zone is local") << QByteArray(R"("2024-03-05T10:00:00,5")") << utc(2024, 3, 5, 4, 30, 0, 500);
    // The row above reads a comma fraction without a zone as local time, unlike the dot form, so
    // 10:00:00,5 gives 04:30:00.500 UTC. With Z, the comma fraction is UTC.
    QTest::newRow("comma fraction with Z") << QByteArray(R"("2024-03-05T10:00:00,25Z")") << utc(2024, 3, 5, 10, 0, 0, 250);
    QTest::newRow("offset without colon") << QByteArray(R"("2024-03-05T10:00:00+0530")") << utc(2024, 3, 5, 4, 30);
    QTest::newRow("offset crosses the year") << QByteArray(R"("2025-01-01T01:00:00+05:30")") << utc(2024, 12, 31, 19, 30);
    // Offsets must be under 24 hours with minutes under 60, and a cut-short offset is rejected
    // rather than padded.
    QTest::newRow("offset of 24 hours") << QByteArray(R"("2024-03-05T10:00:00+24:00")") << nothing;
    QTest::newRow("offset of 60 minutes") << QByteArray(R"("2024-03-05T10:00:00+05:60")") << nothing;
    QTest::newRow("offset cut short") << QByteArray(R"("2024-03-05T10:00:00+05:3")") << nothing;
    // A seconds field of 60 is rejected.
    QTest::newRow("sixty seconds") << QByteArray(R"("2024-03-05T10:00:60Z")") << nothing;
    QTest::newRow("dot without digits") << QByteArray(R"("2024-03-05T10:00:00.Z")") << nothing;
    // The date and time must be separated by an upper-case T or a single space, and every digit
    // must be ASCII.
    QTest::newRow("lower-case t") << QByteArray(R"("2024-03-05t10:00:00Z")") << nothing;
    QTest::newRow("tab between date and time") << QByteArray("\"2024-03-05\\t10:00:00\"") << nothing;
    QTest::newRow("other script's digits") << QByteArray("\"2024-03-05T1\u0661:00:00Z\"") << nothing;
    // Year 0000 gives nothing.
    QTest::newRow("year zero") << QByteArray(R"("0000-03-05T10:00:00Z")") << nothing;
}

void TimezoneFormatterTest::parseToUtc()
{
    QFETCH(QByteArray, json);
    QFETCH(QDateTime, expected);

    // valueOf first requires both JSON readers to agree on the value.
    const std::optional<QDateTime> parsed = F::parseToUtc(valueOf(json));
    if (!expected.isValid()) {
        // If parsing succeeds when it should not, the parsed instant is printed as the failure
        // message.
        QVERIFY2(!parsed, qPrintable(parsed ? parsed->toString(Qt::ISODateWithMs) : QString()));
        return;
    }
    QVERIFY(parsed);
    // A valid result must carry the UTC spec, not merely compare equal to the expected instant.
    QCOMPARE(parsed->timeSpec(), Qt::UTC);
    QCOMPARE(*parsed, expected);
}

void TimezoneFormatterTest::parseDateTimeValues()
{
    const QDateTime withOffset(QDate(2024, 3, 5), QTime(10, 0), QTimeZone(-8 * kHour));
    const std::optional<QDateTime> fromOffset = F::parseToUtc(withOffset);
    QVERIFY(fromOffset);
    QCOMPARE(fromOffset->timeSpec(), Qt::UTC);
    QCOMPARE(*fromOffset, utc(2024, 3, 5, 18));

    // A LocalTime value is read in the computer's zone set by initTestCase, so 10:00 gives 04:30
    // UTC.
    const std::optional<QDateTime> fromLocal = F::parseToUtc(QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::LocalTime));
    QVERIFY(fromLocal);
    QCOMPARE(*fromLocal, utc(2024, 3, 5, 4, 30));

    // An invalid QDateTime and an empty DateValue both give nothing.
    QVERIFY(!F::parseToUtc(QDateTime()));
    QVERIFY(!F::parseToUtc(F::DateValue{}));
}

void TimezoneFormatterTest::formatters_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("dateTime");

    // display is the date alone, time is the 12-hour clock, and dateTime joins the two with ", ",
    // all in the workspace zone. For example, 08:37 UTC plus 05:30 is 02:07 PM in Kolkata.
    QTest::newRow("afternoon in Kolkata") << QByteArray(R"("2024-03-05T08:37:00Z")") << "Asia/Kolkata"
                                          << "05 Mar 2024" << "02:07 PM" << "05 Mar 2024, 02:07 PM";
    QTest::newRow("next day in Tokyo") << QByteArray(R"("2024-03-05T20:00:00Z")") << "Asia/Tokyo"
                                       << "06 Mar 2024" << "05:00 AM" << "06 Mar 2024, 05:00 AM";
    // A stamp without a zone is UTC, so 03:00 UTC less 08:00 is 19:00 on the previous day.
    QTest::newRow("previous day in Los Angeles") << QByteArray(R"("2024-03-05 03:00:00")") << "America/Los_Angeles"
                                                 << "04 Mar 2024" << "07:00 PM" << "04 Mar 2024, 07:00 PM";
    QTest::newRow("London summer") << QByteArray(R"("2024-07-01T12:00:00Z")") << "Europe/London"
                                   << "01 Jul 2024" << "01:00 PM" << "01 Jul 2024, 01:00 PM";
    // 18:20 UTC plus 05:45 crosses into the new year, giving 12:05 AM on 1 January.
    QTest::newRow("quarter-hour zone") << QByteArray(R"("2024-12-31T18:20:00Z")") << "Asia/Kathmandu"
                                       << "01 Jan 2025" << "12:05 AM" << "01 Jan 2025, 12:05 AM";
    QTest::newRow("noon") << QByteArray(R"("2024-01-01T12:30:00Z")") << "UTC"
                          << "01 Jan 2024" << "12:30 PM" << "01 Jan 2024, 12:30 PM";
    QTest::newRow("epoch seconds") << QByteArray("1700000000") << "UTC"
                                   << "14 Nov 2023" << "10:13 PM" << "14 Nov 2023, 10:13 PM";
    // This value is past the seconds limit, so it is read as milliseconds: the same instant as the
    // row above, 14:13 in Los Angeles.
    QTest::newRow("epoch milliseconds") << QByteArray("1700000000000") << "America/Los_Angeles"
                                        << "14 Nov 2023" << "02:13 PM" << "14 Nov 2023, 02:13 PM";
    // A bare date shows its own day; the time formatters see midnight UTC shifted.
    QTest::newRow("bare date west") << QByteArray(R"("2024-03-05")") << "America/Los_Angeles"
                                    << "05 Mar 2024" << "04:00 PM" << "04 Mar 2024, 04:00 PM";
    // Auckland's summer offset is +13:00, so midnight UTC shows as 01:00 PM while the date stays 5
    // March.
    QTest::newRow("bare date east") << QByteArray(R"(" 2024-03-05 ")") << "Pacific/Auckland"
                                    << "05 Mar 2024" << "01:00 PM" << "05 Mar 2024, 01:00 PM";
    // Unreadable text is shown trimmed by the date formatter, and both time formatters give empty
    // text. The real 1.7e9 is shown as the text "1700000000.0".
    QTest::newRow("unreadable text") << QByteArray(R"("  N/A ")") << "UTC" << "N/A" << "" << "";
    QTest::newRow("real shown as its text") << QByteArray("1.7e9") << "UTC" << "1700000000.0" << "" << "";
    QTest::newRow("null") << QByteArray("null") << "UTC" << "" << "" << "";
}

void TimezoneFormatterTest::formatters()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, zone);
    QFETCH(QString, display);
    QFETCH(QString, time);
    QFETCH(QString, dateTime);

    QVERIFY(F::setWorkspaceTimezone(zone));
    const F::DateValue value = valueOf(json);
    QCOMPARE(F::formatDateDisplay(value), display);
    QCOMPARE(F::formatTime(value), time);
    QCOMPARE(F::formatDateTime(value), dateTime);
}

// The time of day is written without the locale's pattern reader; every minute of a day, in
// zones with whole, half and quarter hours, must read as the English locale writes it.
void TimezoneFormatterTest::clockMatchesTheLocale()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const char* zone : {"UTC", "Asia/Kolkata", "Asia/Kathmandu", "America/Los_Angeles"}) {
        QVERIFY(F::setWorkspaceTimezone(QString::fromLatin1(zone)));
        const QDateTime start = utc(2024, 7, 1);
        for (int minute = 0; minute < 24 * 60; ++minute) {
            // The +59 seconds puts each instant at the end of its minute, so a formatter that
            // rounded seconds would show the next minute.
            const QDateTime at = start.addSecs(minute * 60 + 59);
            // The expected text applies the locale's "hh:mm AP" pattern to the same
            // workspace-shifted time.
            const QString expected = english.toString(F::toWorkspaceTime(at), QStringLiteral("hh:mm AP"));
            QCOMPARE(F::formatTime(at), expected);
        }
    }
}

void TimezoneFormatterTest::formatDateIsoText_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("expected");

    // formatDateIso gives yyyy-MM-dd in the workspace zone, but a bare date keeps its own day.
    QTest::newRow("bare date unchanged") << QByteArray(R"(" 2024-03-05 ")") << "America/New_York" << "2024-03-05";
    QTest::newRow("instant shifted west") << QByteArray(R"("2024-03-05T02:00:00Z")") << "America/New_York" << "2024-03-04";
    QTest::newRow("instant shifted east") << QByteArray(R"("2024-03-04T20:00:00Z")") << "Asia/Tokyo" << "2024-03-05";
    // 1709604000 seconds is 02:00 UTC on 5 March, which is 07:30 in Kolkata.
    QTest::newRow("epoch seconds") << QByteArray("1709604000") << "Asia/Kolkata" << "2024-03-05";
    QTest::newRow("unreadable") << QByteArray(R"("N/A")") << "UTC" << "";
    QTest::newRow("null") << QByteArray("null") << "UTC" << "";
}

void TimezoneFormatterTest::formatDateIsoText()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, zone);
    QFETCH(QString, expected);
    QVERIFY(F::setWorkspaceTimezone(zone));
    QCOMPARE(F::formatDateIso(valueOf(json)), expected);
}

// The computer is in UTC+05:30 (initTestCase), far from the workspace zones used here.
void TimezoneFormatterTest::formatDateIsoPicked_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("expected");

    const QDate day(2024, 3, 5);
    // A LocalTime midnight, as a date picker gives, keeps its calendar day whatever the workspace
    // zone.
    QTest::newRow("picked day, workspace west") << QDateTime(day, QTime(0, 0), Qt::LocalTime) << "America/New_York" << "2024-03-05";
    QTest::newRow("picked day, workspace east") << QDateTime(day, QTime(0, 0), Qt::LocalTime) << "Pacific/Auckland" << "2024-03-05";
    QTest::newRow("picked day via startOfDay") << day.startOfDay() << "America/Los_Angeles" << "2024-03-05";
    // A local time other than midnight is treated as an instant. 10:00 at +05:30 is 04:30 UTC,
    // which is 23:30 on 4 March in New York.
    QTest::newRow("local instant with a time") << QDateTime(day, QTime(10, 0), Qt::LocalTime) << "America/New_York" << "2024-03-04";
    // A midnight marked UTC is also an instant rather than a picked day, so in New York it falls
    // on 4 March.
    QTest::newRow("UTC midnight is an instant") << QDateTime(day, QTime(0, 0), Qt::UTC) << "America/New_York" << "2024-03-04";
    QTest::newRow("invalid") << QDateTime() << "UTC" << "";
}

void TimezoneFormatterTest::formatDateIsoPicked()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, zone);
    QFETCH(QString, expected);
    QVERIFY(F::setWorkspaceTimezone(zone));
    QCOMPARE(F::formatDateIso(value), expected);
}

void TimezoneFormatterTest::formatRelativeOrTime_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    // Now is Tuesday 5 March 2024, 14:00 UTC (19:30 in the Kolkata workspace).
    const QDateTime now = utc(2024, 3, 5, 14);
    // ago takes milliseconds before now, so a negative value gives a time in the future.
    const auto ago = [&](qint64 msecs) { return jsonText(now.addMSecs(-msecs)); };
    constexpr qint64 s = 1000, m = 60 * s, h = 60 * m, d = 24 * h;

    // Anything under 60 s ago, or less than a second ahead, reads "Just now". Under an hour ago
    // shows whole minutes, rounded down, so 59 min 59 s shows "59m ago".
    QTest::newRow("now") << ago(0) << "Just now";
    QTest::newRow("30 s ago") << ago(30 * s) << "Just now";
    QTest::newRow("59.999 s ago") << ago(60 * s - 1) << "Just now";
    QTest::newRow("half a second ahead") << ago(-500) << "Just now";
    QTest::newRow("60 s ago") << ago(60 * s) << "1m ago";
    QTest::newRow("59 min ago") << ago(59 * m) << "59m ago";
    QTest::newRow("59 min 59 s ago") << ago(h - s) << "59m ago";
    // From one hour to under a day ago, only the workspace time is shown: 14:00 UTC less 1 h is
    // 06:30 PM in Kolkata.
    QTest::newRow("1 h ago") << ago(h) << "06:30 PM";
    QTest::newRow("3 h ago") << ago(3 * h) << "04:30 PM";
    // This is 07:31 PM on the previous day in Kolkata, and it is still shown as a time only.
    QTest::newRow("23 h 59 min ago") << ago(d - m) << "07:31 PM";
    // From one day to under seven days ago, the weekday is added. Seven days or more ago, or one
    // second or more ahead, shows the date instead.
    QTest::newRow("1 day ago") << ago(d) << "Mon, 07:30 PM";
    QTest::newRow("2 days ago") << ago(2 * d) << "Sun, 07:30 PM";
    // Seven days less an hour back is Tuesday 27 February at 08:30 PM in Kolkata.
    QTest::newRow("6 days 23 h ago") << ago(7 * d - h) << "Tue, 08:30 PM";
    QTest::newRow("7 days ago") << ago(7 * d) << "27 Feb 2024";
    QTest::newRow("8 days ago") << ago(8 * d) << "26 Feb 2024";
    // 20:00 UTC on 26 February is 01:30 on the 27th in Kolkata, so the date comes from the
    // workspace zone.
    QTest::newRow("date in the workspace zone") << jsonText(utc(2024, 2, 26, 20)) << "27 Feb 2024";
    QTest::newRow("1 s ahead") << ago(-s) << "05 Mar 2024";
    QTest::newRow("10 min ahead") << ago(-10 * m) << "05 Mar 2024";
    QTest::newRow("1 day ahead") << ago(-d) << "06 Mar 2024";
    // Epoch seconds follow the same rules as text.
    QTest::newRow("epoch seconds 3 h ago") << QByteArray::number(now.addSecs(-3 * 3600).toSecsSinceEpoch()) << "04:30 PM";
    QTest::newRow("old bare date") << QByteArray(R"("2024-02-01")") << "01 Feb 2024";
    QTest::newRow("unreadable") << QByteArray(R"("N/A")") << "";
    QTest::newRow("null") << QByteArray("null") << "";
}

void TimezoneFormatterTest::formatRelativeOrTime()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    // The clock is fixed at 19:30 in Kolkata on Tuesday 5 March for every row, and init clears it
    // before the next slot.
    F::setNowForTesting(utc(2024, 3, 5, 14));
    QCOMPARE(F::formatRelativeOrTime(valueOf(json)), expected);
}

QTEST_GUILESS_MAIN(TimezoneFormatterTest)
#include "tst_timezoneformatter.moc"
