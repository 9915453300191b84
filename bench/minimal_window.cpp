// The baseline of the start-up benchmark: the smallest Qt Widgets window, reporting its first
// frame the same way CorvaniOS does.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.resize(1280, 720);
    window.move(10, 10);
    window.show();
    QTimer::singleShot(0, &app, [&] {
        std::fprintf(stderr, "first-frame-ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
        app.quit();
    });
    return app.exec();
}
