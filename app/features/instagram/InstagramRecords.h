#pragma once
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"

#include <QString>
#include <optional>
#include <vector>

// On for true, 1, "1" and "true" only.
bool instagramIsOn(const Json* value);

// The link state as the service reports it.
struct InstagramStatus {
    bool connected = false;            // only a JSON true counts
    std::optional<Json> account;       // an object, or none
    std::optional<QString> note;

    static InstagramStatus fromJson(const Json& data);
    QString heading() const;
    // Label and value of the connected account's rows, in order.
    std::vector<std::pair<QString, QString>> detailRows() const;
};

// One DM conversation, reduced to what its row shows (10,000 of them stay small).
struct IgConversation {
    QString username;
    QString preview;
    QString date;

    static IgConversation fromJson(const Json& record);
    static IgConversation fromJson(cjson::View record);
    QString title() const { return QLatin1Char('@') + username; }
    QString avatar() const;

private:
    template <typename Object>
    static IgConversation read(const Object& record);
};
// A conversation is named by the customer's handle.
inline QString recordKey(const IgConversation& c) { return c.username; }

// One automation rule, held as received.
struct IgRule {
    Json record = Json::object();

    // The integer "_id" (or "id" when "_id" is absent); none for a rule that names no rule.
    std::optional<int> id() const;
    QString title() const;
    QString trigger() const;
    // "[a, b]" for a list, the text form otherwise; empty when there is nothing to show.
    QString keywords() const;
    bool active() const;
};

// The object elements of a reply's nested "data" list (none when the data is no object).
std::vector<IgConversation> conversationsFromJson(cjson::View data);
std::vector<IgRule> rulesFromJson(const Json& data);
