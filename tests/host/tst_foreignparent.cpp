// The view inside a window that is not Qt's, as the Windows program hosts it, on X11: a private
// Xvfb server, the xcb platform, and a plain X window as the host's. The host moves the view's
// native window into its own hidden window, as SetParent does, then asks for the first frame;
// the view must end as a shown child of that window, painted inside it once the host shows it.
// The interface makes the application object itself, so this test has a main of its own.
#include "runtime/corvani_runtime.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
const std::u16string kAssets = u"data/assets";
const std::u16string kIcu = u"data/icudtl.dat";
const std::u16string kTestApp = QStringLiteral(CORVANI_TEST_APP).toStdU16String();
// What the stand-in application paints its view with (CORVANI_TEST_APP=colour).
constexpr quint32 kViewColour = 0x2a7ae2;
constexpr quint32 kHostColour = 0x000000;

// A private X server for this process; DISPLAY names it once started. It ends by itself when
// its last client, this process, disconnects, so it outlives every Qt object that uses it.
class Xvfb {
public:
    bool start(QString* why)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            *why = QStringLiteral("no pipe");
            return false;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            // Not on the test's own output, which the test runner waits to see closed.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-terminate", "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The number, then a newline in a write of its own: closing the pipe before that one
        // makes the server end itself ("Cannot write display number").
        char buffer[32] = {};
        ssize_t n = 0;
        while (m_pid > 0 && n < ssize_t(sizeof buffer) - 1 && !std::memchr(buffer, '\n', size_t(n))) {
            const ssize_t got = read(fds[0], buffer + n, sizeof buffer - 1 - size_t(n));
            if (got <= 0)
                break;
            n += got;
        }
        close(fds[0]);
        if (!std::memchr(buffer, '\n', size_t(n))) {
            *why = QStringLiteral("Xvfb did not start (is the package \"xvfb\" installed?)");
            stop();
            return false;
        }
        qputenv("DISPLAY", ":" + QByteArray(buffer, int(n)).trimmed());
        return true;
    }

private:
    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    pid_t m_pid = -1;
};

Xvfb server;

// The host's side: its own connection to the server, as a foreign program would have.
class ForeignHost {
public:
    ForeignHost() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~ForeignHost()
    {
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    bool connected() const { return !xcb_connection_has_error(m_connection); }

    // A hidden top-level window with a black background, as the host's window is before its
    // first frame.
    xcb_window_t createWindow(int width, int height)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {kHostColour};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 10, 10, uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                          values);
        sync();
        return m_window;
    }
    // SetContent: the view becomes the window's child and fills it.
    void adopt(xcb_window_t view, int width, int height)
    {
        xcb_reparent_window(m_connection, view, m_window, 0, 0);
        resize(view, width, height);
    }
    void resize(xcb_window_t view, int width, int height)
    {
        const uint32_t size[] = {uint32_t(width), uint32_t(height)};
        xcb_configure_window(m_connection, view, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        sync();
    }
    void show()
    {
        xcb_map_window(m_connection, m_window);
        sync();
    }
    bool mapped(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool result = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(reply);
        return result;
    }
    xcb_window_t parentOf(xcb_window_t window)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
        std::free(tree);
        return parent;
    }
    // The pixel on screen at (x, y) of the host's window, 0xRRGGBB.
    std::optional<quint32> pixel(int x, int y)
    {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_connection, xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, int16_t(x), int16_t(y), 1, 1, ~0u),
            nullptr);
        std::optional<quint32> result;
        if (image && xcb_get_image_data_length(image) >= 4) {
            quint32 value = 0;
            std::memcpy(&value, xcb_get_image_data(image), 4);
            result = value & 0xffffff;
        }
        std::free(image);
        return result;
    }

private:
    // Every request so far is done by the server once this returns.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_NONE;
};

struct Frame {
    int count = 0;
    bool hostMapped = true;
    ForeignHost* host = nullptr;
    xcb_window_t window = XCB_NONE;
};

CorvaniViewControllerRef createController(int width, int height)
{
    const CorvaniProject p{kAssets.c_str(), kIcu.c_str(), kTestApp.c_str(), nullptr, 0};
    return CorvaniViewControllerCreate(width, height, &p);
}
}  // namespace

