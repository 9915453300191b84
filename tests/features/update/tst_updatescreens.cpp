// The about screen's update check and the update screen's download, verification and
// hand-over to the installer, driven through their widgets against the devserver.
#include "core/api/BuildConfig.h"
#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"
#include "core/update/AppUpdateService.h"
#include "features/about/AboutScreen.h"
#include "features/splash/SplashScreen.h"
#include "features/update/MandatoryUpdateScreen.h"
#include "shared/controls/Spinner.h"
#include "support/MnemonicWalker.h"
#include "support/PeImage.h"
#include "support/RawHttpServer.h"
#include "support/TestEnv.h"
#include "support/UpdateFixture.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QRegularExpression>
#include <QtTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(DownloadPhase)
Q_DECLARE_METATYPE(UpdateState)

namespace {

// Reads the text of the first child with that object name, trying a QLabel before a QTextEdit.
// When neither exists it returns a "<no name>" marker string, so a missing widget makes the
// calling QCOMPARE fail with a readable value instead of dereferencing null.
QString textOf(QWidget* root, const char* name)
{
    if (auto* label = root->findChild<QLabel*>(QString::fromLatin1(name)))
        return label->text();
    if (auto* text = root->findChild<QTextEdit*>(QString::fromLatin1(name)))
        return text->toPlainText();
    return QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Returns null when no QPushButton has that name; callers hand the result straight to mouseClick
// or dereference it.
QPushButton* button(QWidget* root, const char* name) { return root->findChild<QPushButton*>(QString::fromLatin1(name)); }

// True only when the named widget exists and isVisible, which in Qt also needs every ancestor
// shown; a widget absent from the tree counts as not shown.
bool shown(QWidget* root, const char* name)
{
    auto* w = root->findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisible();
}

// The page stack of a test: a plain base page, shown so that screens get painted.
struct Stack {
    Navigator nav;
    // The plain base page is pushed first, so a screen the test pushes sits at depth 2 and going
    // back from it leaves depth 1, not an empty stack. show() is what lets the screens get exposed
    // and painted.
    Stack()
    {
        nav.resize(900, 760);
        nav.push(new QWidget);
        nav.show();
    }
};

// Everything handed to the installer seam.
struct Launches {
    // Each launch appends to programs and arguments in step, so index i of both lists describes
    // the same launch; exits holds every code the service asked to quit with.
    QStringList programs;
    QList<QStringList> arguments;
    QList<int> exits;
    QString failWith;  // answered instead of a process id when set

    // The start function records the program and its arguments, then answers the pair (4242,
    // empty) or, when failWith is set, (0, failWith). The exit function only records the code, so
    // a finished update never ends the test process. Both lambdas capture this; init assigns a
    // fresh Launches in place and reinstalls, so the captured address stays the member's.
    void install()
    {
        AppUpdateService::setLauncherForTesting(AppUpdateService::Launcher{
            [this](const QString& program, const QStringList& args) {
                programs.append(program);
                arguments.append(args);
                return failWith.isEmpty() ? std::pair<std::int64_t, QString>(4242, QString())
                                          : std::pair<std::int64_t, QString>(0, failWith);
            },
            [this](int code) { exits.append(code); }, QString(), 10ms});
    }
};

}  // namespace

class UpdateScreensTest : public QObject, public UpdateFixture {
    Q_OBJECT
    Launches launches;

    // The Navigator takes the screen and shows it; the returned pointer is used only while the
    // screen stays on that stack.
    MandatoryUpdateScreen* pushUpdateScreen(Stack& stack, const AppUpdateInfo& info, bool mandatory)
    {
        auto* screen = new MandatoryUpdateScreen(info, mandatory);
        stack.nav.push(screen);
        return screen;
    }

public:
    UpdateScreensTest() : UpdateFixture(2 * 1024 * 1024) {}

private slots:
    void initTestCase() { QVERIFY(setUpOnce()); }
    // A fresh Launches per test keeps launches and exit codes recorded by an earlier test out of
    // this test's comparisons.
    void init()
    {
        QVERIFY(setUp());
        launches = Launches();
        launches.install();
    }
    // Clears the download override, whose lambda captures the locals of the test that set it, so
    // no later download can call into a finished test.
    void cleanup() { MandatoryUpdateScreen::setDownloadForTesting({}); }
    // Removes the launcher seam once all tests have run, since its lambdas capture the Launches
    // member of this test object.
    void cleanupTestCase() { AppUpdateService::setLauncherForTesting(std::nullopt); }

