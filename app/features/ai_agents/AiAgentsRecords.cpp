/*
 * Turns AI agent replies into plain values and back into save bodies. AiProviders holds the fixed
 * provider and model lists the pickers start from, extended by any held value outside them so that
 * it survives a save. AiText supplies the shared parsing of on/off flags, one-decimal temperatures
 * and the optional "data" wrapper. EngineSettings, AgentSection and SectionEdit read and write
 * single records, sectionsFromJson puts sections in card order, and sandboxResultText words a test
 * reply.
 */
#include "features/ai_agents/AiAgentsRecords.h"


#include <QLocale>
#include <cmath>

namespace AiProviders {

// Built once; this order is the provider picker's order.
const QStringList& keys()
{
    static const QStringList k{QStringLiteral("openai"), QStringLiteral("cloudflare"), QStringLiteral("openrouter"),
                               QStringLiteral("flowise")};
    return k;
}

// Matching is exact and case-sensitive, so an unknown provider, or a known one written in upper
// case, gets an empty list.
QStringList models(const QString& provider)
{
    if (provider == QLatin1String("openai"))
        return {QStringLiteral("gpt-4o-mini"), QStringLiteral("gpt-4o"), QStringLiteral("gpt-3.5-turbo")};
    if (provider == QLatin1String("cloudflare"))
        return {QStringLiteral("@cf/meta/llama-3-8b-instruct"), QStringLiteral("@cf/mistral/mistral-7b-instruct-v0.1")};
    if (provider == QLatin1String("openrouter"))
        return {QStringLiteral("meta-llama/llama-3-8b-instruct"), QStringLiteral("anthropic/claude-3-haiku"),
                QStringLiteral("mistralai/mistral-7b-instruct")};
    if (provider == QLatin1String("flowise"))
        return {QStringLiteral("flowise-default-pipeline")};
    return {};
}

// value(0) yields an empty string when the provider has no models.
QString firstModel(const QString& provider) { return models(provider).value(0); }

bool known(const QString& provider) { return keys().contains(provider); }

// E.g. held "custom" gives five entries with it last; an empty or already listed held value gives
// just the four keys.
QStringList choices(const QString& held)
{
    QStringList out = keys();
    if (!held.isEmpty() && !known(held))
        out << held;
    return out;
}

// E.g. provider "openai" with held "gpt-4" yields gpt-4 followed by the three openai models; an
// unknown provider with a held model yields only that model.
QStringList modelChoices(const QString& provider, const QString& heldModel)
{
    QStringList out = models(provider);
    if (!heldModel.isEmpty() && !out.contains(heldModel))
        out.prepend(heldModel);
    return out;
}

}  // namespace AiProviders

namespace AiText {

// Numbers count only when exactly 1.0, so 2 and 0.5 are off; text matching is exact, so "True" is
// off.
bool isOn(const Json* value)
{
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() == 1.0;
    return value->is_string() && (*value == "1" || *value == "true");
}

QString temperature(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.7");
    // The shortest text that reads back as the same number, in positional form.
    QString digits = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    int tenth = fraction.isEmpty() ? 0 : fraction.at(0).digitValue();
    const bool roundUp = fraction.size() > 1 && fraction.at(1).digitValue() >= 5;
    if (roundUp && ++tenth == 10) {
        tenth = 0;
        // Carry into the whole part, digit by digit so that large values stay exact.
        qsizetype i = whole.size() - 1;
        for (; i >= 0 && whole.at(i) == QLatin1Char('9'); --i)
            whole[i] = QLatin1Char('0');
        if (i < 0)
            whole.prepend(QLatin1Char('1'));
        else
            whole[i] = QChar(whole.at(i).unicode() + 1);
    }
    const QString text = whole + QLatin1Char('.') + QString::number(tenth);
    // True when every character but the dot is a zero, so a negative that rounds to nothing, such
    // as -0.04, yields "0.0" with no minus sign, while -0.05 yields "-0.1".
    const bool zero = text.count(QLatin1Char('0')) == text.size() - 1;
    return value < 0 && !zero ? QLatin1Char('-') + text : text;
}

// Only an object under "data" is unwrapped; an array or text there, or a reply that is not an
// object, comes back unchanged.
Json unwrapObject(const Json& data)
{
    if (data.is_object()) {
        const auto it = data.find("data");
        if (it != data.end() && it->is_object())
            return *it;
    }
    return data;
}

}  // namespace AiText

EngineSettings EngineSettings::fromJson(const Json& data)
{
    EngineSettings s;
    // Provider and model keep their defaults when cjson::str finds nothing usable; the prompt has
    // no default.
    s.provider = cjson::str(data, {"provider"}, s.provider);
    s.model = cjson::str(data, {"model"}, s.model);
    s.systemPrompt = cjson::str(data, {"system_prompt"});
    // Numbers, or numeric texts read as their number; anything else keeps the default.
    s.temperature = cjson::number(data, {"temperature"}, s.temperature);
    // Counts that cjson::wholeOf does not turn into a whole number become 0.
    s.totalInteractions = cjson::wholeOf(cjson::number(data, {"total_interactions"}, 0.0)).value_or(0);
    // Absence means off here, so the struct's default of true never survives a read.
    s.enabled = AiText::isOn(cjson::find(data, {"is_enabled"}));
    return s;
}

