#pragma once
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

private:
    QCoro::Task<> _bootstrap();
};
