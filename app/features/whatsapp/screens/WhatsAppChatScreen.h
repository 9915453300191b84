#pragma once
#include "shared/controls/StandInPage.h"

// One contact's WhatsApp conversation. Until the chat itself is built it carries the contact's
// name as its title and keeps what it was opened with.
class WhatsAppChatScreen : public StandInPage {
    Q_OBJECT
public:
    WhatsAppChatScreen(const QString& contactUid, const QString& contactName, const QString& phoneNumber,
                       bool isWindowOpen, QWidget* parent = nullptr)
        : StandInPage(contactName, true, parent), _contactUid(contactUid), _contactName(contactName),
          _phoneNumber(phoneNumber), _isWindowOpen(isWindowOpen)
    {
        setObjectName(QStringLiteral("WhatsAppChatScreen"));
    }
    QString contactUid() const { return _contactUid; }
    QString contactName() const { return _contactName; }
    QString phoneNumber() const { return _phoneNumber; }
    bool isWindowOpen() const { return _isWindowOpen; }

private:
    QString _contactUid;
    QString _contactName;
    QString _phoneNumber;
    bool _isWindowOpen;
};
