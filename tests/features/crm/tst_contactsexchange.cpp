// Contacts as text: the export's lines and the reading of pasted lines or a JSON array,
// including a pasted export coming back into the right fields.
#include "features/crm/ContactsExchange.h"

#include <QTest>

using namespace crm::exchange;

// Qt Test case for the crm::exchange text functions; QTest runs each slot once for every row that
// its same-named _data slot adds, and exportText and parseImport meet again in roundTrip.
class TestContactsExchange : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a JSON array of contacts with the export lines expected after kExportHeader
    // and its newline. The lines have six fields in this order: uid, first name, last name, phone,
    // e-mail and creation time. When a contact has no phone_number, its wa_id fills the phone
    // field, as the first row shows with 9198.
    void exportText_data()
    {
        QTest::addColumn<QString>("contacts");
        QTest::addColumn<QString>("lines");  // after the header
        QTest::newRow("comma, wa_id, no e-mail")
            << R"([{"uid": "u1", "first_name": "Ravi, Jr", "last_name": "K", "wa_id": "9198", "email": "r@x.in", "created_at": "2026-01-02T03:04:05Z"},
                   {"uid": "u2", "first_name": "Asha", "phone_number": "+91 98765 43210", "created_at": 17}])"
            << "u1,Ravi  Jr,K,9198,r@x.in,2026-01-02T03:04:05Z\nu2,Asha,,+91 98765 43210,,17\n";
        // A CR LF inside a value becomes two spaces as well, so each contact stays on exactly one
        // line.
        QTest::newRow("line breaks never split a line") << "[{\"uid\": \"u\", \"first_name\": \"A\\r\\nB\"}]" << "u,A  B,,,,\n";
        // A value that begins with =, @, - or a tab, or with + followed by something other than a
        // plain phone number (such as "+1-555"), gets one leading apostrophe.
        QTest::newRow("formulas are guarded") << "[{\"uid\": \"=1+1\", \"first_name\": \"@me\", \"last_name\": \"-x\", \"phone_number\": \"+1-555\", \"email\": \"\\tmail\"}]"
                                              << "'=1+1,'@me,'-x,'+1-555,'\tmail,\n";
        // An empty array gives the header line and its newline only.
        QTest::newRow("none") << "[]" << "";
        // A minus sign before a non-ASCII letter is still guarded. A plus sign followed by
        // Arabic-Indic digits and a space is left alone, like a plus sign followed by ASCII
        // digits.
        QTest::newRow("non-ASCII kept, signs before other digits")
            << R"([{"uid": "u", "first_name": "Élodie", "last_name": "-é", "phone_number": "+٩١ ٩٨", "email": "ü@x.in"}])"
            << "u,Élodie,'-é,+٩١ ٩٨,ü@x.in,\n";
        // Leading double quotes and blanks do not hide a formula sign. The apostrophe goes in
        // front of the whole value, and the quotes and blanks stay.
        QTest::newRow("a formula behind a double quote or blanks")
            << R"([{"uid": "\u0022=1+1\u0022", "first_name": "  @me", "last_name": "\u0022 -x", "email": "\u0022+1\u0022"}])"
            << "'\"=1+1\",'  @me,'\" -x,,'\"+1\",\n";
        // A plus sign with digits and spaces is left unguarded in any column, even after a double
        // quote.
        QTest::newRow("phone numbers stay as they are")
            << R"([{"uid": "u", "first_name": "A", "last_name": "\u0022+91 98765 43210", "phone_number": "+91 98765 43210"}])"
            << "u,A,\"+91 98765 43210,+91 98765 43210,,\n";
        // A value that starts with an apostrophe is guarded only when a formula sign follows its
        // run of apostrophes. Then one more apostrophe is added ("''+x" becomes "'''+x"), while
        // "'A" stays as it is.
        QTest::newRow("an apostrophe before a formula is guarded too") << R"([{"uid": "\u0027=1", "first_name": "\u0027A", "last_name": "\u0027\u0027+x"}])"
                                                                       << "''=1,'A,'''+x,,,\n";
        // Non-string values are written as their JSON text. Here the -5.5 in last_name is guarded,
        // but the -5 in the phone column is not.
        QTest::newRow("numbers and booleans as text") << R"([{"uid": 7, "first_name": true, "last_name": -5.5, "phone_number": -5}])"
                                                      << "7,true,'-5.5,-5,,\n";
    }
    void exportText()
    {
        QFETCH(QString, contacts);
        QFETCH(QString, lines);
        // Compares the whole output, header included, so a missing final newline or an extra blank
        // line fails the row.
        QCOMPARE(crm::exchange::exportText(Json::parse(contacts.toStdString())), kExportHeader + QLatin1Char('\n') + lines);
    }

    // Each row pairs pasted text with the expectation. The expectation is either the JSON array
    // that importBody puts under "contacts", or the error text when it does not start with '['.
    void parseImport_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("contacts");  // JSON array sent, or the error text
        // Text of only blanks and newlines counts as nothing pasted.
        QTest::newRow("blank") << "   \n " << "Please paste contact data to import.";
        // A line that is only the four hinted column names is dropped as a header, which leaves
        // nothing to import.
        QTest::newRow("header only") << "first_name,last_name,phone_number,email" << "No valid contacts could be parsed.";
        // Four fields map by position to first name, last name, phone and e-mail. The e-mail is
        // taken without any format check.
        QTest::newRow("four fields, e-mail unchecked") << "Ravi,Kumar,9198,not-an-email"
                                                       << R"([{"first_name":"Ravi","last_name":"Kumar","phone_number":"9198","email":"not-an-email"}])";
        // One field fills both first_name and phone_number.
        QTest::newRow("phone only") << "9198765432" << R"([{"first_name":"9198765432","last_name":"","phone_number":"9198765432","email":""}])";
        // With two fields, a second field that starts with a plus sign and a digit becomes the
        // phone. Otherwise it becomes the last name and the first field doubles as the phone, as
        // the next row shows.
        QTest::newRow("two fields, plus and digit") << "Ravi,+9198" << R"([{"first_name":"Ravi","last_name":"","phone_number":"+9198","email":""}])";
        QTest::newRow("two fields, a name") << "Ravi,Kumar" << R"([{"first_name":"Ravi","last_name":"Kumar","phone_number":"Ravi","email":""}])";
        // CR LF ends lines, blank lines are skipped, and three fields map to first name, last name
        // and phone.
        QTest::newRow("CRLF and blank lines") << "A,B,1\r\n\r\nC,D,2\r\n" << R"([{"first_name":"A","last_name":"B","phone_number":"1","email":""},{"first_name":"C","last_name":"D","phone_number":"2","email":""}])";
        // An array made only of objects is sent unchanged, extra keys and all.
        QTest::newRow("JSON objects unchanged") << R"([{"first_name":"A","x":[1]},{"phone_number":"2"}])" << R"([{"first_name":"A","x":[1]},{"phone_number":"2"}])";
        // An array with a non-object element is not taken as JSON. Its text is split at commas
        // like any other line.
        QTest::newRow("a number in the array reads as lines") << R"([{"a":1}, 2])" << "[{\"first_name\":\"[{\\\"a\\\":1}\",\"last_name\":\"\",\"phone_number\":\"2]\",\"email\":\"\"}]";
        QTest::newRow("non-ASCII fields") << "Élodie,Núñez,+33 6,é@x.fr"
                                          << R"([{"first_name":"Élodie","last_name":"Núñez","phone_number":"+33 6","email":"é@x.fr"}])";
        // An empty third field counts as no phone, so the first name fills it.
        QTest::newRow("trailing comma") << "A,B," << R"([{"first_name":"A","last_name":"B","phone_number":"A","email":""}])";
        // Outside the export's own layout, leading apostrophes are kept as typed.
        QTest::newRow("an apostrophe that guards nothing stays") << "'Neil,O'Brien,'123"
                                                                 << "[{\"first_name\":\"'Neil\",\"last_name\":\"O'Brien\",\"phone_number\":\"'123\",\"email\":\"\"}]";
        // Under the export's header, a column named twice takes its value from the later one, so
        // "Phone Number" beats phone_number here and gives 2.
        QTest::newRow("a column named twice reads the last") << "UID,first_name,phone_number,Phone Number\nu,A,1,2"
                                                             << R"([{"first_name":"A","last_name":"","phone_number":"2","email":""}])";
        // Only the export's header names columns: every other header is skipped and its lines
        // are read by position.
        QTest::newRow("short header names, by position") << "first_name,last_name,phone,email\nRavi,Kumar,+919876543210,ravi@example.in"
                                                         << R"([{"first_name":"Ravi","last_name":"Kumar","phone_number":"+919876543210","email":"ravi@example.in"}])";
        // The hinted header is skipped, and its two-field line follows the plus-and-digit rule.
        QTest::newRow("hinted header, two fields") << "first_name,last_name,phone_number,email\nRavi,+919876543210"
                                                   << R"([{"first_name":"Ravi","last_name":"","phone_number":"+919876543210","email":""}])";
        // "First_Name" alone is still taken as a header despite its case, and the lines under it
        // are read by position.
        QTest::newRow("first_name alone, by position") << "First_Name\nRavi,Kumar,9198,r@x.in"
                                                       << R"([{"first_name":"Ravi","last_name":"Kumar","phone_number":"9198","email":"r@x.in"}])";
        // A header whose names come in another order is not recognised. It becomes a contact, and
        // the next line is read by position too.
        QTest::newRow("a header of other names is a line") << "email,phone_number,first_name\nr@x.in,9198,Ravi"
                                                           << R"([{"first_name":"email","last_name":"phone_number","phone_number":"first_name","email":""},
                                                                  {"first_name":"r@x.in","last_name":"9198","phone_number":"Ravi","email":""}])";
        // The second, hinted header ends the named reading. Bala's line is then read by position,
        // and e-mail stays empty because that line has only three fields.
        QTest::newRow("a hinted header after the export's ends its naming")
            << "UID,First Name,Last Name,Phone Number,Email,Created At\nu1,Asha,R,91,a@x.in,2026\nfirst_name,last_name\nBala,S,92"
            << R"([{"first_name":"Asha","last_name":"R","phone_number":"91","email":"a@x.in"},{"first_name":"Bala","last_name":"S","phone_number":"92","email":""}])";
        // The apostrophes in "'=x" and "'+1-5" survive because these lines are read by position,
        // not under the export's header.
        QTest::newRow("an apostrophe is kept in lines read by position") << "first_name,last_name\n'=x,B,'+1-5"
                                                                         << R"([{"first_name":"\u0027=x","last_name":"B","phone_number":"\u0027+1-5","email":""}])";
        // A named line that stops early leaves the later columns empty, and the phone then falls
        // back to the first name.
        QTest::newRow("named columns missing from a line") << "uid,first_name,last_name,phone_number,email\nu1,Asha"
                                                           << R"([{"first_name":"Asha","last_name":"","phone_number":"Asha","email":""}])";
        // Under the export's header, exactly one guarding apostrophe is removed ("''=x" becomes
        // "'=x"), while "'A" guarded nothing and stays. u3's empty phone falls back to its first
        // name.
        QTest::newRow("a pasted export comes back by name")
            << "UID,First Name,Last Name,Phone Number,Email,Created At\nu1,Ravi  Jr,K,9198,r@x.in,2026\nu2,'=cmd,,'+1-5,,\nu3,'\"=1+1\",''=x,,'A,\n"
            << R"([{"first_name":"Ravi  Jr","last_name":"K","phone_number":"9198","email":"r@x.in"},{"first_name":"=cmd","last_name":"","phone_number":"+1-5","email":""},
                  {"first_name":"\u0022=1+1\u0022","last_name":"\u0027=x","phone_number":"\u0022=1+1\u0022","email":"\u0027A"}])";
    }
    void parseImport()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, contacts);
        const ImportResult result = crm::exchange::parseImport(pasted);
        // An expectation that does not begin with '[' is an error message, and a failed parse must
        // then return no contacts.
        if (!contacts.startsWith(QLatin1Char('['))) {
            QCOMPARE(result.error, contacts);
            QVERIFY(result.contacts.empty());
            return;
        }
        QVERIFY(result.error.isEmpty());
        // Compares through importBody, so the check covers the body that is sent, not only the
        // parsed records.
        QCOMPARE(importBody(result.contacts)["contacts"], Json::parse(contacts.toStdString()));
    }

    // The export read back gives each contact's own fields.
    void roundTrip()
    {
        // Contact a tests commas and a phone with spaces. Contact b has a formula name, only a
        // wa_id and a null e-mail. Contact c's quotes and apostrophes come back unchanged only if
        // the guarding is undone exactly.
        const Json seed = Json::parse(R"([{"uid":"a","first_name":"Ravi, Jr","last_name":"K","phone_number":"+91 98765 43210","email":"r@x.in"},
                                          {"uid":"b","first_name":"=A1*2","wa_id":"9198","email":null},
                                          {"uid":"c","first_name":"\u0022=1+1\u0022","last_name":"\u0027=x","phone_number":"\u0022 -2+3","email":"\u0027\u0027@y"}])");
        // Exports the seed and parses that text back, header included, so the named-column path is
        // what gets read.
        const ImportResult back = crm::exchange::parseImport(crm::exchange::exportText(seed));
        QCOMPARE(back.contacts.size(), size_t(3));
        // The third contact must return field for field, because the apostrophe guards are removed
        // again.
        for (const char* key : {"first_name", "last_name", "phone_number", "email"})
            QCOMPARE(back.contacts[2][key], seed[2][key]);
        // The comma turned into two spaces on export, and that change is not reversed on import.
        QCOMPARE(back.contacts[0]["first_name"], Json("Ravi  Jr"));
        QCOMPARE(back.contacts[0]["phone_number"], Json("+91 98765 43210"));
        QCOMPARE(back.contacts[1]["first_name"], Json("=A1*2"));
        // The wa_id comes back as the phone, and the null e-mail comes back as an empty string.
        QCOMPARE(back.contacts[1]["phone_number"], Json("9198"));
        QCOMPARE(back.contacts[1]["email"], Json(""));
    }
};

// Creates the application and runs every private slot. The moc include is needed because a
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestContactsExchange)
#include "tst_contactsexchange.moc"
