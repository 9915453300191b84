#pragma once
#include <QString>
#include <QUrl>

// The one rule for where the client may send a session or fetch an installer from: https,
// or plain http to this machine (the devserver, local use).
bool isLoopbackHost(const QString& host);
bool isSecureOrLoopback(const QUrl& url);
