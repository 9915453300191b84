#pragma once
#include <QColor>

// The colours the commerce hub gives meaning to, besides the theme's own.
namespace CommerceStyle {
inline const QColor accent{0xEA, 0x58, 0x0C};        // the hub's orange
inline const QColor master{0x8B, 0x5C, 0xF6};        // master catalogue cards
inline const QColor reviewRejected{0xEF, 0x44, 0x44};
inline const QColor feedbackFill{0xFE, 0xF2, 0xF2};
inline const QColor feedbackBorder{0xFE, 0xCA, 0xCA};
inline const QColor feedbackText{0x99, 0x1B, 0x1B};
inline const QColor increaseFill{0xDC, 0xFC, 0xE7};
inline const QColor decreaseFill{0xFE, 0xE2, 0xE2};
inline const QColor chipIdle{0xF5, 0xF5, 0xF5};
}  // namespace CommerceStyle
