#pragma once
// What the CRM tests share: the harness, the CRM page mounted and loaded, and ways to read
// and drive it.
#include "devserver/Routes.h"
#include "features/crm/CrmScreen.h"
#include "shared/controls/TabStrip.h"
#include "support/ScreenHarness.h"

#include <QDir>
#include <QTest>

struct CrmFixture : ScreenHarness {
    static constexpr const char* kContacts = "/api/vendor/crm/contacts";

    // The CRM page at `width`, its first contacts load applied and its chips built.
    CrmScreen* open(int width = 1280, int height = 720)
    {
        auto* screen = mountAs(new CrmScreen, width, height);
        if (!waitForFace(screen->contacts(), DataPage::Face::content))
            qWarning("the contacts did not load");
        (void)QTest::qWaitFor([&] { return !screen->groups().empty() && !screen->tags().empty(); }, kEventWaitMs);
        server.clearRequests();
        return screen;
    }

    // The CRM routes as the devserver serves them, after a test replaced some.
    void restoreRoutes() { registerCrmRoutes(server); }

    // The row of the contact named `name`, or -1.
    static int rowOf(CrmScreen* screen, const QString& name)
    {
        return screen->contactModel()->find([&](const crm::CrmContact& c) { return c.fullName == name; });
    }

    // Clicks a tab of a tab bar the way a user does.
    static void clickTab(QTabBar* tabs, int index)
    {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    // The last contacts request's query text.
    QByteArray lastContactsQuery() const
    {
        const auto last = server.lastRequest(kContacts);
        return last ? last->rawQuery : QByteArray("<none>");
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
