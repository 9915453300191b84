#pragma once
#include "core/json/Json.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

// The providers the client offers and their models; the first model of a provider is its
// default. Keys are sent and stored in lower case and shown in upper case.
namespace AiProviders {
const QStringList& keys();
QStringList models(const QString& provider);
QString firstModel(const QString& provider);
bool known(const QString& provider);
// What a provider picker lists: the four providers, and a held provider outside them as one
// more entry so that it is shown and saved unchanged.
QStringList choices(const QString& held);
// What a model picker lists for a provider: its models, with a held model they lack first.
QStringList modelChoices(const QString& provider, const QString& heldModel);
}  // namespace AiProviders

namespace AiText {
// On for true, 1, "1" and "true" only; everything else, and absence, is off.
bool isOn(const Json* value);
// The temperature with one decimal; an exact half (judged on the number's shortest decimal
// form) rounds away from zero.
QString temperature(double value);
// Data nested once more under "data" as an object is unwrapped, once.
Json unwrapObject(const Json& data);
}  // namespace AiText

// The workspace's engine settings.
struct EngineSettings {
    QString provider = QStringLiteral("openai");
    QString model = QStringLiteral("gpt-4o-mini");
    QString systemPrompt;
    double temperature = 0.7;
    bool enabled = true;
    qint64 totalInteractions = 0;

    // `data` must be an object.
    static EngineSettings fromJson(const Json& data);
    // The save body, in the service's key order.
    Json toSaveBody() const;
};

// One specialised agent: its key as the service sent it and its record as received.
struct AgentSection {
    QString key;
    Json record = Json::object();

    // The first key when present and not null (an empty text counts as empty), else the second.
    QString text(const char* key, const char* alternative = nullptr, const QString& fallback = {}) const;
    bool active() const;
    QString cardName() const;
    QString cardDescription() const;
    QString cardProvider() const;  // as stored, "openai" when absent
    QString cardModel() const;

    // The sheet's starting values.
    QString sheetProvider() const;  // kept when it is outside the list, as the engine tab does
    QString sheetModel() const;     // the provider's first model for an empty text
};

// The sections of a reply in card order: sales, support, product, general, then the rest in
// the reply's order. `data` is the unwrapped reply data.
std::vector<AgentSection> sectionsFromJson(const Json& data);

// The saved form of the configuration sheet.
struct SectionEdit {
    QString name, description, provider, model, instructions, companyInfo, productKnowledge;
    bool active = false;
    Json toSaveBody() const;
};

// What the sandbox shows for a reply (`data` unwrapped, an object), with the held values as
// fallbacks.
QString sandboxResultText(const Json& data, const QString& provider, const QString& model);
