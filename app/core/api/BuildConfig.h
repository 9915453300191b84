#pragma once
#include <QString>

// Settings fixed when the client is built (see CMakeLists.txt for their configure options).
namespace BuildConfig {
inline QString backendOrigin() { return QStringLiteral(CORVANI_BACKEND_ORIGIN); }
inline QString requestMarker() { return QStringLiteral(CORVANI_REQUEST_MARKER); }
inline QString supportEmail() { return QStringLiteral(CORVANI_SUPPORT_EMAIL); }
inline QString supportPhone() { return QStringLiteral(CORVANI_SUPPORT_PHONE); }
// `backendOrigin` without its scheme, port kept: the host text the screens show.
inline QString backendHost()
{
    const QString origin = backendOrigin();
    const qsizetype scheme = origin.indexOf(QLatin1String("://"));
    return scheme < 0 ? origin : origin.mid(scheme + 3);
}
inline QString versionName() { return QStringLiteral(CORVANI_VERSION_NAME); }
inline int versionCode() { return CORVANI_VERSION_CODE; }
}  // namespace BuildConfig
