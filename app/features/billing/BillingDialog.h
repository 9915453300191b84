#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The frame of the payment dialogs: a header with a mark, a title, a line under it and a close
// button, then the body. A click outside it on its window closes it, like the close button and
// Esc, except while its request is outstanding: the answer belongs to the dialog then.
class BillingDialog : public QDialog {
    Q_OBJECT
public:
    BillingDialog(QWidget* parent, const QString& icon, const QString& title, const QString& subtitle, int maxWidth);
    ~BillingDialog() override;

    QVBoxLayout* body() const { return _body; }
    QToolButton* closeButton() const { return _close; }
    bool isBusy() const { return _busy; }
    // Still open: a reply that arrives after the dialog closed changes nothing.
    bool isOpen() const { return _open; }
    void reject() override;
    void done(int result) override;

protected:
    void setBusy(bool busy);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* _body;
    QToolButton* _close;
    QPointer<QWidget> _host;
    bool _busy = false;
    bool _open = true;
};
