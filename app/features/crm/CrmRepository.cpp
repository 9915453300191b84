/*
 * Wraps each CRM endpoint of the service in a static coroutine that awaits ApiClient, or the
 * fetchResult and fetchRead helpers, and turns the reply into a Result holding typed records or
 * the text to show. Reads shape the reply's data through rowsOf, figuresOf, readContacts or
 * recordsUnder. Writes build a JSON body and hand the reply to outcomeOf with their own fallback
 * wording. The calls share no state and need no order among themselves. The export alone moves its
 * parsed list to a QtConcurrent worker, which turns it into text.
 */
#include "features/crm/CrmRepository.h"

#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"
#include "features/crm/ContactsExchange.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace crm {

namespace {

// Passed to fetchResult as the wording of a failed contacts load when the reply carries no message
// of its own.
const QString kContactsFailed = QStringLiteral("Failed to retrieve CRM contacts.");

// The array under "data" of the reply's data, object elements only; empty when absent.
template <typename Record>
std::vector<Record> rowsOf(const ApiResponse& reply)
{
    // A failed reply or one without data gives an empty vector here, not a failure, so callers
    // that must tell the two apart check the reply first, as customFields does.
    std::vector<Record> out;
    if (!reply.success() || !reply.data)
        return out;
    const Json& list = cjson::listAt(*reply.data, {"data"});
    // Reserved for the whole list, so non-object elements that are skipped below leave unused
    // room.
    out.reserve(list.size());
    for (const Json& row : list)
        if (row.is_object())
            out.push_back(Record::fromJson(row));
    return out;
}

// The groups and tags load at sign-in and may number thousands: their reply is read and turned
// into records on the reader thread, never on the painting thread. Without a message of the
// service's own the caller words the failure.
template <typename Record>
QCoro::Task<Result<std::vector<Record>>> readRows(QString endpoint)
{
    // No query and an empty fallback are passed; the lambda turns the parsed data into records
    // wherever fetchResult runs it.
    co_return co_await fetchResult<std::vector<Record>>(std::move(endpoint), {}, QString(),
                                                        [](Json& data) { return recordsUnder<Record>(data); });
}

}  // namespace

QueryParams CrmRepository::contactsQuery(const std::optional<QString>& search, std::optional<qint64> groupId,
                                         std::optional<qint64> tagId)
{
    // Order matters to callers that compare queries. For example, search "  shoes ", group 7 and
    // no tag give [("search","shoes"), ("group_id","7")]; a search of only spaces adds nothing.
    QueryParams query;
    if (search && !search->trimmed().isEmpty())
        query.append({QStringLiteral("search"), search->trimmed()});
    if (groupId)
        query.append({QStringLiteral("group_id"), QString::number(*groupId)});
    if (tagId)
        query.append({QStringLiteral("tag_id"), QString::number(*tagId)});
    return query;
}

QCoro::Task<Result<ContactsPage>> CrmRepository::contacts(QueryParams query)
{
    // A success without data is a failure of the load too.
    co_return co_await fetchResult<ContactsPage>(QStringLiteral("/api/vendor/crm/contacts"), std::move(query),
                                                 kContactsFailed, [](cjson::View data) { return readContacts(data); });
}

ContactsPage CrmRepository::readContacts(cjson::View data)
{
    // Data that is not an object gives an empty page with total 0, which the caller still treats
    // as a success.
    ContactsPage page;
    if (!data.is_object())
        return page;
    // Each row keeps its range of the reply as its text.
    page.rows = CrmContact::listOf(data.member("data"));
    const cjson::View total = data.member("total");
    // The total falls back to the number of rows read. For example, "total": 2500 with 50 rows
    // gives 2500, while "total": "2500" as text gives 50; so does an integer that wholeValue
    // cannot give back.
    page.total = (total.is_number_integer() ? cjson::wholeValue(total) : std::nullopt).value_or(qint64(page.rows.size()));
    return page;
}

QCoro::Task<Result<std::vector<ContactGroup>>> CrmRepository::groups()
{
    co_return co_await readRows<ContactGroup>(QStringLiteral("/api/vendor/crm/groups"));
}

QCoro::Task<Result<std::vector<ContactTag>>> CrmRepository::tags()
{
    co_return co_await readRows<ContactTag>(QStringLiteral("/api/vendor/crm/tags"));
}

QCoro::Task<Result<std::vector<CustomField>>> CrmRepository::customFields()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/crm/custom-fields"), {}, cjson::objectOrEmpty);
    // The failure carries the reply's message as it stands; this request adds no fallback wording.
    if (!reply.success() || !reply.data)
        co_return Result<std::vector<CustomField>>::failure(reply.message);
    co_return Result<std::vector<CustomField>>::success(rowsOf<CustomField>(reply));
}

