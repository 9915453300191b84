#include "AudioPlaybackPlugin.h"
#include "runtime/ChannelRegistry.h"

// The plug-in's methods arrive with the features that call them.
void AudioPlaybackPluginRegisterWithRegistrar(CorvaniPluginRegistrarRef registrar)
{
    runtime::PluginRegistrar::fromRef(registrar)->openUnavailableChannel(QStringLiteral("corvani/audio_playback"));
}
