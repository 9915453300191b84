// The Linux program itself: loads the application library from data/, hands it every
// argument, shows its window on the first frame and exits with the documented codes.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs the program as a separate process with the settings from env(), waits up to
// kEventWaitMs for it to end on its own, then checks its exit code and what it wrote to standard
// error.
class HostTest : public QObject {
    Q_OBJECT
    const QString binDir = QStringLiteral(CORVANI_BIN_DIR);

    // Starts from this process's own environment so that paths and library settings carry over.
    // The offscreen platform needs no display. Every test here waits for the program to finish by
    // itself under these settings.
    QProcessEnvironment env() const
    {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("CORVANI_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        // The client must not find a real service while it starts.
        e.insert(QStringLiteral("XDG_DATA_HOME"), QDir::tempPath() + QStringLiteral("/corvani-host-test"));
        return e;
    }

    // The program copied into `dir`, with `library` (if any) as its data/libapp.so.
    static QString install(const QTemporaryDir& dir, const QString& library)
    {
        // The copy is named CorvaniOS inside the temporary folder, so the data/ folder made next
        // to it is the one this copy gets.
        const QString program = dir.filePath(QStringLiteral("CorvaniOS"));
        // An empty string on any failed copy tells the caller to stop. QFile::copy also fails when
        // the target already exists, which a fresh QTemporaryDir rules out.
        if (!QFile::copy(QStringLiteral(CORVANI_BIN_DIR "/CorvaniOS"), program))
            return {};
        // Makes sure the owner can read and run the copy before it is started.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        // With an empty library no data/ folder is made at all, which is the "no application
        // library" row of noViewExitsWithOne.
        if (!library.isEmpty()) {
            QDir(dir.path()).mkpath(QStringLiteral("data"));
            if (!QFile::copy(library, dir.filePath(QStringLiteral("data/libapp.so"))))
                return {};
        }
        return program;
    }

    // What the stand-in application wrote as lines "<what> [<value>]", in order.
    static QList<QByteArray> reported(const QByteArray& output, const QByteArray& what)
    {
        QList<QByteArray> values;
        // For what = "argument", the line "argument [6162]" yields "6162": the prefix and the
        // closing bracket are cut off. Lines with another prefix, or without the closing bracket,
        // are skipped.
        const QByteArray start = what + " [";
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith(start) && line.endsWith(']'))
                values.append(line.mid(start.size(), line.size() - start.size() - 1));
        return values;
    }

private slots:
    // Runs the built program in place, passing one argument that holds a space. Exit code 0
    // together with first-frame-ms on standard error means a frame was reached.
    void showsFirstFrameAndExitsCleanly()
    {
        QProcess host;
        host.setProcessEnvironment(env());
        host.start(binDir + QStringLiteral("/CorvaniOS"), {QStringLiteral("--flag"), QStringLiteral("a b")});
        // waitForFinished returns false on timeout, so a program that never ends fails the test
        // instead of hanging it.
        QVERIFY(host.waitForFinished(kEventWaitMs));
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
        QVERIFY(host.readAllStandardError().contains("first-frame-ms"));
    }

    void everyArgumentReachesTheApplication_data()
    {
        // Each row gives the bytes handed to the program and the bytes the application must
        // report, in the same positions.
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QList<QByteArray>>("received");
        QTest::newRow("Qt's own options are the application's")
            << QList<QByteArray>{"-style", "fusion", "a b"} << QList<QByteArray>{"-style", "fusion", "a b"};
        // The empty argument must keep its place, so both lists have the same length.
        QTest::newRow("-platform and an empty one") << QList<QByteArray>{"-platform", "xcb", ""}
                                                    << QList<QByteArray>{"-platform", "xcb", ""};
        // 0xE9 on its own is not valid UTF-8, so that argument arrives empty while its neighbours
        // keep their places.
        QTest::newRow("invalid UTF-8 becomes empty in place")
            << QList<QByteArray>{"one", "caf\xE9", "three"} << QList<QByteArray>{"one", "", "three"};
    }

