/*
 * Builds the style-sheet text that paints the page's selected tab strip, primary buttons, slider
 * handles and focused edit borders in the violet accent.
 */
#include "features/ai_agents/AiAgentsStyle.h"


namespace AiStyle {

QString sheet()
{
    const QString a = AppTheme::hex(accent);
    // Every %1 takes the same accent hex; the disabled primary button keeps a fixed lighter colour
    // that does not follow the accent.
    return QStringLiteral(
               "QTabBar[tabstrip=\"true\"]::tab:selected { color: %1; border-bottom: 2px solid %1; }"
               "QPushButton[primary=\"true\"] { background: %1; }"
               "QPushButton[primary=\"true\"]:disabled { background: #C4B5FD; }"
               "QSlider::handle:horizontal { background: %1; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border-color: %1; }")
        .arg(a);
}

}  // namespace AiStyle
