/*
 * Builds the service's REST paths that hold an identifier. Each endpoint function hands build a
 * list of fixed text pieces that is one longer than its list of identifiers, and build places each
 * identifier, percent-encoded as a single path segment, between two fixed pieces. If any
 * identifier cannot be a segment, the whole path comes back null. ApiClient's get and post refuse
 * a null endpoint with "This record has no identifier." and send nothing. An empty fixed piece
 * marks a path that ends with its identifier.
 */
#include "core/api/ApiEndpoints.h"

#include <QUrl>

// Returns a null QString when the identifier cannot stand as one segment, and otherwise returns
// the identifier encoded so that it can never add or remove a path level.
QString ApiEndpoints::segment(const QString& identifier)
{
    // Percent-encoding leaves dots unchanged, so "." and ".." would stay dot segments that URL
    // normalisation drops or climbs with, and the request would reach another path. The isEmpty
    // test also catches a null identifier.
    if (identifier.isEmpty() || identifier == QLatin1String(".") || identifier == QLatin1String(".."))
        return {};
    // Everything except letters, digits and "-._~" is encoded, so "a/b?c" becomes "a%2Fb%3Fc" and
    // stays within its own segment. The result is plain ASCII, so reading it as Latin-1 is exact.
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

// Precondition: fixed holds params.size() + 1 pieces; an empty fixed list breaks at(0). For
// example, unifiedMessages("wa", "x y") yields "/api/vendor/chat/unified/" + "wa" + "/" + "x%20y"
// + "/messages".
QString ApiEndpoints::build(const QStringList& fixed, const QStringList& params)
{
    QString path = fixed.at(0);
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QString seg = segment(params.at(i));
        // One refused identifier voids the whole path, so a partial path is never returned.
        // Checking isNull is enough, because a non-empty identifier always encodes to non-empty
        // text.
        if (seg.isNull())
            return {};
        // Each encoded identifier is followed by the fixed piece after it. The last piece closes
        // the path and may be empty.
        path += seg + fixed.at(i + 1);
    }
    return path;
}

QString ApiEndpoints::chatMessages(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/chat/"), QStringLiteral("/messages")}, {uid});
}

QString ApiEndpoints::unifiedMessages(const QString& channel, const QString& conversation)
{
    return build({QStringLiteral("/api/vendor/chat/unified/"), QStringLiteral("/"), QStringLiteral("/messages")}, {channel, conversation});
}

QString ApiEndpoints::crmContactDetail(const QString& uid)
{
    // The empty closing piece makes the encoded identifier the last segment, so
    // "/api/vendor/crm/contact/" plus "c1" gives "/api/vendor/crm/contact/c1".
    return build({QStringLiteral("/api/vendor/crm/contact/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::crmContactActivity(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/crm/contact/"), QStringLiteral("/activity")}, {uid});
}

