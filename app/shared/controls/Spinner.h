/*
 * A fixed-size ring widget whose colour can change. Its only animation state is the angle and the
 * timer id, where an id of 0 means no timer runs, so showing again never starts a second one.
 */
#pragma once
#include <QColor>
#include <QWidget>

// A spinning ring; animates only while visible.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter = 24, qreal stroke = 2.5, QColor color = QColor(0x10, 0xB9, 0x81),
                     QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    int m_diameter;
    qreal m_stroke;
    QColor m_color;
    int m_angle = 0;
    int m_timer = 0;
};
