// The WhatsApp records read from the service's JSON: defaults, strict booleans and integers,
// one level of unwrapping, the customer-care window against the test clock (a zone-less time
// is the computer's local time; this process runs in New York time), the message time in
// the workspace zone, and the typed fields that make a reply unreadable.
#include "core/time/CorvaniTimezoneFormatter.h"
#include "core/time/IsoTime.h"
#include "core/messaging/WhatsAppModels.h"

#include <QtTest>
#include <ctime>
#include <functional>

namespace {

QString opt(const std::optional<QString>& v) { return v ? *v : QStringLiteral("<none>"); }
// Booleans are printed as words, so rows can compare them as text in the same column as every
// other field.
QString yes(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// QString::number uses its shortest form, so 1.0 prints as "1"; that is why the waveform row
// expects "0.2,1,0.5".
QString numbers(const QList<double>& values)
{
    QStringList out;
    for (double v : values)
        out << QString::number(v);
    return out.join(QLatin1Char(','));
}

using Field = std::function<QString(const Json&)>;

// "<reader>.<field>" -> the field of the record read from the input, as text.
const QHash<QString, Field>& fields()
{
    // The table is built once, on first use, by an immediately called lambda. Each entry parses
    // the Json again on every call, so an exception from fromJson is raised inside the try in
    // readers.
    static const QHash<QString, Field> all = [] {
        QHash<QString, Field> f;
        // Each reader lambda is captured by value into the field lambdas, so the table does not
        // depend on these locals after the builder returns.
        const auto conv = [](const Json& j) { return WhatsAppConversation::fromJson(j); };
        f["conversation.name"] = [=](const Json& j) { return conv(j).name; };
        f["conversation.unreadCount"] = [=](const Json& j) { return QString::number(conv(j).unreadCount); };
        f["conversation.isWindowOpen"] = [=](const Json& j) { return yes(conv(j).isWindowOpen); };
        f["conversation.avatarUrl"] = [=](const Json& j) { return opt(conv(j).avatarUrl); };
        // The last message time is kept as the service's text, not parsed; the "5m ago" row shows
        // it passes through unchanged.
        f["conversation.lastMessageTime"] = [=](const Json& j) { return opt(conv(j).lastMessageTime); };
        const auto acct = [](const Json& j) { return WhatsAppAccountInfo::fromJson(j); };
        f["account.phoneNumber"] = [=](const Json& j) { return acct(j).phoneNumber; };
        f["account.unreadCount"] = [=](const Json& j) { return QString::number(acct(j).unreadCount); };
        f["account.isReady"] = [=](const Json& j) { return yes(acct(j).isReady); };
        const auto chat = [](const Json& j) { return ConversationChatData::fromJson(j); };
        f["chat.name"] = [=](const Json& j) { return chat(j).name; };
        // Each message prints as uid/status. The rows expect "sent" where the input has no status
        // and an empty uid where the element is not an object.
        f["chat.messages"] = [=](const Json& j) {
            QStringList out;
            for (const WhatsAppMessage& m : chat(j).messages)
                out << m.uid + QLatin1Char('/') + m.status;
            return out.join(QLatin1Char(','));
        };
        // Prints the flag and the hours together, so one row checks both halves of the window
        // rule, for example "true/24".
        f["chat.window"] = [=](const Json& j) {
            const ConversationChatData d = chat(j);
            return yes(d.isWindowOpen) + QLatin1Char('/') + QString::number(d.windowHoursRemaining);
        };
        // Tags are joined with '|', so a null tag leaves an empty last entry, as in "1|vip|true|".
        f["chat.tags"] = [=](const Json& j) { return chat(j).tags.join(QLatin1Char('|')); };
        f["chat.country"] = [=](const Json& j) { return chat(j).country; };
        f["chat.assignedAgent"] = [=](const Json& j) { return opt(chat(j).assignedAgent); };
        const auto msg = [](const Json& j) { return WhatsAppMessage::fromJson(j); };
        f["message.timeFormatted"] = [=](const Json& j) { return msg(j).timeFormatted; };
        f["message.durationSeconds"] = [=](const Json& j) {
            const auto d = msg(j).durationSeconds;
            return d ? QString::number(*d) : QStringLiteral("<none>");
        };
        f["message.waveformSamples"] = [=](const Json& j) { return numbers(msg(j).waveformSamples); };
        f["message.wamid"] = [=](const Json& j) { return opt(msg(j).wamid); };
        // The file size is optional text; a numeric 2048 in the input reads as "2048".
        f["message.fileSize"] = [=](const Json& j) { return opt(msg(j).fileSize); };
        f["message.isIncoming"] = [=](const Json& j) { return yes(msg(j).isIncoming); };
        f["message.reactions"] = [=](const Json& j) { return msg(j).reactions.join(QLatin1Char('|')); };
        return f;
    }();
    return all;
}

// The chat reply around one contact object.
QByteArray withContact(const char* contact)
{
    // The contact text is pasted in raw, without escaping, so the caller must pass a valid JSON
    // object. For example, "{}" gives {"contact":{}}.
    return QByteArray(R"({"contact":)") + contact + "}";
}

}  // namespace

// A data-driven test: each row names one field reader, a JSON input and the text it should
// produce.
class TestWhatsAppRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // tzset makes the C runtime reread TZ. This has to run before any row parses a zone-less
        // time, because those times are taken as the process's local time.
        qputenv("TZ", "America/New_York");
        tzset();
        // Message times are shown in this zone (UTC+5:30). For example, 06:30Z becomes 12:00 PM
        // and 10:00Z becomes 03:30 PM.
        CorvaniTimezoneFormatter::setWorkspaceTimezone(QStringLiteral("Asia/Kolkata"));
        // A fixed "now" makes every computed window-hours value the same on every run.
        CorvaniTimezoneFormatter::setNowForTesting(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    }
    // Passing std::nullopt hands the formatter back its real clock after the last test.
    void cleanupTestCase() { CorvaniTimezoneFormatter::setNowForTesting(std::nullopt); }

