#include "ui/theme/AppTheme.h"

ThemeData AppTheme::lightTheme()
{
    return ThemeData{QStringLiteral("light"), Palette::accent, Qt::white, Palette::secondary, Palette::danger,
                     Palette::page, Palette::surface, Palette::border, Palette::surface, Palette::ink,
                     Palette::surface, Palette::border, Palette::muted};
}

ThemeData AppTheme::darkTheme()
{
    return ThemeData{QStringLiteral("dark"), Palette::accent, Qt::black, Palette::secondary, Palette::danger,
                     Palette::ink, Palette::darkSurface, Palette::darkBorder, Palette::ink, Palette::page,
                     Palette::darkSurface, Palette::darkBorder, Palette::mutedLight};
}

namespace {
// The conversations' rules: the inbox and the WhatsApp chat.
QString conversationRules(const ThemeData& t)
{
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
    const QString composer = QStringLiteral(R"(
QLabel[quoted="true"] { background: %1; border: 1px solid %2; border-radius: 8px; padding: 8px; }
QToolButton[disc="true"] { background: %3; border: none; border-radius: 20px; padding: 0; }
QToolButton[disc="true"][muted="true"] { background: %4; }
QToolButton[disc="true"]:focus { border: 2px solid %5; }
QWidget#replyStrip { background: %6; }
QWidget#attachmentStrip { background: %7; }
QWidget#clipBar { background: %8; }
QWidget[replyMark="true"] { background: %3; }
QLabel[recording="true"] { color: %9; font-weight: 700; }
QLabel#recordingDot { color: %9; }
QLabel#previewText { color: %10; font-size: 12px; }
QProgressBar#previewProgress { background: %2; border: none; border-radius: 3px; min-height: 6px; max-height: 6px; }
QProgressBar#previewProgress::chunk { background: %3; border-radius: 3px; }
QLineEdit[composer="true"] { background: %6; border: none; border-radius: 19px; padding: 0 14px; }
QLineEdit[composer="true"][locked="true"] { background: %2; }
QLabel[boxed="true"] { background: %1; border: 1px solid %2; border-radius: 10px; padding: 10px; }
QLabel#tagChip { background: %11; color: white; border-radius: 10px; padding: 3px 10px; }
QFrame[divider="true"] { color: %2; }
QPushButton[sheetAction="true"] { text-align: left; padding: 10px 8px; border: none; color: %5; }
QPushButton[sheetAction="true"][tone="danger"] { color: %9; }
QPushButton[sheetAction="true"]:hover, QPushButton[sheetAction="true"]:focus,
QPushButton[reaction="true"]:hover, QPushButton[reaction="true"]:focus { background: %1; }
QPushButton[reaction="true"] { font-size: 26px; padding: 6px; border: none; border-radius: 10px; }
QWidget#multiSelectBar { background: %12; }
QWidget#multiSelectBar QLabel { color: white; }
)")
        .arg(h(t.background), h(t.border), h(t.primary), h(Palette::mutedLight), h(Palette::ink), h(Palette::slate),
             h(Palette::infoTint), h(Palette::clipTint), h(t.error))
        .arg(h(Palette::confirmInk), h(Palette::tagTeal), h(Palette::selection));
    const QString thread = QStringLiteral(R"(
QWidget#threadHeader { background: %1; }
QPushButton[noticeAction="true"] { background: %2; color: white; border: none; border-radius: 6px; padding: 4px 10px; }
QPushButton[channelSend="true"] { background: %3; color: white; border: none; border-radius: 6px; padding: 6px 12px; }
)")
                               .arg(h(t.surface), h(Palette::amber), h(Palette::whatsApp));
    // The messaging-window notice by tone: its strip and its words.
    QString notices;
    const struct {
        const char* tone;
        QColor fill, ink;
    } tones[] = {{"open", Palette::noticeOpenFill, Palette::noticeOpenInk},
                 {"closed", Palette::noticeClosedFill, Palette::noticeClosedInk},
                 {"agent", Palette::noticeAgentFill, Palette::noticeAgentInk},
                 {"expired", Palette::noticeExpiredFill, Palette::noticeExpiredInk},
                 {"instagram", Palette::noticeInstagramFill, Palette::noticeInstagramInk}};
    for (const auto& tone : tones)
        notices += QStringLiteral("QWidget#windowNotice[tone=\"%1\"] { background: %2; }\n"
                                  "QWidget#windowNotice[tone=\"%1\"] QLabel { color: %3; }\n")
                       .arg(QLatin1String(tone.tone), h(tone.fill), h(tone.ink));
    return composer + thread + notices;
}
}  // namespace

