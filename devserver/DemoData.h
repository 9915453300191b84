#pragma once
// Believable generated values for bulk records: the same index always gives the same value,
// so a benchmark or a test can name what it expects.
#include <QString>
#include <string>

namespace demo {

// "Priya Sharma", "Wei Chen", ... from a fixed pool of first and last names in several scripts.
QString personName(int index);
// An Indian mobile number in international form without "+": "9198xxxxxxxx".
QString phoneNumber(int index);
// A short line of customer or agent chat.
QString chatLine(int index);
// A city name.
QString city(int index);

} // namespace demo
