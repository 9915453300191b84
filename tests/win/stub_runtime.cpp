// A stand-in for the runtime library, for testing CorvaniOS.exe under Wine: the embedding
// interface's exports with a plain window as the view, made and shown as the real runtime does. It writes what the program
// asks of it, one line each, to the file named by CORVANI_STUB_LOG; CORVANI_STUB_MODE=noview
// makes it give no view. Once the program has shown its window for the first frame, the
// stand-in closes it, as a user would.
#define CORVANI_RUNTIME_LIBRARY
#include "stub_runtime.h"

#include "check.h"
#include "runtime/platform/RuntimePlatform.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct CorvaniViewController {
    HWND view = nullptr;
};
struct CorvaniPluginRegistrar {
    std::string name;
};

namespace {
constexpr UINT kFrameMessage = WM_APP + 1;
CorvaniFrameCallback frameCallback = nullptr;
void* frameData = nullptr;
std::vector<CorvaniPluginRegistrar*> registrars;
HHOOK showHook = nullptr;

std::wstring environment(const wchar_t* name)
{
    wchar_t value[1024];
    const DWORD n = GetEnvironmentVariableW(name, value, 1024);
    return n > 0 && n < 1024 ? std::wstring(value, n) : std::wstring();
}

void record(const std::string& line)
{
    if (FILE* file = _wfopen(environment(L"CORVANI_STUB_LOG").c_str(), L"ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string utf8(const char16_t* text)
{
    const auto* wide = reinterpret_cast<const wchar_t*>(text);
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
    return out;
}

HWND hostWindow() { return FindWindowW(L"CORVANI_HOST_WINDOW", nullptr); }

std::string apartment()
{
    // S_FALSE: this thread already is a single-threaded apartment.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result))
        CoUninitialize();
    return result == S_FALSE ? "sta" : result == S_OK ? "none" : "other";
}

// Every time the host window is shown.
LRESULT CALLBACK onMessage(int code, WPARAM wparam, LPARAM lparam)
{
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && message->message == WM_SHOWWINDOW && message->wParam && message->hwnd == hostWindow())
        record("host shown");
    return CallNextHookEx(showHook, code, wparam, lparam);
}

LRESULT CALLBACK viewProcedure(HWND view, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kFrameMessage) {
        const HWND host = GetAncestor(view, GA_ROOT);
        record("frame, host visible " + std::to_string(IsWindowVisible(host) != 0));
        if (const CorvaniFrameCallback callback = std::exchange(frameCallback, nullptr))
            callback(frameData);
        record("after the frame, host visible " + std::to_string(IsWindowVisible(host) != 0) + " zoomed "
               + std::to_string(IsZoomed(host) != 0) + " iconic " + std::to_string(IsIconic(host) != 0)
               + ", view visible " + std::to_string(IsWindowVisible(view) != 0) + " focused "
               + std::to_string(GetFocus() == view));
        PostMessageW(host, WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcW(view, message, wparam, lparam);
}

HWND createView(int width, int height)
{
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = viewProcedure;
    viewClass.hInstance = GetModuleHandleW(L"corvani_runtime.dll");
    viewClass.lpszClassName = L"CorvaniStubView";
    RegisterClassW(&viewClass);
    // As the real runtime makes it: a hidden, frameless top-level window until the host takes it.
    return CreateWindowExW(0, L"CorvaniStubView", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height, nullptr,
                           nullptr, viewClass.hInstance, nullptr);
}

std::string flag(bool value) { return value ? "1" : "0"; }

// As the real runtime does before its first frame: once the host has made the view its child,
// the view is shown as that child (it appears with the host's window).
void adoptHostParent(HWND view)
{
    const auto placement = runtime::platform::hostPlacement(reinterpret_cast<std::uintptr_t>(view));
    if (!placement) {
        record("view has no host");
        return;
    }
    RECT client{};
    GetClientRect(hostWindow(), &client);
    const LONG_PTR style = GetWindowLongPtrW(view, GWL_STYLE);
    record("view in host " + flag(placement->parent == reinterpret_cast<std::uintptr_t>(hostWindow())) + ", child style "
           + flag((style & WS_CHILD) && !(style & WS_POPUP)) + ", fills the client area "
           + flag(placement->x == 0 && placement->y == 0 && placement->width == client.right
                  && placement->height == client.bottom));
    ShowWindow(view, SW_SHOWNOACTIVATE);
}
}  // namespace

CorvaniViewControllerRef CorvaniViewControllerCreate(int width, int height, const CorvaniProject* project)
{
    showHook = SetWindowsHookExW(WH_CALLWNDPROC, onMessage, nullptr, GetCurrentThreadId());
    record("apartment " + apartment());
    record("paths " + utf8(project->assets_path) + " " + utf8(project->unicode_data_path) + " "
           + utf8(project->library_path));
    RECT client{};
    GetClientRect(hostWindow(), &client);
    record("size " + std::to_string(width) + "x" + std::to_string(height) + ", client "
           + std::to_string(client.right - client.left) + "x" + std::to_string(client.bottom - client.top));
    record("host visible " + std::to_string(IsWindowVisible(hostWindow()) != 0));
    std::string arguments = "arguments";
    for (size_t i = 0; i < project->entry_argument_count; ++i)
        arguments += " [" + check::hex(project->entry_arguments[i]) + "]";
    record(arguments);
    auto* controller = new CorvaniViewController;
    if (environment(L"CORVANI_STUB_MODE") != L"noview")
        controller->view = createView(width, height);
    return controller;
}

CorvaniEngineRef CorvaniViewControllerGetEngine(CorvaniViewControllerRef controller)
{
    record("engine");
    return reinterpret_cast<CorvaniEngineRef>(controller);
}

CorvaniViewRef CorvaniViewControllerGetView(CorvaniViewControllerRef controller)
{
    record(controller->view ? "view" : "no view");
    return reinterpret_cast<CorvaniViewRef>(controller->view);
}

void* CorvaniViewGetNativeWindow(CorvaniViewRef view)
{
    record("native window");
    return view;
}

CorvaniPluginRegistrarRef CorvaniEngineGetRegistrarForPlugin(CorvaniEngineRef, const char* pluginName)
{
    record(std::string("registrar ") + pluginName);
    registrars.push_back(new CorvaniPluginRegistrar{pluginName});
    return registrars.back();
}

void StubPluginRegistered(const char* plugin, CorvaniPluginRegistrarRef registrar)
{
    record(std::string("plug-in ") + plugin + " registered with " + registrar->name);
}

void CorvaniEngineSetNextFrameCallback(CorvaniEngineRef, CorvaniFrameCallback callback, void* userData)
{
    record("next-frame callback");
    frameCallback = callback;
    frameData = userData;
}

void CorvaniViewControllerForceRedraw(CorvaniViewControllerRef controller)
{
    record("redraw");
    adoptHostParent(controller->view);
    // The frame comes later, from the loop, as a real runtime's does.
    PostMessageW(controller->view, kFrameMessage, 0, 0);
}

bool CorvaniViewControllerHandleTopLevelWindowProc(CorvaniViewControllerRef, void*, uint32_t, uintptr_t, intptr_t,
                                                   intptr_t*)
{
    return false;
}

void CorvaniEngineReloadSystemFonts(CorvaniEngineRef) { record("reload fonts"); }

void CorvaniViewControllerDestroy(CorvaniViewControllerRef controller)
{
    record("release");
    if (controller->view && IsWindow(controller->view))
        DestroyWindow(controller->view);
    delete controller;
}

uint32_t CorvaniGetDpiForMonitor(void* monitor) { return runtime::platform::monitorDpi(monitor); }

void CorvaniResyncOutputStreams(void)
{
    record("resync");
    runtime::platform::resyncOutputStreams();
}
