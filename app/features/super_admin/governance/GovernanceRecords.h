#pragma once
#include "core/api/ApiResponse.h"
#include "core/api/Result.h"
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One row of the platform's activity log, read on the reader thread.
struct AuditLogRecord {
    QString action;
    QString entityType;
    QString ipAddress;
    CorvaniTimezoneFormatter::DateValue createdAt;  // as received; formatted when painted

    static AuditLogRecord fromJson(cjson::View row);
    QString title() const;  // "<action> (<entity_type>)"
    QString line() const;   // "IP: <ip_address> • <created_at formatted>"
};
// A log row has no identifier of its own: what it says names it.
QString recordKey(const AuditLogRecord& r);

// The log rows of an activity-log reply's data (unwrapped once, list under "logs"), read in
// place on the reader thread.
std::vector<AuditLogRecord> auditLogsOf(cjson::View data);

// A list of cards as the reader thread hands it over: the records, what names each across reloads
// and a digest of what they show, so that the window neither walks nor compares the rows.
template <typename Record>
struct CardRows {
    std::vector<Record> rows;
    QStringList keys;    // each row's identifier, in order
    quint64 digest = 0;  // of every row's key and texts: two lists that show the same have the same

    // Reads every object of `list` into a record, taking the key `keyOf` gives it.
    template <typename KeyOf>
    static CardRows read(Json& list, KeyOf keyOf)
    {
        CardRows out;
        if (!list.is_array())
            return out;
        out.rows.reserve(list.size());
        out.keys.reserve(qsizetype(list.size()));
        for (Json& row : list) {
            if (!row.is_object())
                continue;
            out.keys << keyOf(row);
            out.rows.push_back(Record::fromJson(row));
            out.digest = qHashMulti(out.rows.back().digest(out.digest), out.keys.back());
        }
        return out;
    }
    bool operator==(const CardRows& other) const { return rows.size() == other.rows.size() && digest == other.digest; }
};

// A product submission as the review queue's card shows it, read on the reader thread.
struct SubmissionLook {
    QString title, vendor, brand, sku, price;  // title capped as the card shows it
    Json id;  // null when the row has none
    static SubmissionLook fromJson(const Json& row);
    quint64 digest(quint64 seed) const;
};
using SubmissionRows = CardRows<SubmissionLook>;

// An inquiry as its card shows it, read on the reader thread; its time is written when painted,
// in the zone the load's settings name.
struct InquiryLook {
    QString title;    // "<name> — <subject>", capped
    QString message;  // capped as a long-form text
    QString statusLabel;
    CorvaniTimezoneFormatter::DateValue createdAt;
    bool resolved = false;  // only when "status" is the integer 3
    static InquiryLook fromJson(const Json& row);
    QString statusLine() const;
    quint64 digest(quint64 seed) const;
};
using InquiryRows = CardRows<InquiryLook>;

// Everything the eight tabs show, read where each reply is read. Each part is the reply's
// reading or its failure: a request that failed never reads as an empty list or a record of
// defaults. The lists are plain vectors: a page reads a row by reference, never through a
// conversion that would copy the whole list.
using GovernanceRows = std::vector<Json>;
struct GovernanceState {
    Result<GovernanceRows> releases;
    Result<std::optional<Json>> backup;  // none: the service sent no backup status
    Result<std::optional<Json>> system;
    Result<GovernanceRows> feedback;
    Result<InquiryRows> inquiries;
    Result<std::vector<AuditLogRecord>> logs;
    Result<SubmissionRows> reviewQueue;
    Result<GovernanceRows> payments;
    Result<std::optional<Json>> settings;  // none: the reply carried no object under "settings"
};

// The readers of the parts, each handed the reply's data as sent (run on the reader thread).
namespace GovernanceRead {
GovernanceRows releases(Json& data);
std::optional<Json> backup(Json& data);
std::optional<Json> system(Json& data);
GovernanceRows feedback(Json& data);
InquiryRows inquiries(Json& data);
std::optional<Json> settings(Json& data);
SubmissionRows reviewQueue(Json& data);
GovernanceRows payments(Json& data);
}  // namespace GovernanceRead

// The rows a page built from `part` may read: a page stays on screen a turn after a load
// replaced its part, and reads no row when that load failed (the failure is built next).
const GovernanceRows& rowsShown(const Result<GovernanceRows>& part);
template <typename Record>
const std::vector<Record>& rowsShown(const Result<CardRows<Record>>& part)
{
    static const std::vector<Record> none;
    return part ? part.value().rows : none;
}
// Two parts show the same: the same rows, or the same failure.
template <typename T>
bool samePart(const Result<T>& a, const Result<T>& b)
{
    return a.ok() == b.ok() && (a.ok() ? a.value() == b.value() : a.message() == b.message());
}

// A release row's title and subtitle.
QString releaseTitle(const Json& release);
QString releaseSubtitle(const Json& release);

// An offline payment as the governance queue shows it.
struct OfflinePaymentLook {
    Json id;
    QString workspace, plan, amount, currency, reference;
    QString submitted;  // formatted, empty when the time cannot be read
    static OfflinePaymentLook of(const Json& row);
};

// The platform settings form's values.
struct PlatformSettingsForm {
    QString siteName, contactEmail, supportWhatsapp;
    QString timezone = QStringLiteral("Asia/Kolkata");
    QString currency = QStringLiteral("INR");
    bool maintenance = false;
    bool registration = true;

    static PlatformSettingsForm fromSettings(const Json& settings);
    // The save body: the seven keys in the service's order, texts trimmed, switches as booleans.
    Json body() const;
};

// What the publish form holds, as typed.
struct ReleaseDraft {
    QString platform = QStringLiteral("android");
    QString version, buildNumber, downloadUrl, sha256;
};
// The field a draft is refused for, with its message; both empty when it may be sent.
struct DraftProblem {
    QString field;  // "build" or "sha256"
    QString message;
};
DraftProblem checkDraft(const ReleaseDraft& draft);
// The publication body of a checked draft.
Json releaseBody(const ReleaseDraft& draft);

// The backup card's three lines and the system panel's values, defaults included.
struct BackupLook {
    QString engine = QStringLiteral("sqlite");
    QString retentionDays = QStringLiteral("30");
    QString storageMb = QStringLiteral("0");
    static BackupLook of(const std::optional<Json>& status);
};
struct SystemLook {
    QString productName = QStringLiteral("Corvani OS");
    QString productVersion = QStringLiteral("9.0.8");
    QString laravelVersion, phpVersion;
    static SystemLook of(const std::optional<Json>& system);
};

// A feedback row: helpful only when "is_helpful" is the boolean true.
bool feedbackHelpful(const Json& row);
QString feedbackLine(const Json& row);