    void readers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("json");
        // The "!" marker works because readers maps a thrown std::runtime_error to that text.
        QTest::addColumn<QString>("expected");  // "!" when the record is unreadable

        // Conversation rows.
        QTest::newRow("row without name") << "conversation.name" << QByteArray("{}") << "Unknown Contact";
        // A numeric name is accepted and shown as its number text, while the account's phone
        // number below refuses a number.
        QTest::newRow("number as name") << "conversation.name" << QByteArray(R"({"name":2.5})") << "2.5";
        // Conversation counts are strict integers: the text "3" and the float 2.0 both fall back
        // to 0 rather than failing.
        QTest::newRow("unread as text") << "conversation.unreadCount" << QByteArray(R"({"unread_count":"3"})") << "0";
        QTest::newRow("unread fractional") << "conversation.unreadCount" << QByteArray(R"({"unread_count":2.0})") << "0";
        QTest::newRow("unread integer") << "conversation.unreadCount" << QByteArray(R"({"unread_count":4})") << "4";
        // Only a JSON true opens the window here: the text "true" and the number 1 both read as
        // false.
        QTest::newRow("window as text") << "conversation.isWindowOpen" << QByteArray(R"({"is_window_open":"true"})") << "false";
        QTest::newRow("window as 1") << "conversation.isWindowOpen" << QByteArray(R"({"is_window_open":1})") << "false";
        QTest::newRow("window true") << "conversation.isWindowOpen" << QByteArray(R"({"is_window_open":true})") << "true";
        // A null avatar_url does not stop the lookup, so the reader moves on to profile_pic.
        QTest::newRow("avatar after null") << "conversation.avatarUrl"
                                           << QByteArray(R"({"avatar_url":null,"profile_pic":"p.png"})") << "p.png";
        // The C++ escapes produce \" inside the JSON, which decodes to a plain quote next to
        // Devanagari and an emoji.
        QTest::newRow("name beyond ASCII") << "conversation.name" << QByteArray("{\"uid\":\"c1\",\"name\":\"राहुल \\\"RS\\\" 👋\"}")
                                           << "राहुल \"RS\" 👋";
        QTest::newRow("time kept as text") << "conversation.lastMessageTime" << QByteArray(R"({"last_message_time":"5m ago"})") << "5m ago";