    // --- about ---------------------------------------------------------------------------

    void aboutShowsVersionAndInstallation()
    {
        Stack stack;
        auto* about = new AboutScreen;
        stack.nav.push(about);
        // The version line joins versionName and versionCode from BuildConfig, so the expectation
        // follows whatever build runs the test.
        QCOMPARE(textOf(about, "aboutVersion"), QStringLiteral("Version %1 (Build %2)").arg(BuildConfig::versionName()).arg(BuildConfig::versionCode()));
        QHash<QString, QString> details;
        // Detail rows are keyed by each value label's accessibleName, which carries the row's
        // caption.
        for (QLabel* value : about->findChildren<QLabel*>(QStringLiteral("detailValue")))
            details.insert(value->accessibleName(), value->text());
        QCOMPARE(details.value("Backend Server"), BuildConfig::backendOrigin());
        QCOMPARE(details.value("Distribution Channel"),
                 BuildConfig::backendOrigin().section(QStringLiteral("://"), 1) + QStringLiteral("/download"));
        QCOMPARE(details.value("Organization"), QStringLiteral("Moltrix Group"));
        QCOMPARE(details.value("Security"), QStringLiteral("Encrypted Bearer JWT + Request Signature"));
        QVERIFY(!details.value("Platform Engine").isEmpty());
    }

    // situation selects the devserver setup: "seed" leaves the seeded release data, "none" empties
    // the releases object, "down" injects an HTML server error on the release routes.
    void aboutCheckReportsInGreenBar_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("up to date") << "seed" << QStringLiteral("Corvani OS is up to date (v%1).").arg(BuildConfig::versionName());
        QTest::newRow("no release") << "none" << "No release has been published for this platform.";
        QTest::newRow("service down") << "down" << "Server error (HTTP 500)";
    }
    void aboutCheckReportsInGreenBar()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        if (situation == "none")
            server.data()["releases"] = Json::object();
        if (situation == "down")
            server.injectFault(DevServer::Fault::HtmlServerError, "/api/app-releases/", 2);
        Stack stack;
        auto* about = new AboutScreen;
        stack.nav.push(about);

