#pragma once
#include "core/json/Json.h"

#include <QString>
#include <optional>
#include <vector>

struct OnboardingStep {
    int position = 1;                // in the list, from 1
    std::optional<qint64> number;    // sent when marked done; none when "step" is unreadable
    QString title;
    std::optional<QString> subtitle;
    bool done = false;               // only the boolean true
    // The badge text: the number, else the position.
    QString label() const { return QString::number(number.value_or(position)); }
};

struct OnboardingState {
    qint64 currentStep = 1;
    bool completed = false;  // only the boolean true
    std::vector<OnboardingStep> steps;

    int doneCount() const;
    // done / total clamped to 0..1; 0 without steps.
    double progress() const;
    bool isCurrent(const OnboardingStep& step) const { return !completed && step.number == currentStep; }

    // Throws std::runtime_error naming the key when "current_step" is not a number or "steps"
    // not a list.
    static OnboardingState fromJson(const Json& data);
};
