#pragma once
// A first WhatsApp message to any number, without a CRM contact: the service answers with the
// contact it keeps for the number, and the page turns into that contact's chat.
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class Navigator;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class DirectNumberChatScreen : public QWidget {
    Q_OBJECT
public:
    explicit DirectNumberChatScreen(QWidget* parent = nullptr);

    struct DialCode {
        QString label;
        QString value;
    };
    static const QList<DialCode>& dialCodes();
    static const QStringList& quickStarters();

    // What the number field and the dial code send: digits only. A number typed with "+" or
    // "00" carries its own country code, so the selected one is not put in front.
    static QString recipientDigits(const QString& typed, const QString& dialCode);
    // The field messages, empty when the field is fine.
    static QString phoneError(const QString& typed);
    static QString messageError(const QString& typed);

    QCoro::Task<> send();
    bool isSending() const { return _isSending; }

private:
    void setSending(bool sending);
    // This page gives way to `next`, or to the page under it when there is none.
    void giveWay(Navigator* nav, QWidget* next);

    QComboBox* _dialCode;
    QLineEdit* _phone;
    QLabel* _phoneError;
    QPlainTextEdit* _message;
    QLabel* _messageError;
    QPushButton* _send;
    bool _isSending = false;
};