class ForeignParentTest : public QObject {
    Q_OBJECT

private slots:
    void viewEndsAsAShownChildOfTheHostWindow()
    {
        ForeignHost host;
        QVERIFY(host.connected());
        const xcb_window_t hostWindow = host.createWindow(640, 400);
        CorvaniViewControllerRef controller = createController(640, 400);
        const auto release = qScopeGuard([controller] { CorvaniViewControllerDestroy(controller); });
        const CorvaniViewRef viewRef = CorvaniViewControllerGetView(controller);
        QVERIFY(viewRef);
        QPointer<QWidget> view = reinterpret_cast<QWidget*>(viewRef);
        const auto nativeView = xcb_window_t(reinterpret_cast<uintptr_t>(CorvaniViewGetNativeWindow(viewRef)));
        QVERIFY(nativeView);
        QVERIFY(!view->isVisible());

        host.adopt(nativeView, 640, 400);
        Frame frame{0, true, &host, hostWindow};
        CorvaniEngineSetNextFrameCallback(
            CorvaniViewControllerGetEngine(controller),
            [](void* data) {
                auto* f = static_cast<Frame*>(data);
                ++f->count;
                f->hostMapped = f->host->mapped(f->window);
            },
            &frame);
        CorvaniViewControllerForceRedraw(controller);

        // The first frame came while the host's window was still hidden.
        QCOMPARE(frame.count, 1);
        QVERIFY(!frame.hostMapped);
        // The same native window, now Qt's child of the host's, shown with the host's geometry.
        QCOMPARE(reinterpret_cast<uintptr_t>(CorvaniViewGetNativeWindow(viewRef)), uintptr_t(nativeView));
        QCOMPARE(host.parentOf(nativeView), hostWindow);
        QVERIFY(view->windowHandle()->parent());
        QCOMPARE(view->windowHandle()->parent()->winId(), WId(hostWindow));
        QVERIFY(view->isVisible());
        QCOMPARE(view->geometry(), QRect(0, 0, 640, 400));
        QVERIFY(host.mapped(nativeView));

        // The host shows its window: the view is exposed and painted inside it.
        host.show();
        QTRY_VERIFY_WITH_TIMEOUT(view->windowHandle()->isExposed(), kEventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(host.pixel(320, 200).value_or(kHostColour), kViewColour, kEventWaitMs);
        QCOMPARE(host.pixel(639, 399).value_or(kHostColour), kViewColour);

        // The host sizes the view with its window (WM_SIZE): Qt follows.
        host.resize(nativeView, 500, 300);
        QTRY_COMPARE_WITH_TIMEOUT(view->size(), QSize(500, 300), kEventWaitMs);
    }

    // A view the host never took stays a hidden window of its own; the frame still comes.
    void viewWithoutAHostStaysHidden()
    {
        CorvaniViewControllerRef controller = createController(320, 200);
        const auto release = qScopeGuard([controller] { CorvaniViewControllerDestroy(controller); });
        QWidget* view = reinterpret_cast<QWidget*>(CorvaniViewControllerGetView(controller));
        QVERIFY(view);
        int frames = 0;
        CorvaniEngineSetNextFrameCallback(
            CorvaniViewControllerGetEngine(controller), [](void* data) { ++*static_cast<int*>(data); }, &frames);
        CorvaniViewControllerForceRedraw(controller);
        QCOMPARE(frames, 1);
        QVERIFY(!view->isVisible());
        QVERIFY(!view->windowHandle()->parent());
    }
};

int main(int argc, char** argv)
{
    QString why;
    if (!server.start(&why)) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(why));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("CORVANI_TEST_APP", "colour");
    // The interface makes the application object; Qt Test then runs on it.
    const std::u16string none = u"/nonexistent/libapp.so";
    const CorvaniProject p{kAssets.c_str(), kIcu.c_str(), none.c_str(), nullptr, 0};
    CorvaniViewControllerDestroy(CorvaniViewControllerCreate(1, 1, &p));
    ForeignParentTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_foreignparent.moc"