    void everyArgumentReachesTheApplication()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QList<QByteArray>, received);
        QTemporaryDir dir;
        const QString program = install(dir, QStringLiteral(CORVANI_TEST_APP));
        QVERIFY(!program.isEmpty());
        // The shell hands the bytes over as they are (octal escapes), invalid UTF-8 included.
        QString line = QStringLiteral("p=\"$0\"; set --");
        for (const QByteArray& argument : arguments) {
            QString octal;
            for (const char c : argument)
                octal += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
            line += QStringLiteral(" \"$(printf '%1')\"").arg(octal);
        }
        line += QStringLiteral("; exec \"$p\" \"$@\"");
        QProcess host;
        host.setProcessEnvironment(env());
        // The third argument to sh -c becomes $0 inside the script.
        host.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line, program});
        QVERIFY(host.waitForFinished(kEventWaitMs));
        QCOMPARE(host.exitCode(), 0);
        QList<QByteArray> seen;
        // Each reported argument is hex-encoded, so empty and invalid ones still fit the one-line
        // format and can be decoded back exactly.
        for (const QByteArray& hex : reported(host.readAllStandardError(), "argument"))
            seen.append(QByteArray::fromHex(hex));
        QCOMPARE(seen, received);
    }

    // The plug-ins are bound at start; the platform's media stack is not, until a voice note
    // is first recorded or played.
    void noMediaStackBeforeTheFirstVoiceNote()
    {
        QTemporaryDir dir;
        const QString program = install(dir, QStringLiteral(CORVANI_TEST_APP));
        QVERIFY(!program.isEmpty());
        QProcess host;
        auto e = env();
        // The reported "library" lines are read as the names of the libraries that were loaded.
        e.insert(QStringLiteral("CORVANI_TEST_APP"), QStringLiteral("libraries"));
        host.setProcessEnvironment(e);
        host.start(program, {});
        QVERIFY(host.waitForFinished(kEventWaitMs));
        QCOMPARE(host.exitCode(), 0);
        QStringList libraries;
        for (const QByteArray& library : reported(host.readAllStandardError(), "library"))
            libraries << QString::fromLocal8Bit(library);
        for (const char* bound : {"libaudio_playback_plugin.so", "libaudio_recording_plugin.so",
                                  "libprotected_storage_plugin.so", "libcorvani_runtime.so"})
            QVERIFY2(libraries.contains(QLatin1String(bound)), bound);
        // Any name starting with libQt6Multimedia, libgst or libpulse, or matching lib
        // audio_*_backend, counts as part of the media stack, and none may appear.
        const QRegularExpression media(QStringLiteral("^lib(Qt6Multimedia|gst|pulse|audio_.*_backend)"));
        QCOMPARE(libraries.filter(media), QStringList());
    }

    // The network (Qt Network, TLS, Kerberos, proxy discovery) is no part of the start: the
    // program's library loads it once its first frame is up.
    void networkLoadsAfterTheFirstFrame()
    {
        QProcess host;
        auto e = env();
        // LD_DEBUG=files makes the glibc dynamic loader log each file it loads to standard error,
        // in order. The offsets in the output therefore give the load order relative to
        // first-frame-ms.
        e.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        host.setProcessEnvironment(e);
        host.start(binDir + QStringLiteral("/CorvaniOS"), {});
        QVERIFY(host.waitForFinished(kEventWaitMs));
        QCOMPARE(host.exitCode(), 0);
        const QByteArray errors = host.readAllStandardError();
        const qsizetype firstFrame = errors.indexOf("first-frame-ms");
        QVERIFY(firstFrame > 0);
        QVERIFY(errors.indexOf("data/libapp.so") >= 0);
        // The application library must be loaded before the first frame is reported.
        QVERIFY(errors.indexOf("data/libapp.so") < firstFrame);
        for (const char* late : {"libQt6Network.so", "libapp_net.so"}) {
            const qsizetype loaded = errors.indexOf(late);
            // A library that was never loaded passes; one that was loaded must appear after the
            // first frame.
            QVERIFY2(loaded < 0 || loaded > firstFrame, late);
        }
    }

    void noViewExitsWithOne_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("no application library") << QString();
        QTest::newRow("the application gives no view") << QStringLiteral(CORVANI_TEST_APP);
    }

    void noViewExitsWithOne()
    {
        QFETCH(QString, library);
        QTemporaryDir dir;
        const QString program = install(dir, library);
        QVERIFY(!program.isEmpty());
        QProcess host;
        auto e = env();
        // Both rows ask for noview; in the first row there is no application library to receive
        // it.
        e.insert(QStringLiteral("CORVANI_TEST_APP"), QStringLiteral("noview"));
        host.setProcessEnvironment(e);
        host.start(program, {});
        QVERIFY(host.waitForFinished(kEventWaitMs));
        // Both cases must end with exit code 1, having reported no frame.
        QCOMPARE(host.exitCode(), 1);
        const QByteArray errors = host.readAllStandardError();
        QVERIFY(!errors.contains("first-frame-ms"));
        QVERIFY(errors.contains("cannot start the application"));
    }
};

QTEST_GUILESS_MAIN(HostTest)
#include "tst_host.moc"
