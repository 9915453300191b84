#pragma once
// The stand-in runtime's one export beyond the embedding interface: the stand-in plug-ins
// report their registration through it.
#include "runtime/corvani_runtime.h"

extern "C" CORVANI_RUNTIME_API void StubPluginRegistered(const char* plugin, CorvaniPluginRegistrarRef registrar);
