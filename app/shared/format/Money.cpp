/*
 * Turns amounts into screen text and reads typed amounts back. A service amount, whether a number
 * or a decimal text, is read into a double by decimalOf, which falls back to 0. withCurrency then
 * writes that double with two decimals behind the prefix chosen by prefixFor. Typed input goes
 * through typedAmount, which typedPrice narrows to values of 0 or more.
 */
#include "shared/format/Money.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace Money {
namespace {
const QString kRupee = QStringLiteral("\u20B9");

// Text is read in the C locale, so "87.50" parses the same whatever the user's locale. Text that
// does not parse, and infinities or NaN, give 0.
double decimalOf(const Json& amount)
{
    double value = 0;
    if (amount.is_number())
        value = amount.get<double>();
    else if (amount.is_string()) {
        bool ok = false;
        value = QLocale::c().toDouble(cjson::toText(amount).trimmed(), &ok);
        if (!ok)
            value = 0;
    }
    return std::isfinite(value) ? value : 0;
}

// A code outside the four gets itself and a space: "JPY" with 12.5 gives "JPY 12.50".
QString prefixFor(const QString& code)
{
    if (code == QLatin1String("INR"))
        return kRupee;
    if (code == QLatin1String("USD"))
        return QStringLiteral("$");
    if (code == QLatin1String("EUR"))
        return QStringLiteral("\u20AC");
    if (code == QLatin1String("GBP"))
        return QStringLiteral("\u00A3");
    return code + QLatin1Char(' ');
}
}  // namespace

QString asReceived(const Json& amount)
{
    // Only a real can be a negative zero, so integers and texts pass straight through.
    if (amount.is_number_float() && amount.get<double>() == 0.0 && std::signbit(amount.get<double>()))
        return QStringLiteral("0");
    return cjson::toText(amount);
}

QString rupees(const Json& amount)
{
    const bool shown = amount.is_number() || (amount.is_string() && !amount.get_ref<const std::string&>().empty());
    return kRupee + (shown ? asReceived(amount) : QStringLiteral("0"));
}

QString withCurrency(const Json& amount, const Json& currency)
{
    // Any code the service sends is written as text (840 shows as "840 "); a structured one is none.
    const bool code = currency.is_string() || currency.is_number() || currency.is_boolean();
    return withCurrency(decimalOf(amount), code ? cjson::toText(currency) : QString());
}

QString withCurrency(double amount, const QString& currencyCode)
{
    // Trimmed and upper-cased first, so " usd" still gets "$".
    QString code = currencyCode.trimmed().toUpper();
    if (code.isEmpty())
        code = QStringLiteral("INR");
    QString figure = QString::number(std::isfinite(amount) ? amount : 0, 'f', 2);
    // A small negative such as -0.004 rounds to "-0.00".
    if (figure == QLatin1String("-0.00"))
        figure = QStringLiteral("0.00");
    return prefixFor(code) + figure;
}

std::optional<double> typedAmount(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A digit string long enough to overflow passes the pattern but fails here.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v == 0 ? 0.0 : v;  // "-0" is nothing, sent as 0
}

std::optional<double> typedPrice(const QString& text)
{
    const std::optional<double> v = typedAmount(text);
    return v && *v >= 0 ? v : std::nullopt;
}
}  // namespace Money
