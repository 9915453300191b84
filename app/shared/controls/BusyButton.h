#pragma once
#include <QColor>
#include <QPushButton>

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
    QString m_placedText;  // the text the busy face was laid out for
    Spinner* m_ring;
    QWidget* m_text;
};
