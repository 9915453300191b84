#pragma once
// The click-to-chat link and QR code of the workspace's active WhatsApp number, with a
// greeting the customer finds already typed.
#include "shared/page/DataPage.h"

#include <optional>

class CorvaniTextArea;
class NetworkImageLabel;
class QLabel;
class QPlainTextEdit;
class Spinner;

class WhatsAppQrScreen : public DataPage {
    Q_OBJECT
public:
    explicit WhatsAppQrScreen(QWidget* parent = nullptr);

    std::optional<QString> phoneDigits() const { return _phoneDigits; }
    QString whatsappLink() const { return _whatsappLink; }
    QString qrImageUrl() const { return _qrImageUrl; }

    // The build settings of the two outside services (set at configure time): where
    // click-to-chat links point, and the service that renders a QR picture.
    static QString clickToChatOrigin();
    static QString qrImageOrigin();
    // The link forms: the greeting is trimmed and left out when empty.
    static QString clickToChatLink(const QString& digits, const QString& greeting);
    static QString qrImageAddress(const QString& link);
    // Encoding as a URI component: letters, digits and - _ . ! ~ * ' ( ) stay as they are.
    static QString encodeComponent(const QString& text);

    void copyToClipboard(const QString& text, const QString& label);

protected:
    QCoro::Task<> load() override;

private:
    QWidget* buildMain();
    void recalculateLink();
    void showLinks();

    std::optional<QString> _phoneDigits;
    QString _whatsappLink;
    QString _qrImageUrl;

    NetworkImageLabel* _picture = nullptr;
    Spinner* _pictureSpinner = nullptr;
    QLabel* _numberLabel = nullptr;
    CorvaniTextArea* _greeting = nullptr;
    QLabel* _linkLabel = nullptr;
    bool _settingGreeting = false;
};
