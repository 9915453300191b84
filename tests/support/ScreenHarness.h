#pragma once
// The fixture of screen tests: a signed-in user of the demo workspace, the client aimed at an
// in-process devserver, a top-level window whose page stack is the root navigator, and ways to
// drive a page by object name and read what it did: the requests that reached the service,
// the message bar, the open dialog or sheet, the page's face.
#include "devserver/DevServer.h"
#include "support/EventWait.h"
#include "shared/page/DataPage.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <memory>
#include <optional>

class BottomSheet;
class MessageBar;
class OpeningWatch;

// The longest a test waits for one step that moves megabytes (a reply of 5 MB sent, read,
// parsed and laid out) under the sanitizers on a loaded two-core machine. A bound for a wait
// that ends as soon as its event comes, never a time the step is meant to take.
inline constexpr int kLoadedStepMs = 90000;

class ScreenHarness {
public:
    static constexpr const char* kAdminEmail = "admin@corvani.test";
    static constexpr const char* kVendorEmail = "vendor@corvani.test";
    static constexpr const char* kStaffEmail = "agent@corvani.test";

    DevServer server;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    QString token;

    // From initTestCase: private folders, the theme, the devserver listening, an in-memory clipboard.
    void initTestCase();
    // The same, and every page the application registers, for screens that push others.
    void initTestCaseWithPages();
    // From init: the demo seed again, no faults or delays, `email` signed in, the log cleared.
    void init(const char* email = kVendorEmail);
    // From cleanup: the window and its pages are gone.
    void cleanup();
    // The same, then the routes `restore` registers over any the test replaced, and the
    // workspace clock back to the real time in the demo workspace's zone.
    void cleanup(void (*restore)(DevServer&));

    // Shows `page` as the only page of a window of the given size; returns it.
    QWidget* mount(QWidget* page, int width = 1280, int height = 720);
    template <typename Page>
    Page* mountAs(Page* page, int width = 1280, int height = 720)
    {
        mount(page, width, height);
        return page;
    }
    // Mounts `page` and waits until it shows its content; warns naming `what` when it does not.
    template <typename Page>
    Page* mountLoaded(Page* page, const char* what, int width = 1280, int height = 720)
    {
        mount(page, width, height);
        if (!waitForFace(page, DataPage::Face::content))
            qWarning("%s did not load", what);
        return page;
    }
    QWidget* mountRoute(const QString& route, const Routes::Args& args = {}, int width = 1280, int height = 720);
    // The registered pages `email` reaches: the console's (with the settings, about and
    // notification pages it opens) for the administrator, every other for a vendor. The start,
    // the sign-in forms and the update prompt are no pages of a signed-in session.
    static QStringList pagesOf(const char* email);
    // What a page that shows one record needs to open on the demo's first (a lead, a chat).
    Routes::Args demoArgs(const QString& route);
    void resize(int width, int height = 720);

    // The visible widget of that object name in the window, its sheets or an open dialog;
    // nullptr when none.
    template <typename T = QWidget>
    T* find(const QString& objectName) const
    {
        for (QWidget* top : tops())
            for (T* w : top->findChildren<T*>(objectName))
                if (w->isVisibleTo(top))
                    return w;
        return nullptr;
    }
    // Waits until the widget shows up (visible); fails the test when it does not.
    template <typename T = QWidget>
    T* waitFor(const QString& objectName, int timeoutMs = kEventWaitMs) const
    {
        T* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = find<T>(objectName)) != nullptr; }, timeoutMs);
        if (!found)
            qWarning("no visible widget named %s", qPrintable(objectName));
        return found;
    }
    bool click(const QString& objectName);
    bool type(const QString& objectName, const QString& text, bool clearFirst = true);
    bool key(const QString& objectName, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The first request logged after the last clearRequests() whose method matches and whose
    // path starts with `pathPrefix`, waiting for it up to `timeoutMs`.
    std::optional<DevServer::LoggedRequest> waitForRequest(const QByteArray& method, const QByteArray& pathPrefix,
                                                           int timeoutMs = kEventWaitMs) const;
    // Every request of `method` to the route `path` gets `reply`.
    void replyWith(const QByteArray& method, const QString& path, const DevServer::Reply& reply);
    int countRequests(const QByteArray& method, const QByteArray& pathPrefix) const;
    // The request's JSON body, or null.
    static Json bodyOf(const DevServer::LoggedRequest& request);

    // A page's load is an event to wait for, not a timing: generous, so a busy machine's slow
    // load is no failure (the UI-thread watch catches a frozen one).
    bool waitForFace(DataPage* page, DataPage::Face face, int timeoutMs = kEventWaitMs) const;

    // The message bar on screen (waiting for one up to `timeoutMs`), or nullptr.
    MessageBar* bar(int timeoutMs = kEventWaitMs) const;
    QString barText(int timeoutMs = kEventWaitMs) const;
    QDialog* dialog(int timeoutMs = kEventWaitMs) const;
    BottomSheet* sheet(int timeoutMs = kEventWaitMs) const;

    // Every dialog and sheet a test opens is watched: the focus it opens with (after the kit's
    // own policy moved it) is on no control that acts when pressed, unless the user put it there.
    // What opened on one is reported from cleanup(), naming the dialog and the control.
    QStringList openedOnAChange() const;

private:
    OpeningWatch* _openingWatch = nullptr;
    QList<QWidget*> tops() const;
    // The first thing `current` finds over any of the windows, waiting up to `timeoutMs`.
    template <typename T>
    T* firstOnTop(T* (*current)(const QWidget*), int timeoutMs) const
    {
        T* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget* top : tops())
                    if ((found = current(top)))
                        return true;
                return false;
            },
            timeoutMs);
        return found;
    }
};
