#include "HostWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {
// Every argument after the program name, as UTF-8.
QList<QByteArray> collectArguments()
{
    QList<QByteArray> args;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        args.append(all.at(i).toUtf8());
    return args;
}
}  // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The per-user storage layout is named after these two (the program's version block).
    QCoreApplication::setOrganizationName(QStringLiteral("Moltrix Group"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvani OS"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANI_VERSION_NAME));
    QApplication application(argc, argv);

    runtime::AppProject project;
    project.assetsPath = QStringLiteral("data/assets");
    project.libraryPath = QStringLiteral("data/libapp.so");
    project.entryArguments = collectArguments();

    auto window = std::make_unique<HostWindow>(project);
    if (!window->open(QStringLiteral("Corvani OS"), QPoint(10, 10), QSize(1280, 720)))
        return 1;
    // Start-up measurement for the benchmark script: report the first frame and leave.
    if (qEnvironmentVariableIsSet("CORVANI_EXIT_AFTER_FIRST_FRAME")) {
        QObject::connect(window.get(), &HostWindow::firstFrameShown, &application, [&] {
            std::fprintf(stderr, "first-frame-ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
            QTimer::singleShot(0, &application, &QCoreApplication::quit);
        });
    }
    QApplication::setQuitOnLastWindowClosed(true);
    const int code = application.exec();
    window.reset();
    return code;
}
