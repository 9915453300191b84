#pragma once
#include <QColor>
#include <QString>

// Colours and sizes of the whole client; screens use these names, never raw values.
namespace Palette {
inline const QColor accent{0x10, 0xB9, 0x81};          // accent and success green
inline const QColor accentSoft{0xEC, 0xFD, 0xF5};      // selected chips and segments
inline const QColor accentEdge{0xA7, 0xF3, 0xD0};      // the edge of a selected card
inline const QColor confirm{0x16, 0xA3, 0x4A};         // confirmation green
inline const QColor danger{0xF4, 0x3F, 0x5E};
inline const QColor dangerDark{0xDC, 0x26, 0x26};
inline const QColor standardRed{0xF4, 0x43, 0x36};  // the alert red of a few screens' failure bars
inline const QColor info{0x02, 0x84, 0xC7};
inline const QColor warning{0xF5, 0x9E, 0x0B};
inline const QColor amber{0xD9, 0x77, 0x06};          // warning text on light backgrounds
inline const QColor readBlue{0x34, 0xB7, 0xF1};       // read receipts
inline const QColor secondary{0x38, 0xBD, 0xF8};
inline const QColor muted{0x64, 0x74, 0x8B};
inline const QColor mutedLight{0x94, 0xA3, 0xB8};
inline const QColor ink{0x0F, 0x17, 0x2A};             // dark text, splash background
inline const QColor border{0xE2, 0xE8, 0xF0};
inline const QColor page{0xF8, 0xFA, 0xFC};
inline const QColor surface{0xFF, 0xFF, 0xFF};
inline const QColor darkSurface{0x1E, 0x29, 0x3B};
inline const QColor darkBorder{0x33, 0x41, 0x55};

// A status shown as a bordered badge: its text, fill and border colours.
struct StatusTone {
    QColor text, fill, border;
};
inline const StatusTone toneSuccess{{0x15, 0x80, 0x3D}, {0xDC, 0xFC, 0xE7}, {0x86, 0xEF, 0xAC}};
inline const StatusTone toneInfo{{0x03, 0x69, 0xA1}, {0xE0, 0xF2, 0xFE}, {0x7D, 0xD3, 0xFC}};
inline const StatusTone toneNeutral{{0x64, 0x74, 0x8B}, {0xF1, 0xF5, 0xF9}, {0xCB, 0xD5, 0xE1}};
inline const StatusTone toneMuted{{0x47, 0x55, 0x69}, {0xE2, 0xE8, 0xF0}, {0xE2, 0xE8, 0xF0}};
inline const StatusTone toneWarning{{0xB4, 0x53, 0x09}, {0xFE, 0xF3, 0xC7}, {0xFC, 0xD3, 0x4D}};
inline const StatusTone toneDanger{{0xB9, 0x1C, 0x1C}, {0xFE, 0xE2, 0xE2}, {0xFC, 0xA5, 0xA5}};
}  // namespace Palette

