#pragma once
#include <QObject>

// The application's foreground/background state as the user interface reports it. Core code
// listens here instead of reaching for the GUI application object, so core stays free of Gui;
// the UI layer forwards the window system's state changes.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle* instance();
    void report(Qt::ApplicationState state);

signals:
    void stateChanged(Qt::ApplicationState state);

private:
    using QObject::QObject;
};
