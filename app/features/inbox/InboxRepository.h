#pragma once
#include "core/messaging/WhatsAppRecords.h"
#include "core/api/Result.h"
#include "core/messaging/MessageTemplates.h"
#include "features/inbox/InboxRecords.h"

#include <optional>
#include <qcoro/qcorotask.h>

// The unified inbox's requests. Lists are read into records where the reply is read.
namespace InboxRepository {

// The list for a channel, a folder and a search text (blank: none).
QCoro::Task<Result<inbox::ConversationList>> conversations(QString channel, QString folder, QString search);
QCoro::Task<Result<std::vector<inbox::Message>>> messages(QString channel, QString uid);
// The customer of a contact; none when the reply holds no contact.
QCoro::Task<Result<std::optional<inbox::Customer>>> contact(QString uid);
// The team; whatever list the reply carries, whether or not it calls itself a success.
QCoro::Task<std::vector<inbox::Member>> teamMembers();
QCoro::Task<Result<bool>> takeover(Json channel, Json conversationUid, bool takeover);
QCoro::Task<Result<bool>> assign(Json channel, Json conversationUid, qint64 memberId);
// A text reply; `quoted` is the text of the message it answers.
QCoro::Task<Result<bool>> sendMessage(Json channel, Json recipientUid, QString message, std::optional<QString> quoted);

// A file or a media address on WhatsApp: the bytes when there are any, else the address.
QCoro::Task<Result<WhatsAppSent>> sendAttachment(std::optional<QString> caption, QString contactUid, QString name,
                                                 QString type, QString url, QByteArray bytes);
// An approved WhatsApp template in its language, named by its uid when it has one.
QCoro::Task<Result<WhatsAppSent>> sendTemplate(QString contactUid, QString language, QString name,
                                               std::optional<QString> templateUid, templates::Parameters parameters);

// The readings of the replies' data, done on the reader thread.
inbox::ConversationList readConversations(cjson::View data);
std::vector<inbox::Message> readMessages(cjson::View data);

}  // namespace InboxRepository