        // Every outcome, the server error included, ends in the same message bar with the green
        // #10b981 in its style. The about screen stays current, and the button is back to its idle
        // label and enabled.
        QTest::mouseClick(button(about, "checkUpdateButton"), Qt::LeftButton);
        QLabel* bar = nullptr;
        QTRY_VERIFY((bar = stack.nav.findChild<QLabel*>(QStringLiteral("messageBar"))));
        QCOMPARE(bar->text(), message);
        QVERIFY(bar->styleSheet().contains(QStringLiteral("#10b981")));
        QCOMPARE(stack.nav.current(), about);
        QCOMPARE(button(about, "checkUpdateButton")->text(), QStringLiteral("Check for Updates"));
        QVERIFY(button(about, "checkUpdateButton")->isEnabled());
    }

    void aboutCheckOpensUpdateScreen_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::newRow("optional release") << false;
        QTest::newRow("mandatory release") << true;
    }
    void aboutCheckOpensUpdateScreen()
    {
        QFETCH(bool, mandatory);
        // The download file is not an installer, so the mandatory screen, which downloads by
        // itself, ends in error. That is waited for below so it does not run on into the next
        // test.
        server.publishRelease(releaseRecord({{"is_mandatory", mandatory}}));
        server.setDownloadFile(QStringLiteral("CorvaniOS_Setup_9.1.2.exe"), "not an installer");
        Stack stack;
        auto* about = new AboutScreen;
        stack.nav.push(about);

        QTest::mouseClick(button(about, "checkUpdateButton"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<MandatoryUpdateScreen*>(stack.nav.current()));
        auto* screen = qobject_cast<MandatoryUpdateScreen*>(stack.nav.current());
        // Depth 3 is the base page, the about screen and the update screen above it.
        QCOMPARE(stack.nav.depth(), 3);  // pushed over the about screen
        QCOMPARE(screen->isMandatory(), mandatory);
        // 912 is the code of the fixture's release, the same one the update screen shows as
        // "v9.1.2 (912)".
        QCOMPARE(screen->updateInfo().latestVersionCode, 912);
        QCOMPARE(textOf(screen, "updateTitle"),
                 mandatory ? QStringLiteral("Mandatory Update Required") : QStringLiteral("Update Available"));
        // A mandatory screen downloads by itself; let that end here rather than in the next test.
        if (mandatory)
            QTRY_COMPARE(screen->state(), UpdateState::error);
    }

    void aboutChecksOnceAtATime()
    {
        // The 300 ms delay keeps the first check in flight while the second click lands. The
        // disabled button must drop that click, so exactly one check-update request is recorded.
        server.setResponseDelayMs(300);
        Stack stack;
        auto* about = new AboutScreen;
        stack.nav.push(about);
        QPushButton* check = button(about, "checkUpdateButton");

        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(check->text(), QStringLiteral("Checking Network..."));
        QVERIFY(!check->isEnabled());
        QTest::mouseClick(check, Qt::LeftButton);
        QTRY_VERIFY(stack.nav.findChild<QLabel*>(QStringLiteral("messageBar")));
        int checks = 0;
        for (const auto& request : server.requests())
            checks += request.path == "/api/app-releases/check-update";
        QCOMPARE(checks, 1);
    }

    // The ring beside "Checking Network..." sits on the text's centre line, a clear gap
    // before it, with or without the application's style sheet (the themed button is taller).
    void aboutCheckRingSitsBesideText_data()
    {
        QTest::addColumn<bool>("themed");
        QTest::newRow("application theme") << true;
        QTest::newRow("plain style") << false;
    }
    void aboutCheckRingSitsBesideText()
    {
        QFETCH(bool, themed);
        // The theme applies to the whole application. The scope guard clears it even when a
        // QVERIFY returns early, so the next test starts with the plain style.
        if (themed)
            qApp->setStyleSheet(AppTheme::lightTheme().styleSheet());
        const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        // A one-second delay holds the button in its busy state long enough to measure the ring
        // and the text.
        server.setResponseDelayMs(1000);
        Stack stack;
        auto* about = new AboutScreen;
        stack.nav.push(about);
        QPushButton* check = button(about, "checkUpdateButton");
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(check->text(), QStringLiteral("Checking Network..."));

        auto* ring = check->findChild<Spinner*>();
        auto* text = check->findChild<QWidget*>(QStringLiteral("busyText"));
        QVERIFY(ring && text);
        QTRY_VERIFY(ring->isVisible() && text->isVisible());
        // Both are children of the button, so their geometry is in button coordinates and compares
        // directly with check->rect().
        const QRectF r = ring->geometry().toRectF();
        const QRectF t = text->geometry().toRectF();
        QVERIFY2(qAbs(r.center().y() - t.center().y()) <= 1.0,
                 qPrintable(QStringLiteral("ring centre %1, text centre %2").arg(r.center().y()).arg(t.center().y())));
        QVERIFY2(qAbs(r.center().y() - check->rect().toRectF().center().y()) <= 1.0,
                 qPrintable(QStringLiteral("ring centre %1 in a button of height %2").arg(r.center().y()).arg(check->height())));
        QVERIFY2(t.left() - r.right() >= 8, qPrintable(QStringLiteral("gap %1").arg(t.left() - r.right())));
        // The whole text has room, and ring and text are centred together.
        QVERIFY(t.width() >= check->fontMetrics().horizontalAdvance(check->text()));
        QVERIFY(check->rect().contains(ring->geometry()) && check->rect().contains(text->geometry()));
        // Ring and text are centred as one block: with ring left 100 and text right 300 the
        // midpoint 200 must lie within 1.5 px of the button's centre x.
        QVERIFY(qAbs((r.left() + t.right()) / 2 - check->rect().toRectF().center().x()) <= 1.5);
        QTRY_VERIFY(check->isEnabled());
        // Once the answer arrives and the button is enabled again, the ring and the busy text are
        // both hidden.
        QVERIFY(!ring->isVisible() && !text->isVisible());
    }

    // --- update screen -------------------------------------------------------------------

    // The screen's state follows the phase the download reports, whatever its status says;
    // the status is shown as it comes.
    void stateFollowsDownloadPhase_data()
    {
        // Each row pairs a phase with a status worded like another phase. connecting and
        // downloading must give downloading; the checksum, executable and verified phases give
        // verifying.
        QTest::addColumn<DownloadPhase>("phase");
        QTest::addColumn<QString>("status");
        QTest::addColumn<UpdateState>("state");
        QTest::newRow("connecting, worded as verifying")
            << DownloadPhase::connecting << "Verifying the server certificate..." << UpdateState::downloading;
        QTest::newRow("downloading, worded as verifying")
            << DownloadPhase::downloading << "Verifying free disk space..." << UpdateState::downloading;
        QTest::newRow("checksum step, reworded") << DownloadPhase::verifyingChecksum << "Checking the package..."
                                                 << UpdateState::verifying;
        QTest::newRow("executable step, reworded") << DownloadPhase::verifyingExecutable << "Inspecting the installer"
                                                   << UpdateState::verifying;
        QTest::newRow("verified") << DownloadPhase::verified << "All checks passed" << UpdateState::verifying;
    }
    void stateFollowsDownloadPhase()
    {
        QFETCH(DownloadPhase, phase);
        QFETCH(QString, status);
        QFETCH(UpdateState, state);
        Stack stack;
        auto* screen = pushUpdateScreen(stack, releaseInfo(), false);
        std::optional<UpdateState> during;
        QString shownStatus;
        bool progressShown = false;
        // The override reports one status, then samples the screen's state, status text and
        // progress visibility in the same call. Because during has just been given a value, the
        // throw ends the download and the screen lands in error with that message, which is
        // checked below.
        MandatoryUpdateScreen::setDownloadForTesting(
            [&](AppUpdateService::ProgressCallback, AppUpdateService::StatusCallback onStatus,
                AppUpdateInfo) -> QCoro::Task<QString> {
                onStatus(phase, status);
                during = screen->state();
                shownStatus = textOf(screen, "updateStatus");
                progressShown = shown(screen, "updateProgress");
                if (during)
                    throw AppUpdateError(QStringLiteral("stopped by the test"));
                co_return QString();
            });
        QTest::mouseClick(button(screen, "updateNowButton"), Qt::LeftButton);
        QTRY_COMPARE(screen->state(), UpdateState::error);
        QVERIFY(during);
        QCOMPARE(*during, state);
        QCOMPARE(shownStatus, status);
        QVERIFY(progressShown);
        QCOMPARE(textOf(screen, "updateError"), QStringLiteral("stopped by the test"));
    }


    void updateScreenShowsRelease_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("updateNow");
        QTest::addColumn<QString>("notes");  // empty: no notes box
        // changes is JSON merged into the fixture release. A null size turns the label into
        // "(Download)", and null or empty notes hide the notes box. The <b> in the full notes has
        // to show literally, since the label is plain text.
        QTest::newRow("full record") << "{}" << "Update Now (24.8 MB)" << "Faster inbox <b>search</b>.";
        QTest::newRow("no size, empty notes") << R"({"file_size_formatted":null,"release_notes":""})"
                                              << "Update Now (Download)" << "";
        QTest::newRow("no notes") << R"({"release_notes":null})" << "Update Now (24.8 MB)" << "";
    }
    void updateScreenShowsRelease()
    {
        QFETCH(QString, changes);
        QFETCH(QString, updateNow);
        QFETCH(QString, notes);
        Stack stack;
        auto* screen = pushUpdateScreen(stack, releaseInfo(Json::parse(changes.toStdString())), false);
        QCOMPARE(textOf(screen, "installedVersion"), QStringLiteral("v%1 (%2)").arg(BuildConfig::versionName()).arg(BuildConfig::versionCode()));
        QCOMPARE(textOf(screen, "availableVersion"), QStringLiteral("v9.1.2 (912)"));
        QCOMPARE(textOf(screen, "updateMessage"), QStringLiteral("A new release is available for your device."));
        QCOMPARE(textOf(screen, "updateStatus"), QStringLiteral("Ready to download update package."));
        QCOMPARE(button(screen, "updateNowButton")->text(), updateNow);
        QCOMPARE(shown(screen, "releaseNotesBox"), !notes.isEmpty());
        if (!notes.isEmpty()) {
            auto* label = screen->findChild<QLabel*>(QStringLiteral("releaseNotes"));
            QCOMPARE(label->text(), notes);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QVERIFY(shown(screen, "remindLaterButton"));
        QVERIFY(!shown(screen, "updateProgress"));
        QVERIFY(!shown(screen, "updateErrorBox"));
        // Nothing starts by itself on an optional screen, not even once it has been drawn.
        QVERIFY(QTest::qWaitForWindowExposed(&stack.nav));
        QCoreApplication::processEvents();
        QCOMPARE(screen->state(), UpdateState::idle);
    }

    void optionalUpdateFailsThenInstalls()
    {
        Stack stack;
        // The served file is an 8192-byte PE image rather than the fixture installer, so the
        // download fails at the checksum step.
        server.setDownloadFile(QStringLiteral("CorvaniOS_Setup_9.1.2.exe"), PeImage::build({.size = 8192}));
        auto* screen = pushUpdateScreen(stack, releaseInfo(), false);

        // While the download runs the screen cannot be postponed.
        server.setResponseDelayMs(400);
        QTest::mouseClick(button(screen, "updateNowButton"), Qt::LeftButton);
        QCOMPARE(screen->state(), UpdateState::downloading);
        QVERIFY(shown(screen, "updateProgress"));
        QVERIFY(!shown(screen, "remindLaterButton"));
        QVERIFY(!shown(screen, "updateNowButton"));

        QTRY_COMPARE(screen->state(), UpdateState::error);
        QCOMPARE(textOf(screen, "updateStatus"), QStringLiteral("Update verification failed."));
        QVERIFY(textOf(screen, "updateError").startsWith(QStringLiteral("Cryptographic checksum verification failed!\n")));
        QLabel* status = screen->findChild<QLabel*>(QStringLiteral("updateStatus"));
        QCOMPARE(status->property("role").toString(), QStringLiteral("bold"));
        QCOMPARE(status->property("tone").toString(), Palette::toneKey(Palette::ToneName::danger));
        QVERIFY(shown(screen, "retryDownloadButton"));
        QVERIFY(!shown(screen, "retryInstallButton"));
        QVERIFY(shown(screen, "remindLaterButton"));
        QVERIFY(!shown(screen, "updateProgress"));

        // Restores an instant server and the fixture installer, so the retried download passes
        // verification and reaches the launcher seam.
        server.setResponseDelayMs(0);
        server.setDownloadFile(QStringLiteral("CorvaniOS_Setup_9.1.2.exe"), installer);
        QTest::mouseClick(button(screen, "retryDownloadButton"), Qt::LeftButton);
        // The recorded exit code 0 marks the end of the hand-over, so state and labels are
        // compared only after it.
        QTRY_COMPARE(launches.exits, QList<int>{0});
        QCOMPARE(screen->state(), UpdateState::readyToInstall);
        QCOMPARE(textOf(screen, "updateStatus"), QStringLiteral("Package verified and ready to install!"));
        QCOMPARE(launches.programs, QStringList{QDir::toNativeSeparators(installerPath())});
        QVERIFY(!shown(screen, "updateErrorBox"));
        QVERIFY(shown(screen, "installNowButton"));
        QVERIFY(shown(screen, "remindLaterButton"));
        VERIFY_NO_MANGLED_LABELS(screen);
    }

    void progressLineShowsMegabytes_data()
    {
        QTest::addColumn<qint64>("declaredLength");  // negative: no length
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<QString>("line");
        // 262144 of 1048576 bytes is 0.25 MB, shown as 0.3, with 25%; the bar reads 250. With no
        // length, 102400 bytes is about 0.098 MB, shown as 0.1, the total as "...", and the bar
        // stays at 0.
        QTest::newRow("quarter of a megabyte") << qint64(1048576) << qint64(262144) << "Downloading: 0.3 MB / 1.0 MB (25%)";
        QTest::newRow("unknown total") << qint64(-1) << qint64(102400) << "Downloading: 0.1 MB / ... MB (0%)";
    }
    void progressLineShowsMegabytes()
    {
        QFETCH(qint64, declaredLength);
        QFETCH(qint64, sent);
        QFETCH(QString, line);
        // The raw server answers with the first MiB of the installer, declares that length or
        // none, sends only `sent` bytes and keeps the connection open, so the download stalls at a
        // known point.
        auto raw = std::make_unique<RawHttpServer>();
        raw->answerBinary(installer.left(1048576), declaredLength);
        raw->bytesToSend = sent;
        raw->keepOpen = true;
        Stack stack;
        // Pointing the direct download URL at the raw server sends the screen's download there
        // instead of to the devserver.
        auto* screen = pushUpdateScreen(
            stack, releaseInfo({{"direct_platform_download_url", (raw->origin() + "/setup.exe").toStdString()}}), false);
        QTest::mouseClick(button(screen, "updateNowButton"), Qt::LeftButton);
        QTRY_COMPARE(textOf(screen, "updateStatus"), line);
        auto* bar = screen->findChild<QProgressBar*>(QStringLiteral("updateProgress"));
        QCOMPARE(bar->value(), declaredLength > 0 ? 250 : 0);
        // Closing the page leaves the download running; its callbacks find no page. Once the
        // server is gone the download fails and takes its partial file with it.
        stack.nav.pop();
        QTRY_VERIFY(!stack.nav.findChild<MandatoryUpdateScreen*>());
        // While the download is stalled, its bytes sit in installerPath plus ".download".
        // Destroying the raw server drops the connection, and the failing download must delete
        // that partial file.
        const QString partial = installerPath() + QStringLiteral(".download");
        QVERIFY(QFile::exists(partial));
        raw.reset();
        QTRY_VERIFY(!QFile::exists(partial));
    }

    void failureTextLosesExceptionMarkers()
    {
        // The launcher answers process id 0 with this message. The screen removes both "Exception:
        // " markers, so "ProcessException: Exception: access denied" becomes "Processaccess
        // denied".
        launches.failWith = QStringLiteral("ProcessException: Exception: access denied");
        Stack stack;
        auto* screen = pushUpdateScreen(stack, releaseInfo(), false);
        QTest::mouseClick(button(screen, "updateNowButton"), Qt::LeftButton);
        QTRY_COMPARE(screen->state(), UpdateState::error);
        QCOMPARE(textOf(screen, "updateError"), QStringLiteral("Processaccess denied"));
        QCOMPARE(textOf(screen, "updateStatus"), QStringLiteral("Installation could not be started."));

        // The verified file is kept: another try needs no new download.
        QVERIFY(shown(screen, "retryInstallButton"));
        launches.failWith.clear();
        // The requests are cleared first, so the check below sees only what the retry sent: a
        // second launch (two programs recorded) and no new download request.
        server.clearRequests();
        QTest::mouseClick(button(screen, "retryInstallButton"), Qt::LeftButton);
        QTRY_COMPARE(launches.exits, QList<int>{0});
        QCOMPARE(launches.programs.size(), 2);
        QVERIFY(!server.lastRequest("/download/"));
    }

    void leavingOptionalScreenKeepsDownloadRunning()
    {
        // The 300 ms delay lets Escape arrive while the download runs. The optional screen pops
        // back to depth 1, but the download goes on, writes the installer and launches nothing,
        // because no screen is left to hand it over.
        server.setResponseDelayMs(300);
        Stack stack;
        auto* screen = pushUpdateScreen(stack, releaseInfo(), false);
        QTest::mouseClick(button(screen, "updateNowButton"), Qt::LeftButton);
        QTest::keyClick(screen, Qt::Key_Escape);
        QCOMPARE(stack.nav.depth(), 1);
        // The screen hears of the verified file in the same turn as it is renamed into place.
        QTRY_VERIFY(QFile::exists(installerPath()));
        QVERIFY(launches.programs.isEmpty());
    }

    void mandatoryScreenStartsItselfAndStays()
    {
        // A mandatory screen shows no remind button and no back button, starts its download
        // without a press, ignores Escape, and stays current through the hand-over.
        server.setResponseDelayMs(300);
        Stack stack;
        auto* screen = pushUpdateScreen(stack, releaseInfo({{"is_mandatory", true}}), true);
        QCOMPARE(textOf(screen, "updateTitle"), QStringLiteral("Mandatory Update Required"));
        QCOMPARE(textOf(screen, "updateMessage"),
                 QStringLiteral("A critical update is required to continue using Corvani OS. Access to business modules "
                                "is paused until you upgrade."));
        QVERIFY(!shown(screen, "remindLaterButton"));
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("backButton")));

        QTRY_VERIFY(server.lastRequest("/download/"));  // no press needed
        QTest::keyClick(screen, Qt::Key_Escape);
        QCOMPARE(stack.nav.current(), screen);
        QTRY_COMPARE(launches.exits, QList<int>{0});
        QVERIFY(!shown(screen, "remindLaterButton"));
        QCOMPARE(stack.nav.current(), screen);
    }

    // A mandatory update whose download fails its checksum, in a window of the application's
    // smallest usual height: both checksums show whole and every button is in view.
    void checksumFailureFitsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280 x 720") << 1280;
        QTest::newRow("700 x 720") << 700;
    }
    void checksumFailureFitsTheWindow()
    {
        QFETCH(int, width);
        // The served file fails its checksum, so the error shows two checksums. The guard restores
        // the plain style and the fixture installer for the tests that follow.
        server.setDownloadFile(QStringLiteral("CorvaniOS_Setup_9.1.2.exe"), PeImage::build({.size = 8192}));
        QWidget window;
        window.setObjectName(QStringLiteral("CorvaniApp"));
        qApp->setStyleSheet(AppTheme::lightTheme().styleSheet());
        const auto restore = qScopeGuard([this] {
            qApp->setStyleSheet(QString());
            server.setDownloadFile(QStringLiteral("CorvaniOS_Setup_9.1.2.exe"), installer);
        });
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* nav = new Navigator;
        layout->addWidget(nav);
        auto* screen = new MandatoryUpdateScreen(
            releaseInfo({{"is_mandatory", true}, {"release_notes", "Faster inbox.\nFixes for voice notes."}}), true);
        nav->push(screen);
        window.resize(width, 720);
        window.show();
        QTRY_COMPARE(screen->state(), UpdateState::error);
        QTRY_VERIFY(shown(screen, "retryDownloadButton"));

        auto* error = screen->findChild<QTextEdit*>(QStringLiteral("updateError"));
        QVERIFY(error);
        // The error text is split on every run of non-hex characters, and only tokens of exactly
        // 64 hex digits are kept; both checksums must come through whole.
        const QStringList digits = error->toPlainText().split(QRegularExpression(QStringLiteral("[^0-9a-f]+")), Qt::SkipEmptyParts)
                                       .filter(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")));
        QCOMPARE(digits.size(), 2);
        // Laid out within the box, and the box within the window.
        QVERIFY2(error->document()->size().width() <= error->viewport()->width() + 1,
                 qPrintable(QStringLiteral("%1 > %2").arg(error->document()->size().width()).arg(error->viewport()->width())));
        QCOMPARE(error->document()->size().height(), qreal(error->viewport()->height()));
        // A visible region whose bounding rect equals the widget's rect means neither the window
        // nor a parent clips it.
        for (QWidget* w : {static_cast<QWidget*>(error), screen->findChild<QWidget*>(QStringLiteral("updateErrorBox"))})
            QCOMPARE(w->visibleRegion().boundingRect(), w->rect());
        for (QPushButton* b : screen->findChildren<QPushButton*>())
            if (b->isVisible())
                QVERIFY2(b->visibleRegion().boundingRect() == b->rect(), qPrintable(b->text()));

        // A screenshot is written only when CORVANI_SCREENSHOT_DIR is set, creating the directory
        // if needed.
        if (!qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR")) {
            const QDir dir(qEnvironmentVariable("CORVANI_SCREENSHOT_DIR"));
            QVERIFY(QDir().mkpath(dir.path()));
            QVERIFY(window.grab().save(dir.filePath(QStringLiteral("update-checksum-failure-%1x720.png").arg(width))));
        }
    }

    // --- start-up --------------------------------------------------------------------------

    void mandatoryReleaseAtStart_data()
    {
        // The row without the seam runs only off Windows: with the seam removed, the service's own
        // launcher must refuse to install a Windows release there.
        QTest::addColumn<bool>("launcherSeam");
        QTest::newRow("installer handed over") << true;
#ifndef Q_OS_WIN
        QTest::newRow("no Windows installer here") << false;
#endif
    }
    void mandatoryReleaseAtStart()
    {
        QFETCH(bool, launcherSeam);
        if (!launcherSeam)
            AppUpdateService::setLauncherForTesting(std::nullopt);
        server.publishRelease(releaseRecord({{"is_mandatory", true}}));
        SplashScreen::setTimingForTesting(5000ms, 0ms);

        Navigator nav;
        nav.resize(900, 760);
        nav.push(new SplashScreen);
        nav.show();
        QTRY_VERIFY(qobject_cast<MandatoryUpdateScreen*>(nav.current()));
        auto* screen = qobject_cast<MandatoryUpdateScreen*>(nav.current());
        // Depth 1 means the update screen replaced the splash instead of being pushed over it.
        QCOMPARE(nav.depth(), 1);  // the splash is gone: there is nothing to go back to
        QVERIFY(screen->isMandatory());

        // What the user sees of the progress bar while the download runs.
        auto* bar = screen->findChild<QProgressBar*>(QStringLiteral("updateProgress"));
        QList<int> visibleValues;
        bool busyWhileVerifying = false;
        // Records only values the user can see on a determinate bar; a maximum of 0 is Qt's busy
        // indicator, whose values are left out.
        connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
            if (bar->isVisible() && bar->maximum() > 0)
                visibleValues.append(value);
        });
        // Notes whether the bar was shown as a busy indicator (maximum 0) at any value change
        // during verifying.
        connect(bar, &QProgressBar::valueChanged, this, [&] {
            if (screen->state() == UpdateState::verifying && bar->isVisible() && bar->maximum() == 0)
                busyWhileVerifying = true;
        });

        if (launcherSeam) {
            QTRY_COMPARE(launches.exits, QList<int>{0});
            QCOMPARE(screen->state(), UpdateState::readyToInstall);
            QCOMPARE(launches.programs, QStringList{QDir::toNativeSeparators(installerPath())});
            // The first argument handed to the installer must be "/SILENT".
            QCOMPARE(launches.arguments.first().first(), QStringLiteral("/SILENT"));
        } else {
            QTRY_COMPARE(screen->state(), UpdateState::error);
            QCOMPARE(textOf(screen, "updateError"), QStringLiteral("Installing a Windows release is not possible on this system."));
            QCOMPARE(textOf(screen, "updateStatus"), QStringLiteral("Installation could not be started."));
            QVERIFY(shown(screen, "retryInstallButton"));
            QVERIFY(!shown(screen, "remindLaterButton"));
        }
        // The visible progress starts above zero and ends at 1000, and the bar switched to busy
        // during verification.
        QVERIFY(!visibleValues.isEmpty());
        QVERIFY(visibleValues.first() > 0);
        QCOMPARE(visibleValues.last(), 1000);
        QVERIFY(busyWhileVerifying);
        QVERIFY(QFile::exists(installerPath()));
        QCOMPARE(nav.current(), screen);
    }
};

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(UpdateScreensTest)
#include "tst_updatescreens.moc"
