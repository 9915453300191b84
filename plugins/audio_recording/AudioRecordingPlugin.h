/*
 * Declares the plug-in's registration entry point, exported with C linkage.
 */
#pragma once
#include "runtime/ChannelRegistry.h"

extern "C" Q_DECL_EXPORT void AudioRecordingPluginRegisterWithRegistrar(runtime::PluginRegistrar* registrar);
