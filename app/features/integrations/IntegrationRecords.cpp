/*
 * Holds the fixed catalogue of six known integrations and turns service replies into hub cards and
 * Sheets settings. integrationCards walks the reply's integrations object twice: first in
 * catalogue order for the known keys, then for every other key. Each card is built by cardFor,
 * which falls back to catalogue text where the reply is silent. SheetsStatus reads the sync
 * settings from JSON and builds the body a save sends.
 */
#include "features/integrations/IntegrationRecords.h"

#include "ui/theme/AppTheme.h"

const std::vector<IntegrationMeta>& integrationCatalogue()
{
    // A function-local static built on first use, so the pointers catalogueEntry returns stay
    // valid for the rest of the program.
    static const std::vector<IntegrationMeta> catalogue{
        {QStringLiteral("whatsapp"), QStringLiteral("Meta WhatsApp Cloud API"),
         QStringLiteral("Direct official Cloud API for automated campaigns, live chat & 2-way messaging."),
         QStringLiteral("chat"), Palette::confirm},
        {QStringLiteral("instagram"), QStringLiteral("Instagram Graph API"),
         QStringLiteral("Professional DM automation, story mentions, icebreakers & comment-to-DM triggers."),
         QStringLiteral("camera"), Palette::instagram},
        {QStringLiteral("cashfree"), QStringLiteral("Cashfree AutoPay & Subscriptions"),
         QStringLiteral("Direct integration for UPI recurring mandates, cards, net banking & instant webhooks."),
         QStringLiteral("credit-card"), Palette::warning},
        {QStringLiteral("google_sheets"), QStringLiteral("Google Sheets Live Sync"),
         QStringLiteral("Bi-directional spreadsheet sync for customer leads, inventory stock & commerce orders."),
         QStringLiteral("table"), Palette::accent},
        {QStringLiteral("ai_providers"), QStringLiteral("AI Provider Engine"),
         QStringLiteral("OpenRouter, CloudFire, Cloudflare Workers AI & Google Gemini model routing."),
         QStringLiteral("bot"), Palette::violet},
        {QStringLiteral("webhooks"), QStringLiteral("Enterprise Event Webhooks"),
         QStringLiteral("Real-time HTTP callbacks with HMAC-SHA256 signature verification for external systems."),
         QStringLiteral("webhook"), Palette::info},
    };
    return catalogue;
}

const IntegrationMeta* catalogueEntry(const QString& key)
{
    // A linear search over the six entries. An unknown key, including an empty one, yields
    // nullptr.
    for (const IntegrationMeta& meta : integrationCatalogue())
        if (meta.key == key)
            return &meta;
    return nullptr;
}

IntegrationCard::Tone IntegrationCard::tone() const
{
    // status was upper-cased in cardFor, so a reply of "connected" arrives here as CONNECTED and
    // maps to Tone::connected. Any other word, including UNKNOWN, maps to other.
    if (status == QLatin1String("CONNECTED"))
        return Tone::connected;
    if (status == QLatin1String("READY") || status == QLatin1String("CONFIGURED"))
        return Tone::ready;
    return Tone::other;
}

namespace {

IntegrationCard cardFor(const QString& key, const Json& status)
{
    IntegrationCard card;
    card.key = key;
    card.meta = catalogueEntry(key);
    const Json* name = cjson::find(status, {"name"});
    const QString nameText = name ? cjson::toText(*name) : QString();
    // The reply's name is used if it is not blank, else the catalogue title, else the key itself.
    // A key "zapier" with name "  " becomes "zapier", while a non-blank name is kept untrimmed.
    card.name = !nameText.trimmed().isEmpty() ? nameText : card.meta ? card.meta->title : key;
    const Json* detail = cjson::find(status, {"detail"});
    card.detail = detail ? cjson::toText(*detail).trimmed() : QString();
    // For keys outside the catalogue the description is the detail itself, and showsDescription()
    // then hides it so the text is not shown twice.
    card.description = card.meta ? card.meta->description : card.detail;
    const Json* word = cjson::find(status, {"status"});
    card.status = word ? cjson::toText(*word).toUpper() : QStringLiteral("UNKNOWN");
    return card;
}

}  // namespace

std::vector<IntegrationCard> integrationCards(const Json& data)
{
    std::vector<IntegrationCard> cards;
    const Json integrations = cjson::object(data, {"integrations"});
    for (const IntegrationMeta& meta : integrationCatalogue()) {
        const auto it = integrations.find(cjson::toStd(meta.key));
        // Members that are not objects are skipped. A reply with "whatsapp": "on" yields no
        // WhatsApp card.
        if (it != integrations.end() && it->is_object())
            cards.push_back(cardFor(meta.key, *it));
    }
    for (auto it = integrations.begin(); it != integrations.end(); ++it) {
        const QString key = cjson::fromStd(it.key());
        // Catalogue keys are skipped here because the first loop already added them, so no key
        // appears twice.
        if (it->is_object() && !catalogueEntry(key))
            cards.push_back(cardFor(key, *it));
    }
    return cards;
}

SheetsStatus SheetsStatus::fromJson(const Json& data)
{
    SheetsStatus s;
    const Json* connected = cjson::find(data, {"is_connected"});
    // Only a real JSON true counts as connected. A string "true" or the number 1 leaves it false,
    // unlike the two sync flags below.
    s.connected = connected && connected->is_boolean() && connected->get<bool>();
    s.sheetId = cjson::str(data, {"sheet_id"});
    s.sheetUrl = cjson::str(data, {"sheet_url"});
    // 1, "1" and "true" count as on: a save must never switch a sync off by itself.
    s.syncLeads = cjson::boolean(data, {"sync_leads"});
    s.syncOrders = cjson::boolean(data, {"sync_orders"});
    const Json* last = cjson::find(data, {"last_synced_at"});
    // With no last_synced_at key the default "Never" is kept.
    if (last)
        s.lastSynced = cjson::toText(*last);
    return s;
}

Json SheetsStatus::saveBody(const QString& sheetId, const QString& sheetUrl, bool syncLeads, bool syncOrders)
{
    return Json{{"sheet_id", cjson::toStd(sheetId)},
                {"sheet_url", cjson::toStd(sheetUrl)},
                {"sync_leads", syncLeads},
                {"sync_orders", syncOrders}};
}
