#pragma once
#include <QDialog>
#include <QPointer>

// A dialog that a click outside it on its window closes, like Esc, except while its request is
// outstanding (setBusy): the answer belongs to the dialog then. While it is open the window
// under it takes no input. Deletes itself when closed.
class OutsideClickDialog : public QDialog {
    Q_OBJECT
public:
    explicit OutsideClickDialog(QWidget* parent);
    ~OutsideClickDialog() override;

    bool isBusy() const { return _busy; }
    // Still open: a reply that arrives after the dialog closed changes nothing.
    bool isOpen() const { return _open; }
    void reject() override;
    void done(int result) override;

signals:
    void busyChanged(bool busy);

protected:
    void setBusy(bool busy);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> _host;
    bool _busy = false;
    bool _open = true;
};
