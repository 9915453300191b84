#pragma once
#include "core/api/ApiClient.h"

#include <optional>
#include <qcoro/qcorotask.h>

// The unified inbox's requests. Replies come back whole: the screen reads the raw rows.
namespace InboxRepository {

// The list for a channel, a folder and a search text (blank: none).
QCoro::Task<ApiResponse> conversations(QString channel, QString folder, QString search);
QCoro::Task<ApiResponse> messages(QString channel, QString uid);
QCoro::Task<ApiResponse> contact(QString uid);
QCoro::Task<ApiResponse> teamMembers();
QCoro::Task<ApiResponse> takeover(Json channel, Json conversationUid, bool takeover);
QCoro::Task<ApiResponse> assign(Json channel, Json conversationUid, qint64 memberId);
// A text reply; `quoted` is the text of the message it answers.
QCoro::Task<ApiResponse> sendMessage(Json channel, Json recipientUid, QString message, std::optional<QString> quoted);

}  // namespace InboxRepository
