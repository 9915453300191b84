// The Windows host's window logic, natively: Win32Window and HostWindow against a recording
// Windows seam and a recording runtime. Each row runs a scenario and compares the calls made,
// in order, with the expected sequence.
#include "core/HostWindow.h"
#include "core/Messages.h"

#include <QtTest>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

using namespace host;

namespace {
// Every fake appends its label here. callSequences clears it before each row and compares a copy.
QStringList calls;
void record(const QString& call) { calls.append(call); }
// Messages are recorded in lower-case hexadecimal without padding, for example 29 as 0x1d.
QString hex(std::uint32_t message) { return QStringLiteral("0x%1").arg(message, 0, 16); }
// Handles are small integers cast to pointers; name prints them back as decimal, so the first
// window created shows as 1.
NativeHandle handle(std::uintptr_t value) { return reinterpret_cast<NativeHandle>(value); }
QString name(NativeHandle h) { return QString::number(reinterpret_cast<std::uintptr_t>(h)); }

// The runtime: plain functions, as the real exports are.
struct FakeRuntime {
    // Setting either flag to false makes the matching op1 getter return null, for the failure
    // rows.
    bool hasEngine = true;
    bool hasView = true;
    std::uint32_t dpi = 96;
    // The one message number that op6 answers as handled, with the result 42; when empty, no
    // message is claimed.
    std::optional<std::uint32_t> claimedMessage;
    // These keep what op4 was given, so that World::frame can call it later.
    CorvaniFrameCallback frame = nullptr;
    void* frameData = nullptr;
} runtimeState;

auto* const kController = reinterpret_cast<CorvaniViewControllerRef>(0x100);
auto* const kEngine = reinterpret_cast<CorvaniEngineRef>(0x200);
auto* const kView = reinterpret_cast<CorvaniViewRef>(0x300);
// 700 is what SetParent, MoveWindow and SetFocus print for the view's native window.
const NativeHandle kViewWindow = handle(700);

// Each lambda records its label before it answers. The plugins field is filled in per World on
// that World's own copy.
const RuntimeBinding fakeRuntime{
    [](int width, int height, const CorvaniProject*) {
        // The size recorded is the one the host asks for; in every row it is the client area,
        // 1264x681, not the window size.
        record(QStringLiteral("op1 create %1x%2").arg(width).arg(height));
        return kController;
    },
    [](CorvaniViewControllerRef) {
        record("op1 engine");
        return runtimeState.hasEngine ? kEngine : nullptr;
    },
    [](CorvaniViewControllerRef) {
        record("op1 view");
        return runtimeState.hasView ? kView : nullptr;
    },
    [](CorvaniViewRef) {
        record("op2");
        return static_cast<void*>(kViewWindow);
    },
    [](CorvaniEngineRef, const char* plugin) {
        record(QStringLiteral("op3 %1").arg(plugin));
        // The registrar carries its name, so each plug-in shows which one it got.
        return reinterpret_cast<CorvaniPluginRegistrarRef>(const_cast<char*>(plugin));
    },
    [](CorvaniEngineRef, CorvaniFrameCallback callback, void* data) {
        record("op4");
        runtimeState.frame = callback;
        runtimeState.frameData = data;
    },
    [](CorvaniViewControllerRef) { record("op5"); },
    [](CorvaniViewControllerRef, void*, std::uint32_t message, std::uintptr_t, std::intptr_t, std::intptr_t* result) {
        record("op6 " + hex(message));
        // Every message except claimedMessage is refused. The claimed one gets 42 written to
        // result, and that 42 is what Send returns in the claimed-message row.
        if (runtimeState.claimedMessage != message)
            return false;
        *result = 42;
        return true;
    },
    [](CorvaniEngineRef) { record("op7"); },
    [](CorvaniViewControllerRef) { record("op8"); },
    [](void* monitor) {
        // Records which monitor was asked about; MonitorFromPoint always returns 77, so "op9
        // monitor 77" shows the handle was passed straight through.
        record("op9 monitor " + name(monitor));
        return runtimeState.dpi;
    },
    [] { record("op10"); },
    {},
};

// Prints which registration ran and the plug-in name carried by its registrar, for example
// "playback got audio_playback".
void registerPlugin(const char* which, CorvaniPluginRegistrarRef registrar)
{
    record(QStringLiteral("%1 got %2").arg(which, reinterpret_cast<const char*>(registrar)));
}
// The open row expects the op3 calls in this list's order.
const NativePlugin fakePlugins[] = {
    {"audio_playback", [](CorvaniPluginRegistrarRef r) { registerPlugin("playback", r); }},
    {"protected_storage", [](CorvaniPluginRegistrarRef r) { registerPlugin("storage", r); }},
    {"audio_recording", [](CorvaniPluginRegistrarRef r) { registerPlugin("recording", r); }},
};

// Windows as far as the host sees it. Creating and destroying send the messages Windows
// sends, through the host's window procedure.
class FakeSeam : public WindowSeam {
public:
    bool failCreate = false;
    // Sends a font change right after the creation message, before CreateMainWindow returns and so
    // before any view exists.
    bool fontChangeDuringCreate = false;
    // What ReadTheme returns; an empty value means the setting is absent.
    std::optional<std::uint32_t> appsUseLightTheme;
    // Every window reports this client area.
    Rect client{0, 0, 1264, 681};

