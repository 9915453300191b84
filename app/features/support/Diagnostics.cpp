/*
 * Builds the plain-text support report from the build configuration, the OS version passed in and
 * a UTC timestamp that isoTimestamp renders to microsecond precision.
 */
#include "features/support/Diagnostics.h"

#include "core/api/BuildConfig.h"

#include <QDateTime>
#include <QTimeZone>

namespace support {

QString isoTimestamp(Microseconds nowUtc)
{
    const qint64 micros = nowUtc.time_since_epoch().count();
    // Floor division rather than truncation keeps `extra` in 0..999 before the epoch too. For
    // -1500 us this gives ms = -2 and extra = 500; for 1234567 us it gives ms = 1234 and extra =
    // 567, printed as ".234567".
    const qint64 ms = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    const qint64 extra = micros - ms * 1000;
    QString text = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (extra != 0)
        text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

QString diagnosticsReport(Microseconds nowUtc, const QString& osVersion)
{
    QString report;
    report += QStringLiteral("Corvani OS Diagnostic Telemetry\n");
    report += QStringLiteral("Platform: windows (%1)\n").arg(osVersion);
    report += QStringLiteral("Version Name: %1\n").arg(BuildConfig::versionName());
    report += QStringLiteral("Version Code: %1\n").arg(BuildConfig::versionCode());
    report += QStringLiteral("Backend Endpoint: %1\n").arg(BuildConfig::backendOrigin());
    report += QStringLiteral("Tenant Routing: Active Vendor Context\n");
    report += QStringLiteral("Timestamp: %1\n").arg(isoTimestamp(nowUtc));
    return report;
}

}  // namespace support
