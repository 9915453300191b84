/*
 * Reads a dashboard summary from JSON into DashboardSummaryModel, accepting either the summary
 * itself or one wrapped under "data". A missing or null key falls back to 0, false or the field's
 * default. A present value of the wrong type throws std::runtime_error, so the service's converter
 * can reject a bad reply. Booleans never throw: a non-boolean just reads as false.
 */
#include "features/dashboard/DashboardSummaryModel.h"

#include <stdexcept>

namespace {

const Json* presentValue(const Json& object, const char* key)
{
    const auto it = object.find(key);
    // A null value counts as absent, so it takes the same fallback as a missing key.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

qint64 integer(const Json& object, const char* key)
{
    const Json* v = presentValue(object, key);
    if (!v)
        return 0;
    // Only JSON integer values are read; a float such as 3.0 throws even though it is whole.
    const std::optional<qint64> n = v->is_number_integer() ? cjson::wholeValue(*v) : std::nullopt;
    if (!n)
        throw std::runtime_error(std::string("not an integer: ") + key);
    return *n;
}

QString text(const Json& object, const char* key, const QString& fallback = {})
{
    const Json* v = presentValue(object, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        throw std::runtime_error(std::string("not a text: ") + key);
    return QString::fromStdString(v->get<std::string>());
}

bool isTrue(const Json& object, const char* key)
{
    const Json* v = presentValue(object, key);
    // Unlike integer and text, a wrong type here does not throw; it reads as false.
    return v && v->is_boolean() && v->get<bool>();
}

Json subObject(const Json& object, const char* key)
{
    const Json* v = presentValue(object, key);
    return v && v->is_object() ? *v : Json::object();
}

}  // namespace

DashboardSummaryModel DashboardSummaryModel::fromJson(const Json& value)
{
    // A non-object reply becomes an empty object, so every field takes its fallback.
    Json root = value.is_object() ? value : Json::object();
    if (const Json* inner = presentValue(root, "data"); inner && inner->is_object())
        root = *inner;
    const Json whatsapp = subObject(root, "whatsapp");
    const Json subscription = subObject(root, "subscription");

    DashboardSummaryModel m;
    m.vendorTitle = text(root, "vendor_title", m.vendorTitle);
    m.totalContacts = integer(root, "total_contacts");
    m.newContacts7d = integer(root, "new_contacts_7d");
    m.totalMessagesProcessed = integer(root, "total_messages_processed");
    m.activeConversations24h = integer(root, "active_conversations_24h");
    m.unreadMessagesCount = integer(root, "unread_messages_count");
    m.vendorId = integer(root, "vendor_id");
    m.messagesInQueue = integer(root, "messages_in_queue");
    m.activeAutomations = integer(root, "active_automations");
    m.whatsappReady = isTrue(whatsapp, "is_ready");
    m.whatsappPhoneNumber = text(whatsapp, "phone_number");
    m.phoneNumberId = text(whatsapp, "phone_number_id");
    m.wabaId = text(whatsapp, "waba_id");
    m.webhookVerified = isTrue(whatsapp, "webhook_verified");
    m.planTitle = text(subscription, "plan_title", m.planTitle);
    const Json* active = presentValue(subscription, "is_active");
    // Active unless is_active is exactly false; a missing, null or non-boolean value counts as
    // active.
    m.subscriptionActive = !(active && active->is_boolean() && !active->get<bool>());
    return m;
}
