#include "LinuxHostWindow.h"
#include "ProcessClock.h"
#include "core/Arguments.h"
#include "corvani/BuildConstants.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    // Every argument after the program name belongs to the application; Qt gets the program
    // name only, so it never consumes "-style" or "-platform".
    const std::vector<std::string> arguments = host::CollectArguments(argv, argc);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};

    // The per-user storage layout is named after these two (the program's version block).
    QCoreApplication::setOrganizationName(QStringLiteral(CORVANI_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(CORVANI_PRODUCT_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANI_VERSION_TEXT));
    QApplication application(qtArgc, qtArgv);
    // The font database reads the system's font configuration on first use, milliseconds of
    // work the first frame waits for: done beside the loading of the application library
    // instead of after it. Joined before the application goes.
    std::jthread fontWarmUp([] { (void)QFontDatabase::families(); });

    runtime::AppProject project;
    project.assetsPath = QStringLiteral("data/assets");
    project.libraryPath = QStringLiteral("data/libapp.so");
    for (const std::string& argument : arguments)
        project.entryArguments.append(QByteArray::fromStdString(argument));

    auto window = std::make_unique<LinuxHostWindow>(project);
    if (!window->open(QStringLiteral(CORVANI_PRODUCT_NAME), QPoint(10, 10), QSize(1280, 720)))
        return 1;
    // Start-up measurement for the benchmark script: report the first frame and leave.
    if (qEnvironmentVariableIsSet("CORVANI_EXIT_AFTER_FIRST_FRAME")) {
        QObject::connect(window.get(), &LinuxHostWindow::firstFrameShown, &application, [&] {
            // From the process's start: the libraries loaded before main count.
            std::fprintf(stderr, "first-frame-ms %.1f\n", host::millisecondsSinceProcessStart());
            QTimer::singleShot(0, &application, &QCoreApplication::quit);
        });
    }
    QApplication::setQuitOnLastWindowClosed(true);
    const int code = application.exec();
    window.reset();
    return code;
}
