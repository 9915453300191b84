/*
 * Reads the analytics summary figures out of a JSON reply and formats numbers for display. The
 * figure, decimal and whole helpers turn each key into a number and reject values of the wrong
 * kind. fixedDecimals rounds through the shortest decimal text of a double rather than its binary
 * value. barFill maps a percentage to the share of a bar.
 */
#include "features/analytics/AnalyticsRecords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Returns null for a missing key; any present value that is not a number aborts the whole read
// with FigureError.
const Json* figure(const Json& data, const char* key)
{
    const Json* v = cjson::find(data, {key});
    if (v && !v->is_number())
        throw FigureError(std::string(key) + " is not a number.");
    return v;
}

// A missing figure reads as 0.0.
double decimal(const Json& data, const char* key)
{
    const Json* v = figure(data, key);
    return v ? v->get<double>() : 0.0;
}

// Truncated toward zero: 12.9 orders are 12.
qint64 whole(const Json& data, const char* key)
{
    // Signed integers pass through as they are, unsigned ones only up to the qint64 maximum, and
    // floating values are truncated and range-checked.
    const Json* v = figure(data, key);
    if (!v)
        return 0;
    if (v->is_number_integer() && !v->is_number_unsigned())
        return v->get<qint64>();
    if (v->is_number_unsigned()) {
        const quint64 u = v->get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            throw FigureError(std::string(key) + " is out of range.");
        return qint64(u);
    }
    const double d = std::trunc(v->get<double>());
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        throw FigureError(std::string(key) + " is out of range.");
    return qint64(d);
}

}  // namespace

AnalyticsSummary AnalyticsSummary::fromJson(const Json& data)
{
    AnalyticsSummary s;
    s.whatsappMessages = whole(data, "total_whatsapp_messages");
    s.instagramMessages = whole(data, "total_instagram_messages");
    s.orders = whole(data, "total_orders");
    s.revenue = decimal(data, "total_revenue");
    s.leads = whole(data, "total_leads");
    s.workflowSuccessRate = decimal(data, "workflow_success_rate");
    s.deliveryRate = decimal(data, "delivery_rate");
    s.readRate = decimal(data, "read_rate");
    return s;
}

QString fixedDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // The shortest decimal form that reads back as the value: "8.725e+01".
    char buffer[64];
    // Uses the magnitude; the sign is added back at the end, and only when the result is not zero.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
    const std::string text(buffer, end);
    const size_t e = text.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            digits += text[i];
    // Example: for 87.25 the text "8.725e+01" gives the digits "8725" and point = 1 + 1 = 2.
    int point = std::stoi(text.substr(e + 1)) + 1;  // digits before the decimal point

    // Keep `point + decimals` digits and round on the next one.
    const int keep = point + decimals;
    std::string kept;
    // When even the first kept digit lies past the requested decimals, for example 0.0004 with 2
    // decimals (keep = -1), nothing is kept and the result becomes zero.
    if (keep < 0) {
        kept.clear();
    } else {
        kept = digits.substr(0, size_t(std::min<int>(keep, int(digits.size()))));
        // Rounding looks at one digit only. For 87.25 with 1 decimal, keep = 3, kept = "872" and
        // digits[3] = '5', so it rounds up to "873".
        const bool roundUp = keep < int(digits.size()) && digits[size_t(keep)] >= '5';
        // Pads with zeros when the value has fewer significant digits than are kept.
        kept.resize(size_t(keep), '0');
        if (roundUp) {
            int i = keep - 1;
            // The carry turns trailing nines into zeros. For 9.96 with 1 decimal, "99" becomes
            // "00", then a '1' is prepended and the point moves right, giving "10.0".
            while (i >= 0 && kept[size_t(i)] == '9')
                kept[size_t(i--)] = '0';
            if (i >= 0)
                ++kept[size_t(i)];
            else {
                kept.insert(kept.begin(), '1');
                ++point;
            }
        }
    }
    // Lay the digits out around the point.
    const int intDigits = point;
    std::string whole = intDigits > 0 ? kept.substr(0, size_t(std::min<int>(intDigits, int(kept.size())))) : std::string();
    const std::string fraction = kept.size() > size_t(std::max(0, intDigits)) ? kept.substr(size_t(std::max(0, intDigits)))
                                                                            : std::string();
    // A negative point means leading fractional zeros. For 0.004 with 2 decimals, point = -2, frac
    // becomes "00" plus nothing, and the result is "0.00".
    std::string frac = std::string(size_t(std::max(0, -intDigits)), '0') + fraction;
    frac = frac.substr(0, size_t(decimals));
    frac.resize(size_t(decimals), '0');
    // Strips leading zeros but leaves at least one character, so "000" becomes "0" and "007"
    // becomes "7".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.empty() ? 0 : whole.size() - 1));
    if (whole.empty())
        whole.push_back('0');  // not = "0": GCC 12 takes that copy for an overlapping one (-Wrestrict)
    // Stops a negative value that rounds to zero from printing as "-0.00".
    const bool zero = whole == "0" && frac.find_first_not_of('0') == std::string::npos;
    QString out = QString::fromStdString(whole);
    if (decimals > 0)
        out += QLatin1Char('.') + QString::fromStdString(frac);
    return value < 0 && !zero ? QLatin1Char('-') + out : out;
}

double barFill(double percent)
{
    if (!std::isfinite(percent))
        return percent > 0 ? 1.0 : 0.0;
    return std::clamp(percent / 100.0, 0.0, 1.0);
}
