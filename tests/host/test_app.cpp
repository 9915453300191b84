// A stand-in application library for the host's tests: writes its entry arguments to stderr
// (hex, one line each) and gives a plain widget as its view, or none when
// CORVANI_TEST_APP=noview; CORVANI_TEST_APP=colour paints the view all #2a7ae2.
#include <QPalette>
#include <QWidget>
#include <cstdio>

extern "C" Q_DECL_EXPORT QWidget* corvani_app_entry(const QList<QByteArray>* arguments)
{
    if (qEnvironmentVariable("CORVANI_TEST_APP") == QLatin1String("noview"))
        return nullptr;
    for (const QByteArray& argument : *arguments)
        std::fprintf(stderr, "argument [%s]\n", argument.toHex().constData());
    auto* view = new QWidget;
    if (qEnvironmentVariable("CORVANI_TEST_APP") == QLatin1String("colour")) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, QColor(0x2a, 0x7a, 0xe2));
        view->setPalette(palette);
        view->setAutoFillBackground(true);
    }
    return view;
}
