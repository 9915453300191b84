/*
 * Maps a tapped notification's category and action address to a screen route using a fixed,
 * ordered table of rules. Each rule matches on an exact lower-cased category or on any of its
 * words appearing in the lower-cased address.
 */
#include "features/notifications/NotificationRouting.h"

#include "ui/navigation/Routes.h"

#include <QStringList>
#include <algorithm>

namespace {
struct Rule {
    QStringList categories;
    QStringList addressWords;
    const QString* route;
    bool administratorOnly = false;
};
}  // namespace

QString notificationTarget(const QString& category, const QString& actionUrl, qint64 role)
{
    // Order matters: an address "/chat/orders" contains "order", so the first rule sends it to
    // commerce even though the chat rule would also match it.
    static const Rule rules[] = {
        {{"order", "commerce"}, {"commerce", "order"}, &Routes::name::commerce},
        {{"lead", "crm"}, {"lead", "contact"}, &Routes::name::crm},
        {{"campaign", "broadcast"}, {"campaign"}, &Routes::name::campaigns},
        {{"message", "whatsapp", "chat"}, {"chat", "message"}, &Routes::name::whatsAppCenter},
        {{"payment", "billing"}, {"payment", "subscription"}, &Routes::name::subscription},
        {{"new_vendor"}, {"vendor"}, &Routes::name::adminVendors, true},
    };
    const QString c = category.toLower();
    const QString u = actionUrl.toLower();
    for (const Rule& rule : rules) {
        // Address words are matched as substrings, so "contacts" matches "contact". The category
        // must equal an entry after lower-casing.
        const bool matches = rule.categories.contains(c) ||
                             std::any_of(rule.addressWords.begin(), rule.addressWords.end(),
                                         [&](const QString& word) { return u.contains(word); });
        if (!matches)
            continue;
        // A matched rule restricted to role 1 returns empty at once for any other role rather than
        // trying later rules.
        if (rule.administratorOnly && role != 1)
            return {};
        return *rule.route;
    }
    return {};
}
