#pragma once
#include <QWidget>

class Navigator;

// The root view: title, theme and locale of the whole client, and its page stack, which
// opens on the splash screen.
class CorvaniApp : public QWidget {
    Q_OBJECT
public:
    explicit CorvaniApp(QWidget* parent = nullptr);
    ~CorvaniApp() override;
    Navigator* navigator() const { return m_navigator; }

private:
    Navigator* m_navigator;
};
