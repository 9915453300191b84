#pragma once
#include "ui/theme/AppTheme.h"

// What the commerce hub's colours mean, named by the theme's own colours and tones.
namespace CommerceStyle {
inline const QColor& accent = Palette::orange;  // the hub's orange
// Money is green in the hub: totals, amounts, the payment mark and the revenue figure.
inline const QColor& money = Palette::commerceMoney;
inline constexpr Palette::ToneName moneyTone = Palette::ToneName::accent;
inline const QColor& master = Palette::purple;  // master catalogue cards
inline const QColor& reviewRejected = Palette::red;
inline const QColor& feedbackFill = Palette::toneRemark.fill;
inline const QColor& feedbackBorder = Palette::toneRemark.border;
inline const QColor& feedbackText = Palette::toneRemark.text;
inline const QColor& increaseFill = Palette::toneSuccess.fill;
inline const QColor& decreaseFill = Palette::toneDanger.fill;
inline const QColor& chipIdle = Palette::greyFill;
}  // namespace CommerceStyle
