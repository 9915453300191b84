#pragma once
#include <QStringList>

// Sample contents the kit's tests and screenshots share.
namespace kit_samples {
// The administrator console's longest tab row.
inline QStringList eightTabs()
{
    return {QStringLiteral("Releases"), QStringLiteral("Review Queue"), QStringLiteral("Offline Payments"),
            QStringLiteral("Platform"), QStringLiteral("Inquiries"), QStringLiteral("Backups"),
            QStringLiteral("Audit Logs"), QStringLiteral("System")};
}
}  // namespace kit_samples
