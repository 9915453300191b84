// A stand-in application library for the host's tests: writes its entry arguments to stderr
// (hex, one line each) and gives a plain widget as its view, or none when
// CORVANI_TEST_APP=noview; CORVANI_TEST_APP=colour paints the view all #2a7ae2;
// CORVANI_TEST_APP=libraries also writes the file name of every library mapped at its entry.
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QSet>
#include <QWidget>
#include <cstdio>

extern "C" Q_DECL_EXPORT QWidget* corvani_app_entry(const QList<QByteArray>* arguments)
{
    if (qEnvironmentVariable("CORVANI_TEST_APP") == QLatin1String("noview"))
        return nullptr;
    for (const QByteArray& argument : *arguments)
        std::fprintf(stderr, "argument [%s]\n", argument.toHex().constData());
    if (qEnvironmentVariable("CORVANI_TEST_APP") == QLatin1String("libraries")) {
        QFile maps(QStringLiteral("/proc/self/maps"));
        QSet<QByteArray> seen;
        if (maps.open(QIODevice::ReadOnly))
            for (const QByteArray& line : maps.readAll().split('\n'))
                if (const qsizetype slash = line.indexOf('/'); slash >= 0 && line.contains(".so"))
                    seen.insert(QFileInfo(QString::fromLocal8Bit(line.mid(slash))).fileName().toLocal8Bit());
        for (const QByteArray& library : seen)
            std::fprintf(stderr, "library [%s]\n", library.constData());
    }
    auto* view = new QWidget;
    if (qEnvironmentVariable("CORVANI_TEST_APP") == QLatin1String("colour")) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, QColor(0x2a, 0x7a, 0xe2));
        view->setPalette(palette);
        view->setAutoFillBackground(true);
    }
    return view;
}
