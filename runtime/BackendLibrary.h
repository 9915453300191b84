#pragma once
// A plug-in's heavy half in a library of its own, loaded on the plug-in's first call: the
// plug-in is bound and registered at start, while what it needs of the platform's media stack
// loads only when it is first used.
#include "runtime/ChannelRegistry.h"

namespace runtime {

// What a back-end library exports under its symbol: the channel's handler.
using BackendHandler = void (*)(const QString& method, const QVariant& arguments, ChannelReply reply);

// A handler that loads `library` (a base name, found in the folder of the module that holds
// `besideAddress`) at its first call and hands it every call. When the library or its symbol
// cannot be used, every call fails with the reason.
CORVANI_RUNTIME_EXPORT ChannelHandler backendHandler(const QString& library, const char* symbol,
                                                     const void* besideAddress);

}  // namespace runtime
