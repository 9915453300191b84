/*
 * Builds the light and dark colour sets from the shared Palette and writes a set out as one Qt
 * style sheet. The sheet's rules pick widgets by object name and by dynamic properties such as
 * page, card, primary, flat and invalid, so a widget takes a style only when one of those is set
 * on it.
 */
#include "core/theme/AppTheme.h"

ThemeData AppTheme::lightTheme()
{
    // Values follow ThemeData's field order, starting with the theme's name; the third value,
    // white here, is black in the dark theme.
    return ThemeData{QStringLiteral("light"), Palette::accent, Qt::white, Palette::secondary, Palette::danger,
                     Palette::page, Palette::surface, Palette::border, Palette::surface, Palette::ink,
                     Palette::surface, Palette::border, Palette::muted};
}

ThemeData AppTheme::darkTheme()
{
    // Keeps the light theme's accent, secondary and danger colours; the other slots take ink, page
    // and the dark surface, border and muted colours where the light theme has page, ink and the
    // light ones.
    return ThemeData{QStringLiteral("dark"), Palette::accent, Qt::black, Palette::secondary, Palette::danger,
                     Palette::ink, Palette::darkSurface, Palette::darkBorder, Palette::ink, Palette::page,
                     Palette::darkSurface, Palette::darkBorder, Palette::mutedLight};
}

QString ThemeData::styleSheet() const
{
    // Each colour is written as "#rrggbb", so any alpha in a palette colour is dropped.
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
    // Markers %2 and %6 both take titleText, so that colour is passed twice. The first arg call
    // fills %1 to %9; the second fills %10 and %11, the lowest markers left by then, with error
    // and onPrimary.
    return QStringLiteral(R"(
QWidget#CorvaniApp, QWidget[page="true"] { background: %1; }
QWidget { color: %2; font-size: 14px; }
QLabel { background: transparent; }
QFrame[card="true"] { background: %3; border: 1px solid %4; border-radius: 14px; }
QWidget#TitleBar { background: %5; border-bottom: 1px solid %4; }
QLabel#TitleBarText { color: %6; font-size: 18px; font-weight: bold; }
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {
  background: %7; border: 1px solid %8; border-radius: 10px; padding: 10px 12px; color: %2;
  selection-background-color: %9; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 2px solid %9; padding: 9px 11px; }
QLineEdit[invalid="true"] { border: 1px solid %10; }
QPushButton { border-radius: 10px; padding: 8px 16px; background: %3; border: 1px solid %4; color: %2; }
QPushButton:hover { border-color: %9; }
QPushButton[primary="true"] { background: %9; color: %11; border: none; font-size: 15px; font-weight: 600; min-height: 50px; }
QPushButton[primary="true"]:disabled { background: #A7E3CF; color: white; }
QPushButton[flat="true"] { background: transparent; border: none; color: %9; font-weight: 600; padding: 4px 6px; }
QPushButton[flat="true"]:hover { text-decoration: underline; }
QToolButton { background: transparent; border: none; border-radius: 8px; padding: 4px; }
QToolButton:hover { background: %4; }
QToolButton:focus { border: 2px solid %9; padding: 2px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: %8; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: transparent; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QCheckBox { spacing: 8px; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QListView, QTableView, QTreeView { background: %3; border: 1px solid %4; border-radius: 14px; }
QToolTip { background: %2; color: white; border: none; padding: 4px 8px; }
)")
        .arg(h(background), h(titleText), h(surface), h(border), h(titleBar), h(titleText), h(fieldFill),
             h(fieldBorder), h(primary))
        .arg(h(error), h(onPrimary));
}
