// Where the session and the preferences live on each system, and that nothing is stored when
// the system cannot say where.
#include "core/auth/Preferences.h"
#include "core/auth/SessionFile.h"
#include "core/platform/KnownFolders.h"

#include <QtTest>

using platform::System;

// One data-driven check covers how the folder is chosen from a system and its reported base
// folders. The other follows a session through storage when the base folder is forced to be
// missing.
class KnownFoldersTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the system, the roaming and data folders the platform would report, and the
    // expected folder. Where no folder can be chosen, the row instead gives an empty result and
    // the warning that must be logged.
    void supportFolder_data()
    {
        QTest::addColumn<System>("system");
        QTest::addColumn<QString>("roaming");
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("warning");
        const QString roaming = QStringLiteral("C:/Users/asha/AppData/Roaming");
        const QString xdg = QStringLiteral("/home/asha/.local/share");
        // Windows: the roaming folder, never the local one Qt's generic data location gives.
        QTest::newRow("windows") << System::windows << roaming << xdg
                                 << "C:/Users/asha/AppData/Roaming/Moltrix Group/Corvani OS" << QString();
        // On other systems only the data folder is used, so the roaming value in this row has no
        // effect.
        QTest::newRow("linux") << System::other << roaming << xdg << "/home/asha/.local/share/Moltrix Group/Corvani OS"
                               << QString();
        // A missing base on the selected system gives no folder and a warning, even though the
        // other system's folder is set.
        QTest::newRow("windows without a roaming folder")
            << System::windows << QString() << xdg << QString() << "roaming application-data folder cannot be found";
        QTest::newRow("linux without a data folder")
            << System::other << roaming << QString() << QString() << "user data folder cannot be found";
        QTest::newRow("a relative base") << System::windows << QStringLiteral("AppData/Roaming") << xdg << QString()
                                         << "\"AppData/Roaming\" is not an absolute path";
        // A drive letter without a slash is drive-relative, so it is rejected like a plain
        // relative path.
        QTest::newRow("a drive without its root") << System::windows << QStringLiteral("C:AppData") << xdg << QString()
                                                  << "\"C:AppData\" is not an absolute path";
        // A share path written with forward slashes counts as absolute and is used as given.
        QTest::newRow("a network share") << System::windows << QStringLiteral("//server/profiles/asha") << xdg
                                         << "//server/profiles/asha/Moltrix Group/Corvani OS" << QString();
        QTest::newRow("a relative data folder") << System::other << roaming << QStringLiteral(".local/share")
                                                << QString() << "\".local/share\" is not an absolute path";
    }
    void supportFolder()
    {
        QFETCH(System, system);
        QFETCH(QString, roaming);
        QFETCH(QString, xdg);
        QFETCH(QString, expected);
        QFETCH(QString, warning);
        // The warning text is escaped so that its quotes and dots match literally rather than as
        // pattern syntax.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
        QCOMPARE(platform::applicationSupportFolderFor(system, roaming, xdg), expected);
    }

    // Without a base folder the session is neither written nor read anywhere, in particular
    // not in the folder the program was started from.
    void nothingIsStoredWithoutABaseFolder()
    {
        // Moving into an empty temporary folder lets the final listing show whether anything fell
        // back to a relative path.
        QTemporaryDir startedIn;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(startedIn.path()));
        const QString none;
        // An empty base folder makes every look-up fail. The guard resets the override with
        // nullptr and restores the working directory even if a check returns early. It can still
        // read none because none was declared before it.
        platform::setBaseFolderForTesting(&none);
        const auto restore = qScopeGuard([&] {
            platform::setBaseFolderForTesting(nullptr);
            QDir::setCurrent(previous);
        });
        // The reason is written at every look-up.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("user data folder cannot be found; nothing is stored"));
        QCOMPARE(platform::applicationSupportFile(QStringLiteral("cv_secure_storage.dat")), QString());
        QVERIFY(SessionFile::filePath().isEmpty());
        QVERIFY(Preferences::filePath().isEmpty());
        auto written = SessionFile::write({{QStringLiteral("token"), QStringLiteral("secret")}});
        written.waitForFinished();
        QCOMPARE(written.result(), false);
        // Reading with nothing stored still succeeds: the result is present but empty, not an
        // absent optional.
        auto read = SessionFile::readAll();
        read.waitForFinished();
        QVERIFY(read.result().has_value() && read.result()->isEmpty());
        // Hidden entries are listed too, so a dot-file left in the starting folder would also fail
        // the check.
        QCOMPARE(QDir(startedIn.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(KnownFoldersTest)
#include "tst_knownfolders.moc"
