#pragma once
#include "core/api/Result.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

// The chatbot's settings as the screen edits them.
struct ChatbotSettings {
    bool chatbotEnabled = true;
    QString fallbackMessage;
    bool businessHoursEnabled = false;
    QString schedule;
    QString outOfOffice;
    QString provider = QStringLiteral("openrouter");

    // Read under the names the service answers with; the two switches take true, 1, "1" and
    // "true" as on, so a save of what was loaded never switches anything off.
    static ChatbotSettings fromJson(const Json& data);
    // The save body, under the names the service takes.
    Json saveBody() const;
};

// A canned response as the list shows it.
struct QuickReply {
    std::optional<Json> id;  // none when missing or null: nothing the service could delete
    QString name;
    QString replyText;

    static QuickReply fromJson(const Json& row);
};

class ChatbotRepository {
public:
    // A reply whose data is not an object is a failure too: there is nothing to edit.
    static QCoro::Task<Result<ChatbotSettings>> settings();
    static Result<ChatbotSettings> readSettings(const ApiResponse& reply);
    // A success or failure carrying the service's message (possibly empty).
    static QCoro::Task<Result<bool>> saveSettings(ChatbotSettings settings);
    // The object rows under "data" of the reply's data, in order.
    static QCoro::Task<Result<std::vector<QuickReply>>> quickReplies();
    static QCoro::Task<Result<bool>> addQuickReply(QString name, QString replyText);
    static QCoro::Task<Result<bool>> deleteQuickReply(Json id);
};
