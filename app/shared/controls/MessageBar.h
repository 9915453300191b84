#pragma once
#include <QColor>
#include "shared/controls/ServiceText.h"

#include <QPointer>
#include <utility>

class QBoxLayout;
class QScrollArea;
class QScrollBar;

// The transient message bar at the bottom of a page. One at a time per window: a new bar
// replaces the one on screen. A page no longer shown shows none. Tests read the bar on screen
// with current(). Its text is capped and wraps inside a word too long for it, so it never grows
// past the window. In a dialog it takes a place of its own in the dialog's column, above the
// buttons at its foot: the dialog grows by the bar within the screen, no field is covered or
// moved, and it gives the height back when the bar goes. There the bar is at most what the
// screen leaves and scrolls beyond it, and a refusal stays until the user acts in the dialog
// (a key or a click outside the bar). On a page it stands at the foot, or as near it as it can
// without covering a control, a heading or the words naming a control on its line; on a page
// with no such place, over the title at the window's top. A refusal for a page under an open
// modal dialog shows in the dialog, where the user is.
class MessageBar : public ServiceLabel {
    Q_OBJECT
public:
    enum class Tone {
        success,      // accent green 0xFF10B981
        confirm,      // confirmation green 0xFF16A34A
        danger,       // 0xFFF43F5E, most screens' failures
        standardRed,  // the alert red of a few screens' failure bars 0xFFF44336
        dangerDark,   // 0xFFDC2626
        info,         // 0xFF0284C7
        warning,      // 0xFFF59E0B
        plain,        // the neutral ink snackbar of a plain confirmation
        snackbar,     // the grey bar that only informs (lists' confirmations, takeovers)
        night,        // the dark slate bar of the console and billing pages
        grey,         // a neutral outcome (something switched off or paused)
        amber,        // a person took over from the bot
    };
    static constexpr int kDefaultMs = 3000;

    static QColor colour(Tone tone);
    static MessageBar* show(QWidget* anchor, const QString& text, Tone tone, int ms = kDefaultMs);
    static MessageBar* show(QWidget* anchor, const QString& text, const QColor& background, int ms = kDefaultMs);
    static MessageBar* showSuccess(QWidget* anchor, const QString& text);  // confirmation green
    static MessageBar* showError(QWidget* anchor, const QString& text);    // danger
    // The bar on screen in `anyWidget`'s window, or nullptr.
    static MessageBar* current(const QWidget* anyWidget);
    // A failure's colour: such a bar in a dialog waits for the user.
    static bool isRefusal(const QColor& background);

    QColor background() const { return _background; }
    int durationMs() const { return _ms; }

    ~MessageBar() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MessageBar(QWidget* host, const QString& text, const QColor& background, int ms);
    void place();
    void placeInDialog();
    QPoint freePlace(QWidget* host, const QRect& wanted) const;
    static int footIndex(QBoxLayout* column);
    // `scrolled`: the dialog's scroll bars and the values to put back once it is its own height.
    void giveBackHeight(const QList<std::pair<QPointer<QScrollBar>, int>>& scrolled = {});
    // Hidden and gone, with its frame.
    void dismiss();
    // The dialog whose column holds the bar, when it is shown in one.
    QPointer<QWidget> _dialog;
    QPointer<QScrollArea> _box;
    int _dialogHeight = 0;  // the dialog's height before the bar
    int _dialogMaximum = QWIDGETSIZE_MAX;  // and its greatest height
    QColor _background;
    int _ms;
};
