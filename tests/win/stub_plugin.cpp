// A stand-in native plug-in: one registration function that reports the registrar it got.
// Built three times, once per plug-in name.
#include "stub_runtime.h"

extern "C" CORVANI_PLUGIN_API void STUB_PLUGIN_FUNCTION(CorvaniPluginRegistrarRef registrar)
{
    StubPluginRegistered(STUB_PLUGIN_NAME, registrar);
}
