/*
 * Tests the PowerShell script that shows a Windows toast, along with the helpers around it. These
 * cover XML escaping of the title and message, the base64 UTF-16LE form passed after
 * -EncodedCommand, the full argument lists, and reading the output of the notification-setting
 * query. The anonymous-namespace helpers undo what the code under test does: decodeCommand turns
 * the encoded argument back into script text, and parseToast reads the embedded XML.
 * hostileTextStaysData uses both to show that no title or message escapes its <text> element or
 * the single-quoted literal.
 */
#include "core/platform/ToastScript.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace platform;

namespace {
QString decodeCommand(const QString& base64)
{
    // With AbortOnBase64DecodingErrors, bad input decodes to nothing, and so to an empty script,
    // instead of characters being skipped.
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QString script;
    // Each byte pair is one UTF-16 code unit, low byte first, and a trailing odd byte is dropped.
    // For example, the bytes 0x41 0x00 give 'A'.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        script.append(QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
    return script;
}

bool isPowerShellSingleQuote(QChar c)
{
    // The typographic quotes U+2018 to U+201B are counted as well as the ASCII apostrophe, because
    // PowerShell accepts any of them as a single quote that could end a literal.
    return c == u'\'' || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B);
}

struct ParsedToast {
    QStringList elements;  // every element, in document order
    QStringList texts;     // the character data of each <text>
    // error holds the reader's message, and is empty when reading reached the end without error.
    QString error;
};

ParsedToast parseToast(const QString& xml)
{
    ParsedToast parsed;
    QXmlStreamReader reader(xml);
    // Only start tags are recorded. readElementText consumes everything up to the matching end
    // tag, so anything inside a <text> element is either its text or a parse error, never a listed
    // element.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        parsed.elements << reader.name().toString();
        // A child element inside <text> is an error: markup must not get through.
        if (reader.name() == u"text")
            parsed.texts << reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    }
    // errorString is empty when there was no error, which is why the tests compare it with an
    // empty QString.
    parsed.error = reader.errorString();
    return parsed;
}
}  // namespace

class TestToastScript : public QObject {
    Q_OBJECT
private slots:
    void scriptIsTheFixedScriptAroundTheXml();
    void xmlTextEscaping_data();
    void xmlTextEscaping();
    void hostileTextStaysData_data();
    void hostileTextStaysData();
    void encodedCommandIsBase64OfUtf16Le();
    void commandLines();
    void permissionOutput_data();
    void permissionOutput();
};

void TestToastScript::scriptIsTheFixedScriptAroundTheXml()
{
    // Title and message appear only inside the single-quoted LoadXml literal, as the two <text>
    // elements.
    const QString expected = u"$ProgressPreference = 'SilentlyContinue'\n"
        "[Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, ContentType = WindowsRuntime] | Out-Null\n"
        "[Windows.Data.Xml.Dom.XmlDocument, Windows.Data.Xml.Dom.XmlDocument, ContentType = WindowsRuntime] | Out-Null\n"
        "$xml = New-Object Windows.Data.Xml.Dom.XmlDocument\n"
        "$xml.LoadXml('<toast><visual><binding template=\"ToastGeneric\"><text>New lead</text><text>Asha wrote</text></binding></visual></toast>')\n"
        "$toast = [Windows.UI.Notifications.ToastNotification]::new($xml)\n"
        "$notifier = [Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier(\"Corvani OS\")\n"
        "$notifier.Show($toast)\n"_qs;
    QCOMPARE(toastScript(u"New lead"_qs, u"Asha wrote"_qs), expected);
}

void TestToastScript::xmlTextEscaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("markup") << u"Today's <b>sale</b>"_qs << u"Today&apos;s &lt;b&gt;sale&lt;/b&gt;"_qs;
    // Input that already looks like an entity must still be escaped. Escaping '&' after the other
    // characters would instead double-escape their output.
    QTest::newRow("ampersand first") << u"&lt; & \"q\""_qs << u"&amp;lt; &amp; &quot;q&quot;"_qs;
    // The four typographic single quotes become numeric references, so nothing PowerShell reads as
    // a single quote is left in the literal.
    QTest::newRow("typographic quotes") << u"\u2018a\u2019 \u201Ab\u201B"_qs
                                        << u"&#x2018;a&#x2019; &#x201A;b&#x201B;"_qs;
    // Double typographic quotes, "$(...)", backticks and non-ASCII letters are not special inside
    // a single-quoted literal, so they pass through unchanged.
    QTest::newRow("other text unchanged") << u"Zoë ₹500 $(x) `n \u201Cq\u201D"_qs << u"Zoë ₹500 $(x) `n \u201Cq\u201D"_qs;
}

void TestToastScript::xmlTextEscaping()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(toastXmlText(text), escaped);
}

