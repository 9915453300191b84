#include "shared/format/Money.h"

#include <QLocale>
#include <cmath>

namespace Money {
namespace {
const QString kRupee = QStringLiteral("\u20B9");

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

QString rupees(const Json& amount)
{
    const bool shown = amount.is_number() || (amount.is_string() && !amount.get_ref<const std::string&>().empty());
    return kRupee + (shown ? cjson::toText(amount) : QStringLiteral("0"));
}

QString withCurrency(const Json& amount, const Json& currency)
{
    return withCurrency(decimalOf(amount), currency.is_string() ? cjson::toText(currency) : QString());
}

QString withCurrency(double amount, const QString& currencyCode)
{
    QString code = currencyCode.trimmed().toUpper();
    if (code.isEmpty())
        code = QStringLiteral("INR");
    QString figure = QString::number(std::isfinite(amount) ? amount : 0, 'f', 2);
    if (figure == QLatin1String("-0.00"))
        figure = QStringLiteral("0.00");
    return prefixFor(code) + figure;
}
}  // namespace Money