namespace {
// The reply's data object, or the object under its "data" when that is one.
std::optional<Json> figuresOf(const ApiResponse& reply)
{
    // A failed reply, or data that is not an object, counts as no figures at all, so it can never
    // become an empty figures object.
    if (!reply.success() || !reply.data || !reply.data->is_object())
        return std::nullopt;
    // For example, {"data": {"leads": 4}} gives {"leads": 4}, but {"data": [1], "leads": 4} gives
    // the whole outer object, because its "data" is not an object.
    const auto inner = reply.data->find("data");
    if (inner != reply.data->end() && inner->is_object())
        return *inner;
    return *reply.data;
}
}  // namespace

QCoro::Task<Result<CrmFigures>> CrmRepository::figures()
{
    // Both requests start before either is awaited, so they are in flight together; awaiting in
    // order only fixes which reply is read first.
    QCoro::Task<ApiResponse> segments = ApiClient::get(QStringLiteral("/api/vendor/crm/segments"), {}, cjson::objectOrEmpty);
    QCoro::Task<ApiResponse> dashboard = ApiClient::get(QStringLiteral("/api/vendor/crm/dashboard"), {}, cjson::objectOrEmpty);
    const ApiResponse segmentsReply = co_await std::move(segments);
    const ApiResponse dashboardReply = co_await std::move(dashboard);
    CrmFigures out{figuresOf(segmentsReply), figuresOf(dashboardReply)};
    // One reply with figures is enough for a success, and the other field then stays empty. Only
    // the segments reply's message is used for the failure, even when it was the dashboard that
    // failed.
    if (!out.segments && !out.dashboard)
        co_return Result<CrmFigures>::failure(segmentsReply.message.isEmpty()
                                                  ? QStringLiteral("Unable to load CRM segments & dashboard telemetry.")
                                                  : segmentsReply.message);
    co_return Result<CrmFigures>::success(std::move(out));
}

QCoro::Task<Result<Json>> CrmRepository::detail(QString uid)
{
    const ApiResponse reply = co_await ApiClient::get(ApiEndpoints::crmContactDetail(uid), {}, cjson::objectOrEmpty);
    // A success whose "data" is missing or not an object is reported as a parse failure rather
    // than as an empty contact.
    if (reply.success() && reply.data) {
        const auto inner = reply.data->find("data");
        if (inner != reply.data->end() && inner->is_object())
            co_return Result<Json>::success(*inner);
        co_return Result<Json>::failure(QStringLiteral("Failed to parse server response"));
    }
    co_return Result<Json>::failure(reply.message);
}

QCoro::Task<Result<std::vector<ContactActivity>>> CrmRepository::activity(QString uid)
{
    // Thousands of entries of long text: made into records where the client reads the reply.
    ReadReply<std::vector<ContactActivity>> read = co_await fetchRead<std::vector<ContactActivity>>(
        ApiEndpoints::crmContactActivity(uid), {}, [](Json& data) { return recordsUnder<ContactActivity>(data); });
    // A failed reply keeps its own message. A success whose data gave no records becomes an empty
    // list.
    if (!read.reply.success())
        co_return Result<std::vector<ContactActivity>>::failure(read.reply.message);
    co_return Result<std::vector<ContactActivity>>::success(read.value ? std::move(*read.value)
                                                                       : std::vector<ContactActivity>());
}

QCoro::Task<Result<std::vector<ChannelIdentityLink>>> CrmRepository::identityMap(QString uid)
{
    const ApiResponse reply = co_await ApiClient::get(ApiEndpoints::identityMap(uid), {}, cjson::objectOrEmpty);
    // Only a failed reply is an error. A success with no data, or no "links" under "data", yields
    // an empty list of links.
    if (!reply.success())
        co_return Result<std::vector<ChannelIdentityLink>>::failure(reply.message.isEmpty() ? QStringLiteral("Unable to load linked channels.")
                                                                                            : reply.message);
    std::vector<ChannelIdentityLink> links;
    if (reply.data) {
        const Json map = cjson::object(*reply.data, {"data"});
        for (const Json& row : cjson::list(map, {"links"}, true))
            links.push_back(ChannelIdentityLink::fromJson(row));
    }
    co_return Result<std::vector<ChannelIdentityLink>>::success(std::move(links));
}

QCoro::Task<Result<bool>> CrmRepository::saveNotes(QString uid, QString notes)
{
    Json body = Json::object();
    body["notes"] = notes.toStdString();
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::crmContactNotes(uid), std::move(body));
    // An empty fallback leaves the wording of a failure to outcomeOf and the reply.
    co_return outcomeOf(reply, {});
}

QCoro::Task<Result<bool>> CrmRepository::deleteContact(QString uid)
{
    // The delete is a POST with no body; the contact is named only by the uid in the endpoint.
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::crmContactDelete(uid));
    co_return outcomeOf(reply, {});
}

QCoro::Task<Result<bool>> CrmRepository::linkIdentity(QString uid, QString channel, QString channelId, QString userName)
{
    Json body = Json::object();
    body["contact_uid"] = uid.toStdString();
    body["channel"] = channel.toStdString();
    body["channel_id"] = channelId.toStdString();
    body["channel_username"] = userName.toStdString();
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/identity/link"), std::move(body));
    co_return outcomeOf(reply, QStringLiteral("Linking failed."));
}

