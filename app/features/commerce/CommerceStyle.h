#pragma once
#include "ui/theme/AppTheme.h"

// What the commerce hub's colours mean, named by the theme's own tones.
namespace CommerceStyle {
inline const QColor& accent = Palette::orange;  // the hub's orange
inline const QColor& master = Palette::violet;  // master catalogue cards
inline const QColor& reviewRejected = Palette::danger;
inline const QColor& feedbackFill = Palette::toneDanger.fill;
inline const QColor& feedbackBorder = Palette::toneDanger.border;
inline const QColor& feedbackText = Palette::toneDanger.text;
inline const QColor& increaseFill = Palette::toneSuccess.fill;
inline const QColor& decreaseFill = Palette::toneDanger.fill;
inline const QColor& chipIdle = Palette::toneNeutral.fill;
}  // namespace CommerceStyle
