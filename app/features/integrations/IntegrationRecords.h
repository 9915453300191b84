#pragma once
#include "core/json/Json.h"

#include <QColor>
#include <QString>
#include <vector>

// One integration the client knows how to describe.
struct IntegrationMeta {
    QString key;
    QString title;
    QString description;
    QString icon;
    QColor colour;
};
// The six integrations in the order the hub lists them.
const std::vector<IntegrationMeta>& integrationCatalogue();
const IntegrationMeta* catalogueEntry(const QString& key);

// A hub card: what the service reports for one key, named from the catalogue.
struct IntegrationCard {
    enum class Tone { connected, ready, other };
    QString key;
    QString name;
    QString detail;       // trimmed; may be empty
    QString description;  // shown only when not empty and not the detail
    QString status;       // upper case, "UNKNOWN" when absent
    const IntegrationMeta* meta = nullptr;

    Tone tone() const;
    bool showsDescription() const { return !description.isEmpty() && description != detail; }
};

// The cards of a status reply's `data`: catalogue keys in catalogue order, then the keys the
// catalogue lacks in the reply's order. Members that are not objects are dropped.
std::vector<IntegrationCard> integrationCards(const Json& data);

// The spreadsheet sync settings as the service reports them.
struct SheetsStatus {
    bool connected = false;
    QString sheetId;
    QString sheetUrl;
    bool syncLeads = false;
    bool syncOrders = false;
    QString lastSynced = QStringLiteral("Never");

    static SheetsStatus fromJson(const Json& data);
    // What a save sends: the four settings in this order.
    static Json saveBody(const QString& sheetId, const QString& sheetUrl, bool syncLeads, bool syncOrders);
};
