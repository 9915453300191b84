#pragma once
#include <QWidget>
#include <functional>

#include "shared/controls/MessageBar.h"

class QLabel;
class QPushButton;
class QScrollArea;
class ServiceLabel;

// The four faces of every list body: spinner, error with "Retry", empty with a hint and a
// call to action, or the content itself. Titles and messages are capped service text that
// wraps inside a word too long for the panel; a long message scrolls inside the panel.
class StatePanel : public QWidget {
    Q_OBJECT
public:
    enum class Kind { loading, error, empty };
    explicit StatePanel(Kind kind, QWidget* parent = nullptr);
    // The page skeleton's error face for a part of a page that failed to load on its own (one
    // tab of several, a sheet's list): "Something went wrong", the message and "Retry".
    static StatePanel* loadFailure(const QString& message, std::function<void()> retry, QWidget* parent = nullptr);

    void setTitle(const QString& text);
    void setMessage(const QString& text);
    void setIcon(const QString& iconName);
    // The icon in a colour of its own (a failure's red, say) rather than the quiet grey.
    void setIcon(const QString& iconName, const QColor& colour);
    // The button ("Retry" for errors, the call to action for empty lists); hidden when unset.
    void setAction(const QString& label, std::function<void()> onPressed);
    QPushButton* actionButton() const { return m_action; }
    QString message() const;

private:
    QLabel* m_icon;
    ServiceLabel* m_title;
    ServiceLabel* m_message;
    QScrollArea* m_messageArea;
    QPushButton* m_action;
    std::function<void()> m_onAction;
};

// A pane that asks the user to choose (a conversation, a chat) says nothing the service sent:
// it is no empty state and no default, whether the list beside it loaded or failed.
namespace ChoicePrompt {
void mark(QWidget* prompt);
bool within(const QWidget* widget);
}  // namespace ChoicePrompt
