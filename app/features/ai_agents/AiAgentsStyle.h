#pragma once
#include "ui/theme/AppTheme.h"

#include <QColor>
#include <QPixmap>
#include <QString>

// The AI screen's own look: its violet accent, the colours of the agent kinds and the few
// icons the kit does not draw.
namespace AiStyle {
inline const QColor accent{0x7C, 0x3A, 0xED};
inline const QColor sales = Palette::accent;
inline const QColor support = Palette::info;
inline const QColor product = Palette::warning;
inline const QColor resultFill{0xF3, 0xE8, 0xFF};
inline const QColor resultBorder{0xD8, 0xB4, 0xFE};

// A kit icon, or one of this screen's: "trend", "headset", "flask", "cloud-off", "edit", "save".
QPixmap pixmap(const QString& name, const QColor& colour, int size = 20, qreal dpr = 1.0);
// Style rules that give the page's tabs, switches and primary buttons the violet accent.
QString sheet();
}  // namespace AiStyle
