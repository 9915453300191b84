// Where the session and the preferences live on each system.
#include "core/platform/KnownFolders.h"

#include <QtTest>

using platform::System;

class KnownFoldersTest : public QObject {
    Q_OBJECT
private slots:
    void supportFolder_data()
    {
        QTest::addColumn<System>("system");
        QTest::addColumn<QString>("expected");
        // Windows: the roaming folder, never the local one Qt's generic data location gives.
        QTest::newRow("windows") << System::windows << "C:/Users/asha/AppData/Roaming/Moltrix Group/Corvani OS";
        QTest::newRow("linux") << System::other << "/home/asha/.local/share/Moltrix Group/Corvani OS";
    }
    void supportFolder()
    {
        QFETCH(System, system);
        QFETCH(QString, expected);
        QCOMPARE(platform::applicationSupportFolderFor(system, QStringLiteral("C:/Users/asha/AppData/Roaming"),
                                                       QStringLiteral("/home/asha/.local/share")),
                 expected);
    }
};

QTEST_GUILESS_MAIN(KnownFoldersTest)
#include "tst_knownfolders.moc"
