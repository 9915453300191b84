// The program itself: loads the application library from data/, shows its window on the
// first frame and exits with the documented codes.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class HostTest : public QObject {
    Q_OBJECT
    const QString binDir = QStringLiteral(CORVANI_BIN_DIR);

    QProcessEnvironment env() const
    {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("CORVANI_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        // The client must not find a real service while it starts.
        e.insert(QStringLiteral("XDG_DATA_HOME"), QDir::tempPath() + QStringLiteral("/corvani-host-test"));
        return e;
    }

private slots:
    void showsFirstFrameAndExitsCleanly()
    {
        QProcess host;
        host.setProcessEnvironment(env());
        host.start(binDir + QStringLiteral("/CorvaniOS"), {QStringLiteral("--flag"), QStringLiteral("a b")});
        QVERIFY(host.waitForFinished(30000));
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
        QVERIFY(host.readAllStandardError().contains("first-frame-ms"));
    }

    void missingApplicationLibraryExitsWithOne()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(binDir + QStringLiteral("/CorvaniOS"), dir.filePath(QStringLiteral("CorvaniOS"))));
        QFile::setPermissions(dir.filePath(QStringLiteral("CorvaniOS")), QFile::ReadOwner | QFile::ExeOwner);
        QProcess host;
        auto e = env();
        e.insert(QStringLiteral("LD_LIBRARY_PATH"), binDir);
        host.setProcessEnvironment(e);
        host.start(dir.filePath(QStringLiteral("CorvaniOS")), {});
        QVERIFY(host.waitForFinished(30000));
        QCOMPARE(host.exitCode(), 1);
        QVERIFY(!host.readAllStandardError().contains("first-frame-ms"));
    }
};

QTEST_GUILESS_MAIN(HostTest)
#include "tst_host.moc"
