#pragma once
// What the host binds at load time: the runtime's ten operations and the plug-in libraries'
// registration functions. Programs fill it with the real exports, tests with recording fakes.
#include "runtime/corvani_runtime.h"

#include <span>

namespace host {

struct NativePlugin {
    const char* registrationName;
    CorvaniPluginRegisterFunction registerWithRegistrar;
};

struct RuntimeBinding {
    decltype(&CorvaniViewControllerCreate) createViewController;
    decltype(&CorvaniViewControllerGetEngine) engineOf;
    decltype(&CorvaniViewControllerGetView) viewOf;
    decltype(&CorvaniViewGetNativeWindow) nativeWindowOf;
    decltype(&CorvaniEngineGetRegistrarForPlugin) registrarFor;
    decltype(&CorvaniEngineSetNextFrameCallback) setNextFrameCallback;
    decltype(&CorvaniViewControllerForceRedraw) forceRedraw;
    decltype(&CorvaniViewControllerHandleTopLevelWindowProc) handleTopLevelWindowProc;
    decltype(&CorvaniEngineReloadSystemFonts) reloadSystemFonts;
    decltype(&CorvaniViewControllerDestroy) destroyViewController;
    decltype(&CorvaniGetDpiForMonitor) dpiForMonitor;
    decltype(&CorvaniResyncOutputStreams) resyncOutputStreams;
    std::span<const NativePlugin> plugins;
};

// Asks the engine for each plug-in's registrar and hands it to the plug-in, in table order.
void RegisterNativePlugins(const RuntimeBinding& runtime, CorvaniEngineRef engine);

}  // namespace host
