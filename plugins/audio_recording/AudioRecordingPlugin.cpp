#include "AudioRecordingPlugin.h"

#include "runtime/BackendLibrary.h"

// Registered at start; the microphone's media stack and the encoder load with the back-end
// when a voice note is first recorded (or the microphone is first asked about).
void AudioRecordingPluginRegisterWithRegistrar(CorvaniPluginRegistrarRef registrar)
{
    runtime::PluginRegistrar::fromRef(registrar)->setChannelHandler(
        QStringLiteral("corvani/audio_recording"),
        runtime::backendHandler(QStringLiteral("audio_recording_backend"), "CorvaniAudioRecordingBackend",
                                reinterpret_cast<const void*>(&AudioRecordingPluginRegisterWithRegistrar)));
}