QCoro::Task<std::optional<DuplicateMatch>> CrmRepository::checkDuplicate(QString phone, QString email)
{
    Json body = Json::object();
    body["phone_number"] = phone.trimmed().toStdString();
    body["email"] = email.trimmed().toStdString();
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/crm/contacts/check-duplicate"), std::move(body));
    // Any failure of the check gives nothing, so the dialog can keep its warning as it was.
    if (!reply.success() || !reply.data || !reply.data->is_object())
        co_return std::nullopt;
    const Json& data = *reply.data;
    // "duplicate" wins whenever the key is present. For example, {"duplicate": false,
    // "is_duplicate": true} reads "duplicate" and is no match.
    const auto flag = data.find(data.contains("duplicate") ? "duplicate" : "is_duplicate");
    DuplicateMatch match;
    // Only the JSON value true is a match: "true" as text is not.
    match.duplicate = flag != data.end() && flag->is_boolean() && flag->get<bool>();
    const auto contact = data.find("contact");
    if (contact != data.end() && contact->is_object())
        match.firstName = cjson::str(*contact, {"first_name"});
    co_return match;
}

Json CrmRepository::createContactBody(const NewContact& contact)
{
    Json body = Json::object();
    // The texts are trimmed, but the stage is sent as chosen. The service sees null rather than an
    // empty value for no group, no tags or no stage.
    body["first_name"] = contact.firstName.trimmed().toStdString();
    body["last_name"] = contact.lastName.trimmed().toStdString();
    body["phone_number"] = contact.phone.trimmed().toStdString();
    body["email"] = contact.email.trimmed().toStdString();
    body["group_id"] = contact.groupId ? Json(*contact.groupId) : Json(nullptr);
    if (contact.tagIds.isEmpty()) {
        body["tag_ids"] = nullptr;
    } else {
        Json ids = Json::array();
        // Tag ids keep the order of the dialog's list.
        for (qint64 id : contact.tagIds)
            ids.push_back(id);
        body["tag_ids"] = std::move(ids);
    }
    body["lead_stage"] = contact.stage.isEmpty() ? Json(nullptr) : Json(contact.stage.toStdString());
    body["notes"] = contact.notes.trimmed().toStdString();
    return body;
}

QCoro::Task<Result<bool>> CrmRepository::createContact(NewContact contact)
{
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/crm/contact/create"), createContactBody(contact));
    co_return outcomeOf(reply, QStringLiteral("Failed to create contact."));
}

QCoro::Task<Result<bool>> CrmRepository::createTag(QString title, QString colour)
{
    Json body = Json::object();
    body["title"] = title.trimmed().toStdString();
    // The colour is sent untrimmed as given. The text colour is always white.
    body["bg_color"] = colour.toStdString();
    body["text_color"] = "#FFFFFF";
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/crm/tags/create"), std::move(body));
    co_return outcomeOf(reply, QStringLiteral("Failed to create tag."));
}

// Takes the reply as an rvalue so the list can be moved out of it instead of copied.
Json CrmRepository::exportedContacts(ApiResponse&& reply)
{
    if (!reply.data || !reply.data->is_object())
        return Json::array();
    const auto list = reply.data->find("data");
    // For example, {"data": {"rows": []}} gives an empty array, the same as a reply with no data.
    return list != reply.data->end() && list->is_array() ? std::move(*list) : Json::array();
}

QCoro::Task<Result<ExportedContacts>> CrmRepository::exportContacts()
{
    ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/crm/contacts/export"), {}, cjson::objectOrEmpty);
    // A failed export is told apart from an empty one: it has no list to copy.
    if (!reply.success())
        co_return Result<ExportedContacts>::failure(reply.message.isEmpty() ? QStringLiteral("Failed to export contacts.")
                                                                            : reply.message);
    // Kept so the success can carry the reply's message once the reply has been handed to the
    // worker's capture.
    const QString message = reply.message;
    // The list goes with the task, so it is also freed on the worker. (The future is a named
    // value: GCC mishandles temporaries that live across co_await.)
    QFuture<ExportedContacts> writing =
        QtConcurrent::run([list = exportedContacts(std::move(reply))] { return ExportedContacts::of(list); });
    ExportedContacts exported = co_await writing;
    co_return Result<ExportedContacts>::success(std::move(exported), message);
}

ExportedContacts ExportedContacts::of(const Json& contacts)
{
    // Anything other than an array counts as zero contacts; exportText still receives it as it is.
    return {contacts.is_array() ? int(contacts.size()) : 0, exchange::exportText(contacts)};
}

QCoro::Task<Result<bool>> CrmRepository::importContacts(Json body)
{
    // The body goes out as the import dialog built it; only the outcome's wording is added here.
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/crm/contacts/import"), std::move(body));
    co_return outcomeOf(reply, QStringLiteral("Import failed."));
}

}  // namespace crm
