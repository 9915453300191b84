#include "AudioPlaybackPlugin.h"

#include "runtime/BackendLibrary.h"

// Registered at start; Qt Multimedia loads with the back-end when a clip is first played.
void AudioPlaybackPluginRegisterWithRegistrar(CorvaniPluginRegistrarRef registrar)
{
    runtime::PluginRegistrar::fromRef(registrar)->setChannelHandler(
        QStringLiteral("corvani/audio_playback"),
        runtime::backendHandler(QStringLiteral("audio_playback_backend"), "CorvaniAudioPlaybackBackend",
                                reinterpret_cast<const void*>(&AudioPlaybackPluginRegisterWithRegistrar)));
}