    // Delivers the message straight and synchronously to the host's procedure. The default
    // arguments let a row send a message without parameters.
    std::intptr_t Send(NativeHandle window, std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0)
    {
        return Win32Window::WindowProcedure(*this, window, message, wparam, lparam);
    }

    // The comma expression records the call, then reports success.
    bool RegisterWindowClass() override { return record("RegisterClass"), true; }
    void UnregisterWindowClass() override { record("UnregisterClass"); }
    NativeHandle MonitorFromPoint(std::int32_t x, std::int32_t y) override
    {
        record(QStringLiteral("MonitorFromPoint %1,%2").arg(x).arg(y));
        return handle(77);
    }
    NativeHandle CreateMainWindow(const char16_t* title, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height, void* parameter) override
    {
        record(QStringLiteral("CreateWindow \"%1\" %2,%3 %4x%5")
                   .arg(QString::fromUtf16(title)).arg(x).arg(y).arg(width).arg(height));
        // When creation fails no message is sent, so the procedure never sees this window.
        if (failCreate)
            return nullptr;
        // Window handles count up from 1, so two opened windows are 1 and 2.
        const NativeHandle window = handle(nextWindow++);
        // The creation message carries the parameter, which CreationParameter hands back unchanged
        // from lparam.
        Send(window, kWmNcCreate, 0, reinterpret_cast<std::intptr_t>(parameter));
        if (fontChangeDuringCreate)
            Send(window, kWmFontChange);
        return window;
    }
    void DestroyWindow(NativeHandle window) override
    {
        record("DestroyWindow " + name(window));
        // The destroy message goes through the procedure before the user data is dropped, so the
        // handler can still find its object.
        Send(window, kWmDestroy);
        userData.erase(window);
    }
    std::intptr_t DefaultProcedure(NativeHandle, std::uint32_t message, std::uintptr_t, std::intptr_t) override
    {
        record("Default " + hex(message));
        return 0;
    }
    void* CreationParameter(std::intptr_t lparam) override { return reinterpret_cast<void*>(lparam); }
    void SetUserData(NativeHandle window, void* data) override
    {
        record("SetUserData " + name(window));
        userData[window] = data;
    }
    // A window that was never given data, or is already destroyed, yields nullptr.
    void* UserData(NativeHandle window) override { return userData.count(window) ? userData[window] : nullptr; }
    void EnableNonClientDpiScaling(NativeHandle) override { record("EnableNonClientDpiScaling"); }
    // Reads the rectangle that lparam points to, as the DPI row passes it.
    Rect SuggestedRect(std::intptr_t lparam) override { return *reinterpret_cast<const Rect*>(lparam); }
    void SetWindowRect(NativeHandle, const Rect& r) override { record("SetWindowRect " + text(r)); }
    Rect ClientArea(NativeHandle) override { return record("ClientArea"), client; }
    void SetParent(NativeHandle child, NativeHandle parent) override
    {
        record("SetParent " + name(child) + " " + name(parent));
    }
    void MoveWindow(NativeHandle window, const Rect& r) override { record("MoveWindow " + name(window) + " " + text(r)); }
    void SetFocus(NativeHandle window) override { record("SetFocus " + name(window)); }
    bool ShowNormal(NativeHandle window) override
    {
        record("ShowNormal " + name(window));
        // Returns true only when the window was already shown, because insert's second is false
        // for a repeat.
        return !visible.insert(window).second;
    }
    void PostQuit(int code) override { record(QStringLiteral("PostQuit %1").arg(code)); }
    std::optional<std::uint32_t> AppsUseLightTheme() override { return record("ReadTheme"), appsUseLightTheme; }
    void SetImmersiveDarkMode(NativeHandle, bool dark) override
    {
        record(QStringLiteral("DarkMode %1").arg(dark ? "true" : "false"));
    }
    void StartTimer(NativeHandle, std::uintptr_t, std::uint32_t ms) override { record(QStringLiteral("StartTimer %1").arg(ms)); }
    void StopTimer(NativeHandle, std::uintptr_t) override { record("StopTimer"); }

private:
    static QString text(const Rect& r) { return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom); }
    std::uintptr_t nextWindow = 1;
    std::map<NativeHandle, void*> userData;
    std::set<NativeHandle> visible;
};

