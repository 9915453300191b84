#pragma once
#include "core/json/Json.h"

#include <QString>

// The workspace summary of the Home page. Read strictly: a figure that is not a JSON integer,
// or a text that is not text, makes the whole summary unreadable rather than show a wrong 0.
struct DashboardSummaryModel {
    QString vendorTitle = QStringLiteral("Vendor Workspace");
    qint64 totalContacts = 0;
    qint64 newContacts7d = 0;
    qint64 totalMessagesProcessed = 0;
    qint64 activeConversations24h = 0;
    qint64 unreadMessagesCount = 0;
    bool whatsappReady = false;
    QString whatsappPhoneNumber;
    QString planTitle = QStringLiteral("Active Plan");
    qint64 vendorId = 0;
    qint64 messagesInQueue = 0;
    qint64 activeAutomations = 0;
    QString phoneNumberId;
    QString wabaId;
    bool webhookVerified = false;
    bool subscriptionActive = true;

    // Throws std::runtime_error when a present value has the wrong type.
    static DashboardSummaryModel fromJson(const Json& value);
};
