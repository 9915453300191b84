#include "ProtectedStoragePlugin.h"

// Opens the plug-in's channel. Its methods arrive with the features that call them; until
// then every call is answered as not implemented, which callers treat as "unavailable".
void ProtectedStoragePluginRegisterWithRegistrar(runtime::PluginRegistrar* registrar)
{
    registrar->setChannelHandler(QStringLiteral("corvani/protected_storage"),
                                 [](const QString&, const QVariant&, runtime::ChannelReply reply) {
                                     runtime::ChannelResult result;
                                     result.notImplemented = true;
                                     reply(result);
                                 });
}
