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

protected:
    bool event(QEvent* event) override;

private:
    Navigator* m_navigator;
    // The whole theme, applied once the first frame is painted with the splash's part of it.
    QString m_fullSheet;
};