// The conversations (inbox and WhatsApp chat): channel colours and the composer's tints.
namespace Palette {
inline const QColor instagramInk{0xBE, 0x18, 0x5D};
inline const QColor composerField{0xF1, 0xF5, 0xF9};  // the composer's field and quoted strip
inline const QColor clipTint{0xF0, 0xFD, 0xF4};    // the recorded clip's bar
inline const QColor infoTint{0xE0, 0xF2, 0xFE};    // a staged file's strip
inline const QColor confirmInk{0x06, 0x5F, 0x46};  // dark green text on a pale green
inline const QColor tagTeal{0x0D, 0x94, 0x88};     // a customer's tags
inline const QColor selection{0x05, 0x96, 0x69};   // the bar of a multiple selection
// The messaging-window notices: fill and ink of each tone.
inline const QColor noticeOpenFill{0xD1, 0xFA, 0xE5};
inline const QColor noticeOpenInk = confirmInk;
inline const QColor noticeClosedFill{0xFE, 0xF3, 0xC7};
inline const QColor noticeClosedInk{0x92, 0x40, 0x0E};
inline const QColor noticeAgentFill{0xF3, 0xE8, 0xFF};
inline const QColor noticeAgentInk{0x6B, 0x21, 0xA8};
inline const QColor noticeExpiredFill{0xFE, 0xE2, 0xE2};
inline const QColor noticeExpiredInk{0x99, 0x1B, 0x1B};
inline const QColor noticeInstagramFill{0xFC, 0xE7, 0xF3};
inline const QColor noticeInstagramInk{0x9D, 0x17, 0x4D};
// The WhatsApp chat's own looks.
inline const QColor chatWallpaper{0xEC, 0xE5, 0xDD};  // behind the bubbles
inline const QColor chatBar = selection;              // the contact header and the selection bar
inline const QColor onDarkTint{0xFF, 0xFF, 0xFF, 0x33};  // the avatar disc on the header
inline const QColor onDarkHover{0xFF, 0xFF, 0xFF, 0x28}; // hovered and focused header buttons
inline const QColor onDarkMuted{0xFF, 0xFF, 0xFF, 0xCC}; // the number under the name
inline const QColor takeoverInk{0xB4, 0x53, 0x09};    // the human-takeover strip's words
inline const QColor viewerBackdrop{0x00, 0x00, 0x00, 0xE6};  // the media viewer
inline const QColor attachDocument{0x5B, 0x5C, 0xE5};
inline const QColor attachPhoto{0xE0, 0x45, 0x7B};
inline const QColor attachVideo{0xE5, 0x6A, 0x5B};
inline const QColor attachContact{0x0E, 0xA5, 0xE9};
inline const QColor infoInk{0x03, 0x69, 0xA1};
inline const QColor outgoingBubble{0xE7, 0xFF, 0xDB};   // the chat's own messages
inline const QColor outgoingQuote{0xD6, 0xF5, 0xC9};    // a quote inside one of them
inline const QColor bubbleShadow{0x00, 0x00, 0x00, 0x12};
inline const QColor imageBadge{0x00, 0x00, 0x00, 0x99};  // "View" over a picture
inline const QColor wordDocument{0x3B, 0x82, 0xF6};      // document kinds in a bubble
inline const QColor otherDocument{0x63, 0x66, 0xF1};
// The WhatsApp centre, its numbers and the direct chat.
inline const QColor directHeaderBorder{0x86, 0xEF, 0xAC};
inline const QColor directHeaderInk{0x15, 0x80, 0x3D};
inline const QColor quietTime{0x9E, 0x9E, 0x9E};        // the time of a read conversation
inline const QColor onlineBorder{0xA7, 0xF3, 0xD0};
inline const QColor offlineFill{0xFE, 0xF2, 0xF2};
inline const QColor offlineBorder{0xFE, 0xCA, 0xCA};
// The inbox's own looks.
inline const QColor selectedRowTint{0x34, 0xD3, 0x99};  // under the selected conversation, lightly
inline const QColor whatsAppMarkFill{0xDC, 0xFC, 0xE7};  // the "WA" mark of a conversation  // words on the info tint (the chat's contact tags)
}  // namespace Palette

namespace Metrics {
constexpr int cardRadius = 14;
constexpr int fieldRadius = 10;
constexpr int buttonRadius = 10;
constexpr int buttonMinHeight = 50;
constexpr int railBreakpoint = 768;
constexpr int consoleBreakpoint = 800;
constexpr int inboxBreakpoint = 1000;
constexpr int chatMaxWidth = 960;
constexpr int choiceRowHeight = 34;  // a row of an open drop-down list
}  // namespace Metrics

// The two themes; the light one is the only one ever selected.
struct ThemeData {
    QString name;
    QColor primary, onPrimary, secondary, error, background, surface, border, titleBar, titleText, fieldFill,
        fieldBorder, fieldLabel;
    QString styleSheet() const;
    // The splash's own few rules, which it looks the same under as under the whole sheet: the
    // first frame waits for neither building nor parsing the whole sheet.
    QString splashStyleSheet() const;
};

class AppTheme {
public:
    static ThemeData lightTheme();
    static ThemeData darkTheme();
    static QString hex(const QColor& c) { return c.name(QColor::HexRgb); }
};

// ---- Screen tones and looks ---------------------------------------------------------------
// The colours the screens give meaning to (channels, states, kinds) and the looks the style
// sheet selects by property, so a screen names a tone instead of writing a colour.
class QPlainTextEdit;
class QWidget;