        // Account.
        QTest::newRow("account unwrapped once") << "account.phoneNumber"
                                                << QByteArray(R"({"data":{"phone_number":"+91 98"}})") << "+91 98";
        QTest::newRow("account ready as text") << "account.isReady" << QByteArray(R"({"is_ready":"true"})") << "false";
        QTest::newRow("account null unread") << "account.unreadCount" << QByteArray(R"({"unread_count":null})") << "0";
        // A top-level list is not an error for the account: the phone number is just empty.
        QTest::newRow("account of a list") << "account.phoneNumber" << QByteArray("[1]") << "";
        // Unlike the conversation name, the account's text fields throw on a wrong type. The
        // isReady rows below only trigger that read, and any field of the record would fail the
        // same way.
        QTest::newRow("account number not text") << "account.phoneNumber" << QByteArray(R"({"phone_number":9198})") << "!";
        QTest::newRow("account health not text") << "account.isReady" << QByteArray(R"({"health_status":1})") << "!";
        QTest::newRow("account id not text") << "account.isReady" << QByteArray(R"({"phone_number_id":123})") << "!";
        QTest::newRow("account waba not text") << "account.isReady" << QByteArray(R"({"waba_id":{}})") << "!";
        // The same text "3" that a conversation reads as 0 makes the account record unreadable.
        QTest::newRow("account unread as text") << "account.unreadCount" << QByteArray(R"({"unread_count":"3"})") << "!";

        // Chat data.
        QTest::newRow("chat inner data") << "chat.messages"
                                         << QByteArray(R"({"data":{"contact":{"name":"A"},"messages":[{"uid":"m1"}]}})") << "m1/sent";
        // Only one "data" level is unwrapped. The inner contact is never reached, so the name
        // falls back to "Contact" and, in the next row, the messages list is empty.
        QTest::newRow("chat nested twice") << "chat.name"
                                           << QByteArray(R"({"data":{"data":{"contact":{"name":"A"}}}})") << "Contact";
        QTest::newRow("chat nested twice, messages") << "chat.messages"
                                                     << QByteArray(R"({"data":{"data":{"messages":[{}]}}})") << "";
        // A message that is not an object still yields a record, with an empty uid and status
        // "sent".
        QTest::newRow("message that is a number") << "chat.messages" << QByteArray(R"({"messages":[7,{"uid":"b","status":"read"}]})") << "/sent,b/read";
        // Each tag becomes text: 1 → "1", true → "true", null → "".
        QTest::newRow("tags in text form") << "chat.tags" << withContact(R"({"tags":[1,"vip",true,null]})") << "1|vip|true|";
        QTest::newRow("default country") << "chat.country" << withContact("{}") << "India (+91)";
        QTest::newRow("operator as agent") << "chat.assignedAgent" << withContact(R"({"operator_name":"Priya"})") << "Priya";
        // One bad waveform in any message makes the whole chat unreadable, even when the field
        // read is only the name.
        QTest::newRow("waveform text anywhere") << "chat.name"
                                                << QByteArray(R"({"messages":[{},{"waveform_samples":[0.1,"x"]}]})") << "!";

        // The window rule; now is 2026-01-15 12:00 UTC, 07:00 in New York.
        QTest::newRow("flag null, no times") << "chat.window" << withContact(R"({"is_window_open":null,"window_hours_remaining":7,"last_customer_message_at":"2026-01-15T11:30:00Z"})") << "false/7";
        QTest::newRow("flag true") << "chat.window" << withContact(R"({"is_window_open":true,"window_hours_remaining":5})") << "true/5";
        QTest::newRow("flag as text") << "chat.window" << withContact(R"({"is_window_open":"true","window_hours_remaining":5})") << "false/5";
        // Hours given as text are not read and become 0, while the flag is still honoured.
        QTest::newRow("hours as text") << "chat.window" << withContact(R"({"is_window_open":true,"window_hours_remaining":"5"})") << "true/0";
        // The window is 24 h from the customer's message. 11:30Z leaves 23.5 h, and the hours are
        // rounded up to 24.
        QTest::newRow("30 minutes") << "chat.window" << withContact(R"({"last_customer_message_at":"2026-01-15T11:30:00Z"})") << "true/24";
        // A message at 12:01Z on the 14th leaves 1 minute, which still rounds up to 1 hour.
        QTest::newRow("23 h 59 min") << "chat.window" << withContact(R"({"last_customer_message_at":"2026-01-14T12:01:00Z"})") << "true/1";
        // At exactly 24 h the window is closed, and the service's hours (3) are reported with the
        // false flag.
        QTest::newRow("exactly 24 h") << "chat.window" << withContact(R"({"last_customer_message_at":"2026-01-14T12:00:00Z","window_hours_remaining":3})") << "false/3";
        // A time after now does not open the window; the result falls back to the service's
        // values.
        QTest::newRow("10 min ahead") << "chat.window" << withContact(R"({"last_customer_message_at":"2026-01-15T12:10:00Z","window_hours_remaining":3})") << "false/3";
        // The zone-less 06:30 is New York time, which is 11:30Z, so 30 minutes have passed → 24.
        QTest::newRow("zone-less is local") << "chat.window" << withContact(R"({"last_customer_message_at":"2026-01-15 06:30:00"})") << "true/24";
        // 01:30 local is 06:30Z, which leaves 18.5 h → 19. The fraction of a second is accepted.
        QTest::newRow("zone-less with T and fraction") << "chat.window" << withContact(R"({"last_customer_message_at":"2026-01-15T01:30:00.123456"})") << "true/19";
        // 06 local is 11:00Z; one hour has passed → 23.
        QTest::newRow("hour only") << "chat.window" << withContact(R"({"last_customer_message_at":"2026-01-15T06"})") << "true/23";
        // 17:00+05:30 is 11:30Z → 24.
        QTest::newRow("numeric offset") << "chat.window" << withContact(R"({"last_customer_message_at":"2026-01-15T17:00:00+05:30"})") << "true/24";
        // 07:00-0300 is 10:00Z; two hours have passed → 22.
        QTest::newRow("offset without colon") << "chat.window" << withContact(R"({"last_customer_message_at":"2026-01-15T07:00:00-0300"})") << "true/22";
        // Local midnight is 05:00Z; seven hours have passed → 17.
        QTest::newRow("date alone is local midnight") << "chat.window" << withContact(R"({"last_customer_message_at":"2026-01-15"})") << "true/17";
        // A null customer time falls through to last_message_at: 10:00Z leaves 22 h.
        QTest::newRow("last message as fallback") << "chat.window" << withContact(R"({"last_customer_message_at":null,"last_message_at":"2026-01-15T10:00:00Z"})") << "true/22";
        QTest::newRow("unreadable time") << "chat.window" << withContact(R"({"last_customer_message_at":"yesterday","window_hours_remaining":2})") << "false/2";
        // February 30 is refused, and with no hours key the result is 0.
        QTest::newRow("impossible date") << "chat.window" << withContact(R"({"last_customer_message_at":"2026-02-30T10:00:00Z"})") << "false/0";

