/*
 * Maps an integer index to a repeatable generated value by taking it modulo the size of a fixed
 * pool of text: first names, last names, chat lines and cities, each in its own constant array.
 * The helper pick first folds a negative index to its absolute value, so -3 and 3 give the same
 * entry. Nothing is random or stored, so the same index always yields the same value.
 */
#include "DemoData.h"

#include <array>

namespace demo {

namespace {

constexpr std::array kFirst = {"Priya", "Rahul", "Ananya", "Vikram", "Meera", "Arjun", "Kavya", "Rohan", "Ishita",
    "Aditya", "Sneha", "Karan", "Wei", "Fatima", "Lucas", "Sofia", "Omar", "Yuki", "Elena", "Daniel", "Aisha",
    "Nikhil", "Pooja", "Sanjay", "Divya", "Zoya", "Farhan", "Lakshmi", "Gaurav", "Neha", "Tanvi"};
constexpr std::array kLast = {"Sharma", "Patel", "Iyer", "Reddy", "Nair", "Gupta", "Khan", "Singh", "Das",
    "Menon", "Kapoor", "Chen", "Rossi", "Haddad", "Tanaka", "Novak", "Fernandes", "Bose", "Joshi", "Rao", "Pillai",
    "Mehta", "Verma", "Chatterjee", "Kulkarni", "Bhat", "Malhotra", "Saxena", "Agarwal"};
constexpr std::array kLines = {"Hi, is the cold-pressed coconut oil back in stock?",
    "Can you share the price list for bulk orders?", "My order hasn't arrived yet, can you check?",
    "Thanks! Received the package today.", "Do you deliver to Pune?", "Please send the invoice for order #4521.",
    "What are your store timings on Sunday?", "I'd like to return one item, it was damaged.",
    "Is there a discount for repeat customers?", "Sure, I'll confirm by evening.",
    "Your order has been shipped and will reach you in 2 days.", "Could you share a photo of the blue variant?",
    "Payment done via UPI just now.", "Okay, noted. Thank you!", "Can I change the delivery address?",
    "We have added 10% off on your next purchase."};
constexpr std::array kCities = {"Mumbai", "Bengaluru", "Pune", "Chennai", "Hyderabad", "Kochi", "Jaipur",
    "Ahmedabad", "Kolkata", "Delhi", "Lucknow", "Indore", "Chandigarh", "Mysuru", "Nagpur"};

template <size_t N>
const char* pick(const std::array<const char*, N>& pool, int index)
{
    const unsigned i = static_cast<unsigned>(index < 0 ? -index : index);
    return pool[i % N];
}

} // namespace

// The last name is read at index*7 + index/31 rather than at index; the first-name pool has 31
// entries and the last-name pool 29. Index 1 gives first entry 1 and last entry 7. Index 31 wraps
// the first name back to entry 0, but it reads the last name at 218 % 29 = 15, so it does not
// repeat the pair of index 0.
QString personName(int index)
{
    // Different strides keep first/last pairs from repeating in step.
    return QString::fromUtf8(pick(kFirst, index)) + QLatin1Char(' ')
        + QString::fromUtf8(pick(kLast, index * 7 + index / int(kFirst.size())));
}

QString phoneNumber(int index)
{
    const unsigned n = 8100000000u + (static_cast<unsigned>(index) * 7919u) % 1899999999u;
    return QStringLiteral("91") + QString::number(n);
}

QString chatLine(int index)
{
    return QString::fromUtf8(pick(kLines, index));
}

QString city(int index)
{
    return QString::fromUtf8(pick(kCities, index));
}

} // namespace demo
