#pragma once
#include "core/json/Json.h"

#include <QString>
#include <optional>

// Amounts as the screens show them.
namespace Money {
// "₹" and the amount as the service sent it: integers as integers, reals in the service's
// form, texts as they are; a missing, empty or structured value shows as "0".
QString rupees(const Json& amount);
// An amount's own text as the service wrote it (cjson::toText), but a negative zero as "0":
// no amount shows a minus sign on nothing.
QString asReceived(const Json& amount);
// The billing form: the currency's symbol (₹, $, €, £) or its code and a space, then the
// amount with exactly two decimals and no grouping. Missing currency means INR; an amount
// that is neither a number nor a decimal text counts as 0.
QString withCurrency(const Json& amount, const Json& currency);
// The same for an amount already read: two decimals, a half rounded up on the exact binary
// value (0.125 -> "0.13", 2.675 is 2.67499… -> "2.67"), no grouping, "-0.00" shown as "0.00",
// a non-finite amount as 0; an empty code means INR.
QString withCurrency(double amount, const QString& currencyCode);

// An amount the user typed: a finite plain decimal ("87.5", "-3", ".5"), blanks around it
// allowed, a negative zero read as 0; "inf", "nan", "1e308" and "1,299" do not read.
std::optional<double> typedAmount(const QString& text);
// A price the user typed: a typed amount of 0 or more.
std::optional<double> typedPrice(const QString& text);
}  // namespace Money