namespace Palette {
inline const QColor whatsApp{0x25, 0xD3, 0x66};
inline const QColor instagram{0xE1, 0x30, 0x6C};
inline const QColor violet{0x7C, 0x3A, 0xED};
inline const QColor teal{0x0D, 0x94, 0x88};
inline const QColor orange{0xEA, 0x58, 0x0C};
inline const QColor emerald{0x05, 0x96, 0x69};
inline const QColor royalBlue{0x25, 0x63, 0xEB};
inline const QColor slate{0x47, 0x55, 0x69};
inline const QColor grey{0x61, 0x61, 0x61};       // neutral outcome bars
inline const QColor greyMid{0x75, 0x75, 0x75};    // opted-out figures
inline const QColor snackbar{0x32, 0x32, 0x32};   // the message bar's plain colour
inline const QColor slateLight{0xCB, 0xD5, 0xE1}; // outlines of unselected marks, tracks
inline const QColor orangeLight{0xFF, 0xA7, 0x26};// optional-update mark on dark pages
inline const QColor red{0xEF, 0x44, 0x44};       // refused and rejected marks
inline const QColor purple{0x8B, 0x5C, 0xF6};    // master-catalogue cards
inline const QColor greyFill{0xF5, 0xF5, 0xF5};  // idle chips on white cards
// A moderator's or reviewer's remark: dark red on a pale red, in a light red border.
inline const StatusTone toneRemark{{0x99, 0x1B, 0x1B}, {0xFE, 0xF2, 0xF2}, {0xFE, 0xCA, 0xCA}};
inline const QColor onAccent = surface;          // text and icons on filled buttons and discs
inline const QColor codeFill = ink;
inline const QColor codeText = border;

// A state's look: its text on its fill, inside its border.
using Tone = StatusTone;

// The named tones. The name is what a widget's `tone`, `tag`, `box` and `tint` properties carry.
enum class ToneName {
    accent,
    success,
    confirm,
    warning,
    amber,
    danger,
    failure,
    info,
    neutral,
    slate,
    violet,
    instagram,
    whatsApp,
    teal,
    orange,
    caution,  // the orange reminder banner
    dangerDark,
    emerald,
    royalBlue,
    grey,
    ink,
    muted,
    onDark,
    mist,    // light text on dark panels
    notice,  // a warning on dark pages
    night,   // boxes on dark pages
    code,
};
Tone tone(ToneName name);
QString toneKey(ToneName name);
// The tone a style property's value names; false when it names none.
bool toneNamed(const QString& key, Tone* out);
}  // namespace Palette

// Looks the style sheet selects by a widget's properties:
//   tone="<tone>"  text colour (labels, flat buttons, check boxes)
//   chipTone="<tone>" a chip's colours while it is checked
//   tag="<tone>"   a small rounded label in the tone's fill, text and border
//   box="<tone>"   a rounded frame in the tone's fill and border
//   tint="<tone>"  a tinted rounded button or icon box that deepens on hover
//   fill="<tone>"  a button or label filled with the tone's colour, white text on it (confirm:
//                  the filled green "Approve" beside an outlined danger "Reject", same size)
//   outline="<tone>" a button outlined and written in the tone's colour (danger: a
//                  destructive action beside others), its fill on hover, a thicker edge on focus
//   tonal="true"   a button in the page's accent on its pale wash, no edge (a secondary action)
//   role="..."     label sizes beside the kit's: heading, display, figure, small, strong, bold, mono
//   divider="true" a one-pixel line in the border colour; body="true" a page-coloured panel
//   featured="true" a card set apart by an accent border twice as wide as a card's own
namespace Looks {
// Sets a looked-up property and restyles the widget at once (a property change alone does not).
void set(QWidget* widget, const char* property, const QString& value);
void setTone(QWidget* widget, Palette::ToneName tone);
void setTag(QWidget* widget, Palette::ToneName tone);
void setBox(QWidget* widget, Palette::ToneName tone);
void setTint(QWidget* widget, Palette::ToneName tone);
void setFill(QWidget* widget, Palette::ToneName tone);
void setOutline(QWidget* widget, Palette::ToneName tone);
// The tonal button: the page's accent on its pale wash, without an edge.
void setTonal(QWidget* widget);
// A field (line, text area or drop-down) edged in the danger red until its value is given.
void setInvalid(QWidget* field, bool invalid);
// The accent of the page `widget` sits on (its own or an ancestor's pageAccent, across the
// windows it opened), or the theme's accent.
QColor pageAccent(const QWidget* widget);
// A horizontal one-pixel divider in the theme's border colour.
QWidget* divider(QWidget* parent = nullptr);
// A vertical one, `height` pixels tall, between controls on a line.
QWidget* verticalDivider(int height, QWidget* parent = nullptr);
// Holds a multi-line field at `lines` whole lines of its text: the height is measured in the
// font, border and padding its style gives it, and again whenever they change.
void holdLines(QPlainTextEdit* edit, int lines);
int linesHeight(QPlainTextEdit* edit, int lines);
// The rules behind the properties above, appended to the application style sheet.
QString rules(const ThemeData& theme);
}  // namespace Looks

// ---- The commerce hub, onboarding and help pages ----------------------------------------
// The hub's orange accent reaches its tabs, floating button, primary buttons and selected
// chips through pageAccent="orange" on the hub. The onboarding step cards read their state
// from their `current` and `done` properties; the onboarding bar from `meter` and `complete`.
namespace Palette {
inline const QColor& commerceAccent = orange;
inline const QColor& commerceMoney = accent;  // amounts, "Fulfill" and revenue: the accent green
inline const QColor progressDone{0x22, 0xC5, 0x5E};  // the bar of a completed checklist
inline const QColor& doneStepFill = clipTint;
inline const QColor& doneStepBorder = directHeaderBorder;
inline const QColor& doneStepInk = directHeaderInk;  // a done step's title
}  // namespace Palette
