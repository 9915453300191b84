/*
 * Builds the application's Qt style sheets as strings: ThemeData::styleSheet joins a base sheet
 * filled from the theme's colours with the Looks rules, the conversation, commerce, dialog and
 * date, and platform-piece rules, then rewrites every button focus rule in withKeyboardFocus.
 * Palette maps each ToneName to a Tone of text, fill and border colours and to a key string, and
 * those keys are the property values the per-tone rules select on. Looks sets such properties on
 * widgets and repolishes them so the rules apply, and holds plain text edits to a fixed number of
 * lines.
 */
#include "ui/theme/AppTheme.h"

#include <QEvent>
#include <QFrame>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QRegion>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>
#include <QtMath>

// The thirteen colours after the name fill ThemeData's fields by position, so a field moved or
// added in the struct shifts which colour lands where in both themes.
ThemeData AppTheme::lightTheme()
{
    return ThemeData{QStringLiteral("light"), Palette::accent, Qt::white, Palette::secondary, Palette::danger,
                     Palette::page, Palette::surface, Palette::border, Palette::surface, Palette::ink,
                     Palette::surface, Palette::border, Palette::muted};
}

// Same positions as lightTheme, with ink and the dark surface and border where it has light
// colours, page where it has ink, black for white and mutedLight for muted; the accent, secondary
// and danger colours stay the same in both.
ThemeData AppTheme::darkTheme()
{
    return ThemeData{QStringLiteral("dark"), Palette::accent, Qt::black, Palette::secondary, Palette::danger,
                     Palette::ink, Palette::darkSurface, Palette::darkBorder, Palette::ink, Palette::page,
                     Palette::darkSurface, Palette::darkBorder, Palette::mutedLight};
}

