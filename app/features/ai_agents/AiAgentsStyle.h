#pragma once
#include "ui/theme/AppTheme.h"

#include <QColor>
#include <QString>

// The AI screen's own look: its violet accent and the colours of the agent kinds.
namespace AiStyle {
inline const QColor accent{0x7C, 0x3A, 0xED};
inline const QColor sales = Palette::accent;
inline const QColor support = Palette::info;
inline const QColor product = Palette::warning;
inline const QColor resultFill{0xF3, 0xE8, 0xFF};
inline const QColor resultBorder{0xD8, 0xB4, 0xFE};

// Style rules that give the page's tabs, switches and primary buttons the violet accent.
QString sheet();
}  // namespace AiStyle
