#pragma once
#include <QColor>
#include <QProgressBar>

// A quota's use as a thin rounded bar on the theme's light track. A progress bar underneath
// (range 0..1000, no text), so screen readers read its value; it takes no focus.
class QuotaGauge : public QProgressBar {
    Q_OBJECT
public:
    static constexpr int kSteps = 1000;
    explicit QuotaGauge(QWidget* parent = nullptr);
    // The used share, held to 0..1 (a use past its limit fills the bar; nonsense shows empty).
    void setFraction(double fraction);
    double fraction() const { return double(value()) / kSteps; }
    // The filled part's colour (the theme's accent until set).
    void setColour(const QColor& colour);
    QColor colour() const { return _colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _colour;
};
