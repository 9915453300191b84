#pragma once
// The client of the service's WhatsApp endpoints. No instances and no state: each operation
// is one request through ApiClient and answers its records or its failure; nothing is thrown.
#include "core/api/ApiClient.h"
#include "core/api/Result.h"
#include "core/messaging/MessageTemplates.h"
#include "core/messaging/WhatsAppModels.h"
#include "core/messaging/WhatsAppRecords.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class WhatsAppService {
public:
    WhatsAppService() = delete;

    // The loads: a failure carries the service's message, or a fixed text of its own when it
    // has none.
    static QCoro::Task<Result<QList<WhatsAppConversation>>> fetchConversations(QString search = {},
                                                                               bool unreadOnly = false);
    static QCoro::Task<Result<WhatsAppAccountInfo>> fetchAccountInfo();
    static QCoro::Task<Result<ConversationChatData>> fetchChatMessages(QString contactUid);

    // The sends and the settings' changes fail with the service's message, empty when it has
    // none: each screen words that case itself.
    static QCoro::Task<Result<WhatsAppSent>> sendTextMessage(QString contactUid, QString messageBody,
                                                             std::optional<QString> replyToWamid = std::nullopt);
    // `parameters` go out as an object keyed by the placeholders' digits, in their order.
    static QCoro::Task<Result<WhatsAppSent>> sendTemplateMessage(
        QString contactUid, QString templateLanguage, QString templateName,
        std::optional<QString> templateUid = std::nullopt,
        std::optional<templates::Parameters> parameters = std::nullopt);
    static QCoro::Task<Result<WhatsAppSent>> sendMediaMessage(std::optional<QString> caption, QString contactUid,
                                                              std::optional<QString> fileName, QString mediaType,
                                                              QString mediaUrl);
    static QCoro::Task<Result<WhatsAppSent>> sendMediaFile(std::optional<QString> caption, QString contactUid,
                                                           QByteArray fileBytes, QString fileName, QString mediaType,
                                                           std::optional<QString> mimeType = std::nullopt);

    // A first message to any number. A reply that names its contact with anything but a text
    // fails with the words the page shows for it.
    static QCoro::Task<Result<WhatsAppDirectSend>> sendToNumber(QString phoneNumber, QString message);
    // A conversation of any channel handed to a person (true) or back to the bot (false).
    static QCoro::Task<Result<bool>> setHumanTakeover(Json channel, Json conversationUid, bool takeover);
    // The click-to-chat details of the workspace's number. It, the profile and the numbers fail
    // like the loads above, also on a success without data: there is nothing to show.
    static QCoro::Task<Result<WhatsAppQrDetails>> fetchQrDetails();

    static QCoro::Task<Result<WhatsAppBusinessProfile>> fetchBusinessProfile();
    static QCoro::Task<Result<bool>> updateBusinessProfile(QString about, QString address, QString description,
                                                           QString email, QStringList websites);
    static QCoro::Task<Result<WhatsAppPhoneNumbers>> fetchPhoneNumbers();
    static QCoro::Task<Result<bool>> selectPhoneNumber(QString phoneNumberId);
    static QCoro::Task<Result<bool>> syncPhoneNumbers();

    // The one text that replaces a text send refused for the customer-care window.
    static const QString kWindowClosedMessage;
    // A refused text send rewritten when it speaks of the closed window; others unchanged.
    static ApiResponse applyWindowRule(ApiResponse response);
    // The conversation list of a reply's data.
    static QList<WhatsAppConversation> conversationsOf(cjson::View data);
};