        // Messages.
        QTest::newRow("time in the workspace zone") << "message.timeFormatted"
                                                    << QByteArray(R"({"messaged_at":"2026-01-15T06:30:00Z","time_formatted":"9:99"})") << "12:00 PM";
        // An unreadable messaged_at leaves the service's own formatted time in place.
        QTest::newRow("word as time") << "message.timeFormatted"
                                      << QByteArray(R"({"messaged_at":"soon","time_formatted":"10:15 AM"})") << "10:15 AM";
        // A time_formatted that parses as an ISO time is itself converted to the workspace zone.
        QTest::newRow("formatted time alone") << "message.timeFormatted"
                                              << QByteArray(R"({"time_formatted":"2026-01-15T06:30:00Z"})") << "12:00 PM";
        QTest::newRow("no time") << "message.timeFormatted" << QByteArray("{}") << "";
        // 12.5 is not an integer, so duration_seconds is skipped and the integer duration 12 is
        // used.
        QTest::newRow("fractional duration") << "message.durationSeconds"
                                             << QByteArray(R"({"duration_seconds":12.5,"duration":12})") << "12";
        // Neither the text "12" nor the float 12.0 counts as an integer, so the result is empty.
        QTest::newRow("no integer duration") << "message.durationSeconds"
                                             << QByteArray(R"({"duration_seconds":"12","duration":12.0})") << "<none>";
        QTest::newRow("waveform numbers") << "message.waveformSamples"
                                          << QByteArray(R"({"waveform_samples":[0.2,1,0.5]})") << "0.2,1,0.5";
        // A non-list waveform gives an empty list, but text inside a list makes the message
        // unreadable.
        QTest::newRow("waveform not a list") << "message.waveformSamples" << QByteArray(R"({"waveform_samples":"0.2"})") << "";
        QTest::newRow("waveform with text") << "message.waveformSamples" << QByteArray(R"({"waveform_samples":[0.2,"x"]})") << "!";
        QTest::newRow("message id fallback") << "message.wamid" << QByteArray(R"({"message_id":"wamid.X"})") << "wamid.X";
        QTest::newRow("file size text form") << "message.fileSize" << QByteArray(R"({"file_size":2048})") << "2048";
        // is_incoming is a strict boolean like the other flags; 1 reads as false.
        QTest::newRow("incoming as 1") << "message.isIncoming" << QByteArray(R"({"is_incoming":1})") << "false";
        QTest::newRow("reactions text form") << "message.reactions" << QByteArray(R"({"reactions":["👍",2]})") << "👍|2";
    }
    // Runs one row. Only std::runtime_error becomes "!", so any other exception fails the test
    // instead of matching.
    void readers()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        // Catches a misspelled field name in the data table before value() would hand back an
        // empty std::function.
        QVERIFY(fields().contains(field));
        const Json input = Json::parse(json.toStdString());
        QString actual;
        try {
            actual = fields().value(field)(input);
        } catch (const std::runtime_error&) {
            actual = QStringLiteral("!");
        }
        QCOMPARE(actual, expected);
    }

    // A message's texts are read into one block: each field still reads its own text, and
    // changing one (or a copy's) leaves the others as they were.
    void fieldsChangeAlone()
    {
        // The message starts with a byte-order mark, the wamid holds an escaped NUL, and the file
        // name holds an escaped quote. These check that each field keeps its exact characters.
        const QByteArray text = "{\"uid\":\"m1\",\"message\":\"\\ufeffनमस्ते 👋\",\"wamid\":\"w\\u0000id\","
                                "\"file_name\":\"in\\\"voice.pdf\",\"error_message\":\"Failed\","
                                "\"messaged_at\":\"2026-01-15T10:00:00Z\"}";
        const std::optional<cjson::Document> document = cjson::Document::parse(text);
        QVERIFY(document);
        // The record is read from the parsed document's root. The copy below is taken before any
        // change, so it has to stay independent of m.
        WhatsAppMessage m = WhatsAppMessage::fromJson(document->root());
        const WhatsAppMessage copy = m;
        m.message.append(QStringLiteral(" and more"));
        m.fileName->replace(0, 2, QStringLiteral("out"));
        m.errorMessage->clear();
        // The cast gives both pointers the same type, which the braced list needs to deduce a
        // single element type.
        for (const WhatsAppMessage* seen : {static_cast<const WhatsAppMessage*>(&m), &copy}) {
            QCOMPARE(seen->uid, QStringLiteral("m1"));
            // The NUL stays inside the string instead of ending it.
            QCOMPARE(seen->wamid, QString(QStringLiteral("w") + QChar(0) + QStringLiteral("id")));
            QCOMPARE(seen->messagedAt, QStringLiteral("2026-01-15T10:00:00Z"));
            // 10:00Z is 15:30 in the workspace zone, shown as "03:30 PM".
            QCOMPARE(seen->timeFormatted.text(), QStringLiteral("03:30 PM"));
        }
        QCOMPARE(m.message, QString(QChar(0xFEFF) + QStringLiteral("नमस्ते 👋 and more")));
        QCOMPARE(copy.message, QString(QChar(0xFEFF) + QStringLiteral("नमस्ते 👋")));
        // fileName is optional; it is compared against a plain string and shows the edit only on
        // m.
        QCOMPARE(m.fileName, QStringLiteral("out\"voice.pdf"));
        QCOMPARE(copy.fileName, QStringLiteral("in\"voice.pdf"));
        QCOMPARE(m.errorMessage, QString());
        QCOMPARE(copy.errorMessage, QStringLiteral("Failed"));
    }

    // Each text is one that the zone-less parser must refuse: a dangling T, a one-digit month,
    // hour 25, minute 61, a one-digit offset, offset +24:00, a day-first date, and a Z after a
    // date alone.
    void timesTheWindowRuleRefuses_data()
    {
        QTest::addColumn<QString>("text");
        const QStringList refused{QString(), QStringLiteral("2026-01-15T"), QStringLiteral("2026-1-15"),
                                  QStringLiteral("2026-01-15T25:00"), QStringLiteral("2026-01-15T10:61"),
                                  QStringLiteral("2026-01-15T10:00+2"), QStringLiteral("2026-01-15T10:00:00+24:00"),
                                  QStringLiteral("15/01/2026"), QStringLiteral("2026-01-15Z")};
        // The empty input gets the row name "empty" so that it shows up readably in the test
        // output.
        for (const QString& t : refused)
            QTest::newRow(qPrintable(t.isEmpty() ? QStringLiteral("empty") : t)) << t;
    }
    void timesTheWindowRuleRefuses()
    {
        QFETCH(QString, text);
        // A refused text gives an empty result, and the window rule then falls back as in the
        // unreadable-time rows.
        QVERIFY(!isotime::parseLocalByDefault(text));
    }
};

// QTest main without a GUI application; the tests need only an event loop.
QTEST_GUILESS_MAIN(TestWhatsAppRecords)
#include "tst_whatsapprecords.moc"
