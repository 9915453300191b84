#pragma once
// The workspace's own clock for routes that judge times the way the service does: a time sent
// without a zone is the workspace's wall time.
#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <optional>

#include "devserver/DevServer.h"

namespace workspace_time {

// The zone a vendor record names ("timezone"), UTC when it names none or an unknown one. Zones
// are read once each: the console judges thousands of vendors in one reply.
inline QTimeZone zoneOfRecord(const Json& vendor)
{
    static QHash<QByteArray, QTimeZone> known;
    const auto it = vendor.find("timezone");
    const QByteArray name = it != vendor.end() && it->is_string() ? QByteArray::fromStdString(it->get<std::string>())
                                                                  : QByteArray("UTC");
    auto found = known.constFind(name);
    if (found == known.cend()) {
        const QTimeZone zone(name);
        found = known.insert(name, zone.isValid() ? zone : QTimeZone::utc());
    }
    return *found;
}

// A vendor's zone ("timezone" of its vendor record), UTC when unknown.
inline QTimeZone zoneOfVendor(DevServer& server, qint64 vendor)
{
    for (const Json& v : server.data()["vendors"])
        if (v.is_object() && v.value("id", Json()) == Json(vendor))
            return zoneOfRecord(v);
    return QTimeZone::utc();
}

// The calling vendor's zone.
inline QTimeZone zoneOf(DevServer& server, const DevServer::Request& req)
{
    return zoneOfVendor(server, DevServer::vendorOf(req));
}

// A sent or stored time as a UTC instant; one without a zone is wall time in `zone`. Nothing
// when the text is not an ISO-8601 date and time.
inline std::optional<QDateTime> instant(const QString& value, const QTimeZone& zone)
{
    const QString t = value.trimmed();
    if (t.size() < 16 || t.at(10) != QLatin1Char('T'))
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    const QStringView clock = QStringView(t).mid(11);
    const bool zoned = clock.endsWith(QLatin1Char('Z')) || clock.contains(QLatin1Char('+')) || clock.contains(QLatin1Char('-'));
    if (!zoned)
        parsed = QDateTime(parsed.date(), parsed.time(), zone);
    return parsed.toUTC();
}

} // namespace workspace_time
