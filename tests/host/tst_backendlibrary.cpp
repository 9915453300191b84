// A plug-in's back-end library, loaded on the first call of its channel: every call goes to
// it once loaded, and when it cannot be used every call fails with the reason, while the
// library is looked for once.
#include "runtime/BackendLibrary.h"

#include <QtTest>

namespace {
// Stands for a function of the plug-in: its folder (the test programs') is searched.
void besideMe() {}

QList<runtime::ChannelResult> callTwice(const runtime::ChannelHandler& handler)
{
    QList<runtime::ChannelResult> results;
    for (int i = 0; i < 2; ++i)
        handler(QStringLiteral("create"), {}, [&](const runtime::ChannelResult& r) { results << r; });
    return results;
}
}  // namespace

class BackendLibraryTest : public QObject {
    Q_OBJECT
private slots:
    void unusableLibrariesFailEveryCall_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such library") << "no_such_backend" << "CorvaniAudioPlaybackBackend" << "no_such_backend";
        // The host tests' stand-in application sits beside the test programs.
        QTest::newRow("no such export") << QFileInfo(QStringLiteral(CORVANI_TEST_APP)).completeBaseName().mid(3)
                                        << "CorvaniAudioPlaybackBackend" << "has no CorvaniAudioPlaybackBackend";
    }
    void unusableLibrariesFailEveryCall()
    {
        QFETCH(QString, library);
        QFETCH(QString, symbol);
        QFETCH(QString, reason);
        const QByteArray name = symbol.toLatin1();
        const runtime::ChannelHandler handler =
            runtime::backendHandler(library, name.constData(), reinterpret_cast<const void*>(&besideMe));
        // Said once, when the library is first looked for.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(reason)));
        const QList<runtime::ChannelResult> results = callTwice(handler);
        QCOMPARE(results.size(), 2);
        for (const runtime::ChannelResult& r : results) {
            QVERIFY2(r.error.startsWith(QLatin1String("Audio is not available: ")), qPrintable(r.error));
            QVERIFY2(r.error.contains(reason), qPrintable(r.error));
            QVERIFY(!r.notImplemented);
        }
    }

    // The real playback back-end beside the plug-ins and the runtime: calls reach it (an
    // unknown handle is its own answer, not the loader's).
    void callsReachTheLoadedLibrary()
    {
        const auto inTheRuntime = reinterpret_cast<const void*>(&runtime::ChannelRegistry::invoke);
        const runtime::ChannelHandler handler = runtime::backendHandler(
            QStringLiteral("audio_playback_backend"), "CorvaniAudioPlaybackBackend", inTheRuntime);
        QList<runtime::ChannelResult> results;
        for (int i = 0; i < 2; ++i)
            handler(QStringLiteral("pause"), QVariantMap{{QStringLiteral("handle"), 999}},
                    [&](const runtime::ChannelResult& r) { results << r; });
        QCOMPARE(results.size(), 2);
        for (const runtime::ChannelResult& r : results)
            QCOMPARE(r.error, QStringLiteral("Unknown player handle"));
    }
};

QTEST_GUILESS_MAIN(BackendLibraryTest)
#include "tst_backendlibrary.moc"
