/*
 * Reads the replies to sends and the workspace's number settings into plain records, each field
 * falling back to its default. WhatsAppSent looks for a "wamid" at the top level and then one
 * level down; the QR, profile and phone-number readers take their texts through cjson::str with
 * keys in order of preference. WhatsAppPhoneNumbers reads every element of "phone_numbers" through
 * WhatsAppPhoneNumber::fromJson.
 */
#include "core/messaging/WhatsAppRecords.h"

#include "core/messaging/WhatsAppModels.h"

namespace {

std::optional<QString> sentWamid(const Json& object)
{
    const auto it = object.find("wamid");
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // A "wamid" that is neither null nor a string is kept as its cjson::dumpText form.
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : cjson::dumpText(*it);
}

}  // namespace

WhatsAppSent WhatsAppSent::fromJson(const Json& data)
{
    WhatsAppSent sent;
    if (!data.is_object())
        return sent;
    sent.wamid = sentWamid(data);
    // A top-level "wamid" wins. The nested "data" object is read only when the top-level key is
    // absent or null.
    if (sent.wamid)
        return sent;
    const auto inner = data.find("data");
    if (inner != data.end() && inner->is_object())
        sent.wamid = sentWamid(*inner);
    return sent;
}

WhatsAppQrDetails WhatsAppQrDetails::fromJson(const Json& data)
{
    WhatsAppQrDetails qr;
    // Trimmed first, then reduced to digits: " +91 98765 " gives "9198765".
    qr.phoneDigits = whatsapp::digitsOnly(cjson::str(data, {"phone_number"}).trimmed());
    const auto configured = data.find("is_configured");
    // Only a JSON false marks the number unconfigured. A missing key, a null or the string "false"
    // leaves it configured.
    qr.configured = !(configured != data.end() && configured->is_boolean() && !configured->get<bool>());
    qr.greeting = cjson::str(data, {"default_greeting"});
    qr.deepLink = cjson::str(data, {"deep_link"}).trimmed();
    qr.qrCodeUrl = cjson::str(data, {"qr_code_url"}).trimmed();
    return qr;
}

WhatsAppBusinessProfile WhatsAppBusinessProfile::fromJson(const Json& data)
{
    const Json profile = cjson::object(data, {"profile"});
    WhatsAppBusinessProfile out;
    out.about = cjson::str(profile, {"about"});
    out.address = cjson::str(profile, {"address"});
    out.description = cjson::str(profile, {"description"});
    out.email = cjson::str(profile, {"email"});
    const auto list = profile.find("websites");
    if (list != profile.end() && list->is_array())
        for (const Json& site : *list)
            out.websites << cjson::toText(site);
    return out;
}

WhatsAppPhoneNumber WhatsAppPhoneNumber::fromJson(const Json& record)
{
    WhatsAppPhoneNumber number;
    if (!record.is_object())
        return number;
    number.id = cjson::str(record, {"id"});
    number.displayNumber = cjson::str(record, {"display_phone_number", "id"});
    number.verifiedName = cjson::str(record, {"verified_name"}, number.verifiedName);
    // Upper-cased after the default is chosen, so "green" reads as "GREEN".
    number.qualityRating = cjson::str(record, {"quality_rating"}, number.qualityRating).toUpper();
    const auto selected = record.find("is_selected");
    // Only a JSON true selects the number.
    number.selected = selected != record.end() && selected->is_boolean() && selected->get<bool>();
    return number;
}

WhatsAppPhoneNumbers WhatsAppPhoneNumbers::fromJson(const Json& data)
{
    WhatsAppPhoneNumbers out;
    out.currentId = cjson::str(data, {"current_phone_number_id"});
    const auto list = data.find("phone_numbers");
    if (list != data.end() && list->is_array())
        for (const Json& element : *list)
            out.numbers << WhatsAppPhoneNumber::fromJson(element);
    return out;
}
