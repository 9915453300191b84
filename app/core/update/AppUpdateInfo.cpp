/*
 * Turns the service's release object into an AppUpdateInfo, with a default for each absent key.
 * Text fields go through strictText, which throws when a present key holds a non-text value, so
 * one mistyped key rejects the whole record. Numeric fields take either a JSON integer or text
 * holding an integer. Some fields accept alternative key names, tried in a fixed order.
 */
#include "core/update/AppUpdateInfo.h"

#include "core/api/BuildConfig.h"

#include <stdexcept>
#include <string>

namespace {

// --- reading the release record ---------------------------------------------------------

[[noreturn]] void wrongType(const char* key)
{
    throw std::runtime_error(std::string("release key \"") + key + "\" has the wrong type");
}

// The first present key of `keys` as text; a present value that is not a text makes the
// record unreadable.
std::optional<QString> strictText(const Json& object, std::initializer_list<const char*> keys)
{
    // Keys are tried in order and the first one present decides, even when it is empty.
    for (const char* key : keys) {
        const Json* value = cjson::find(object, {key});
        if (!value)
            continue;
        if (!value->is_string())
            wrongType(key);
        return cjson::toText(*value);
    }
    return std::nullopt;
}

std::optional<qint64> integerText(const Json& value)
{
    bool ok = false;
    // Surrounding blanks are allowed: " 42 " gives 42, while "4.2" or an empty text gives nothing.
    const qint64 n = cjson::toText(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace

AppUpdateInfo AppUpdateInfo::fromJson(const Json& release)
{
    if (!release.is_object())
        throw std::runtime_error("release is not an object");
    AppUpdateInfo info;
    info.platform = strictText(release, {"platform"}).value_or(QStringLiteral("android"));
    info.latestVersion = strictText(release, {"latest_version", "version"}).value_or(QStringLiteral("1.0.0"));

    const Json* latestCode = cjson::find(release, {"latest_version_code"});
    const Json* versionCode = cjson::find(release, {"version_code"});
    // An integer latest_version_code comes first, then an integer version_code, then whichever of
    // the two exists as text. So {"latest_version_code":"7","version_code":5} gives 5, and text
    // that does not parse keeps 1.
    if (latestCode && latestCode->is_number_integer())
        info.latestVersionCode = cjson::wholeValue(*latestCode).value_or(1);
    else if (versionCode && versionCode->is_number_integer())
        info.latestVersionCode = cjson::wholeValue(*versionCode).value_or(1);
    else if (const Json* text = latestCode ? latestCode : versionCode)
        info.latestVersionCode = integerText(*text).value_or(1);

    if (const Json* minimum = cjson::find(release, {"minimum_supported_version_code", "min_supported_version_code"}))
        info.minimumSupportedVersionCode =
            minimum->is_number_integer() ? cjson::wholeValue(*minimum) : integerText(*minimum);

    // Any of the three keys holding true makes the update mandatory; a false or non-boolean value
    // never clears it.
    for (const char* key : {"is_mandatory", "mandatory_update", "is_mandatory_update"}) {
        const Json* flag = cjson::find(release, {key});
        if (flag && flag->is_boolean() && flag->get<bool>())
            info.isMandatory = true;
    }

    if (const Json* size = cjson::find(release, {"file_size"}))
        info.fileSize = size->is_number_integer() ? cjson::wholeValue(*size) : integerText(*size);
    info.fileSizeFormatted = strictText(release, {"file_size_formatted"});
    info.sha256 = strictText(release, {"sha256", "sha256_hash"});
    info.releaseNotes = strictText(release, {"release_notes"});
    info.installerType = strictText(release, {"installer_type"});
    info.downloadUrl = strictText(release, {"download_url"}).value_or(QString());
    info.directPlatformDownloadUrl = strictText(release, {"direct_platform_download_url"})
                                         .value_or(BuildConfig::backendOrigin() + QStringLiteral("/download/app/android"));

    // Not kept, but part of the record's shape.
    strictText(release, {"application_name"});
    // The results are dropped, but each call still throws on a non-text value, so these keys can
    // reject the record too.
    strictText(release, {"package_name"});
    strictText(release, {"minimum_supported_version", "min_supported_version"});
    strictText(release, {"release_channel"});
    strictText(release, {"publication_status"});
    return info;
}
