#pragma once
// Record texts as another client may send them, half a surrogate pair written as an escape among
// them, and the text a screen shows for each: the half as U+FFFD, a whole pair as its character.
#include <QByteArray>
#include <QString>
#include <QTest>

// Adds the columns "escaped" (JSON text, without quotes) and "shown" and one row a case.
inline void addHalfSurrogateRows()
{
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lone high") << QByteArray("Bad \\ud800 one") << QStringLiteral("Bad \uFFFD one");
    QTest::newRow("lone low") << QByteArray("Bad \\udc00 one") << QStringLiteral("Bad \uFFFD one");
    QTest::newRow("high then a non-low") << QByteArray("Bad \\ud83d\\u0041") << QStringLiteral("Bad \uFFFDA");
    QTest::newRow("high at the end") << QByteArray("Bad \\ud800") << QStringLiteral("Bad \uFFFD");
    QTest::newRow("whole pair") << QByteArray("Good \\ud83d\\ude00") << QStringLiteral("Good 😀");
}
