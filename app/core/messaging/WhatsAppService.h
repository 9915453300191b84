#pragma once
// The client of the service's WhatsApp endpoints. No instances and no state: each operation
// is one request through ApiClient and answers its envelope; nothing is thrown.
#include "core/api/ApiClient.h"
#include "core/api/Result.h"
#include "core/messaging/MessageTemplates.h"
#include "core/messaging/WhatsAppModels.h"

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

    // A failure carries the service's message, or a fixed text of its own when it has none.
    static QCoro::Task<Result<QList<WhatsAppConversation>>> fetchConversations(QString search = {},
                                                                               bool unreadOnly = false);
    static QCoro::Task<Result<WhatsAppAccountInfo>> fetchAccountInfo();
    static QCoro::Task<Result<ConversationChatData>> fetchChatMessages(QString contactUid);

    static QCoro::Task<ApiResponse> sendTextMessage(QString contactUid, QString messageBody,
                                                    std::optional<QString> replyToWamid = std::nullopt);
    // `parameters` go out as an object keyed by the placeholders' digits, in their order.
    static QCoro::Task<ApiResponse> sendTemplateMessage(QString contactUid, QString templateLanguage,
                                                        QString templateName,
                                                        std::optional<QString> templateUid = std::nullopt,
                                                        std::optional<templates::Parameters> parameters = std::nullopt);
    static QCoro::Task<ApiResponse> sendMediaMessage(std::optional<QString> caption, QString contactUid,
                                                     std::optional<QString> fileName, QString mediaType,
                                                     QString mediaUrl);
    static QCoro::Task<ApiResponse> sendMediaFile(std::optional<QString> caption, QString contactUid,
                                                  QByteArray fileBytes, QString fileName, QString mediaType,
                                                  std::optional<QString> mimeType = std::nullopt);

    // A first message to any number; the reply's data may name the number's contact.
    static QCoro::Task<ApiResponse> sendToNumber(QString phoneNumber, QString message);
    // A conversation of any channel handed to a person (true) or back to the bot (false).
    static QCoro::Task<ApiResponse> setHumanTakeover(Json channel, Json conversationUid, bool takeover);
    // The click-to-chat details of the workspace's number.
    static QCoro::Task<ApiResponse> fetchQrDetails();

    static QCoro::Task<ApiResponse> fetchBusinessProfile();
    static QCoro::Task<ApiResponse> updateBusinessProfile(QString about, QString address, QString description,
                                                          QString email, QStringList websites);
    static QCoro::Task<ApiResponse> fetchPhoneNumbers();
    static QCoro::Task<ApiResponse> selectPhoneNumber(QString phoneNumberId);
    static QCoro::Task<ApiResponse> syncPhoneNumbers();

    // The one text that replaces a text send refused for the customer-care window.
    static const QString kWindowClosedMessage;
    // A refused text send rewritten when it speaks of the closed window; others unchanged.
    static ApiResponse applyWindowRule(ApiResponse response);
    // The conversation list of a reply's data.
    static QList<WhatsAppConversation> conversationsOf(cjson::View data);
};
