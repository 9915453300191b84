// The baseline of the start-up benchmark: the smallest Qt Widgets window that shows a line of
// text, reporting its first frame the same way CorvaniOS does (the frame rendered while the
// window is still hidden, then shown; the time counted from the process's start).
#include "ProcessClock.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Corvani OS")), 0, Qt::AlignCenter);
    window.resize(1280, 720);
    window.move(10, 10);
    QTimer::singleShot(0, &app, [&] {
        QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
        window.render(&frame);
        window.show();
        std::fprintf(stderr, "first-frame-ms %.1f\n", host::millisecondsSinceProcessStart());
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    return app.exec();
}
