#pragma once
#include <QPixmap>
#include <QWidget>
#include <chrono>
#include <qcoro/qcorotask.h>

// The first screen: checks for a mandatory release, restores the session and sends the user
// where the role belongs. Every route replaces the splash screen.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    // Test seams: the update-check limit and the pause before the session is restored.
    static void setTimingForTesting(std::chrono::milliseconds checkLimit, std::chrono::milliseconds pause);
    // The logo as the splash shows it at `dpr`, fitted to a square of kLogoSide logical pixels;
    // null when the picture cannot be read.
    static constexpr int kLogoSide = 120;
    static QPixmap logoPixmap(qreal dpr);

protected:
    bool event(QEvent* event) override;

private:
    // Once the splash is first painted (or after a while unpainted): the checks need the
    // network, whose set-up would otherwise come before the first frame.
    void _startOnce();
    QCoro::Task<> _bootstrap();
    bool _started = false;
};
