#pragma once
// The programs' binding to the real exports of the runtime and the three plug-in libraries.
// Only programs include this: naming the exports links those libraries.
#include "audio_playback/AudioPlaybackPlugin.h"
#include "audio_recording/AudioRecordingPlugin.h"
#include "protected_storage/ProtectedStoragePlugin.h"
#include "core/RuntimeBinding.h"

namespace host {

// In the order they are registered.
inline constexpr NativePlugin kNativePlugins[] = {
    {"audio_playback", &AudioPlaybackPluginRegisterWithRegistrar},
    {"protected_storage", &ProtectedStoragePluginRegisterWithRegistrar},
    {"audio_recording", &AudioRecordingPluginRegisterWithRegistrar},
};

inline const RuntimeBinding& BoundRuntime()
{
    static const RuntimeBinding binding{
        &CorvaniViewControllerCreate,
        &CorvaniViewControllerGetEngine,
        &CorvaniViewControllerGetView,
        &CorvaniViewGetNativeWindow,
        &CorvaniEngineGetRegistrarForPlugin,
        &CorvaniEngineSetNextFrameCallback,
        &CorvaniViewControllerForceRedraw,
        &CorvaniViewControllerHandleTopLevelWindowProc,
        &CorvaniEngineReloadSystemFonts,
        &CorvaniViewControllerDestroy,
        &CorvaniGetDpiForMonitor,
        &CorvaniResyncOutputStreams,
        kNativePlugins,
    };
    return binding;
}

}  // namespace host
