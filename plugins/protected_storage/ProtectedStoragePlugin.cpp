#include "ProtectedStoragePlugin.h"
#include "runtime/ChannelRegistry.h"

// The plug-in's methods arrive with the features that call them.
void ProtectedStoragePluginRegisterWithRegistrar(CorvaniPluginRegistrarRef registrar)
{
    runtime::PluginRegistrar::fromRef(registrar)->openUnavailableChannel(QStringLiteral("corvani/protected_storage"));
}