namespace {
// The WhatsApp centre's rules: its account panel and list, the numbers dialog, the QR page and
// the direct chat. Fixed colours, as these pages keep their own look in either theme.
QString whatsAppCentreRules()
{
    // h prints #RRGGBB and drops any alpha, so every colour here that needs transparency goes
    // through rgba instead.
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
    // rgba sets the alpha as a fraction and prints alpha() back from 0 to 255, the range Qt's
    // style sheets read for the fourth number; 0.15, for instance, prints as 38.
    const auto rgba = [](QColor c, qreal alpha) {
        c.setAlphaF(alpha);
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    // QString::arg with several strings replaces every marker of each number in one pass, so a
    // colour used by several rules is passed once: %6 (confirm) fills the direct send, share and
    // direct-chat buttons alike.
    QString out = QStringLiteral(R"(
QFrame#directHeader { background: %1; border: 1px solid %2; border-radius: 14px; }
QFrame#directHeader QLabel { color: %3; background: transparent; border: none; }
QPushButton[starter="true"], QPushButton[starter="true"]:hover, QPushButton[starter="true"]:pressed {
    text-align: left; padding: 6px 10px; border: 1px solid %4; border-radius: 14px; background: %5; }
QPushButton[directSend="true"], QPushButton[directSend="true"]:hover, QPushButton[directSend="true"]:pressed,
QPushButton[directSend="true"]:disabled { background: %6; color: %7; }
QPushButton[qrAction], QPushButton[qrAction]:hover, QPushButton[qrAction]:pressed {
    color: %7; border: none; border-radius: 10px; padding: 10px 16px; font-weight: 600; }
QPushButton[qrAction="link"], QPushButton[qrAction="link"]:hover, QPushButton[qrAction="link"]:pressed { background: %8; }
QPushButton[qrAction="share"], QPushButton[qrAction="share"]:hover, QPushButton[qrAction="share"]:pressed { background: %6; }
QFrame#qrFrame { border: 1px solid %4; border-radius: 12px; background: %5; }
QLabel#qrLink { color: %8; }
QPushButton#directChatButton, QPushButton#directChatButton:hover, QPushButton#directChatButton:pressed {
    background: %6; color: %7; border: none; border-radius: 22px; padding: 12px 20px; font-weight: 700; }
)")
                      .arg(h(Palette::whatsAppMarkFill), h(Palette::directHeaderBorder), h(Palette::directHeaderInk),
                           h(Palette::border), h(Palette::surface), h(Palette::confirm), h(Palette::onAccent),
                           h(Palette::info));
    // The first arg call fills %1 to %9 and the second, which always takes the lowest markers
    // left, fills %10 to %12 with muted, border and surface.
    out += QStringLiteral(R"(
QLabel[waPill] { color: %1; font-weight: 700; font-size: 11px; border-radius: 9px; padding: 2px 8px; background: %2; }
QLabel[waPill="offline"] { background: %3; }
QFrame#accountPanel { border-radius: 14px; background: %4; border: 1px solid %5; }
QFrame#accountPanel[connected="false"] { background: %6; border: 1px solid %7; }
QLabel#phoneDisc { border-radius: 20px; background: %2; }
QLabel#phoneDisc[connected="false"] { background: %3; }
QLabel#apiLabel { font-weight: 700; font-size: 15px; color: %8; }
QLabel#apiLabel[connected="false"] { color: %9; }
QLabel[limitCounter="true"] { color: %10; font-size: 11px; }
QLabel[limitCounter="true"][over="true"] { color: %3; }
QFrame[numberCard="true"] { border: 1px solid %11; background: %12; border-radius: 12px; }
)")
               .arg(h(Palette::onAccent), h(Palette::accent), h(Palette::danger), h(Palette::accentSoft),
                    h(Palette::onlineBorder), h(Palette::offlineFill), h(Palette::offlineBorder), h(Palette::confirmInk),
                    h(Palette::noticeExpiredInk))
               .arg(h(Palette::muted), h(Palette::border), h(Palette::surface));
    // The active number card comes after the plain card rule and adds [active="true"], so its
    // 1.5px accent border and its tint at 0.15 alpha win over the plain card's 1px border.
    out += QStringLiteral(R"(
QFrame[numberCard="true"][active="true"] { border: 1.5px solid %1; background: %2; }
QLabel#activePill { background: %1; color: %3; font-size: 10px; font-weight: 700; border-radius: 6px; padding: 1px 6px; }
QLabel#idChip { color: %4; background: %5; border-radius: 8px; padding: 2px 8px; font-size: 11px; }
QLabel#qualityChip { border-radius: 8px; padding: 2px 8px; font-size: 11px; font-weight: 600; }
)")
               .arg(h(Palette::accent), rgba(Palette::selectedRowTint, 0.15), h(Palette::onAccent), h(Palette::muted),
                    h(Palette::page));
    // A number's quality rating, in its colour on a light tint of it.
    const struct {
        const char* rating;
        QColor colour;
    } ratings[] = {{"RED", Palette::dangerDark}, {"YELLOW", Palette::amber}, {"GREEN", Palette::confirm}};
    // One rule per rating, matched by the chip's rating property; each writes the text in the
    // rating's colour on that colour at 0.12 alpha, edged by it at 0.4, over the chip's shared
    // rule above.
    for (const auto& rating : ratings)
        out += QStringLiteral("QLabel#qualityChip[rating=\"%1\"] { color: %2; background: %3; border: 1px solid %4; }\n")
                   .arg(QLatin1String(rating.rating), h(rating.colour), rgba(rating.colour, 0.12), rgba(rating.colour, 0.4));
    return out;
}

// The WhatsApp chat's rules (its wallpaper, green bars, strips, sheets and dialogs) and the
// attachment choices it shares with the inbox.
QString chatRules(const ThemeData& t)
{
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
    // Unlike the rgba of whatsAppCentreRules, this one keeps the colour's own alpha, so the hover,
    // muted and backdrop colours bring their transparency from the palette.
    const auto rgba = [](const QColor& c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    // The screen's wallpaper, bars and strips are palette colours fixed in either theme, while the
    // composer area, the reply author and the composer field take the theme's background, primary,
    // surface and border through %9 to %12.
    QString out = QStringLiteral(R"(
QWidget#WhatsAppChatScreen { background: %1; }
QListView[chatThread="true"] { background: transparent; }
QWidget[chatBar="true"] { background: %2; }
QWidget[chatBar="true"] QLabel { color: %3; }
QWidget[chatBar="true"] QToolButton { border: none; padding: 6px; border-radius: 8px; }
QWidget[chatBar="true"] QToolButton:hover, QWidget[chatBar="true"] QToolButton:focus,
QWidget#chatTitleArea:hover, QWidget#chatTitleArea:focus { background: %4; }
QWidget#chatTitleArea { border-radius: 8px; }
QLabel#chatTitle { font-weight: 700; font-size: 15px; }
QWidget[chatBar="true"] QLabel#chatPhone { color: %5; font-size: 12px; }
QLabel#selectionCount { font-weight: 700; font-size: 16px; }
QWidget#takeoverStrip { background: %6; }
QWidget#takeoverStrip QLabel, QWidget#takeoverStrip QPushButton { color: %7; }
QToolButton#noticeTemplateButton { background: %8; color: %3; border: none; border-radius: 8px; padding: 4px 12px; font-weight: 600; }
QWidget#WhatsAppChatScreen QWidget#composer { background: %9; }
QLabel[replyAuthor="true"] { color: %10; font-weight: 600; }
QPlainTextEdit[composer="true"] { background: %11; border: 1px solid %12; border-radius: 18px; padding: 2px 10px; }
QPlainTextEdit[composer="true"][locked="true"] { background: %12; }
)")
                      .arg(h(Palette::chatWallpaper), h(Palette::chatBar), h(Palette::onAccent), rgba(Palette::onDarkHover),
                           rgba(Palette::onDarkMuted), h(Palette::noticeClosedFill), h(Palette::takeoverInk),
                           h(Palette::amber), h(t.background))
                      .arg(h(t.primary), h(t.surface), h(t.border));
    // accentSoft as %3 is shared by the template row's hover, the template icon and the open
    // window card, so changing that colour moves all three together.
    out += QStringLiteral(R"(
QPushButton[templateRow="true"] { text-align: left; background: %1; border: none; border-bottom: 1px solid %2; padding: 10px 6px; }
QPushButton[templateRow="true"]:hover, QPushButton[templateRow="true"]:focus { background: %3; }
QLabel[templateIcon="true"] { background: %3; border-radius: 17px; }
QLabel[templateCategory="true"] { background: %2; border-radius: 6px; padding: 1px 6px; }
QLabel[deliveryStatus] { border-radius: 8px; padding: 2px 8px; font-weight: 700; }
QDialog#mediaViewer { background: %4; }
QDialog#mediaViewer QLabel { color: %5; }
QFrame#viewerPanel { background: %6; border-radius: 12px; }
QToolButton[reaction="true"] { font-size: 26px; padding: 6px; border: none; border-radius: 10px; }
QToolButton[reaction="true"]:hover, QToolButton[reaction="true"]:focus { background: %7; }
QFrame#windowCard { border-radius: 12px; }
QFrame#windowCard[open="true"] { background: %3; }
QFrame#windowCard[open="true"] QLabel { color: %8; }
QFrame#windowCard[open="false"] { background: %9; }
QFrame#windowCard[open="false"] QLabel { color: %10; }
QWidget#contactTags QLabel#tagChip { background: %11; color: %12; }
QLabel[fieldLabel="true"] { font-size: 11px; }
)")
               .arg(h(t.surface), h(t.border), h(Palette::accentSoft), rgba(Palette::viewerBackdrop), h(Palette::onAccent),
                    h(Palette::darkSurface), h(t.background), h(Palette::confirmInk), h(Palette::noticeClosedFill))
               .arg(h(Palette::noticeClosedInk), h(Palette::infoTint), h(Palette::infoInk));
    const struct {
        const char* key;
        QColor colour;
    } statuses[] = {{"read", Palette::readBlue}, {"delivered", Palette::muted}, {"other", Palette::accent}};
    // Each delivery status writes its colour as text on the same colour at alpha 31 of 255, about
    // 12%, e.g. "read" shows readBlue text on readBlue at alpha 31; "other" takes the accent.
    for (const auto& status : statuses) {
        QColor tint = status.colour;
        tint.setAlpha(31);
        out += QStringLiteral("QLabel[deliveryStatus=\"%1\"] { color: %2; background: %3; }\n")
                   .arg(QLatin1String(status.key), h(status.colour), rgba(tint));
    }
    const struct {
        const char* key;
        QColor colour;
    } options[] = {{"document", Palette::attachDocument}, {"photo", Palette::attachPhoto},
                   {"video", Palette::attachVideo}, {"contact", Palette::attachContact}};
    // The attachment choices use the same alpha 31 wash of their own colour as background; only
    // the background, radius, border and padding are set here.
    for (const auto& option : options) {
        QColor tint = option.colour;
        tint.setAlpha(31);
        out += QStringLiteral("QToolButton[attachOption=\"%1\"] { background: %2; border-radius: 14px; border: none; padding: 8px; }\n")
                   .arg(QLatin1String(option.key), rgba(tint));
    }
    // Added after the per-option rules and with one more attribute selector, so a round option's
    // 42px radius and zero padding override their 14px and 8px.
    out += QStringLiteral("QToolButton[attachOption][round=\"true\"] { border-radius: 42px; padding: 0; }\n");
    // The WhatsApp centre's fixed rules come last in this part, so where one of them ties with a
    // chat rule in specificity, the centre's rule wins.
    return out + whatsAppCentreRules();
}

// The conversations' rules: the inbox and the WhatsApp chat.
QString conversationRules(const ThemeData& t)
{
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
    // The composer block needs twelve strings: nine go to the first arg call and three to the
    // second, which fills %10 to %12 with confirmInk, tagTeal and selection.
    const QString composer = QStringLiteral(R"(
QLabel[quoted="true"] { background: %1; border: 1px solid %2; border-radius: 8px; padding: 8px; }
QToolButton[disc="true"] { background: %3; border: none; border-radius: 20px; padding: 0; }
QToolButton[disc="true"][muted="true"] { background: %4; }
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
        .arg(h(t.background), h(t.border), h(t.primary), h(Palette::mutedLight), h(Palette::ink), h(Palette::composerField),
             h(Palette::infoTint), h(Palette::clipTint), h(t.error))
        .arg(h(Palette::confirmInk), h(Palette::tagTeal), h(Palette::selection));
    // The thread header takes the theme's surface; the notice action and channel send buttons keep
    // fixed amber and WhatsApp fills with white text.
    const QString thread = QStringLiteral(R"(
QWidget#threadHeader { background: %1; }
QPushButton[noticeAction="true"] { background: %2; color: white; border: none; border-radius: 6px; padding: 4px 10px; }
QPushButton[channelSend="true"] { background: %3; color: white; border: none; border-radius: 6px; padding: 6px 12px; }
)")
                               .arg(h(t.surface), h(Palette::amber), h(Palette::whatsApp));
    // The messaging-window notice by tone: its strip and its words.
    QString notices;
    // Fill and ink pairs from the palette, one per notice tone; a tone value not listed here gets
    // no notice rule from this builder.
    const struct {
        const char* tone;
        QColor fill, ink;
    } tones[] = {{"open", Palette::noticeOpenFill, Palette::noticeOpenInk},
                 {"closed", Palette::noticeClosedFill, Palette::noticeClosedInk},
                 {"agent", Palette::noticeAgentFill, Palette::noticeAgentInk},
                 {"expired", Palette::noticeExpiredFill, Palette::noticeExpiredInk},
                 {"instagram", Palette::noticeInstagramFill, Palette::noticeInstagramInk}};
    // Two rules per tone, chosen by the windowNotice's tone property: the strip's fill and its
    // labels' ink, e.g. tone="closed" gives noticeClosedFill behind noticeClosedInk text.
    for (const auto& tone : tones)
        notices += QStringLiteral("QWidget#windowNotice[tone=\"%1\"] { background: %2; }\n"
                                  "QWidget#windowNotice[tone=\"%1\"] QLabel { color: %3; }\n")
                       .arg(QLatin1String(tone.tone), h(tone.fill), h(tone.ink));
    // Joined as composer, thread, notices, then the chat and WhatsApp centre rules; where two
    // rules tie in specificity, the later one wins.
    return composer + thread + notices + chatRules(t);
}

// ---- The commerce hub, onboarding and help pages ----------------------------------------
QString commerceAndAccountRules(const ThemeData& t)
{
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
    const auto rgba = [](QColor c, qreal alpha) {
        c.setAlphaF(alpha);
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    // Only pages marked pageAccent="orange" are touched here: the commerce accent colours their
    // floating and flat buttons, at 0.4 alpha for a disabled fab and 0.18 for checked category and
    // review chips, while onboarding steps use the theme's primary and fixed done-step colours.
    return QStringLiteral(R"(
QWidget[pageAccent="orange"] QPushButton[fab="true"] { background: %1; }
QWidget[pageAccent="orange"] QPushButton[fab="true"]:disabled { background: %2; }
QWidget[pageAccent="orange"] QPushButton[flat="true"] { color: %1; }
QWidget#categoryChips QPushButton[chip="true"]:checked, QWidget#reviewChips QPushButton[chip="true"]:checked {
  background: %3; border-color: %1; color: %1; }
QFrame#stepCard[done="true"] { background: %4; border: 1px solid %5; }
QFrame#stepCard[current="true"] { border: 1.5px solid %6; }
QFrame#stepCard[done="true"] QLabel#stepTitle { color: %7; }
QProgressBar[meter="true"] { background: %8; border: none; border-radius: 4px; }
QProgressBar[meter="true"]::chunk { background: %6; border-radius: 4px; }
QProgressBar[meter="true"][complete="true"]::chunk { background: %9; }
)")
        .arg(h(Palette::commerceAccent), rgba(Palette::commerceAccent, 0.4), rgba(Palette::commerceAccent, 0.18),
             h(Palette::doneStepFill), h(Palette::doneStepBorder), h(t.primary), h(Palette::doneStepInk), h(t.border),
             h(Palette::progressDone));
}

// ---- Keyboard focus -----------------------------------------------------------------------
// The kit's focus tracker draws the ring over a button the keyboard reached (FocusOrigin), so no
// rule here changes a button's border or padding for its focus, and none changes its size. A
// button's ":focus" rule is read as the keyboard's focus: its "keyboardFocus" property.
// Fields and lists show their focus and their selection in the accent of the page they sit on.
QString withKeyboardFocus(QString sheet)
{
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
    const auto rgba = [](QColor c, qreal alpha) {
        c.setAlphaF(alpha);
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    // Matches QPushButton or QToolButton with any attribute or pseudo-state selectors up to the
    // next space, comma or brace, then :focus; "QPushButton[sheetAction="true"]:focus" becomes
    // "QPushButton[sheetAction="true"][keyboardFocus="true"]:focus", while fields such as
    // QLineEdit:focus keep their plain focus rules.
    static const QRegularExpression buttonFocus(QStringLiteral(R"((\bQ(?:Push|Tool)Button[^\s,{}]*?):focus\b)"));
    // Static, so the pattern is compiled once; the replacement keeps the selector and adds the
    // property, so the rewritten rules match only while the button's keyboardFocus property is
    // "true".
    sheet.replace(buttonFocus, QStringLiteral(R"(\1[keyboardFocus="true"]:focus)"));
    // The style's own dotted box around the label would show after a click too.
    QString rules = QStringLiteral("QPushButton, QToolButton, QTabBar, QRadioButton, QSlider { outline: none; }\n");
    // For violet, instagram and orange pages, list selections take the tone's text colour at 0.14
    // alpha, while field selections and a focused table cell take its full text colour.
    for (Palette::ToneName name : {Palette::ToneName::violet, Palette::ToneName::instagram, Palette::ToneName::orange}) {
        const Palette::Tone t = Palette::tone(name);
        rules += QStringLiteral("QWidget[pageAccent=\"%1\"] QAbstractItemView { selection-background-color: %2; }\n"
                                "QWidget[pageAccent=\"%1\"] QTableView::item:focus { border-color: %3; }\n"
                                "QWidget[pageAccent=\"%1\"] QLineEdit, QWidget[pageAccent=\"%1\"] QPlainTextEdit,"
                                " QWidget[pageAccent=\"%1\"] QTextEdit { selection-background-color: %3; }\n")
                     .arg(Palette::toneKey(name), rgba(t.text, 0.14), h(t.text));
    }
    // The outline and accent rules go first, so any rule of the sheet with equal specificity
    // overrides them.
    return rules + sheet;
}
}  // namespace

namespace {
// ---- Dialogs and date fields ----------------------------------------------------------------
// Dialogs take the surface through sheet="true" (above). Date and time fields look
// like text fields (the same box, so the same height), with the combo box's chevron as their
// drop-down, chevrons for a time's steps, and a calendar in the theme's colours. Items a
// drop-down offers but cannot choose are drawn muted.
QString dialogAndDateRules(const ThemeData& t)
{
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
    // Focus widens the border from 1px to 2px and trims each padding by a pixel, 10px 12px to 9px
    // 11px and 30px to 29px on the right, so a field keeps its outer size as it takes focus.
    return QStringLiteral(R"(
QDateTimeEdit { background: %2; border: 1px solid %3; border-radius: 10px; padding: 10px 12px; color: %4;
  selection-background-color: %5; }
QDateTimeEdit:focus { border: 2px solid %5; padding: 9px 11px; }
QDateTimeEdit:disabled { color: %6; }
QDateTimeEdit[calendarPopup="true"] { padding-right: 30px; }
QDateTimeEdit[calendarPopup="true"]:focus { padding-right: 29px; }
QDateTimeEdit::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 28px; border: none;
  background: transparent; }
QDateTimeEdit::down-arrow { image: url(:/theme/chevron-down.svg); width: 12px; height: 12px; }
QDateTimeEdit[calendarPopup="false"] { padding-right: 30px; }
QDateTimeEdit[calendarPopup="false"]:focus { padding-right: 29px; }
QDateTimeEdit::up-button, QDateTimeEdit::down-button { subcontrol-origin: border; width: 26px; border: none;
  background: transparent; }
QDateTimeEdit::up-button { subcontrol-position: top right; margin: 4px 2px 0 0; }
QDateTimeEdit::down-button { subcontrol-position: bottom right; margin: 0 2px 4px 0; }
QDateTimeEdit::up-button:hover, QDateTimeEdit::down-button:hover { background: %7; border-radius: 6px; }
QDateTimeEdit::up-arrow { image: url(:/theme/chevron-up.svg); width: 10px; height: 10px; }
QCalendarWidget { background: %1; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; border-bottom: 1px solid %3; }
QCalendarWidget QToolButton { color: %4; font-weight: 600; padding: 4px 8px; }
QCalendarWidget QToolButton:hover { background: %7; }
QCalendarWidget QToolButton::menu-indicator { image: none; }
QCalendarWidget QSpinBox { border: 1px solid %3; border-radius: 6px; padding: 2px 6px; }
QCalendarWidget QTableView { background: %1; border: none; border-radius: 0; color: %4; outline: 0;
  selection-background-color: %5; selection-color: %8; alternate-background-color: %1; }
QCalendarWidget QTableView:disabled { color: %6; }
QComboBox QAbstractItemView::item:disabled { color: %6; }
)")
        .arg(h(t.surface), h(t.fieldFill), h(t.fieldBorder), h(t.titleText), h(t.primary), h(Palette::mutedLight),
             h(Palette::accentSoft), h(t.onPrimary));
}

// Menus, radio buttons and drop-down lists in the theme, as the fields and dialogs are: rounded
// highlighted rows with room around their words in the accent's wash, and a radio's ring that
// fills with the accent once chosen. Tool buttons that open a menu show no arrow beside their
// own icon.
QString platformPieceRules(const ThemeData& t)
{
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
    // The wash is the primary at 0.14 alpha, written out as rgba() because h drops alpha; it fills
    // highlighted menu rows and drop-down items.
    QColor wash = t.primary;
    wash.setAlphaF(0.14);
    const QString washed = QStringLiteral("rgba(%1,%2,%3,%4)").arg(wash.red()).arg(wash.green()).arg(wash.blue()).arg(wash.alpha());
    // The second arg call fills %10, the lowest marker left, with the choice row height as an
    // integer, giving drop-down items their min-height in pixels.
    return QStringLiteral(R"(
QMenu { background: %1; border: 1px solid %2; padding: 6px; }
QMenu::item { background: transparent; color: %3; padding: 8px 24px 8px 12px; border-radius: 8px; min-height: 18px; }
QMenu::item:selected { background: %4; color: %3; }
QMenu::item:disabled { color: %5; }
QMenu::separator { height: 1px; background: %2; margin: 4px 8px; }
QMenu::icon { padding-left: 8px; }
QToolButton::menu-indicator { image: none; width: 0; }
QRadioButton { spacing: 8px; }
QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid %6; border-radius: 9px; background: %1; }
QRadioButton::indicator:hover { border-color: %7; }
QRadioButton::indicator:checked { width: 8px; height: 8px; border: 5px solid %7; }
QRadioButton::indicator:disabled { border-color: %2; background: %8; }
QComboBox QAbstractItemView { selection-background-color: %4; selection-color: %3; }
QComboBox QAbstractItemView::item { min-height: %10px; padding: 0 30px 0 10px; border-radius: 6px; }
QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected { background: %4; color: %3; }
QCalendarWidget QAbstractItemView:enabled { color: %3; selection-background-color: %7; selection-color: %9; }
QCalendarWidget QMenu { min-width: 120px; }
QCalendarWidget QSpinBox::up-button, QCalendarWidget QSpinBox::down-button { width: 0; border: none; }
)")
        .arg(h(t.surface), h(t.border), h(t.titleText), washed, h(Palette::mutedLight), h(Palette::slateLight), h(t.primary),
             h(Palette::page), h(t.onPrimary))
        .arg(Metrics::choiceRowHeight);
}

// A style sheet's min-height is the content's: the primary button is buttonMinHeight high in
// all, its padding above and below included, like a plain button given that height beside it.
constexpr int kButtonPaddingY = 8;
// For instance, a buttonMinHeight of 44 gives a content min-height of 44 - 2 * 8 = 28, and the 8px
// padding above and below brings the button back to 44.
int primaryContentHeight() { return Metrics::buttonMinHeight - 2 * kButtonPaddingY; }
}  // namespace

QString ThemeData::styleSheet() const
{
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
    // Thirteen colours fill %1 to %13 over two arg calls; the two integer calls then fill %14 with
    // primaryContentHeight and %15 with kButtonPaddingY, so every push button's vertical padding
    // and the primary's min-height add up to buttonMinHeight.
    const QString sheet = QStringLiteral(R"(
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
QLineEdit[invalid="true"], QPlainTextEdit[invalid="true"], QComboBox[invalid="true"] { border: 1px solid %10; }
QLineEdit[invalid="true"]:focus, QPlainTextEdit[invalid="true"]:focus, QComboBox[invalid="true"]:focus {
  border: 2px solid %10; padding: 9px 11px; }
QPushButton { border-radius: 10px; padding: %15px 16px; background: %3; border: 1px solid %4; color: %2; }
QPushButton:hover { border-color: %9; }
QPushButton[primary="true"] { background: %9; color: %11; border: none; font-size: 15px; font-weight: 600; min-height: %14px; }
QPushButton[primary="true"]:disabled { background: #A7E3CF; color: white; }
QPushButton[flat="true"] { background: transparent; border: none; color: %9; font-weight: 600; padding: 4px 6px; }
QPushButton[flat="true"]:hover { text-decoration: underline; }
QToolButton { background: transparent; border: none; border-radius: 8px; padding: 4px; }
QToolButton:hover { background: %4; }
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
QWidget[sheetHandle="true"]:focus { background: %9; }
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
)")
        .arg(h(background), h(titleText), h(surface), h(border), h(titleBar), h(titleText), h(fieldFill),
             h(fieldBorder), h(primary))
        .arg(h(error), h(onPrimary), h(Palette::accentSoft), h(fieldLabel))
        .arg(primaryContentHeight()).arg(kButtonPaddingY)
        + QStringLiteral(R"(
QPushButton[destructive="true"] { background: %1; color: white; border: none; font-weight: 600; padding: 9px 20px; }
QPushButton[accent="true"] { background: %2; color: white; border: none; font-weight: 600; padding: 9px 20px; }
QPushButton[fab="true"] { background: %2; color: white; border: none; border-radius: 16px; padding: 0 20px;
  font-weight: 600; }
QPushButton[fab="true"]:disabled { background: %3; }
)")
              .arg(h(Palette::danger), h(primary), h(Palette::mutedLight))
        + Looks::rules(*this) + conversationRules(*this) + commerceAndAccountRules(*this)
        + dialogAndDateRules(*this) + platformPieceRules(*this);
    // The rewrite runs over the whole joined sheet, so a button's :focus rule in any part, the
    // conversation rules' included, applies to keyboard focus only.
    return withKeyboardFocus(sheet);
}

QString ThemeData::splashStyleSheet() const
{
    const auto h = [](const QColor& c) { return c.name(QColor::HexRgb); };
    // toneRule gives labels whose tone property is the key the tone's text colour, e.g.
    // tone="mist" shows mutedLight; only onDark and mist are written for the splash.
    const auto toneRule = [&h](Palette::ToneName name) {
        return QStringLiteral("QLabel[tone=\"%1\"] { color: %2; }\n").arg(Palette::toneKey(name), h(Palette::tone(name).text));
    };
    // No background for the root view: the splash covers it, and each frame would fill it first.
    return QStringLiteral("QWidget { color: %1; font-size: 14px; }\n"
                          "QLabel { background: transparent; }\n"
                          "QWidget[backdrop=\"dark\"] { background: %2; }\n"
                          "QLabel[role=\"headline\"] { font-size: 24px; font-weight: 700; }\n")
               .arg(h(titleText), h(Palette::ink))
        + toneRule(Palette::ToneName::onDark) + toneRule(Palette::ToneName::mist);
}

// ---- Screen tones and looks ---------------------------------------------------------------
namespace Palette {
namespace {
// Returns a copy with the alpha set as a fraction; the palette colour passed in stays as it is.
QColor alpha(const QColor& c, qreal a)
{
    QColor out = c;
    out.setAlphaF(a);
    return out;
}
// A hue's own tone: the hue on a light wash of itself.
Tone hueTone(const QColor& c) { return {c, alpha(c, 0.10), alpha(c, 0.40)}; }

// Lists each of the 27 ToneNames the tone() switch handles; toneNamed searches it and Looks::rules
// writes one block of rules per entry, so a ToneName left out here gets no rules and cannot be
// found by its key.
constexpr ToneName kAllTones[] = {ToneName::accent,  ToneName::success,   ToneName::confirm,  ToneName::warning,
                                  ToneName::amber,   ToneName::danger,    ToneName::failure,  ToneName::info,
                                  ToneName::neutral, ToneName::slate,     ToneName::violet,   ToneName::instagram,
                                  ToneName::whatsApp, ToneName::teal,     ToneName::orange,   ToneName::caution, ToneName::dangerDark,   ToneName::emerald,
                                  ToneName::royalBlue, ToneName::grey,    ToneName::ink,      ToneName::muted,
                                  ToneName::onDark,  ToneName::mist,      ToneName::notice,   ToneName::night, ToneName::code};
}  // namespace

Tone tone(ToneName name)
{
    switch (name) {
    case ToneName::accent: return hueTone(accent);
    case ToneName::success: return toneSuccess;
    // confirm keeps its own text colour but borrows success's fill and border, as amber and info
    // do with the warning and info tones.
    case ToneName::confirm: return {confirm, toneSuccess.fill, toneSuccess.border};
    case ToneName::warning: return toneWarning;
    case ToneName::amber: return {amber, toneWarning.fill, toneWarning.border};
    // danger builds its own washes at 0.12 and 0.40 alpha, a stronger fill than hueTone's 0.10.
    case ToneName::danger: return {danger, alpha(danger, 0.12), alpha(danger, 0.40)};
    case ToneName::failure: return toneDanger;
    case ToneName::info: return {info, toneInfo.fill, toneInfo.border};
    case ToneName::neutral: return toneNeutral;
    case ToneName::slate: return toneMuted;
    // violet and instagram pair their hue with fixed opaque fill and border colours rather than
    // alpha washes.
    case ToneName::violet: return {violet, {0xF3, 0xE8, 0xFF}, {0xD8, 0xB4, 0xFE}};
    case ToneName::instagram: return {instagram, {0xFC, 0xE7, 0xF3}, {0xF9, 0xA8, 0xD4}};
    case ToneName::whatsApp: return hueTone(whatsApp);
    case ToneName::teal: return hueTone(teal);
    case ToneName::orange: return hueTone(orange);
    case ToneName::caution: return {{0x9A, 0x34, 0x12}, {0xFF, 0xF7, 0xED}, {0xFD, 0xBA, 0x74}};
    case ToneName::dangerDark: return hueTone(dangerDark);
    case ToneName::emerald: return hueTone(emerald);
    case ToneName::royalBlue: return hueTone(royalBlue);
    case ToneName::grey: return hueTone(grey);
    // ink and muted sit on the page colour with the border as their edge.
    case ToneName::ink: return {ink, page, border};
    case ToneName::muted: return {muted, page, border};
    // onDark writes the surface colour over itself at 0.22 and 0.40 alpha, so its fill and border
    // let a dark backdrop show through.
    case ToneName::onDark: return {surface, alpha(surface, 0.22), alpha(surface, 0.40)};
    case ToneName::mist: return {mutedLight, alpha(surface, 0.10), alpha(surface, 0.20)};
    case ToneName::notice: return hueTone(orangeLight);
    case ToneName::night: return {surface, darkSurface, darkBorder};
    // code's border is its fill, so its boxes show no separate edge.
    case ToneName::code: return {codeText, codeFill, codeFill};
    }
    // Reached only by a value outside the enumerators, e.g. one cast from an integer, which gets
    // the accent's tone.
    return hueTone(accent);
}

// Compares the key with each name's key in kAllTones order and stops at the first match; on a miss
// it returns false and leaves *out as it was. The comparison is case-sensitive, so "whatsApp" is
// found and "whatsapp" is not.
bool toneNamed(const QString& key, Tone* out)
{
    for (ToneName name : kAllTones)
        if (toneKey(name) == key) {
            *out = tone(name);
            return true;
        }
    return false;
}

// These keys are the property values the generated rules select on, so renaming one renames its
// selectors, and a widget or rule that writes the old string by hand no longer matches.
QString toneKey(ToneName name)
{
    switch (name) {
    case ToneName::accent: return QStringLiteral("accent");
    case ToneName::success: return QStringLiteral("success");
    case ToneName::confirm: return QStringLiteral("confirm");
    case ToneName::warning: return QStringLiteral("warning");
    case ToneName::amber: return QStringLiteral("amber");
    case ToneName::danger: return QStringLiteral("danger");
    case ToneName::failure: return QStringLiteral("failure");
    case ToneName::info: return QStringLiteral("info");
    case ToneName::neutral: return QStringLiteral("neutral");
    case ToneName::slate: return QStringLiteral("slate");
    case ToneName::violet: return QStringLiteral("violet");
    case ToneName::instagram: return QStringLiteral("instagram");
    case ToneName::whatsApp: return QStringLiteral("whatsApp");
    case ToneName::teal: return QStringLiteral("teal");
    case ToneName::orange: return QStringLiteral("orange");
    case ToneName::caution: return QStringLiteral("caution");
    case ToneName::dangerDark: return QStringLiteral("dangerDark");
    case ToneName::emerald: return QStringLiteral("emerald");
    case ToneName::royalBlue: return QStringLiteral("royalBlue");
    case ToneName::grey: return QStringLiteral("grey");
    case ToneName::ink: return QStringLiteral("ink");
    case ToneName::muted: return QStringLiteral("muted");
    case ToneName::onDark: return QStringLiteral("onDark");
    case ToneName::mist: return QStringLiteral("mist");
    case ToneName::notice: return QStringLiteral("notice");
    case ToneName::night: return QStringLiteral("night");
    case ToneName::code: return QStringLiteral("code");
    }
    // A value outside the enumerators gets the accent's key, matching tone()'s fallback.
    return QStringLiteral("accent");
}
}  // namespace Palette

namespace Looks {
namespace {
// Colours with their alpha, which the style sheet reads as rgba().
QString css(const QColor& c)
{
    // Opaque colours print as #RRGGBB and any other alpha as rgba() with the alpha from 0 to 255,
    // e.g. a fill at 0.40 prints its alpha as 102.
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
}  // namespace

void set(QWidget* widget, const char* property, const QString& value)
{
    // An unchanged value returns at once, without the repolish; a new one needs unpolish and
    // polish, since Qt does not re-read style sheet rules when a dynamic property changes.
    if (widget->property(property).toString() == value)
        return;
    widget->setProperty(property, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Each setter writes one property as the tone's key, the value the per-tone rules in rules()
// select on, e.g. setTag(label, ToneName::danger) sets tag="danger".
void setTone(QWidget* widget, Palette::ToneName tone) { set(widget, "tone", Palette::toneKey(tone)); }
void setTag(QWidget* widget, Palette::ToneName tone) { set(widget, "tag", Palette::toneKey(tone)); }
void setBox(QWidget* widget, Palette::ToneName tone) { set(widget, "box", Palette::toneKey(tone)); }
void setTint(QWidget* widget, Palette::ToneName tone) { set(widget, "tint", Palette::toneKey(tone)); }
void setFill(QWidget* widget, Palette::ToneName tone) { set(widget, "fill", Palette::toneKey(tone)); }
void setOutline(QWidget* widget, Palette::ToneName tone) { set(widget, "outline", Palette::toneKey(tone)); }
void setTonal(QWidget* widget) { set(widget, "tonal", QStringLiteral("true")); }
// Writes the strings "true" or "false", which the [invalid="true"] rules of the base sheet compare
// against.
void setInvalid(QWidget* field, bool invalid) { set(field, "invalid", invalid ? QStringLiteral("true") : QStringLiteral("false")); }

// Walks from the widget itself up through its parent widgets, returning the text colour of the
// first pageAccent that names a tone; unknown keys are passed over, and with no match the palette
// accent is returned.
QColor pageAccent(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant key = w->property("pageAccent");
        Palette::Tone found;
        if (key.isValid() && Palette::toneNamed(key.toString(), &found))
            return found.text;
    }
    return Palette::accent;
}

// The height is fixed at one pixel and the divider rule in rules() fills it with the theme's
// border; verticalDivider does the same at one pixel wide and the given height.
QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
}

QWidget* verticalDivider(int height, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("vdivider", true);
    line->setFixedSize(1, height);
    return line;
}

namespace {
// Measures its field again when the style changes what a line or the frame takes; the number
// of lines is the field's "heldLines" property.
// The margin and pixel below the last held line would show the tops of the next one: the
// viewport shows nothing below its held lines (the field's own fill shows there).
class LineHold : public QObject {
public:
    // Parented to the edit, so it is deleted with it; it filters the edit for font, contents-rect
    // and style changes, and the viewport for resizes.
    explicit LineHold(QPlainTextEdit* edit) : QObject(edit), _edit(edit), _viewport(edit->viewport())
    {
        edit->installEventFilter(this);
        _viewport->installEventFilter(this);
    }
    // Reads heldLines on each call, so holdLines can change the count later without a second
    // LineHold.
    void apply() const
    {
        // The fixed height comes from linesHeight with the stored count, so after a font or style
        // change it is measured in the new metrics.
        _edit->setFixedHeight(linesHeight(_edit, _edit->property("heldLines").toInt()));
        clip();
    }
    // Masks the viewport to the held height less the edit's contents margins and the document
    // margin plus one pixel below the text, capped at the viewport's height; e.g. a held height of
    // 60, margins of 2 and 2 and a document margin of 4 give 60 - 4 - 5 = 51 rows shown.
    void clip() const
    {
        QWidget* viewport = _viewport;
        const int chrome = _edit->contentsMargins().top() + _edit->contentsMargins().bottom();
        const int below = qCeil(_edit->document()->documentMargin()) + 1;
        const int shown = qMin(viewport->height(), linesHeight(_edit, _edit->property("heldLines").toInt()) - chrome - below);
        viewport->setMask(QRegion(0, 0, viewport->width(), shown));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Font, contents-rect and style changes on the edit re-measure and re-clip; a resize of
        // the viewport only re-clips, since the edit's height is already fixed.
        if (watched == _edit && (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange ||
                                 event->type() == QEvent::StyleChange))
            apply();
        else if (watched == _viewport && event->type() == QEvent::Resize)
            clip();
        // Returns false in every case, so the edit and its viewport still handle each event
        // themselves.
        return false;
    }

private:
    QPlainTextEdit* _edit;
    QWidget* _viewport;  // the edit's own for its life
};
}  // namespace

int linesHeight(QPlainTextEdit* edit, int lines)
{
    // Polished first so the style sheet's font and padding, which set the margins measured below,
    // are in place.
    edit->ensurePolished();
    // A line as the edit lays it out (taller than the font's line spacing, once rounded); the
    // document keeps its margin above and below the text inside the viewport, and the edit
    // scrolls unless a pixel is left below the last line.
    QTextLayout probe(QStringLiteral("x"), edit->font());
    // A one-character layout with leading included measures the line; the wide line width only has
    // to fit that character.
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1000);
    probe.endLayout();
    const QMargins chrome = edit->contentsMargins();
    // E.g. two lines of height 17.5 with a document margin of 4 give 35 + 8 = 43, and contents
    // margins of 1 and 1 make 1 + 1 + 43 + 1 = 46 pixels.
    const qreal text = line.height() * lines + 2 * edit->document()->documentMargin();
    return chrome.top() + chrome.bottom() + qCeil(text) + 1;
}

void holdLines(QPlainTextEdit* edit, int lines)
{
    // Only the first call, found by heldLines not being set yet, creates a LineHold; later ones
    // just store the new count and set the height.
    const bool held = edit->property("heldLines").isValid();
    // Stored as a property, which LineHold reads each time it re-measures or re-clips.
    edit->setProperty("heldLines", lines);
    if (!held)
        new LineHold(edit);
    edit->setFixedHeight(linesHeight(edit, lines));
}

QString rules(const ThemeData& theme)
{
    // Here h is css, which keeps alpha, unlike the #RRGGBB h of the other sheet builders.
    const auto h = [](const QColor& c) { return css(c); };
    // %1, %3, %5 and %6 follow the theme (border, surface, title text, primary); the other six are
    // palette colours fixed in both themes.
    QString out = QStringLiteral(R"(
QFrame[divider="true"] { background: %1; border: none; min-height: 1px; max-height: 1px; }
QFrame[vdivider="true"] { background: %1; border: none; min-width: 1px; max-width: 1px; }
QFrame[frameShape="HLine"], QFrame[frameShape="VLine"] { color: %1; }
QWidget[body="true"] { background: %2; }
QWidget[strip="true"] { background: %3; border-bottom: 1px solid %1; }
QWidget[surface="true"] { background: %3; }
QWidget[navBar="true"] { background: %3; border-top: 1px solid %1; }
QLabel[role="railTitle"] { color: %6; font-size: 11px; font-weight: bold; }
QLabel[navBadge="true"] { background: %10; color: %3; border-radius: 9px; border: 2px solid %3; font-size: 10px;
  font-weight: bold; padding: 0 4px; }
QFrame[panel="true"] { background: %2; border: 1px solid %1; border-radius: 10px; }
QWidget[backdrop="dark"] { background: %8; }
QWidget[backdrop="dark"] QProgressBar { background: %9; border: none; border-radius: 4px; }
QWidget[backdrop="dark"] QProgressBar::chunk { background: %6; border-radius: 4px; }
QWidget[backdrop="dark"] QPushButton[outlined="true"] { background: transparent; color: %3; border: 1px solid %6; }
QTextEdit[bare="true"] { background: transparent; border: none; padding: 0; }
QPushButton[primary="true"][compact="true"] { min-height: 36px; padding: 0 16px; }
QPushButton[primary="true"][rounded="true"] { min-height: 44px; padding: 0 20px; border-radius: 22px; }
QPushButton[tile="true"] { background: %3; border: 1px solid %1; border-radius: 14px; text-align: left; }
QFrame[card="true"][featured="true"] { border: 2px solid %6; }
QPushButton[tile="true"]:hover { background: %2; }
QFrame[hero="true"] { border-radius: 16px; border: none;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %7, stop:1 %6); }
QFrame[hero="true"] QLabel { color: %3; background: transparent; }
/* The list opens below the box as a square panel: a rounded list left the popup window showing at its corners. */
QComboBox { padding-right: 30px; combobox-popup: 0; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 28px; border: none;
  background: transparent; }
QComboBox::down-arrow { image: url(:/theme/chevron-down.svg); width: 12px; height: 12px; }
QComboBox QAbstractItemView { background: %3; border: 1px solid %1; padding: 4px; outline: 0;
  selection-background-color: %4; selection-color: %5; }
QSlider:horizontal { min-height: 24px; }
QSlider::groove:horizontal { height: 6px; background: %1; border-radius: 3px; }
QSlider::sub-page:horizontal { background: %6; border-radius: 3px; }
QSlider::add-page:horizontal { background: %1; border-radius: 3px; }
QSlider::handle:horizontal { background: %3; border: 2px solid %6; width: 14px; height: 14px; margin: -6px 0;
  border-radius: 9px; }
QSlider::handle:horizontal:hover { background: %4; }
QSlider:focus { outline: none; }
QLabel[role="heading"] { font-size: 20px; font-weight: 700; }
QLabel[role="headline"] { font-size: 24px; font-weight: 700; }
QLabel[role="display"] { font-size: 26px; font-weight: 800; }
QLabel[role="figure"] { font-size: 22px; font-weight: 800; }
QLabel[role="small"] { font-size: 12px; }
QLabel[role="smallBold"] { font-size: 12px; font-weight: 700; }
QLabel[role="jumbo"] { font-size: 32px; font-weight: 700; }
QLabel[role="strong"], QPushButton[role="strong"] { font-weight: 600; }
QLabel[role="bold"], QPushButton[role="bold"] { font-weight: 700; }
QLabel[role="mono"], QPlainTextEdit[role="mono"] { font-family: monospace; font-size: 12px; }
QPlainTextEdit[box="code"] { border: none; border-radius: 10px; padding: 8px; }
QPushButton[role="link"] { background: transparent; border: none; font-weight: 700; padding: 4px 2px; color: %6; }
QPushButton[role="link"]:hover { text-decoration: underline; }
)")
                      .arg(h(theme.border), h(Palette::page), h(theme.surface),
                           h(Palette::accentSoft), h(theme.titleText), h(theme.primary),
                           h(Palette::emerald), h(Palette::ink), h(Palette::darkSurface), h(Palette::danger));
    // One block per tone: its text colour, small tag, box, tinted button and checked chip.
    for (Palette::ToneName name : Palette::kAllTones) {
        // For danger, for instance, k is "danger", so setTag(label, ToneName::danger) meets the
        // tag rule below with danger's fill, text and border; filled buttons write onAccent on the
        // tone's text colour, and a checked swatch is edged in ink.
        const Palette::Tone t = Palette::tone(name);
        const QString k = Palette::toneKey(name);
        out += QStringLiteral(
                   "QLabel[tone=\"%1\"], QPushButton[tone=\"%1\"], QCheckBox[tone=\"%1\"], QTextEdit[tone=\"%1\"] { color: %2; }\n"
                   "QLabel[tag=\"%1\"] { background: %3; color: %2; border: 1px solid %4; border-radius: 9px;"
                   " padding: 3px 10px; font-size: 11px; font-weight: 700; }\n"
                   "QWidget[box=\"%1\"] { background: %3;"
                   " border: 1px solid %4; border-radius: 12px; }\n"
                   "QLabel[box=\"%1\"], QPlainTextEdit[box=\"%1\"] { color: %2; padding: 8px 12px; }\n"
                   "QToolButton[tint=\"%1\"], QPushButton[tint=\"%1\"], QLabel[tint=\"%1\"] { background: %3;"
                   " color: %2; border: none; border-radius: 14px; }\n"
                   "QToolButton[tint=\"%1\"]:hover, QPushButton[tint=\"%1\"]:hover { background: %4; }\n"
                   "QPushButton[chip=\"true\"][chipTone=\"%1\"]:checked { background: %3; border-color: %4; color: %2; }\n"
                   "QPushButton[fill=\"%1\"], QLabel[fill=\"%1\"] { background: %2; color: %5; border: none;"
                   " font-weight: 600; }\n"
                   "QLabel[fill=\"%1\"] { border-radius: 10px; padding: 3px 10px; }\n"
                   "QPushButton[fill=\"%1\"] { border: 1px solid %2; }\n"
                   "QPushButton[fill=\"%1\"]:disabled { background: %4; border-color: %4; }\n"
                   "QPushButton[chip=\"true\"][fill=\"%1\"]:checked { background: %2; border-color: %2; color: %5; }\n"
                   "QPushButton[outline=\"%1\"] { background: transparent; color: %2; border: 1px solid %2;"
                   " border-radius: 10px; padding: 8px 16px; font-weight: 600; }\n"
                   "QPushButton[outline=\"%1\"]:hover { background: %3; }\n"
                   "QPushButton[outline=\"%1\"]:disabled { color: %4; border-color: %4; }\n"
                   "QFrame[card=\"true\"][cardEdge=\"%1\"] { border-color: %4; }\n"
                   "QPushButton[swatch=\"%1\"] { background: %2; border-radius: 18px; border: 3px solid %2; }\n"
                   "QPushButton[swatch=\"%1\"]:checked { border-color: %6; }\n")
                   .arg(k, h(t.text), h(t.fill), h(t.border), h(Palette::onAccent), h(Palette::ink));
    }
    // Pages with an accent of their own: their selected tab and segment, primary buttons, sliders and focus.
    for (Palette::ToneName name : {Palette::ToneName::violet, Palette::ToneName::instagram, Palette::ToneName::orange}) {
        // These rules add a pageAccent ancestor to the base ones, so on those pages the tone's
        // text colour wins over the theme's primary.
        const Palette::Tone t = Palette::tone(name);
        const QString k = Palette::toneKey(name);
        out += QStringLiteral(
                   "QWidget[pageAccent=\"%1\"] QTabBar[tabstrip=\"true\"]::tab:selected { color: %2; border-bottom: 2px solid %2; }\n"
                   "QWidget[pageAccent=\"%1\"] QPushButton[primary=\"true\"] { background: %2; }\n"
                   "QWidget[pageAccent=\"%1\"] QPushButton[primary=\"true\"]:disabled { background: %3; }\n"
                   "QWidget[pageAccent=\"%1\"] QPushButton[segment=\"true\"]:checked { background: %2; border-color: %2; }\n"
                   "QWidget[pageAccent=\"%1\"] QSlider::sub-page:horizontal { background: %2; }\n"
                   "QWidget[pageAccent=\"%1\"] QSlider::handle:horizontal { border-color: %2; }\n"
                   "QWidget[pageAccent=\"%1\"] QLineEdit:focus, QWidget[pageAccent=\"%1\"] QPlainTextEdit:focus,"
                   " QWidget[pageAccent=\"%1\"] QComboBox:focus { border-color: %2; }\n"
                   "QWidget[pageAccent=\"%1\"] QPushButton:hover { border-color: %2; }\n"
                   "QWidget[pageAccent=\"%1\"] QRadioButton::indicator:checked { border-color: %2; }\n"
                   "QWidget[pageAccent=\"%1\"] QRadioButton::indicator:hover { border-color: %2; }\n"
                   "QWidget[pageAccent=\"%1\"] QMenu::item:selected,"
                   " QWidget[pageAccent=\"%1\"] QComboBox QAbstractItemView::item:hover,"
                   " QWidget[pageAccent=\"%1\"] QComboBox QAbstractItemView::item:selected { background: %3; }\n"
                   "QWidget[pageAccent=\"%1\"] QCalendarWidget QTableView { selection-background-color: %2; }\n")
                   .arg(k, h(t.text), h(t.fill));
    }
    // The tonal button: the page's accent written on its pale wash, no edge; its wash deepens on hover.
    out += QStringLiteral("QPushButton[tonal=\"true\"] { background: %1; color: %2; border: none; font-weight: 600; }\n"
                          "QPushButton[tonal=\"true\"]:hover { background: %3; }\n"
                          "QPushButton[tonal=\"true\"]:disabled { background: %4; color: %5; }\n")
               .arg(h(Palette::accentSoft), h(theme.primary), h(Palette::accentEdge), h(Palette::page), h(Palette::mutedLight));
    // The tonal button on accent pages takes the tone's fill, text and border for its wash, words
    // and hover, winning over the rule just above by its extra ancestor selector.
    for (Palette::ToneName name : {Palette::ToneName::violet, Palette::ToneName::instagram, Palette::ToneName::orange}) {
        const Palette::Tone t = Palette::tone(name);
        out += QStringLiteral("QWidget[pageAccent=\"%1\"] QPushButton[tonal=\"true\"] { background: %2; color: %3; }\n"
                              "QWidget[pageAccent=\"%1\"] QPushButton[tonal=\"true\"]:hover { background: %4; }\n")
                   .arg(Palette::toneKey(name), h(t.fill), h(t.text), h(t.border));
    }
    out += QStringLiteral("QPushButton[round=\"true\"] { border-radius: 22px; }\n"
                          "QLabel[disc=\"true\"] { border-radius: 18px; }\n"
                          "QLabel[disc=\"large\"] { border-radius: 40px; }\n");
    out += QStringLiteral("QLabel[mini=\"true\"] { font-size: 9px; padding: 1px 6px; border-radius: 5px; }\n");
    // Two outcomes at the ends of one row of a narrow dialog: filled and outlined buttons with
    // less room beside their words.
    out += QStringLiteral("QPushButton[fill][compact=\"true\"], QPushButton[outline][compact=\"true\"] { padding: 8px 10px; }\n");
    // Joined after the base sheet in styleSheet, so these rules win ties of specificity against
    // it.
    return out;
}
}  // namespace Looks
