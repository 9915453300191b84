#pragma once
#include "core/json/Json.h"

#include <QString>
#include <stdexcept>

// The eight figures of the cross-channel summary.
struct AnalyticsSummary {
    qint64 whatsappMessages = 0;
    qint64 instagramMessages = 0;
    qint64 orders = 0;
    double revenue = 0;
    qint64 leads = 0;
    double workflowSuccessRate = 0;
    double deliveryRate = 0;
    double readRate = 0;

    // Missing or null figures are 0; throws FigureError for a figure that is not a number or an
    // integer figure beyond 64 bits.
    static AnalyticsSummary fromJson(const Json& data);
};

struct FigureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `value` with exactly `decimals` decimals, an exact half (judged on the shortest decimal form
// of the value) rounded away from zero; no grouping.
QString fixedDecimals(double value, int decimals);
// The share of a bar a percentage fills: percent / 100 limited to 0..1.
double barFill(double percent);
