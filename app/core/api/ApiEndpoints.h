/*
 * Gives each identifier-bearing service path a named static builder, so callers never splice
 * identifiers into path text themselves. Most builders take a QString. Those taking PathParam also
 * accept a number, a C string or a JSON value, which PathParam turns into text first. segment is
 * the one public step that encodes a single identifier, and EndpointPath calls it for its
 * placeholders too, so both ways of making a path follow the same segment rule. Every member is
 * static and the class holds no state.
 */
#pragma once
#include "core/json/Json.h"

#include <QString>
#include <QStringList>

// A path parameter that may be a text or a number, inserted in its text form.
struct PathParam {
    // The identifier as plain text. PathParam encodes nothing itself; escaping happens only when
    // the text is turned into a segment.
    QString text;
    // The constructors are implicit, so a call can pass a QString, a literal, a number or a Json
    // where a PathParam is expected. EndpointPath::with relies on this for each of its arguments.
    PathParam(const QString& t) : text(t) {}
    PathParam(const char* t) : text(QString::fromUtf8(t)) {}
    PathParam(qint64 n) : text(QString::number(n)) {}
    // Gives an int an exact match, so a plain int argument does not have to choose between the
    // qint64 and Json conversions.
    PathParam(int n) : text(QString::number(n)) {}
    PathParam(const Json& v) : text(cjson::identifierText(v)) {}
};

// Paths of the service that take an identifier. Every identifier is encoded as exactly one
// path segment; one that cannot be (empty, "." or "..") gives a null path, which ApiClient
// refuses without sending anything.
class ApiEndpoints {
public:
    static QString chatMessages(const QString& uid);
    static QString unifiedMessages(const QString& channel, const QString& conversation);
    static QString crmContactDetail(const QString& uid);
    static QString crmContactActivity(const QString& uid);
    static QString crmContactNotes(const QString& uid);
    static QString crmContactDelete(const QString& uid);
    static QString identityMap(const QString& uid);
    static QString leadDetail(const QString& uid);
    static QString leadUpdateStage(const QString& uid);
    static QString leadConvert(const QString& uid);
    static QString leadDelete(const QString& uid);
    static QString followUpComplete(const QString& id);
    static QString campaignDetail(const QString& uid);
    static QString campaignDelete(const QString& uid);
    static QString campaignArchive(const QString& uid);
    static QString campaignUnarchive(const QString& uid);
    static QString campaignRequeue(const QString& uid);
    static QString campaignExecutedLogs(const QString& uid);
    static QString campaignQueueLogs(const QString& uid);
    static QString botQuickReplyDelete(const PathParam& id);
    static QString instagramToggleRule(int id);
    static QString aiAgentSectionSave(const QString& key);
    static QString aiAgentSectionReset(const QString& key);
    static QString aiAgentSectionToggle(const QString& key);
    static QString automationWorkflowStatus(const PathParam& uid);
    static QString automationWorkflowDuplicate(const PathParam& uid);
    static QString automationWorkflowLogs(const PathParam& uid);
    // Two identifiers, each encoded as its own segment; if either cannot be one, the whole path is
    // null.
    static QString automationWorkflowRetry(const PathParam& uid, const PathParam& execution);
    static QString webhookRetry(const PathParam& id);
    static QString commerceProductUpdate(const QString& uid);
    static QString commerceProductDelete(const QString& uid);
    static QString commerceProductToggleStatus(const QString& uid);
    static QString commerceProductListFromMaster(const PathParam& id);
    static QString commerceInventoryAdjust(const QString& uid);
    static QString commerceUpdateOrderStatus(const QString& uid);
    static QString vendorNotificationMarkRead(const QString& uid);
    static QString teamMemberRoleUpdate(const QString& uid);
    static QString teamMemberStatusToggle(const QString& uid);
    static QString teamMemberDelete(const QString& uid);
    static QString vendorBillingPaymentStatus(const QString& id);
    static QString centralVendorDetail(const QString& uid);
    static QString centralVendorToggleStatus(const QString& uid);
    static QString centralManualPaymentApprove(const PathParam& id);
    static QString centralManualPaymentReject(const PathParam& id);
    static QString centralReviewQueueModerate(const PathParam& id);
    static QString centralInquiryUpdate(const QString& id);

    // One encoded path segment, or a null text for an identifier that cannot be one.
    static QString segment(const QString& identifier);

private:
    // Private, so outside code reaches a path only through the named builders or segment.
    static QString build(const QStringList& fixed, const QStringList& params);
};
