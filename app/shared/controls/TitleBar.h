#pragma once
#include <QWidget>
#include <functional>

class ElidedLabel;
class QLabel;
class QHBoxLayout;
class QToolButton;

// The white title bar of a page: optional back button, the title at the start, actions at
// the end.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(const QString& title, bool showBack = true, QWidget* parent = nullptr);
    QString title() const;
    void setTitle(const QString& title);
    QToolButton* addAction(const QString& icon, const QString& tooltip, std::function<void()> onPressed);
    void addWidget(QWidget* widget);
    QToolButton* backButton() const { return m_back; }

private:
    ElidedLabel* m_title;
    QHBoxLayout* m_actions;
    QToolButton* m_back = nullptr;
};
