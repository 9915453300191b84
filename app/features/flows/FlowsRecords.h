#pragma once
#include "core/json/Json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// One synced WhatsApp flow, held as the service sent it.
struct FlowRecord {
    Json record = Json::object();

    QString name() const;       // "Interactive Flow" when absent
    QString status() const;     // "DRAFT" when absent
    bool published() const;     // exactly "PUBLISHED"
    QString flowIdText() const; // "N/A" when absent
    QString createdText() const; // "Recently" when absent
    // The flow id as received, or null.
    Json flowId() const;
};

// The flows of a reply's data: the object elements of its nested "data" list, in order.
std::vector<FlowRecord> flowsFromJson(const Json& data);

// The local sandbox: three screens, the typed fields and the chosen topic.
struct FlowSandboxState {
    static const QStringList& topics();
    int step = 0;
    QString topic = topics().first();
    QString name = QStringLiteral("Demo Customer");
    QString phone = QStringLiteral("+91 00000 00000");
    QString notes = QStringLiteral("Interested in enterprise automated campaign tier.");

    void next() { step = qMin(step + 1, 2); }
    bool canGoBack() const { return step == 1; }
    void back()
    {
        if (canGoBack())
            step = 0;
    }
    void restart() { step = 0; }
    // Picks a topic from the list; anything else leaves the topic as it was.
    void pick(const QString& choice)
    {
        if (topics().contains(choice))
            topic = choice;
    }
};

// The payload the flow would hand back, written as plain text (maps in braces, texts bare,
// a missing value as null): {version: 3.0, screen: SUCCESS, data: {...}}.
QString flowPayloadText(const Json& flowId, const FlowSandboxState& state, const QDateTime& completedAt);
