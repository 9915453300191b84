/* The runtime's embedding interface: what a host program needs to show the application
 * inside a window of its own. Plain C with no toolkit or operating-system types, so the
 * host binds to it at load time whatever builds the runtime. Native handles (windows,
 * monitors) travel as void pointers. */
#ifndef CORVANI_RUNTIME_H
#define CORVANI_RUNTIME_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

/* Importers need no decoration: the import library's thunks give every function a constant
 * address, so hosts can keep tables of them. */
#if defined(_WIN32)
#define CORVANI_EXPORT __declspec(dllexport)
#else
#define CORVANI_EXPORT __attribute__((visibility("default")))
#endif
#if defined(CORVANI_RUNTIME_LIBRARY)
#define CORVANI_RUNTIME_API CORVANI_EXPORT
#else
#define CORVANI_RUNTIME_API
#endif
#if defined(CORVANI_PLUGIN_LIBRARY)
#define CORVANI_PLUGIN_API CORVANI_EXPORT
#else
#define CORVANI_PLUGIN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CorvaniEngine* CorvaniEngineRef;
typedef struct CorvaniView* CorvaniViewRef;
typedef struct CorvaniViewController* CorvaniViewControllerRef;
typedef struct CorvaniPluginRegistrar* CorvaniPluginRegistrarRef;

/* The application as the host describes it. Paths are relative to the program's folder. */
typedef struct {
    const char16_t* assets_path;
    const char16_t* unicode_data_path;
    const char16_t* library_path;
    const char* const* entry_arguments; /* UTF-8 */
    size_t entry_argument_count;
} CorvaniProject;

typedef void (*CorvaniFrameCallback)(void* user_data);
/* What every native plug-in library exports: one registration function. */
typedef void (*CorvaniPluginRegisterFunction)(CorvaniPluginRegistrarRef registrar);

/* 1. An engine started from `project` and a view of width x height physical pixels. Never
 * null; its engine or view is null when the runtime failed (the reason goes to stderr). */
CORVANI_RUNTIME_API CorvaniViewControllerRef CorvaniViewControllerCreate(int width, int height,
                                                                         const CorvaniProject* project);
CORVANI_RUNTIME_API CorvaniEngineRef CorvaniViewControllerGetEngine(CorvaniViewControllerRef controller);
CORVANI_RUNTIME_API CorvaniViewRef CorvaniViewControllerGetView(CorvaniViewControllerRef controller);
/* 2. The view's native window. */
CORVANI_RUNTIME_API void* CorvaniViewGetNativeWindow(CorvaniViewRef view);
/* 3. The plug-in registrar for a registration name. */
CORVANI_RUNTIME_API CorvaniPluginRegistrarRef CorvaniEngineGetRegistrarForPlugin(CorvaniEngineRef engine,
                                                                                 const char* plugin_name);
/* 4. `callback` runs once, after the engine has rendered its next frame. */
CORVANI_RUNTIME_API void CorvaniEngineSetNextFrameCallback(CorvaniEngineRef engine, CorvaniFrameCallback callback,
                                                           void* user_data);
/* 5. Renders a frame now, also while the host window is hidden. */
CORVANI_RUNTIME_API void CorvaniViewControllerForceRedraw(CorvaniViewControllerRef controller);
/* 6. First refusal of a top-level window message; true with *result set when handled. */
CORVANI_RUNTIME_API bool CorvaniViewControllerHandleTopLevelWindowProc(CorvaniViewControllerRef controller,
                                                                       void* window, uint32_t message,
                                                                       uintptr_t wparam, intptr_t lparam,
                                                                       intptr_t* result);
/* 7. Reloads the system fonts. */
CORVANI_RUNTIME_API void CorvaniEngineReloadSystemFonts(CorvaniEngineRef engine);
/* 8. Releases the controller with its engine and view. */
CORVANI_RUNTIME_API void CorvaniViewControllerDestroy(CorvaniViewControllerRef controller);
/* 9. The DPI of a monitor; 96 when it cannot be told. */
CORVANI_RUNTIME_API uint32_t CorvaniGetDpiForMonitor(void* monitor);
/* 10. Points the runtime's own output streams at the process's current stdout and stderr. */
CORVANI_RUNTIME_API void CorvaniResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif

#endif
