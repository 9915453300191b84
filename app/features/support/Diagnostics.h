#pragma once
#include <QString>
#include <chrono>

namespace support {

using Microseconds = std::chrono::sys_time<std::chrono::microseconds>;

// The report a support request carries: platform, version, back-end origin and the time. It
// names no token, e-mail, phone or tenant. Seven lines, each ended by a line feed.
QString diagnosticsReport(Microseconds nowUtc, const QString& osVersion);

// The time as "yyyy-MM-ddTHH:mm:ss.mmm" plus three digits of microseconds when they are not
// zero, then "Z".
QString isoTimestamp(Microseconds nowUtc);

}  // namespace support