// One scenario's world; windows made here are destroyed after the calls were compared.
struct World {
    // windows owns every HostWindow. Calls made by the destructors of those still held when the
    // World ends come after seen was copied, so they are never compared.
    FakeSeam seam;
    RuntimeBinding runtime = fakeRuntime;
    std::vector<std::unique_ptr<HostWindow>> windows;

    // The plug-in list is set on this World's own copy of the binding; fakeRuntime itself is left
    // unchanged.
    World() { runtime.plugins = fakePlugins; }
    HostWindow& make()
    {
        windows.push_back(std::make_unique<HostWindow>(seam, runtime, ProjectInDataFolder({"a"})));
        return *windows.back();
    }
    HostWindow& opened()
    {
        HostWindow& window = make();
        // Records Open's result as a number; the rows expect 1 on success and 0 on failure.
        record(QStringLiteral("Open %1").arg(window.Open(u"Corvani OS", 10, 10, 1280, 720)));
        return window;
    }
    void destroy(HostWindow& window)
    {
        // Recorded before the erase, so the destructor's calls follow this label.
        record("~HostWindow");
        std::erase_if(windows, [&](const auto& w) { return w.get() == &window; });
    }
    // Calls the callback that op4 stored, which must have been set by a successful Open.
    void frame() { record("frame"), runtimeState.frame(runtimeState.frameData); }
    // Sends the timer message with the host's own safety timer id as wparam.
    void timer(HostWindow& w) { record("timer"), seam.Send(w.Handle(), kWmTimer, HostWindow::kSafetyTimerId); }
};

using Scenario = std::function<void(World&)>;
}  // namespace

Q_DECLARE_METATYPE(Scenario)

class HostLifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void callSequences_data()
    {
        QTest::addColumn<Scenario>("scenario");
        // Only calls that start with one of these prefixes are kept for the comparison.
        QTest::addColumn<QStringList>("keep");  // prefixes of the calls compared; empty: all
        QTest::addColumn<QStringList>("expected");

        // At 120 DPI, 1280x720 at 10,10 becomes 1600x900 at 12,12, and the monitor is looked up at
        // the unscaled point. Theme 0 turns dark mode on. The runtime then gets the client size,
        // the plug-ins register in list order, view window 700 is put into window 1, sized,
        // focused, and the 3000 ms timer starts before op5 and the end of Open.
        QTest::newRow("open at 120 DPI, dark theme")
            << Scenario([](World& w) {
                   runtimeState.dpi = 120;
                   w.seam.appsUseLightTheme = 0;
                   w.opened();
               })
            << QStringList()
            << QStringList{"RegisterClass", "MonitorFromPoint 10,10", "op9 monitor 77",
                           "CreateWindow \"Corvani OS\" 12,12 1600x900", "SetUserData 1", "EnableNonClientDpiScaling",
                           "Default 0x81", "ReadTheme", "DarkMode true", "ClientArea", "op1 create 1264x681",
                           "op1 engine", "op1 view", "op3 audio_playback", "playback got audio_playback",
                           "op3 protected_storage", "storage got protected_storage", "op3 audio_recording",
                           "recording got audio_recording", "op2", "SetParent 700 1", "ClientArea",
                           "MoveWindow 700 0,0,1264,681", "SetFocus 700", "op4", "StartTimer 3000", "op5", "Open 1"};

        // At the default 96 DPI the window keeps its requested position and size. Nothing after
        // the failed creation is called.
        QTest::newRow("the window cannot be created: no theme, no view")
            << Scenario([](World& w) {
                   w.seam.failCreate = true;
                   w.opened();
               })
            << QStringList()
            << QStringList{"RegisterClass", "MonitorFromPoint 10,10", "op9 monitor 77",
                           "CreateWindow \"Corvani OS\" 10,10 1280x720", "Open 0"};

        // The object still goes in order: release, then the window, then the class.
        const QStringList failedView = {"op9 monitor 77", "op1 create 1264x681", "op1 engine", "op1 view", "Open 0",
                                        "~HostWindow", "op8", "DestroyWindow 1", "UnregisterClass", "UnregisterClass"};
        // "Default 0x2" and "Post" are kept but appear nowhere in the expected list, so those
        // calls must not happen. op1 view is still asked for even when there is no engine.
        const QStringList failedViewKeep = {"op", "Open", "~", "Destroy", "Default 0x2", "Unregister", "Post"};
        QTest::newRow("no engine: no plug-ins, destroyed in order")
            << Scenario([](World& w) {
                   runtimeState.hasEngine = false;
                   w.destroy(w.opened());
               })
            << failedViewKeep << failedView;
        QTest::newRow("no view: no plug-ins, destroyed in order")
            << Scenario([](World& w) {
                   runtimeState.hasView = false;
                   w.destroy(w.opened());
               })
            << failedViewKeep << failedView;

        // RegisterClass is recorded only once for two objects, and both windows are destroyed
        // before any UnregisterClass.
        QTest::newRow("the class goes with the last of two objects")
            << Scenario([](World& w) {
                   HostWindow& first = w.opened();
                   HostWindow& second = w.opened();
                   w.destroy(first);
                   w.destroy(second);
               })
            << QStringList{"RegisterClass", "UnregisterClass", "~", "DestroyWindow", "Open"}
            << QStringList{"RegisterClass", "Open 1", "Open 1", "~HostWindow", "DestroyWindow 1", "~HostWindow",
                           "DestroyWindow 2", "UnregisterClass", "UnregisterClass"};

        // Destroying a window from outside gives op6, then op8. PostQuit 0 follows only for the
        // window set with SetQuitWhenClosed(true), and only after its op8.
        QTest::newRow("closing posts the quit message only when asked, after the release")
            << Scenario([](World& w) {
                   HostWindow& quiet = w.opened();
                   w.seam.DestroyWindow(quiet.Handle());
                   HostWindow& main = w.opened();
                   main.SetQuitWhenClosed(true);
                   w.seam.DestroyWindow(main.Handle());
               })
            << QStringList{"DestroyWindow", "op8", "PostQuit", "op6 0x2"}
            << QStringList{"DestroyWindow 1", "op6 0x2", "op8", "DestroyWindow 2", "op6 0x2", "op8", "PostQuit 0"};

        // The second Open on the same object calls op8 and destroys window 1 before creating the
        // next window. It registers no class again and still reports success.
        QTest::newRow("a second Open releases the view and destroys the old window first")
            << Scenario([](World& w) {
                   HostWindow& window = w.opened();
                   record(QStringLiteral("Open %1").arg(window.Open(u"Corvani OS", 10, 10, 1280, 720)));
               })
            << QStringList{"op8", "DestroyWindow", "CreateWindow", "op1 create", "Open", "RegisterClass"}
            << QStringList{"RegisterClass", "CreateWindow \"Corvani OS\" 10,10 1280x720", "op1 create 1264x681",
                           "Open 1", "op8", "DestroyWindow 1", "CreateWindow \"Corvani OS\" 10,10 1280x720",
                           "op1 create 1264x681", "Open 1"};

        // The claimed size message returns op6's 42 and brings no MoveWindow. The activate message
        // is not claimed, so the view is focused once more.
        QTest::newRow("a message the runtime claims never reaches the base")
            << Scenario([](World& w) {
                   HostWindow& window = w.opened();
                   runtimeState.claimedMessage = kWmSize;
                   record(QStringLiteral("result %1").arg(w.seam.Send(window.Handle(), kWmSize)));
                   w.seam.Send(window.Handle(), kWmActivate);
               })
            << QStringList{"op6", "result", "MoveWindow", "SetFocus"}
            << QStringList{"MoveWindow 700 0,0,1264,681", "SetFocus 700", "op6 0x5", "result 42", "op6 0x6",
                           "SetFocus 700"};

        // The font change sent during creation reaches only Default, since there is no view yet.
        // After Open the same message goes to op6, then op7, and still reaches Default.
        QTest::newRow("a font change before the view only reaches the base; with it, fonts reload")
            << Scenario([](World& w) {
                   w.seam.fontChangeDuringCreate = true;
                   HostWindow& window = w.opened();
                   w.seam.Send(window.Handle(), kWmFontChange);
               })
            << QStringList{"Default 0x1d", "op6 0x1d", "op7", "Open"}
            << QStringList{"Default 0x1d", "Open 1", "op6 0x1d", "op7", "Default 0x1d"};

        // Whichever of frame and timer comes first stops the timer and shows window 1; the later
        // one records nothing. op6 is kept yet expected nowhere, so the timer message is never
        // passed to op6.
        QTest::newRow("frame, then timer: shown once")
            << Scenario([](World& w) {
                   HostWindow& window = w.opened();
                   w.frame();
                   w.timer(window);
               })
            << QStringList{"frame", "timer", "ShowNormal", "StopTimer", "op6"}
            << QStringList{"frame", "StopTimer", "ShowNormal 1", "timer"};

        QTest::newRow("timer, then frame: shown once, never offered to the runtime")
            << Scenario([](World& w) {
                   HostWindow& window = w.opened();
                   w.timer(window);
                   w.frame();
               })
            << QStringList{"frame", "timer", "ShowNormal", "StopTimer", "op6"}
            << QStringList{"timer", "StopTimer", "ShowNormal 1", "frame"};

        // SetWindowRect gets the rectangle that lparam points to, with no scaling applied.
        QTest::newRow("a DPI change takes exactly the suggested rectangle")
            << Scenario([](World& w) {
                   const Rect suggested{-7, 3, 1993, 1128};
                   w.seam.Send(w.opened().Handle(), kWmDpiChanged, 0x00780078, reinterpret_cast<std::intptr_t>(&suggested));
               })
            << QStringList{"SetWindowRect"} << QStringList{"SetWindowRect -7,3,1993,1128"};

        // Opens with the given setting, then sets it to 1 and sends the colour change, so the
        // second read must always turn dark mode off.
        const auto theme = [](std::optional<std::uint32_t> value) {
            return Scenario([value](World& w) {
                w.seam.appsUseLightTheme = value;
                HostWindow& window = w.opened();
                w.seam.appsUseLightTheme = 1;
                w.seam.Send(window.Handle(), kWmDwmColorizationColorChanged);
            });
        };
        const QStringList themeKeep = {"ReadTheme", "DarkMode"};
        // Only 0 counts as dark; 1 and 2 are both light.
        QTest::newRow("theme 0: dark") << theme(0) << themeKeep
                                       << QStringList{"ReadTheme", "DarkMode true", "ReadTheme", "DarkMode false"};
        QTest::newRow("theme 1: light") << theme(1) << themeKeep
                                        << QStringList{"ReadTheme", "DarkMode false", "ReadTheme", "DarkMode false"};
        QTest::newRow("theme 2: light") << theme(2) << themeKeep
                                        << QStringList{"ReadTheme", "DarkMode false", "ReadTheme", "DarkMode false"};
        // With the setting absent no DarkMode call is made at open; after the change to 1,
        // DarkMode false follows.
        QTest::newRow("theme missing: untouched")
            << theme(std::nullopt) << themeKeep << QStringList{"ReadTheme", "ReadTheme", "DarkMode false"};
    }

    void callSequences()
    {
        QFETCH(Scenario, scenario);
        QFETCH(QStringList, keep);
        QFETCH(QStringList, expected);
        // runtimeState and calls are shared globals, so each row resets both before it runs.
        runtimeState = FakeRuntime();
        calls.clear();
        QStringList seen;
        {
            World world;
            scenario(world);
            // seen is copied inside the block, before World's destructor records anything more.
            seen = calls;
        }
        if (!keep.isEmpty()) {
            // Keeps only the calls that start with a prefix in keep, in their original order.
            seen.removeIf([&](const QString& call) {
                return std::none_of(keep.begin(), keep.end(), [&](const QString& p) { return call.startsWith(p); });
            });
        }
        QCOMPARE(seen, expected);
    }
};

QTEST_GUILESS_MAIN(HostLifecycleTest)
#include "tst_hostlifecycle.moc"
