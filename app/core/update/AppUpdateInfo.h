#pragma once
// The service's release record, read apart from the update service's network code so that
// the reader can be fuzzed on its own.
#include "core/json/Json.h"

#include <QMetaType>
#include <QString>
#include <optional>

// A release record of the service.
struct AppUpdateInfo {
    QString platform = QStringLiteral("android");
    QString latestVersion = QStringLiteral("1.0.0");
    qint64 latestVersionCode = 1;
    std::optional<qint64> minimumSupportedVersionCode;
    bool isMandatory = false;
    std::optional<qint64> fileSize;
    std::optional<QString> fileSizeFormatted;
    std::optional<QString> sha256;
    std::optional<QString> releaseNotes;
    std::optional<QString> installerType;
    QString downloadUrl;
    QString directPlatformDownloadUrl;

    // Reads the service's release object. Throws std::runtime_error when a key holds a value
    // of the wrong type, which makes the whole reply unreadable.
    static AppUpdateInfo fromJson(const Json& release);
};
Q_DECLARE_METATYPE(AppUpdateInfo)
