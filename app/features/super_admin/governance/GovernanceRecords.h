#pragma once
#include "core/api/ApiResponse.h"
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <QDateTime>
#include <QString>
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

// The nine replies of a governance load, in the order they are sent.
struct GovernanceReplies {
    ApiResponse releases, backup, system, feedback, inquiries;
    ApiResponse logs;  // its data is read into `logRecords` and gone
    std::optional<std::vector<AuditLogRecord>> logRecords;
    ApiResponse settings, reviewQueue, payments;
};

// Everything the eight tabs show.
// The lists are plain vectors: a page reads a row by reference, never through a conversion
// that would copy the whole list.
using GovernanceRows = std::vector<Json>;
struct GovernanceState {
    GovernanceRows releases;
    std::optional<Json> backup;
    std::optional<Json> system;
    GovernanceRows feedback;
    GovernanceRows inquiries;
    QString inquiriesFailure;  // why the inquiries could not be read; empty when they were
    std::vector<AuditLogRecord> logs;
    GovernanceRows reviewQueue;
    GovernanceRows payments;
    std::optional<Json> settings;   // only when the reply carried an object under "settings"
    bool settingsAnswered = false;  // the settings request succeeded, with or without settings
};

// The load's apply step: the nine replies made into the view's state. A failed request leaves
// its part empty (or none).
GovernanceState governanceStateOf(GovernanceReplies&& replies);

// A release row's title and subtitle.
QString releaseTitle(const Json& release);
QString releaseSubtitle(const Json& release);

// A product submission as the review queue shows it.
struct SubmissionLook {
    QString title, vendor, brand, sku, price;
    Json id;  // null when the row has none
    static SubmissionLook of(const Json& row);
};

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

// Inquiries: resolved only when "status" is the integer 3.
bool inquiryResolved(const Json& inquiry);
QString inquiryTitle(const Json& inquiry);
QString inquiryStatusLine(const Json& inquiry);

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
