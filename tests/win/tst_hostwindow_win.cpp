// The host window in-process under Wine (or Windows): real user32, a recording seam for the
// dark-mode attribute and the shows, and a fake runtime whose view is a plain child window.
#include "Win32Seam.h"
#include "core/HostWindow.h"

#include "check.h"

#include <windows.h>

#include <string>
#include <vector>

using namespace host;

namespace {
// The seam over real Windows, recording the dark-mode attribute and the shows.
class RecordingSeam : public Win32Seam {
public:
    // One entry per call, in call order, so a test can tell "never set" (empty) apart from "set to
    // light" (false) and read the latest value from back().
    std::vector<bool> darkMode;
    int shows = 0;
    void SetImmersiveDarkMode(NativeHandle window, bool dark) override
    {
        darkMode.push_back(dark);
        // The real call still follows the record, so the window gets the same attribute that it
        // would get without the recording.
        Win32Seam::SetImmersiveDarkMode(window, dark);
    }
    bool ShowNormal(NativeHandle window) override
    {
        ++shows;
        // Only shows that go through this seam are counted; a direct ShowWindow call by the test
        // does not raise the count.
        return Win32Seam::ShowNormal(window);
    }
};

// The binding's callbacks are captureless lambdas, so the state they share with the tests lives in
// this one global object rather than in captures.
struct FakeRuntime {
    // The DPI the binding reports to the host; tests change it before a window opens and put it
    // back to 96 afterwards.
    std::uint32_t dpi = 96;
    HWND view = nullptr;
    // Stored by the binding but never called by it: a frame happens only when a test calls it,
    // which lets the tests decide whether a first frame arrives and when.
    CorvaniFrameCallback frame = nullptr;
    void* frameData = nullptr;
} fake;

// The controller, engine and view handles are all the same HWND cast to other types, so each
// lookup below leads back to the one child window.
const RuntimeBinding runtime{
    [](int width, int height, const CorvaniProject*) {
        // As the runtime makes its view: a hidden pop-up until the host takes it.
        fake.view = CreateWindowExW(0, L"STATIC", L"view", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                                    nullptr);
        // The view starts as a hidden pop-up with no parent, so the later checks that it became a
        // visible child show that the host reparented it and changed its style.
        return reinterpret_cast<CorvaniViewControllerRef>(fake.view);
    },
    [](CorvaniViewControllerRef c) { return reinterpret_cast<CorvaniEngineRef>(c); },
    [](CorvaniViewControllerRef c) { return reinterpret_cast<CorvaniViewRef>(c); },
    [](CorvaniViewRef v) { return static_cast<void*>(v); },
    [](CorvaniEngineRef, const char*) { return CorvaniPluginRegistrarRef(nullptr); },
    [](CorvaniEngineRef, CorvaniFrameCallback callback, void* data) {
        fake.frame = callback;
        fake.frameData = data;
    },
    // The runtime shows its view once the host has taken it; frames come when the test says so.
    [](CorvaniViewControllerRef c) { ShowWindow(reinterpret_cast<HWND>(c), SW_SHOWNOACTIVATE); },
    [](CorvaniViewControllerRef, void*, std::uint32_t, std::uintptr_t, std::intptr_t, std::intptr_t*) { return false; },
    [](CorvaniEngineRef) {},
    [](CorvaniViewControllerRef c) {
        // The view may already be gone, because once it is a child it is destroyed together with
        // the host window; IsWindow avoids destroying a handle a second time.
        if (IsWindow(reinterpret_cast<HWND>(c)))
            DestroyWindow(reinterpret_cast<HWND>(c));
    },
    [](void*) { return fake.dpi; },
    [] {},
    {},
};

// seam is declared before window, so it is built first and destroyed last, and the HostWindow
// never outlives the seam it holds a reference to.
struct Window {
    RecordingSeam seam;
    HostWindow window{seam, runtime, ProjectInDataFolder({})};
    bool open() { return window.Open(u"Corvani OS", 10, 10, 1280, 720); }
    HWND handle() const { return static_cast<HWND>(window.Handle()); }
};

void pump()
{
    // PeekMessageW with PM_REMOVE never waits: the loop handles what is already queued, such as
    // the WM_SIZE from SetWindowPos, and returns when the queue is empty.
    for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool classRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    // The class is looked up by name in this module, which tells whether any HostWindow currently
    // keeps it registered.
    return GetClassInfoExW(GetModuleHandleW(nullptr), L"CORVANI_HOST_WINDOW", &info);
}

std::string text(const RECT& r)
{
    // Gives "left,top widthxheight", so the rectangles in a failure message can be compared with
    // the expected strings at a glance.
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x"
           + std::to_string(r.bottom - r.top);
}

void classLivesWithTheLastObject()
{
    {
        Window first;
        CHECK(first.open(), "first opens");
        {
            Window second;
            CHECK(second.open(), "second opens");
        }
        // Destroying the inner object must not unregister the class while first still holds a
        // window of that class.
        CHECK(classRegistered(), "class stays while an object lives");
    }
    CHECK(!classRegistered(), "class unregistered after the last object, its window open till then");
    // Opening after the class was unregistered checks that it is registered again rather than
    // assumed to still exist.
    Window again;
    CHECK(again.open() && classRegistered(), "a new object opens again");
}

void outerRectangleFollowsTheDpi()
{
    const struct {
        std::uint32_t dpi;
        const char* rect;
    } cases[] = {{96, "10,10 1280x720"}, {120, "12,12 1600x900"}, {144, "15,15 1920x1080"}, {168, "17,17 2240x1260"}};
    for (const auto& c : cases) {
        fake.dpi = c.dpi;
        Window w;
        CHECK(w.open(), "opens at " + std::to_string(c.dpi));
        RECT outer{};
        GetWindowRect(w.handle(), &outer);
        CHECK(text(outer) == c.rect, "at " + std::to_string(c.dpi) + " DPI: " + text(outer));
    }
    fake.dpi = 96;
}

void showsAndFillsAndFocuses()
{
    Window w;
    CHECK(w.open(), "opens");
    // Open leaves the window hidden; the first ShowNormal returns false because the window was not
    // visible before, and the second returns true.
    CHECK(!IsWindowVisible(w.handle()), "hidden after Open");
    CHECK(!w.window.ShowNormal(), "ShowNormal: was not visible");
    CHECK(w.window.ShowNormal(), "ShowNormal: was visible");
    CHECK(GetParent(fake.view) == w.handle(), "the view is the window's child");
    const LONG_PTR style = GetWindowLongPtrW(fake.view, GWL_STYLE);
    CHECK((style & WS_CHILD) && !(style & WS_POPUP), "the view has a child's style, no longer a pop-up's");
    CHECK(IsWindowVisible(fake.view), "the view shows with the window");

    SetWindowPos(w.handle(), nullptr, 40, 30, 900, 640, SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    RECT client{}, child{};
    GetClientRect(w.handle(), &client);
    GetWindowRect(fake.view, &child);
    // The child's screen rectangle is mapped into the host's client coordinates, so a child that
    // fills the host reads "0,0 WxH", the same as GetClientRect.
    MapWindowPoints(HWND_DESKTOP, w.handle(), reinterpret_cast<POINT*>(&child), 2);
    CHECK(text(child) == text(client) && client.right > 0, "the child fills the client area: " + text(child));

    SetFocus(w.handle());
    // WM_ACTIVATE is sent directly so that the host's activation handling runs even when the
    // window manager gives no real activation, and it must move the focus from the frame to the
    // view.
    SendMessageW(w.handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    CHECK(GetFocus() == fake.view, "the child has the focus after activation");

    RECT suggested{-3, 25, 1997, 1150};
    // The suggested rectangle is -3,25 with size 2000x1125, and the host must place its outer
    // rectangle exactly there rather than scale the current size again.
    SendMessageW(w.handle(), WM_DPICHANGED, MAKEWPARAM(168, 168), reinterpret_cast<LPARAM>(&suggested));
    RECT outer{};
    GetWindowRect(w.handle(), &outer);
    CHECK(text(outer) == text(suggested), "WM_DPICHANGED gives the suggested rectangle: " + text(outer));
}

const wchar_t* kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
void setTheme(const wchar_t* kind)
{
    HKEY key = nullptr;
    // The key is created if it is missing, so the value can be written on a fresh user profile; a
    // value written here stays in the user's registry after the test.
    RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    const std::wstring k = kind;
    if (k == L"deleted") {
        RegDeleteValueW(key, L"AppsUseLightTheme");
    } else if (k == L"text") {
        // A REG_SZ value of the wrong type; 4 bytes cover the wide "0" and its terminating NUL.
        RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"0"), 4);
    } else {
        // Any other kind is a number written as a REG_DWORD, such as "0" for the dark apps theme
        // and "1" for light.
        const DWORD value = DWORD(std::stoul(k));
        RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    RegCloseKey(key);
}

void titleBarFollowsTheAppTheme()
{
    const struct {
        const wchar_t* value;
        std::vector<bool> recorded;  // at creation
    } cases[] = {{L"0", {true}}, {L"1", {false}}, {L"deleted", {}}, {L"text", {}}};
    for (const auto& c : cases) {
        setTheme(c.value);
        Window w;
        CHECK(w.open(), "opens");
        CHECK(w.seam.darkMode == c.recorded, "theme at creation for " + std::string(c.value, c.value + wcslen(c.value)));
        // After creation the theme is set to dark and the colorisation message sent; every case,
        // even one that recorded nothing at first, must then record true last.
        setTheme(L"0");
        SendMessageW(w.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        CHECK(!w.seam.darkMode.empty() && w.seam.darkMode.back(), "read again on a colorisation change");
    }
    // The value is deleted again, so the registry is left as main found it after its own first
    // step.
    setTheme(L"deleted");
}

bool quitQueued()
{
    MSG message;
    // Only WM_QUIT is removed; other queued messages stay, and a WM_QUIT with a non-zero code
    // counts as not queued.
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && message.wParam == 0;
}

void quitOnlyWhenAsked()
{
    Window quiet;
    CHECK(quiet.open(), "opens");
    // The window is destroyed while its HostWindow object still lives, so the handler for the
    // window's destruction runs without the quit flag set.
    DestroyWindow(quiet.handle());
    CHECK(!quitQueued(), "no WM_QUIT without the flag");
    Window main;
    CHECK(main.open(), "opens");
    main.window.SetQuitWhenClosed(true);
    DestroyWindow(main.handle());
    CHECK(quitQueued(), "WM_QUIT with code 0 with the flag");
}

void safetyTimerShowsWithoutAFrame()
{
    Window w;
    // The delay has to be set before Open, which is where the timer that shows the window without
    // a frame is started.
    w.window.SetFirstFrameSafetyMs(50);
    CHECK(w.open(), "opens");
    // Waits up to 10 seconds in steps of at most 50 ms, pumping messages so that the WM_TIMER
    // reaches the host, and stops as soon as the window is visible.
    for (ULONGLONG deadline = GetTickCount64() + 10000; !IsWindowVisible(w.handle()) && GetTickCount64() < deadline;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        pump();
    }
    CHECK(IsWindowVisible(w.handle()) && !IsZoomed(w.handle()), "shown normal by the safety timer");
    // Maximised directly with ShowWindow rather than through the seam, so shows still counts only
    // the host's own show.
    ShowWindow(w.handle(), SW_MAXIMIZE);
    // The frame arrives after the safety timer has already shown the window; the host must not
    // show it again, which would undo the maximise.
    fake.frame(fake.frameData);  // late
    Sleep(100);
    pump();
    CHECK(IsZoomed(w.handle()), "a late frame leaves the maximised window alone");
    CHECK(w.seam.shows == 1, "shown once");
}
}  // namespace

int main()
{
    // The theme value is removed first so that the window tests before the theme test do not
    // depend on a value left in the registry.
    setTheme(L"deleted");
    classLivesWithTheLastObject();
    outerRectangleFollowsTheDpi();
    showsAndFillsAndFocuses();
    titleBarFollowsTheAppTheme();
    quitOnlyWhenAsked();
    safetyTimerShowsWithoutAFrame();
    return check::summary("tst_hostwindow_win");
}
