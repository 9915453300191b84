#pragma once
#include <QString>

// Settings fixed when the client is built (see CMakeLists.txt for their configure options).
namespace BuildConfig {
inline QString backendOrigin() { return QStringLiteral(CORVANI_BACKEND_ORIGIN); }
inline QString requestMarker() { return QStringLiteral(CORVANI_REQUEST_MARKER); }
inline QString supportEmail() { return QStringLiteral(CORVANI_SUPPORT_EMAIL); }
inline QString supportPhone() { return QStringLiteral(CORVANI_SUPPORT_PHONE); }
inline QString versionName() { return QStringLiteral(CORVANI_VERSION_NAME); }
inline int versionCode() { return CORVANI_VERSION_CODE; }
}  // namespace BuildConfig
