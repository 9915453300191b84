#pragma once
#include <QString>

// Text from the service as a label may show it: laying out megabytes of text freezes the
// window, so anything beyond `maxChars` is cut at a character boundary and ends in "…".
inline constexpr qsizetype kMaxServiceTextChars = 1000;
QString cappedServiceText(const QString& text, qsizetype maxChars = kMaxServiceTextChars);
