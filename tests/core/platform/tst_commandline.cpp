/*
 * Checks the Windows argument quoting against the shared case table and against a few whole
 * command lines. quoting_data turns each table entry into a named row, and quoting runs once per
 * row, comparing quoteWindowsArgument's output byte for byte. wholeLine checks that
 * windowsCommandLine quotes the program, joins the quoted arguments with single spaces, and
 * returns an empty result for an empty program name.
 */
#include "core/platform/CommandLine.h"

#include "commandline_cases.h"

#include <QtTest>

using namespace platform;

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void quoting_data();
    void quoting();
    void wholeLine();
};

void TestCommandLine::quoting_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("quoted");
    for (const auto& c : commandLineCases)
        QTest::newRow(c.name) << QByteArray::fromStdString(c.argument) << QByteArray::fromStdString(c.quoted);
}

void TestCommandLine::quoting()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, quoted);
    QCOMPARE(QByteArray::fromStdString(quoteWindowsArgument(argument.toStdString())), quoted);
}

void TestCommandLine::wholeLine()
{
    const auto line = [](std::string_view program, const std::vector<std::string>& arguments) {
        return QByteArray::fromStdString(windowsCommandLine(program, arguments));
    };
    const QByteArray setup = "C:\\Program Files\\App\\setup.exe";
    // The trailing backslash of the directory switch is doubled so that it does not escape the
    // closing quote, and the empty argument becomes a pair of quotes.
    QCOMPARE(line(setup.toStdString(), {"/SILENT", "/DIR=C:\\A B\\", ""}),
             "\"" + setup + "\" /SILENT \"/DIR=C:\\A B\\\\\" \"\"");
    // Even a program path without spaces comes back quoted, and an empty argument list adds no
    // trailing space.
    QCOMPARE(line("C:\\a.exe", {}), QByteArray("\"C:\\a.exe\""));
    // The program name is read without escapes, so a quote in it could never be passed.
    QCOMPARE(line("C:\\a\"b.exe", {"x"}), QByteArray());
    QCOMPARE(line("", {"x"}), QByteArray());
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
