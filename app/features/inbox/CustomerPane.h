#pragma once
#include "core/json/Json.h"

#include <QWidget>

class AvatarView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The customer behind the selected conversation: picture, name, phone, e-mail, lead stage,
// assignee with the "Assign" button, tags and internal notes. The wide layout shows one at the
// right; the narrow layout one in a sheet.
class CustomerPane : public QWidget {
    Q_OBJECT
public:
    explicit CustomerPane(QWidget* parent = nullptr);

    // No row: the prompt. Loading: a spinner. Else the row's customer from `context` (null: none).
    void showCustomer(const Json* row, const Json& context, bool loading);

signals:
    void assignRequested();

private:
    QLabel* detailRow(QVBoxLayout* column, const QString& icon, const QString& label, const QString& name);

    QStackedWidget* _faces;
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
};
