#pragma once
#include <QWidget>
#include <functional>

#include "shared/controls/MessageBar.h"

class QLabel;
class QPushButton;

// The four faces of every list body: spinner, error with "Retry", empty with a hint and a
// call to action, or the content itself.
class StatePanel : public QWidget {
    Q_OBJECT
public:
    enum class Kind { loading, error, empty };
    explicit StatePanel(Kind kind, QWidget* parent = nullptr);

    void setTitle(const QString& text);
    void setMessage(const QString& text);
    void setIcon(const QString& iconName);
    // The button ("Retry" for errors, the call to action for empty lists); hidden when unset.
    void setAction(const QString& label, std::function<void()> onPressed);
    QPushButton* actionButton() const { return m_action; }
    QString message() const;

private:
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_action;
    std::function<void()> m_onAction;
};
