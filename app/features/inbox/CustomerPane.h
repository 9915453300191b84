#pragma once
#include "features/inbox/InboxRules.h"

#include <QWidget>

class AvatarView;
class QLabel;
class QPushButton;
class FaceStack;
class QVBoxLayout;

// The customer behind the selected conversation: picture, name, phone, e-mail, lead stage,
// assignee with the "Assign" button, tags and internal notes. The wide layout shows one at the
// right; the narrow layout one in a sheet.
class CustomerPane : public QWidget {
    Q_OBJECT
public:
    explicit CustomerPane(QWidget* parent = nullptr);

    // No row: the prompt. Loading: a spinner. Else the row's customer (none: not known).
    void showCustomer(const inbox::Conversation* row, const std::optional<inbox::Customer>& customer, bool loading);

signals:
    void assignRequested();

private:
    QLabel* detailRow(QVBoxLayout* column, const QString& icon, const QString& label, const QString& name);

    FaceStack* _faces;
    AvatarView* _avatar;
    QLabel* _name;
    QLabel* _phone;
    QLabel* _email;
    QLabel* _stage;
    QLabel* _operator;
    QPushButton* _assign;
    QWidget* _tags;
    QLabel* _noTags;
    QLabel* _notes;
    std::optional<inbox::CustomerView> _shown;  // what the pane shows, when it shows a customer
    int _shownWidth = -1;                       // the width its values were cut to
};
