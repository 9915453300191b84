#pragma once
// A signed-in vendor, the client aimed at an in-process devserver, and a top-level window
// whose page stack is the application's root navigator.
#include "core/auth/TokenManager.h"
#include "ui/navigation/Navigator.h"
#include "core/notifications/LiveNotificationService.h"
#include "ui/theme/AppTheme.h"
#include "devserver/DevServer.h"
#include "features/shell/MainShell.h"
#include "shared/controls/KeyboardHabits.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

class ShellFixture {
public:
    static constexpr const char* kVendorEmail = "vendor@corvani.test";

    DevServer server;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    QString token;

    void initTestCase()
    {
        TestEnv::isolateFolders();
        qApp->setStyleSheet(AppTheme::lightTheme().styleSheet());
        KeyboardHabits::install();  // as the application does
        QVERIFY(server.listen());
    }

    void init()
    {
        TestEnv::resetSession();
        server.resetToDemoSeed();
        server.clearFaults();
        TestEnv::pointClientAt(server);
        token = server.issueToken(QString::fromLatin1(kVendorEmail));
        QVERIFY(!token.isEmpty());
        Json* user = server.findUserByLogin(QString::fromLatin1(kVendorEmail));
        QVERIFY(user);
        TokenManager::saveSession(token, server.publicUser(*user)).waitForFinished();
        QVERIFY(TokenManager::isAuthenticated());
        setUnreadNotifications(0);
        server.clearRequests();
    }

    void cleanup()
    {
        Navigator::setRoot(nullptr);
        window.reset();
    }

    // The signed-in workspace's notifications: `unread` unread ones and two read ones.
    void setUnreadNotifications(int unread)
    {
        Json list = Json::array();
        for (int i = 0; i < unread + 2; ++i)
            list.push_back(Json{{"id", 5000 + i},
                                {"uid", "ntf_test_" + std::to_string(i)},
                                {"vendor_id", 1},
                                {"category", "general"},
                                {"title", "Stock alert"},
                                {"message", "Groundnut oil is running low."},
                                {"is_read", i >= unread},
                                {"created_at", "2025-06-02T04:12:09Z"}});
        server.data()["notifications"] = list;
    }

    // Lets the poller sync until it holds `count`; the home page has started it, so a sync
    // of its own may be under way.
    static bool syncUnreadCount(int count)
    {
        LiveNotificationService* service = LiveNotificationService::instance();
        const bool held = QTest::qWaitFor([&] {
            if (service->unreadCount() == count)
                return true;
            service->syncNow();
            return false;
        }, kEventWaitMs);
        if (!held)
            qWarning("the poller holds %d unread, not %d", service->unreadCount(), count);
        return held;
    }

    // A window of the given width showing a placeholder, then the shell put in its place
    // the way the splash and sign-in screens do it.
    MainShell* showShell(int width)
    {
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("CorvaniApp"));
        window->setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator;
        layout->addWidget(navigator);
        Navigator::setRoot(navigator);
        navigator->push(new QWidget);
        window->resize(width, 720);
        window->show();
        // In front, as a user working in it: the poller raises no desktop notifications.
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        auto* shell = new MainShell;
        navigator->replace(shell);
        return shell;
    }

    // The shell at `width` with its More page showing; null when either is missing.
    QWidget* showMore(int width, MainShell*& shell)
    {
        shell = showShell(width);
        if (!shell || !QTest::qWaitFor([&] { return pages(shell)->count() == 5; }, kEventWaitMs))
            return nullptr;
        shell->_onNavigateTab(4);
        QWidget* more = pages(shell)->currentWidget();
        return QTest::qWaitFor([&] { return more->isVisible(); }, kEventWaitMs) ? more : nullptr;
    }

    // The More page's tile of that title.
    template <typename Tile>
    static Tile* moreTile(QWidget* more, const QString& title)
    {
        for (Tile* t : more->findChildren<Tile*>(QStringLiteral("moreTile")))
            if (t->title() == title)
                return t;
        return nullptr;
    }

    // Resizes the window and waits until the shell has been laid out at the new width.
    bool resizeWindow(MainShell* shell, int width)
    {
        window->resize(width, 720);
        return QTest::qWaitFor([&] { return shell->width() == width; }, kEventWaitMs);
    }

    static QStackedWidget* pages(MainShell* shell) { return shell->findChild<QStackedWidget*>(QStringLiteral("shellPages")); }

    static QString className(const QObject* object) { return object ? QString::fromLatin1(object->metaObject()->className()) : QString(); }

    static QString titleOf(const QWidget* page)
    {
        const auto* label = page ? page->findChild<QLabel*>(QStringLiteral("TitleBarText")) : nullptr;
        return label ? label->text() : QString();
    }

    void saveScreenshot(QWidget* widget, const QString& name)
    {
        const QString dir = qEnvironmentVariable("CORVANI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};