QString ApiEndpoints::crmContactNotes(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/crm/contact/notes/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::crmContactDelete(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/crm/contact/delete/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::identityMap(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/identity/map/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::leadDetail(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/leads/detail/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::leadUpdateStage(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/leads/update-stage/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::leadConvert(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/leads/convert/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::leadDelete(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/leads/delete/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::followUpComplete(const QString& id)
{
    return build({QStringLiteral("/api/vendor/follow-ups/complete/"), QStringLiteral("")}, {id});
}

QString ApiEndpoints::campaignDetail(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/campaigns/detail/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::campaignDelete(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/campaigns/delete/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::campaignArchive(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/campaigns/archive/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::campaignUnarchive(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/campaigns/unarchive/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::campaignRequeue(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/campaigns/requeue/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::campaignExecutedLogs(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/campaigns/executed-logs/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::campaignQueueLogs(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/campaigns/queue-logs/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::botQuickReplyDelete(const PathParam& id)
{
    // Only the PathParam's text is encoded, under the same rules as a plain string.
    return build({QStringLiteral("/api/vendor/bot/quick-replies/delete/"), QStringLiteral("")}, {id.text});
}

QString ApiEndpoints::instagramToggleRule(int id)
{
    // A number always gives non-empty text, so this path is never null. A negative id such as -5
    // stays "-5", because "-" is not encoded.
    return build({QStringLiteral("/api/vendor/instagram/rule/toggle/"), QStringLiteral("")}, {QString::number(id)});
}

QString ApiEndpoints::aiAgentSectionSave(const QString& key)
{
    // Save uses the bare prefix plus key, while reset and toggle add a suffix after the key, so
    // the three actions reach different paths for the same key.
    return build({QStringLiteral("/api/vendor/ai-agents/sections/"), QStringLiteral("")}, {key});
}

QString ApiEndpoints::aiAgentSectionReset(const QString& key)
{
    return build({QStringLiteral("/api/vendor/ai-agents/sections/"), QStringLiteral("/reset")}, {key});
}

QString ApiEndpoints::aiAgentSectionToggle(const QString& key)
{
    return build({QStringLiteral("/api/vendor/ai-agents/sections/"), QStringLiteral("/toggle")}, {key});
}

QString ApiEndpoints::automationWorkflowStatus(const PathParam& uid)
{
    return build({QStringLiteral("/api/vendor/automation/workflow/"), QStringLiteral("/status")}, {uid.text});
}

QString ApiEndpoints::automationWorkflowDuplicate(const PathParam& uid)
{
    return build({QStringLiteral("/api/vendor/automation/workflow/duplicate/"), QStringLiteral("")}, {uid.text});
}

QString ApiEndpoints::automationWorkflowLogs(const PathParam& uid)
{
    return build({QStringLiteral("/api/vendor/automation/workflow/"), QStringLiteral("/logs")}, {uid.text});
}

QString ApiEndpoints::automationWorkflowRetry(const PathParam& uid, const PathParam& execution)
{
    // Two identifiers between three fixed pieces: ("w1", "e9") gives
    // "/api/vendor/automation/workflow/w1/retry/e9". If either identifier is refused, the result
    // is null.
    return build({QStringLiteral("/api/vendor/automation/workflow/"), QStringLiteral("/retry/"), QStringLiteral("")}, {uid.text, execution.text});
}

QString ApiEndpoints::webhookRetry(const PathParam& id)
{
    return build({QStringLiteral("/api/vendor/webhooks/retry/"), QStringLiteral("")}, {id.text});
}

QString ApiEndpoints::commerceProductUpdate(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/commerce/product/update/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::commerceProductDelete(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/commerce/product/delete/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::commerceProductToggleStatus(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/commerce/product/toggle-status/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::commerceProductListFromMaster(const PathParam& id)
{
    return build({QStringLiteral("/api/vendor/commerce/products/list-from-master/"), QStringLiteral("")}, {id.text});
}

QString ApiEndpoints::commerceInventoryAdjust(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/commerce/inventory/adjust/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::commerceUpdateOrderStatus(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/commerce/order/update-status/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::vendorNotificationMarkRead(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/notifications/mark-read/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::teamMemberRoleUpdate(const QString& uid)
{
    // The action follows the identifier here, so role, status and delete share the
    // "/api/vendor/team/member/<uid>" stem.
    return build({QStringLiteral("/api/vendor/team/member/"), QStringLiteral("/role")}, {uid});
}

QString ApiEndpoints::teamMemberStatusToggle(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/team/member/"), QStringLiteral("/status")}, {uid});
}

QString ApiEndpoints::teamMemberDelete(const QString& uid)
{
    return build({QStringLiteral("/api/vendor/team/member/"), QStringLiteral("/delete")}, {uid});
}

QString ApiEndpoints::vendorBillingPaymentStatus(const QString& id)
{
    return build({QStringLiteral("/api/vendor/billing/payment-status/"), QStringLiteral("")}, {id});
}

QString ApiEndpoints::centralVendorDetail(const QString& uid)
{
    // The identifier directly follows "/api/central/vendor/", so an identifier such as
    // "toggle-status" would give the same text as the toggle route's prefix.
    return build({QStringLiteral("/api/central/vendor/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::centralVendorToggleStatus(const QString& uid)
{
    return build({QStringLiteral("/api/central/vendor/toggle-status/"), QStringLiteral("")}, {uid});
}

QString ApiEndpoints::centralManualPaymentApprove(const PathParam& id)
{
    return build({QStringLiteral("/api/central/manual-payments/approve/"), QStringLiteral("")}, {id.text});
}

QString ApiEndpoints::centralManualPaymentReject(const PathParam& id)
{
    return build({QStringLiteral("/api/central/manual-payments/reject/"), QStringLiteral("")}, {id.text});
}

QString ApiEndpoints::centralReviewQueueModerate(const PathParam& id)
{
    // The encoded id sits between the queue prefix and "/moderate".
    return build({QStringLiteral("/api/central/review-queue/"), QStringLiteral("/moderate")}, {id.text});
}

QString ApiEndpoints::centralInquiryUpdate(const QString& id)
{
    // Like the other single-identifier routes, this returns a null path for an empty, "." or ".."
    // id.
    return build({QStringLiteral("/api/central/inquiry/update/"), QStringLiteral("")}, {id});
}
