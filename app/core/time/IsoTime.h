#pragma once
#include <QDateTime>
#include <QStringView>
#include <optional>

namespace isotime {

// Reads "YYYY-MM-DD", optionally followed by "T" or a blank and a time of day (the hour
// alone, or with minutes, seconds and a fraction), optionally ending in "Z" or a numeric
// offset. Text without a zone is the computer's local time, unlike the formatter, which
// reads the service's zone-less times as UTC. Nothing when the text is not such a time.
std::optional<QDateTime> parseLocalByDefault(QStringView text);

}  // namespace isotime
