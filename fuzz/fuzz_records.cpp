// The records read from service replies: the release record (update check) and a page of
// the notification sync. First byte even: release, odd: notification page; the rest is the
// reply's data as JSON. Nothing may crash or throw anything but the release reader's
// refusal, and whatever is read reads the same once written back.
#include "core/json/Json.h"
#include "core/notifications/LiveNotificationEvent.h"
#include "core/update/AppUpdateInfo.h"

#include <cstdint>
#include <stdexcept>

namespace {

Json optionalText(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }
Json optionalNumber(const std::optional<qint64>& n) { return n ? Json(*n) : Json(); }

Json releaseToJson(const AppUpdateInfo& info)
{
    Json r = Json::object();
    r["platform"] = info.platform.toStdString();
    r["latest_version"] = info.latestVersion.toStdString();
    r["latest_version_code"] = info.latestVersionCode;
    r["minimum_supported_version_code"] = optionalNumber(info.minimumSupportedVersionCode);
    r["is_mandatory"] = info.isMandatory;
    r["file_size"] = optionalNumber(info.fileSize);
    r["file_size_formatted"] = optionalText(info.fileSizeFormatted);
    r["sha256"] = optionalText(info.sha256);
    r["release_notes"] = optionalText(info.releaseNotes);
    r["installer_type"] = optionalText(info.installerType);
    r["download_url"] = info.downloadUrl.toStdString();
    r["direct_platform_download_url"] = info.directPlatformDownloadUrl.toStdString();
    return r;
}

bool same(const AppUpdateInfo& a, const AppUpdateInfo& b)
{
    return a.platform == b.platform && a.latestVersion == b.latestVersion && a.latestVersionCode == b.latestVersionCode
        && a.minimumSupportedVersionCode == b.minimumSupportedVersionCode && a.isMandatory == b.isMandatory
        && a.fileSize == b.fileSize && a.fileSizeFormatted == b.fileSizeFormatted && a.sha256 == b.sha256
        && a.releaseNotes == b.releaseNotes && a.installerType == b.installerType && a.downloadUrl == b.downloadUrl
        && a.directPlatformDownloadUrl == b.directPlatformDownloadUrl;
}

bool same(const LiveNotificationEvent& a, const LiveNotificationEvent& b)
{
    return a.id == b.id && a.uid == b.uid && a.category == b.category && a.title == b.title && a.message == b.message
        && a.actionUrl == b.actionUrl && a.isRead == b.isRead && a.createdAt == b.createdAt;
}

void readRelease(const Json& data)
{
    AppUpdateInfo info;
    try {
        info = AppUpdateInfo::fromJson(data);
    } catch (const std::runtime_error&) {
        return;  // refused: the reply counts as unreadable
    }
    if (!data.is_object() || !same(AppUpdateInfo::fromJson(releaseToJson(info)), info))
        __builtin_trap();
}

void readNotifications(const Json& data)
{
    const NotificationSyncPage page = NotificationSyncPage::fromJson(data);
    if (page.unreadCount < 0 || (page.malformed && !page.events.isEmpty()))
        __builtin_trap();
    for (const LiveNotificationEvent& event : page.events)
        if (!same(LiveNotificationEvent::fromJson(event.toMap()), event))
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::optional<Json> json = cjson::parse(QByteArrayView(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    if (!json)
        return 0;
    if (data[0] % 2 == 0)
        readRelease(*json);
    else if (json->is_object())  // the poller reads only object replies
        readNotifications(*json);
    return 0;
}
