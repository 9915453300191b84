#pragma once
#include "shared/dialogs/OutsideClickDialog.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

// The frame of the payment dialogs: a header with a mark, a title, a line under it and a close
// button, then the body. A click outside it closes it, like the close button and Esc, except
// while its request is outstanding (the close button hides then).
class BillingDialog : public OutsideClickDialog {
    Q_OBJECT
public:
    BillingDialog(QWidget* parent, const QString& icon, const QString& title, const QString& subtitle, int maxWidth);
    ~BillingDialog() override;

    QVBoxLayout* body() const { return _body; }
    QToolButton* closeButton() const { return _close; }

private:
    QVBoxLayout* _body;
    QToolButton* _close;
};