// The service gets the temperature as one-decimal text and is_enabled as "1" or "0"; only the
// prompt is trimmed.
Json EngineSettings::toSaveBody() const
{
    return Json{{"provider", provider.toStdString()},
                {"model", model.toStdString()},
                {"system_prompt", systemPrompt.trimmed().toStdString()},
                {"temperature", AiText::temperature(temperature).toStdString()},
                {"is_enabled", enabled ? "1" : "0"}};
}

// Objects and arrays yield the fallback; any other found value is turned into text by
// cjson::toText.
QString AgentSection::text(const char* first, const char* alternative, const QString& fallback) const
{
    const Json* v = alternative ? cjson::find(record, {first, alternative}) : cjson::find(record, {first});
    if (!v || v->is_object() || v->is_array())
        return fallback;
    return cjson::toText(*v);
}

bool AgentSection::active() const { return AiText::isOn(cjson::find(record, {"is_active", "isActive"})); }

// An empty name falls back on the key in upper case, e.g. "sales" shows as "SALES Agent".
QString AgentSection::cardName() const
{
    const QString name = text("agent_name", "agentName");
    return name.isEmpty() ? key.toUpper() + QStringLiteral(" Agent") : name;
}

QString AgentSection::cardDescription() const
{
    const QString d = text("agent_description", "agentDescription");
    return d.isEmpty() ? QStringLiteral("Autonomous agent for business handling.") : d;
}

// Unlike sheetProvider, an empty stored text stays empty here; "openai" applies only when text()
// finds nothing usable.
QString AgentSection::cardProvider() const { return text("provider", nullptr, QStringLiteral("openai")); }

QString AgentSection::cardModel() const { return text("model", nullptr, QStringLiteral("gpt-4o-mini")); }

QString AgentSection::sheetProvider() const
{
    const QString p = text("provider");
    return p.isEmpty() ? QStringLiteral("openai") : p;
}

// A missing model key gives gpt-4o-mini whatever the provider, while a present but empty one gives
// the provider's first model, e.g. "flowise" with "" gives "flowise-default-pipeline"; an unknown
// provider with an empty model stays empty.
QString AgentSection::sheetModel() const
{
    if (!cjson::find(record, {"model"}))
        return QStringLiteral("gpt-4o-mini");
    const QString m = text("model");
    return m.isEmpty() ? AiProviders::firstModel(sheetProvider()) : m;
}

std::vector<AgentSection> sectionsFromJson(const Json& data)
{
    std::vector<AgentSection> out;
    // A reply that is not an object, a missing "sections" key or a non-object value under it gives
    // an empty list.
    const auto it = data.is_object() ? data.find("sections") : data.end();
    if (!data.is_object() || it == data.end() || !it->is_object())
        return out;
    // A section whose value is not an object keeps its key with an empty record, so it still gets
    // a card.
    const auto section = [](const std::string& key, const Json& value) {
        return AgentSection{QString::fromStdString(key), value.is_object() ? value : Json::object()};
    };
    static const char* const leading[] = {"sales", "support", "product", "general"};
    for (const char* key : leading)
        if (const auto found = it->find(key); found != it->end())
            out.push_back(section(key, *found));
    // The remaining keys follow in it->items() order, skipping the four already taken, so no key
    // appears twice.
    for (const auto& [key, value] : it->items())
        if (std::find(std::begin(leading), std::end(leading), key) == std::end(leading))
            out.push_back(section(key, value));
    return out;
}

// is_active goes as a JSON boolean here, unlike the engine's "1"/"0"; provider and model are sent
// untrimmed.
Json SectionEdit::toSaveBody() const
{
    return Json{{"agent_name", name.trimmed().toStdString()},
                {"agent_description", description.trimmed().toStdString()},
                {"provider", provider.toStdString()},
                {"model", model.toStdString()},
                {"instructions", instructions.trimmed().toStdString()},
                {"company_info", companyInfo.trimmed().toStdString()},
                {"product_knowledge", productKnowledge.trimmed().toStdString()},
                {"is_active", active}};
}

// A reply text wins outright. Otherwise is_configured must compare equal to JSON true, so the
// looser forms isOn accepts do not count. A missing model falls back on the held model, and a
// missing latency on "0".
QString sandboxResultText(const Json& data, const QString& provider, const QString& model)
{
    if (const Json* reply = cjson::find(data, {"reply"}))
        return cjson::toText(*reply);
    const QString shownProvider = cjson::str(data, {"provider"}, provider);
    const Json* configured = cjson::find(data, {"is_configured"});
    if (configured && *configured == true)
        return QStringLiteral("Provider \"%1\" (%2) verified healthy (%3ms).")
            .arg(shownProvider, cjson::str(data, {"model"}, model), cjson::str(data, {"latency_ms"}, QStringLiteral("0")));
    return QStringLiteral("Provider \"%1\" requires API key configuration (status: %2).")
        .arg(shownProvider, cjson::str(data, {"status"}, QStringLiteral("unknown")));
}
