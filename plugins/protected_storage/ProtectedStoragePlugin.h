/*
 * Declares the exported C function that registers the protected storage plug-in.
 */
#pragma once
#include "runtime/corvani_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif
CORVANI_PLUGIN_API void ProtectedStoragePluginRegisterWithRegistrar(CorvaniPluginRegistrarRef registrar);
#ifdef __cplusplus
}
#endif
