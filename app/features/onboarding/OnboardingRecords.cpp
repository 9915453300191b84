/*
 * Reads the service's onboarding reply into an OnboardingState and works out its progress figures.
 * fromJson checks the top level strictly. It throws for a reply that is not an object, for an
 * unreadable current_step, or for steps that is not a list. Inside the list it is lenient: odd
 * elements are skipped and missing fields get defaults. Each step's position counts only the
 * object elements that were kept, so positions always run from 1 without gaps.
 */
#include "features/onboarding/OnboardingRecords.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A number truncated; nothing for other kinds.
std::optional<qint64> truncated(const Json& value)
{
    return cjson::wholeValue(value);
}

bool onboardingFlag(const Json& object, const char* key)
{
    const auto it = object.find(key);
    // A missing key, a value that is not a boolean (such as 1 or "true"), and false all give
    // false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

int OnboardingState::doneCount() const
{
    return int(std::count_if(steps.begin(), steps.end(), [](const OnboardingStep& s) { return s.done; }));
}

double OnboardingState::progress() const
{
    // Example: 3 of 4 steps done gives 0.75. The empty check avoids dividing by zero.
    return steps.empty() ? 0.0 : std::clamp(double(doneCount()) / double(steps.size()), 0.0, 1.0);
}

OnboardingState OnboardingState::fromJson(const Json& data)
{
    OnboardingState state;
    if (!data.is_object())
        throw std::runtime_error("the reply is not an object");
    const auto current = data.find("current_step");
    // A missing or null current_step keeps the default of 1. Only a present value that is not a
    // number fails.
    if (current != data.end() && !current->is_null()) {
        const auto n = truncated(*current);
        if (!n)
            throw std::runtime_error("current_step is not a number");
        state.currentStep = *n;
    }
    state.completed = onboardingFlag(data, "is_completed");
    const auto steps = data.find("steps");
    if (steps == data.end() || steps->is_null())
        return state;
    if (!steps->is_array())
        throw std::runtime_error("steps is not a list");
    // Allows an optional minus sign and at most 18 digits. Such a value always fits in qint64, so
    // toLongLong below cannot overflow.
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,18}$"));
    for (const Json& element : *steps) {
        if (!element.is_object())
            continue;
        OnboardingStep step;
        // Counted from the steps kept so far, so a skipped element leaves no gap. For example,
        // [object, 5, object] gives positions 1 and 2.
        step.position = int(state.steps.size()) + 1;
        const auto n = element.find("step");
        if (n == element.end() || n->is_null()) {
            // A missing step number falls back to the position, so the badge and the value sent
            // when the step is marked done agree.
            step.number = step.position;
        } else if (const auto value = truncated(*n)) {
            step.number = value;
        } else if (n->is_string() && digits.match(QString::fromStdString(n->get<std::string>())).hasMatch()) {
            step.number = QString::fromStdString(n->get<std::string>()).toLongLong();
        }
        const auto title = element.find("title");
        // A missing or null title becomes "Step N" using the label, for example "Step 3".
        step.title = title != element.end() && !title->is_null() ? cjson::toText(*title)
                                                                  : QStringLiteral("Step %1").arg(step.label());
        const auto subtitle = element.find("subtitle");
        if (subtitle != element.end() && !subtitle->is_null())
            step.subtitle = cjson::toText(*subtitle);
        step.done = onboardingFlag(element, "completed");
        state.steps.push_back(std::move(step));
    }
    return state;
}
