#pragma once
#include <QString>

// Where a tapped notification leads: the route of the screen it concerns, or an empty text.
// Rules in order, the category before the address within a rule, the first match wins; the
// vendors list of the administrator is open to role 1 only, whatever a notification says.
QString notificationTarget(const QString& category, const QString& actionUrl, qint64 role);
