#pragma once
#include "shared/dialogs/Sheets.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The create dialog; its values live only while it is open.
class CreateLeadDialog : public FormDialog {
    Q_OBJECT
public:
    explicit CreateLeadDialog(QWidget* parent);

signals:
    void created();

private:
    QLineEdit* _title;
    QLineEdit* _contactName;
    QLineEdit* _phone;
    QLineEdit* _value;
    QComboBox* _priority;
    QComboBox* _stage;
    QComboBox* _source;
    QPlainTextEdit* _notes;
};
