#pragma once
// The records of the WhatsApp sends and of the workspace's number settings: what the screens
// read of those replies. Every reader gives a field its default on a missing, null or odd value.
#include "core/json/Json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A message the service accepted: its WhatsApp id when the reply names one.
struct WhatsAppSent {
    std::optional<QString> wamid;

    // "wamid" of the data, or of its "data" object.
    static WhatsAppSent fromJson(const Json& data);
};

// A first message to a number: the contact the service keeps for it, empty when it names none.
struct WhatsAppDirectSend {
    QString contactUid;
};

// The click-to-chat details of the workspace's number.
struct WhatsAppQrDetails {
    QString phoneDigits;  // the number's digits only
    bool configured = true;  // false only when the service says so
    QString greeting;
    QString deepLink;  // trimmed; empty when the service sends none
    QString qrCodeUrl;  // trimmed; empty when the service sends none

    static WhatsAppQrDetails fromJson(const Json& data);
};

struct WhatsAppBusinessProfile {
    QString about;
    QString address;
    QString description;
    QString email;
    QStringList websites;

    // The object under "profile" of the data.
    static WhatsAppBusinessProfile fromJson(const Json& data);
};

struct WhatsAppPhoneNumber {
    QString id;
    QString displayNumber;  // the id when the service gives no display form
    QString verifiedName = QStringLiteral("WABA Number");
    QString qualityRating = QStringLiteral("GREEN");  // upper case
    bool selected = false;  // flagged by the service itself

    static WhatsAppPhoneNumber fromJson(const Json& record);
};

struct WhatsAppPhoneNumbers {
    QString currentId;
    QList<WhatsAppPhoneNumber> numbers;  // an element that is no object reads as an empty record

    static WhatsAppPhoneNumbers fromJson(const Json& data);
};
