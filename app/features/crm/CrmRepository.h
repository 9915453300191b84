#pragma once
#include "core/api/ApiClient.h"
#include "core/api/Result.h"
#include "features/crm/CrmRecords.h"

#include <optional>
#include <qcoro/qcorotask.h>

// The CRM's requests. Every one answers with typed records or the text to show.
namespace crm {

struct ContactsPage {
    std::vector<CrmContact> rows;
    qint64 total = 0;
};

// What the create-contact dialog sends; an empty group, tag list or stage goes as null.
struct NewContact {
    QString firstName, lastName, phone, email, notes;
    std::optional<qint64> groupId;
    QList<qint64> tagIds;  // in the order they were chosen
    QString stage;
};

// An export as the dialog shows it: how many contacts, and their text.
struct ExportedContacts {
    int count = 0;
    QString text;
    static ExportedContacts of(const Json& contacts);
};

// A duplicate check's answer: nothing when the check failed (the warning stays as it was),
// else whether it matched and the matched contact's first name (empty when unknown).
struct DuplicateMatch {
    bool duplicate = false;
    QString firstName;
};

class CrmRepository {
public:
    // "search" (trimmed, only when not empty), "group_id", "tag_id", in this order, each only
    // when set.
    static QueryParams contactsQuery(const std::optional<QString>& search, std::optional<qint64> groupId,
                                     std::optional<qint64> tagId);
    static QCoro::Task<Result<ContactsPage>> contacts(QueryParams query);
    // The page in a contacts reply's data, read in place: each row keeps its record's text as
    // it stands in the reply.
    static ContactsPage readContacts(cjson::View data);

    static QCoro::Task<Result<std::vector<ContactGroup>>> groups();
    static QCoro::Task<Result<std::vector<ContactTag>>> tags();
    static QCoro::Task<Result<std::vector<CustomField>>> customFields();
    // The segments and the dashboard figures, requested together; a failure when neither
    // gives figures, with the segments reply's message.
    static QCoro::Task<Result<CrmFigures>> figures();

    // The contact object of the detail reply; a failure when there is none.
    static QCoro::Task<Result<Json>> detail(QString uid);
    static QCoro::Task<Result<std::vector<ContactActivity>>> activity(QString uid);
    static QCoro::Task<Result<std::vector<ChannelIdentityLink>>> identityMap(QString uid);

    static QCoro::Task<Result<bool>> saveNotes(QString uid, QString notes);
    static QCoro::Task<Result<bool>> deleteContact(QString uid);
    static QCoro::Task<std::optional<DuplicateMatch>> checkDuplicate(QString phone, QString email);
    static Json createContactBody(const NewContact& contact);
    static QCoro::Task<Result<bool>> createContact(NewContact contact);
    static QCoro::Task<Result<bool>> createTag(QString title, QString colour);
    // Every contact of the workspace in the export's text; a failure with its message. The
    // list is read and written out on a worker, so the thread that paints never holds it.
    static QCoro::Task<Result<ExportedContacts>> exportContacts();
    // The contacts list of an export reply's data (absent or not a list: empty).
    static Json exportedContacts(ApiResponse&& reply);
    static QCoro::Task<Result<bool>> importContacts(Json body);

    static QCoro::Task<Result<bool>> linkIdentity(QString uid, QString channel, QString channelId, QString userName);
};

}  // namespace crm
