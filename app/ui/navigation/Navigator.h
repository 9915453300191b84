#pragma once
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QVariantMap>

// The page stack of the root view. Pages the user must not go back from replace the current
// one; sign-out replaces them all; every other screen is pushed and pops back.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);

    void push(QWidget* page);
    // Pushes a new page of the route table.
    QWidget* open(const QString& route, const QVariantMap& args = {});
    void pop();
    void replace(QWidget* page);     // in place of the current page
    void replaceAll(QWidget* page);  // the only page left
    QWidget* current() const { return currentWidget(); }
    int depth() const { return count(); }

    // The navigator that holds `widget`, or nullptr.
    static Navigator* of(const QWidget* widget);
    // The navigator of the application's root view.
    static Navigator* root();
    static void setRoot(Navigator* navigator);

signals:
    void pageChanged(QWidget* page);

protected:
    // Esc leaves a pushed page; controls that use Esc themselves (dialogs, popups) keep it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dispose(QWidget* page);
};
