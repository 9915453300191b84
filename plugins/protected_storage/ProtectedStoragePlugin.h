#pragma once
#include "runtime/ChannelRegistry.h"

extern "C" Q_DECL_EXPORT void ProtectedStoragePluginRegisterWithRegistrar(runtime::PluginRegistrar* registrar);
