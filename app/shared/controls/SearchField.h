#pragma once
#include <QLineEdit>
#include <QTimer>

class QAction;

// The search box of list screens: a search icon, a clear button shown while there is text,
// and one searchRequested() per Enter or, as you type, per edit that has settled for the
// debounce interval. Clearing (the button, or Esc while there is text) empties it and searches
// once for "" when the last search was for something else.
class SearchField : public QLineEdit {
    Q_OBJECT
public:
    enum class Trigger { onEnter, asYouType };
    explicit SearchField(Trigger trigger = Trigger::onEnter, QWidget* parent = nullptr);

    Trigger trigger() const { return m_trigger; }
    void setTrigger(Trigger trigger);
    void setDebounceMs(int ms) { m_debounce.setInterval(ms); }
    int debounceMs() const { return m_debounce.interval(); }
    QAction* clearAction() const { return m_clear; }

signals:
    void searchRequested(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void clearAndSearch();
    void search();

    Trigger m_trigger;
    QTimer m_debounce;
    QAction* m_clear;
    // What the last search was for, so a settled edit that ends where it began sends nothing.
    QString m_lastSearched;
};
