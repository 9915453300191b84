#pragma once
#include "core/api/Result.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The workspace preferences the service keeps; the defaults are what a workspace starts with.
struct WorkspaceSettings {
    QString timezone = QStringLiteral("Asia/Kolkata");
    QString defaultCurrency = QStringLiteral("INR");
    QString language = QStringLiteral("en");
    bool notificationEmail = true;
    bool notificationSound = true;
    bool autoAssignAgents = false;
    QString businessOperatingHours = QStringLiteral("09:00 - 18:00");

    // From the reply's data: its "settings" object when it has one, else the data itself.
    static WorkspaceSettings fromJson(const Json& data);
    // The save body: seven texts, the switches as "1"/"0", the hours trimmed.
    Json toJson() const;
};

class SettingsRepository {
public:
    static QCoro::Task<Result<WorkspaceSettings>> load();
    // The service's message on success.
    static QCoro::Task<Result<QString>> save(WorkspaceSettings settings);
};
