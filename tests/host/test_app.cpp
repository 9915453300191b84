// A stand-in application library for the host's tests: writes its entry arguments to stderr
// (hex, one line each) and gives a plain widget as its view, or none when
// CORVANI_TEST_APP=noview.
#include <QWidget>
#include <cstdio>

extern "C" Q_DECL_EXPORT QWidget* corvani_app_entry(const QList<QByteArray>* arguments)
{
    if (qEnvironmentVariable("CORVANI_TEST_APP") == QLatin1String("noview"))
        return nullptr;
    for (const QByteArray& argument : *arguments)
        std::fprintf(stderr, "argument [%s]\n", argument.toHex().constData());
    return new QWidget;
}