QString ThemeData::styleSheet() const
{
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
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
QCheckBox { spacing: 8px; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QListView, QTableView, QTreeView { background: %3; border: 1px solid %4; border-radius: 14px; }
QToolTip { background: %2; color: white; border: none; padding: 4px 8px; }
QLabel[role="title"] { font-size: 18px; font-weight: 700; }
QLabel[role="subtitle"] { font-size: 15px; font-weight: 600; }
QLabel[role="muted"] { color: #64748B; }
QLabel[role="caption"] { color: #64748B; font-size: 12px; font-weight: 600; letter-spacing: 0.6px; }
QLabel[role="error"] { color: %10; }
QLabel[role="value"] { font-weight: 600; }
QWidget[sheet="true"] { background: %3; border-top-left-radius: 18px; border-top-right-radius: 18px; }
QDialog[sheet="true"] { border-radius: 0; }
QWidget[sheetHandle="true"] { background: %4; border-radius: 2px; }
QListView[cards="true"] { background: transparent; border: none; }
QListView[cards="true"]::item { border: none; }
QTableView { gridline-color: %4; selection-background-color: #ECFDF5; selection-color: %2; alternate-background-color: %1; }
QTableView::item:focus { border: 1px solid %9; }
QTableView[records="true"] { border: none; border-radius: 0; }
QTableView[records="true"]::item { padding: 0 10px; }
QHeaderView::section { background: %1; color: #64748B; border: none; border-bottom: 1px solid %4;
  padding: 8px 10px; font-size: 12px; font-weight: 600; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:horizontal { background: #CBD5E1; border-radius: 3px; min-width: 32px; }
QScrollBar::handle:hover { background: #94A3B8; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QPushButton[chip="true"] { border-radius: 16px; padding: 6px 14px; min-height: 20px; }
QPushButton[chip="true"]:checked { background: %12; border-color: %9; color: %9; font-weight: 600; }
QPushButton[chip="true"]:focus, QPushButton[segment="true"]:focus { border: 2px solid %9; padding: 5px 13px; }
QPushButton[segment="true"] { border-radius: 0; padding: 6px 14px; min-height: 20px; margin-left: -1px; }
QPushButton[segment="true"][position="first"] { border-top-left-radius: 10px; border-bottom-left-radius: 10px; margin-left: 0; }
QPushButton[segment="true"][position="last"] { border-top-right-radius: 10px; border-bottom-right-radius: 10px; }
QPushButton[segment="true"]:checked { background: %9; border-color: %9; color: %11; font-weight: 600; }
QLabel[badge="true"] { background: %10; color: white; border-radius: 9px; padding: 0 5px; min-width: 8px;
  min-height: 18px; max-height: 18px; font-size: 11px; font-weight: 600; }
QWidget[pill="true"] { font-size: 12px; }
QLineEdit[search="true"] { padding: 8px 10px; }
QTabBar[tabstrip="true"] { qproperty-drawBase: 0; }
QTabBar[tabstrip="true"]::tab { background: transparent; border: none; border-bottom: 2px solid transparent;
  padding: 10px 16px; color: %13; }
QTabBar[tabstrip="true"]::tab:selected { color: %9; border-bottom: 2px solid %9; font-weight: 600; }
QTabBar[tabstrip="true"]::tab:focus { background: %12; }
)")
        .arg(h(background), h(titleText), h(surface), h(border), h(titleBar), h(titleText), h(fieldFill),
             h(fieldBorder), h(primary))
        .arg(h(error), h(onPrimary), h(Palette::accentSoft), h(fieldLabel))
        + QStringLiteral(R"(
QPushButton[destructive="true"] { background: %1; color: white; border: none; font-weight: 600; padding: 9px 20px; }
QPushButton[destructive="true"]:focus, QPushButton[accent="true"]:focus, QPushButton[fab="true"]:focus {
  border: 2px solid %3; }
QPushButton[accent="true"] { background: %2; color: white; border: none; font-weight: 600; padding: 9px 20px; }
QPushButton[fab="true"] { background: %2; color: white; border: none; border-radius: 16px; padding: 0 20px;
  font-weight: 600; }
QPushButton[fab="true"]:disabled { background: %4; }
)")
              .arg(h(Palette::danger), h(primary), h(Palette::ink), h(Palette::mutedLight))
        + conversationRules(*this);
}
