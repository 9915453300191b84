#pragma once
#include <QColor>
#include <QPushButton>
#include <optional>

class Spinner;

// A push button that, while busy, shows a spinning ring beside its text: the ring sits on the
// text's centre line with a fixed gap before the first letter, and the two are centred
// together. text() stays the text on screen, so it is still read out; the caller decides the
// busy wording and whether the button is enabled.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kRingGap = 10;

    explicit BusyButton(int ringDiameter = 18, QColor ringColor = Qt::white, QWidget* parent = nullptr);
    void setBusy(bool busy);
    // Busy with `busyText` (e.g. "Saving...") beside the ring; the label comes back when idle.
    // An empty `busyText` keeps the label beside the ring.
    void setBusy(bool busy, const QString& busyText);
    // The label as written ("&" is a character, not a mnemonic).
    void setLabel(const QString& label);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class BusyButtonText;
    void place();
    int busyTextWidth() const;

    bool m_busy = false;
    std::optional<QString> m_idleText;  // the label while a busy text stands in for it
    QString m_placedText;  // the text the busy face was laid out for
    Spinner* m_ring;
    QWidget* m_text;
};
