/*
 * Hands each plug-in in the binding's table, in order, the registrar the engine returns for its
 * name.
 */
#include "core/RuntimeBinding.h"

namespace host {

void RegisterNativePlugins(const RuntimeBinding& runtime, CorvaniEngineRef engine)
{
    for (const NativePlugin& plugin : runtime.plugins)
        plugin.registerWithRegistrar(runtime.registrarFor(engine, plugin.registrationName));
}

}  // namespace host