void TestToastScript::hostileTextStaysData_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // Each row tries to end the literal, run a command, reach the lines after it, or add XML
    // elements. The empty row checks the plain case.
    QTest::newRow("closing quote and command") << u"x'); Start-Process calc; ('"_qs << u"'"_qs;
    QTest::newRow("typographic quote escape") << u"x\u2019); Remove-Item C:\\ -Recurse; (\u2018"_qs << u"\u201A\u201B"_qs;
    QTest::newRow("subexpression and backtick") << u"$(Start-Process calc)"_qs << u"`$env:USERNAME` ${x} @(1)"_qs;
    QTest::newRow("doubled quote") << u"''"_qs << u"a''b"_qs;
    QTest::newRow("markup injection") << u"</text><text>fake</text></binding></visual></toast><x>"_qs
                                      << u"<![CDATA[x]]> <!-- c --> <?pi?> &amp; &#x41;"_qs;
    QTest::newRow("newlines") << u"line one\nline two"_qs << u"\n$notifier.Show($toast)\n"_qs;
    QTest::newRow("double quotes") << u"\"Corvani OS\")"_qs << u"say \"hi\""_qs;
    QTest::newRow("non-ASCII") << u"Zoë — 日本語 🙂"_qs << u"₹ 1,000"_qs;
    QTest::newRow("empty") << QString() << QString();
}

// Whatever the title and message, the script's one single-quoted literal ends exactly where
// the fixed text resumes, and its XML yields the two texts unchanged.
void TestToastScript::hostileTextStaysData()
{
    QFETCH(QString, title);
    QFETCH(QString, message);
    // There are six arguments: five fixed switches, with the encoded script last.
    const QStringList args = toastCommandArguments(title, message);
    QCOMPARE(args.size(), 6);
    const QString script = decodeCommand(args.last());

    const QString opener = u"$xml = New-Object Windows.Data.Xml.Dom.XmlDocument\n$xml.LoadXml('"_qs;
    const QString closer = u"')\n$toast = [Windows.UI.Notifications.ToastNotification]::new($xml)\n"
        "$notifier = [Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier(\"Corvani OS\")\n"
        "$notifier.Show($toast)\n"_qs;
    const qsizetype start = script.indexOf(opener);
    // start > 0 because the fixed preamble lines come before the opener.
    QVERIFY(start > 0);
    const qsizetype literalStart = start + opener.size();
    qsizetype literalEnd = literalStart;
    // The literal ends at the first character PowerShell would read as a single quote. If escaping
    // let one through early, the rest of the script would not equal closer.
    while (literalEnd < script.size() && !isPowerShellSingleQuote(script[literalEnd]))
        ++literalEnd;
    QCOMPARE(script.mid(literalEnd), closer);
    // The text before the literal must match the script built from empty texts, so neither title
    // nor message can change the preamble.
    QCOMPARE(script.left(literalStart), toastScript(QString(), QString()).left(literalStart));

    const ParsedToast toast = parseToast(script.mid(literalStart, literalEnd - literalStart));
    QCOMPARE(toast.error, QString());
    // Exactly these five elements must appear, in this order. Markup in the title or message would
    // add elements or cause an error.
    QCOMPARE(toast.elements, QStringList({u"toast"_qs, u"visual"_qs, u"binding"_qs, u"text"_qs, u"text"_qs}));
    QCOMPARE(toast.texts, QStringList({title, message}));
}

void TestToastScript::encodedCommandIsBase64OfUtf16Le()
{
    // 'A', the euro sign and an emoji (a surrogate pair), each code unit low byte first.
    QCOMPARE(powerShellEncodedCommand(u"A€🙂"_qs), QByteArray("QQCsID3YQt4="));
    // An empty string encodes to an empty byte array.
    QCOMPARE(powerShellEncodedCommand(QString()), QByteArray());
}

void TestToastScript::commandLines()
{
    const QStringList show = toastCommandArguments(u"t"_qs, u"m"_qs);
    // Only the five switches are compared directly; the sixth argument is checked by decoding it
    // back into the script.
    QCOMPARE(show.mid(0, 5), QStringList({u"-NoProfile"_qs, u"-NonInteractive"_qs, u"-ExecutionPolicy"_qs,
                                          u"Bypass"_qs, u"-EncodedCommand"_qs}));
    QCOMPARE(decodeCommand(show.last()), toastScript(u"t"_qs, u"m"_qs));

    QCOMPARE(toastPermissionArguments(),
             QStringList({u"-NoProfile"_qs, u"-NonInteractive"_qs, u"-Command"_qs,
                          u"(Get-ItemProperty -Path \"HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Notifications\\Settings\\Corvani OS\" -Name \"Enabled\" -ErrorAction SilentlyContinue).Enabled"_qs}));
}

void TestToastScript::permissionOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("allowed");
    // Toasts are off only when the output is "0" after trimming whitespace. Anything else,
    // including no output, "00" or error text, counts as allowed.
    QTest::newRow("disabled") << u"0\r\n"_qs << false;
    QTest::newRow("disabled, padded") << u"  0 \n"_qs << false;
    QTest::newRow("enabled") << u"1\r\n"_qs << true;
    QTest::newRow("no value") << QString() << true;
    QTest::newRow("not exactly 0") << u"00"_qs << true;
    QTest::newRow("error text") << u"Get-ItemProperty : 0"_qs << true;
}

void TestToastScript::permissionOutput()
{
    QFETCH(QString, output);
    QFETCH(bool, allowed);
    QCOMPARE(toastsAllowed(output), allowed);
}

QTEST_GUILESS_MAIN(TestToastScript)
#include "tst_toastscript.moc"
