/*
 * Derives the copies the CRM and the lead board show of each other's records. Leads are indexed by
 * contact uid, keeping the newest, and contacts are indexed by uid. withLead and withContact take
 * a record by value and return it enriched from those indexes, so the stored records stay
 * unchanged. stageOfContact rebuilds the lead index on every call, and noteStageChange compares
 * its answer with a stage read before the leads changed, logging an activity only on a difference.
 * The review-queue helpers read one store-wide submissions list.
 */
#include "devserver/routes/RecordLinks.h"

#include "devserver/routes/RecordText.h"

namespace recordlinks {

using recordtext::qtext;
using recordtext::textOf;

QHash<QString, const Json*> newestLeads(const Json& leads)
{
    QHash<QString, const Json*> out;
    if (!leads.is_array())
        return out;
    // Leads without an object contact, or whose contact has an empty uid, are skipped.
    for (const Json& lead : leads) {
        const auto contact = lead.is_object() ? lead.find("contact") : lead.end();
        if (!lead.is_object() || contact == lead.end() || !contact->is_object())
            continue;
        const QString uid = qtext(*contact, "uid");
        if (uid.isEmpty())
            continue;
        // Times are ISO-8601 texts, so text order is time order; on a tie the one listed
        // first (the board lists new leads first) wins.
        const Json*& held = out[uid];
        // out[uid] inserts a null entry the first time a uid is seen, and the first lead then
        // fills it.
        if (!held || textOf(lead, "created_at") > textOf(*held, "created_at"))
            held = &lead;
    }
    return out;
}

Json withLead(Json contact, const QHash<QString, const Json*>& newest)
{
    if (!contact.is_object())
        return contact;
    // A stored "lead" is removed first, so a contact whose leads are gone loses the stale link.
    contact.erase("lead");
    const Json* lead = newest.value(qtext(contact, "uid"));
    if (!lead)
        return contact;
    // A newest lead with no stage reads as "new_lead".
    const std::string stage = textOf(*lead, "stage").empty() ? "new_lead" : textOf(*lead, "stage");
    contact["lead_stage"] = stage;
    contact["lead"] = Json{{"uid", textOf(*lead, "uid")}, {"stage", stage}};
    return contact;
}

std::string stageOfContact(DevServer& server, qint64 vendorId, const QString& contactUid)
{
    const Json* contact = DevServer::findRecord(server.collection(vendorId, "contacts"), "uid", contactUid);
    if (!contact)
        return {};
    // A contact without leads keeps its own "lead_stage"; when it has none, the result is empty.
    return textOf(withLead(*contact, newestLeads(server.collection(vendorId, "leads"))), "lead_stage");
}

void noteStageChange(DevServer& server, qint64 vendorId, const QString& contactUid, const std::string& before)
{
    if (!DevServer::findRecord(server.collection(vendorId, "contacts"), "uid", contactUid))
        return;
    // before must come from stageOfContact read before the board changed. Equal stages log
    // nothing, and an empty stage is written as "active customer".
    const std::string now = stageOfContact(server, vendorId, contactUid);
    if (now == before)
        return;
    server.collection(vendorId, "contact_activity")
        .push_back(Json{{"contact_uid", contactUid.toStdString()}, {"title", "Stage changed"},
                        {"description", "Moved to " + (now.empty() ? std::string("active customer") : now) + "."},
                        {"timestamp", DevServer::isoTime(QDateTime::currentDateTimeUtc())}});
}

QHash<QString, const Json*> contactsByUid(const Json& contacts)
{
    QHash<QString, const Json*> out;
    if (!contacts.is_array())
        return out;
    out.reserve(qsizetype(contacts.size()));
    for (const Json& c : contacts)
        if (c.is_object())
            if (const QString uid = qtext(c, "uid"); !uid.isEmpty())
                out.insert(uid, &c);
    return out;
}

Json withContact(Json lead, const QHash<QString, const Json*>& contacts)
{
    if (!lead.is_object() || !lead.contains("contact") || !lead["contact"].is_object())
        return lead;
    Json& copy = lead["contact"];
    const Json* contact = contacts.value(qtext(copy, "uid"));
    if (!contact)
        return lead;
    copy["name"] = recordtext::displayName(*contact);
    const std::string phone = textOf(*contact, "phone_number");
    // The phone falls back to wa_id when phone_number is empty.
    copy["phone"] = phone.empty() ? textOf(*contact, "wa_id") : phone;
    return lead;
}

Json& productSubmissions(DevServer& server)
{
    Json& all = server.data()["product_submissions"];
    if (!all.is_array())
        all = Json::array();
    return all;
}

bool isPendingSubmission(const Json& submission)
{
    if (!submission.is_object())
        return false;
    // If "review_status" is present, it is the field read, even when null; a null value reads
    // empty and so is not pending.
    const QString status = qtext(submission, submission.contains("review_status") ? "review_status" : "status");
    return status.startsWith(QLatin1String("pending"), Qt::CaseInsensitive);
}

Json queueItemOf(const Json& submission)
{
    Json price = submission.value("selling_price", Json());
    // A null or absent selling_price falls back to submitted_base_price.
    if (price.is_null())
        price = submission.value("submitted_base_price", Json());
    Json item{{"id", submission.value("id", Json())}, {"submitted_title", textOf(submission, "submitted_title")},
              {"submitted_brand", textOf(submission, "submitted_brand")},
              {"vendor_id", submission.value("vendor_id", Json())},
              {"vendor", Json{{"title", textOf(submission, "vendor_title")}}},
              {"supplier_product", Json{{"supplier_sku", textOf(submission, "supplier_sku")}, {"selling_price", price}}},
              {"status", "pending"}, {"created_at", submission.value("created_at", Json())}};
    // A brand or SKU the vendor left blank is not sent: the console shows its own word for none.
    if (textOf(item, "submitted_brand").empty())
        item.erase("submitted_brand");
    // The SKU is checked on the built item, so an absent, null or empty supplier_sku is dropped
    // alike.
    if (textOf(item["supplier_product"], "supplier_sku").empty())
        item["supplier_product"].erase("supplier_sku");
    return item;
}

}  // namespace recordlinks
