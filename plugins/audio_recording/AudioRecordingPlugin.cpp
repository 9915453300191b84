#include "AudioRecordingPlugin.h"
#include "runtime/ChannelRegistry.h"

// The plug-in's methods arrive with the features that call them.
void AudioRecordingPluginRegisterWithRegistrar(CorvaniPluginRegistrarRef registrar)
{
    runtime::PluginRegistrar::fromRef(registrar)->openUnavailableChannel(QStringLiteral("corvani/audio_recording"));
}
