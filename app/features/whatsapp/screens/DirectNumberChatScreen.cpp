/*
 * A form page that sends a first WhatsApp message to a typed phone number that has no saved
 * contact. The user picks a dial code, types the number and the message (or fills the message from
 * a quick-starter chip), then presses send or Return in the number field. send() checks both
 * fields with phoneError and messageError, builds the full digit string with recipientDigits, and
 * awaits WhatsAppService::sendToNumber through Action::run while setSending keeps the button
 * disabled. After a success, if the page is still in the navigator, giveWay puts the returned
 * contact's chat in this page's place, or just removes the page when no contact uid comes back.
 */
#include "features/whatsapp/screens/DirectNumberChatScreen.h"

#include "core/messaging/WhatsAppModels.h"
#include "core/messaging/WhatsAppService.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/TitleBar.h"
#include "shared/controls/Tooltips.h"
#include "shared/page/Action.h"
#include "shared/page/Layouts.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/PushedPage.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Caps the form's width, both on the column widget and in scrollColumn.
constexpr int kMaxWidth = 520;

// Four lines high; Tab leaves it, as everywhere else on the page.
class MessageEdit : public QPlainTextEdit {
public:
    // The height is four lines of the font, plus the document margin at top and bottom, plus 12.
    // For example, a line spacing of 17 and a margin of 4 give 68 + 8 + 12 = 88 pixels.
    MessageEdit()
    {
        setTabChangesFocus(true);
        const QFontMetrics fm(font());
        setFixedHeight(4 * fm.lineSpacing() + 2 * int(document()->documentMargin()) + 12);
    }
};

}  // namespace

const QList<DirectNumberChatScreen::DialCode>& DirectNumberChatScreen::dialCodes()
{
    // This is a function-local static, built on the first call and shared afterwards. Each entry
    // pairs the label shown in the dial box with the value stored as that item's data, and send()
    // reads that value back as the prefix.
    static const QList<DialCode> codes{
        {QStringLiteral("🇮🇳 +91"), QStringLiteral("+91")},   {QStringLiteral("🇺🇸 +1"), QStringLiteral("+1")},
        {QStringLiteral("🇬🇧 +44"), QStringLiteral("+44")},   {QStringLiteral("🇦🇪 +971"), QStringLiteral("+971")},
        {QStringLiteral("🇸🇬 +65"), QStringLiteral("+65")},   {QStringLiteral("🇦🇺 +61"), QStringLiteral("+61")},
        {QStringLiteral("🇩🇪 +49"), QStringLiteral("+49")}};
    return codes;
}

const QStringList& DirectNumberChatScreen::quickStarters()
{
    // This order sets both the order of the chips and their object names, starter_0 to starter_3.
    static const QStringList starters{QStringLiteral("Hello! Thank you for reaching out to us."),
                                      QStringLiteral("Hi there! Following up on your recent inquiry."),
                                      QStringLiteral("Hello! Here is the pricing and product details you requested."),
                                      QStringLiteral("Hi! Let us know how we can assist you today.")};
    return starters;
}

QString DirectNumberChatScreen::recipientDigits(const QString& typed, const QString& dialCode)
{
    // A leading '+' means the digits are already international and are returned as they are. A
    // leading "00" means the first two digits are the international prefix, so they are dropped:
    // "0044…" keeps "44…". In every other case, the dial code's digits go in front.
    const QString trimmed = typed.trimmed();
    const QString digits = whatsapp::digitsOnly(trimmed);
    if (trimmed.startsWith(QLatin1Char('+')))
        return digits;
    if (trimmed.startsWith(QLatin1String("00")))
        return digits.mid(2);
    return whatsapp::digitsOnly(dialCode) + digits;
}

QString DirectNumberChatScreen::phoneError(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return QStringLiteral("Please enter phone number");
    // The count covers only what was typed, before any dial code is added. So a 10-digit local
    // number passes: 6 digits fail, 7 to 15 pass, and 16 fail.
    const qsizetype count = whatsapp::digitsOnly(typed).size();
    if (count < 7 || count > 15)
        return QStringLiteral("Valid digits (7-15)");
    return {};
}

QString DirectNumberChatScreen::messageError(const QString& typed)
{
    return typed.trimmed().isEmpty() ? QStringLiteral("Please enter message content") : QString();
}

DirectNumberChatScreen::DirectNumberChatScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DirectNumberChatScreen"));
    setProperty("page", true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* title = new TitleBar(QStringLiteral("Direct Number Chat"), true);
    page->addWidget(title);

    auto* column = new QWidget;
    column->setMaximumWidth(kMaxWidth);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("directHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 12, 14, 12);
    auto* zap = new QLabel;
    zap->setPixmap(Icons::pixmap(QStringLiteral("zap"), Palette::directHeaderInk, 26, devicePixelRatioF()));
    headerRow->addWidget(zap, 0, Qt::AlignTop);
    auto* headerTexts = new QVBoxLayout;
    headerTexts->addWidget(Labels::plain(QStringLiteral("Instant WhatsApp Communication"), QStringLiteral("subtitle")));
    headerTexts->addWidget(Labels::wrapped(
        QStringLiteral("Send a message directly to any phone number without saving them in CRM first.")));
    headerRow->addLayout(headerTexts, 1);
    col->addWidget(header);

    col->addSpacing(6);
    col->addWidget(Labels::plain(QStringLiteral("RECIPIENT PHONE NUMBER"), QStringLiteral("caption")));
    auto* numberRow = new QHBoxLayout;
    auto* dialCode = new ChoiceBox;
    _dialCode = dialCode;
    _dialCode->setObjectName(QStringLiteral("dialCode"));
    // send() gets the prefix from currentData(), not from the label.
    for (const DialCode& code : dialCodes())
        dialCode->addChoice(code.label, code.value);
    _dialCode->setMinimumHeight(44);
    numberRow->addWidget(_dialCode);
    _phone = new QLineEdit;
    _phone->setObjectName(QStringLiteral("phoneField"));
    _phone->setPlaceholderText(QStringLiteral("e.g. 9876543210"));
    // This is only a hint for input methods such as virtual keyboards; it does not restrict which
    // characters can be typed.
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _phone->setMinimumHeight(44);
    numberRow->addWidget(_phone, 1);
    col->addLayout(numberRow);
    // The label stays hidden until send() finds a problem, and send() hides it again once the
    // field is valid.
    _phoneError = Labels::plain(QString(), QStringLiteral("error"));
    _phoneError->setObjectName(QStringLiteral("phoneError"));
    _phoneError->hide();
    col->addWidget(_phoneError);

    col->addSpacing(6);
    col->addWidget(Labels::plain(QStringLiteral("INITIAL MESSAGE TEXT"), QStringLiteral("caption")));
    _message = new MessageEdit;
    _message->setObjectName(QStringLiteral("messageField"));
    _message->setPlaceholderText(QStringLiteral("Type your message or select a quick starter below..."));
    col->addWidget(_message);
    _messageError = Labels::plain(QString(), QStringLiteral("error"));
    _messageError->setObjectName(QStringLiteral("messageError"));
    _messageError->hide();
    col->addWidget(_messageError);

    // Quick starters wrap: two to a row keeps them readable at every width.
    auto* chips = new QGridLayout;
    // i / 2 and i % 2 put starters 0 and 1 on the first row and 2 and 3 on the second. The Ignored
    // policy lets the two columns share the width whatever the text's length, and the tooltip
    // carries the full text.
    for (int i = 0; i < quickStarters().size(); ++i) {
        const QString text = quickStarters()[i];
        auto* chip = new QPushButton;
        chip->setObjectName(QStringLiteral("starter_%1").arg(i));
        Tooltips::setPlain(chip, text);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("chip", true);
        chip->setMinimumWidth(60);
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        Mnemonics::setText(chip, text);
        chip->setProperty("starter", true);
        // The starter text is captured by value; a click replaces the message field's whole
        // content.
        connect(chip, &QPushButton::clicked, this, [this, text] { _message->setPlainText(text); });
        chips->addWidget(chip, i / 2, i % 2);
    }
    col->addLayout(chips);

    col->addSpacing(8);
    _send = new QPushButton;
    _send->setObjectName(QStringLiteral("sendButton"));
    _send->setProperty("primary", true);
    _send->setCursor(Qt::PointingHandCursor);
    _send->setIconSize(QSize(18, 18));
    _send->setProperty("directSend", true);
    connect(_send, &QPushButton::clicked, this, [this] { send(); });
    col->addWidget(_send);
    col->addStretch(1);
    // This call must come after _send is created; it gives the button its first label and icon.
    setSending(false);

    page->addWidget(Layouts::scrollColumn(column, kMaxWidth), 1);

    // Return in the number field sends, as the form's primary action.
    connect(_phone, &QLineEdit::returnPressed, this, [this] { send(); });
    // Tab goes from the dial code to the number to the message, and MessageEdit's
    // tab-changes-focus carries the chain on past the message.
    setTabOrder(_dialCode, _phone);
    setTabOrder(_phone, _message);
    PushedPage::leaveOnEscape(this);
}

void DirectNumberChatScreen::setSending(bool sending)
{
    // send() reads _isSending at its top, so while it is true a click or Return starts no second
    // send.
    _isSending = sending;
    _send->setEnabled(!sending);
    _send->setText(sending ? QStringLiteral("Delivering...") : QStringLiteral("Send WhatsApp Message"));
    _send->setIcon(sending ? QIcon() : Icons::icon(QStringLiteral("chevron-right"), Palette::onAccent, 18));
}

QCoro::Task<> DirectNumberChatScreen::send()
{
    if (_isSending)
        co_return;
    // Both fields are checked and both error labels updated before returning, so every problem
    // shows at once.
    const QString phoneProblem = phoneError(_phone->text());
    const QString messageProblem = messageError(_message->toPlainText());
    Labels::setText(_phoneError, phoneProblem);
    _phoneError->setVisible(!phoneProblem.isEmpty());
    Labels::setText(_messageError, messageProblem);
    _messageError->setVisible(!messageProblem.isEmpty());
    if (!phoneProblem.isEmpty() || !messageProblem.isEmpty())
        co_return;

    // recipientDigits trims the number itself; the message is trimmed here before it is sent.
    const QString number = recipientDigits(_phone->text(), _dialCode->currentData().toString());
    const QString message = _message->toPlainText().trimmed();
    setSending(true);
    // A QPointer is used because the navigator can be destroyed during the co_await; it is checked
    // again afterwards.
    const QPointer<Navigator> nav = Navigator::of(this);
    // The success bar belongs to the window: it stays while this page gives way to the chat.
    // A page covered by another still ends its send.
    Action::Steps steps{.successText = QStringLiteral("WhatsApp message delivered successfully!"),
                        .errorFallback = QStringLiteral("Failed to send WhatsApp message."),
                        .reload = [this] { setSending(false); },
                        .reloadOnFailure = true,
                        .successBarOn = nav};
    // An empty optional means the send failed, and the function stops there.
    const std::optional<WhatsAppDirectSend> sent =
        co_await Action::run(this, WhatsAppService::sendToNumber(number, message), std::move(steps));
    // A page left meanwhile opens nothing.
    if (!sent || !nav || nav->indexOf(this) < 0)
        co_return;
    const QString contactUid = sent->contactUid;
    // An empty contact uid just removes this page. Otherwise the chat opens with the uid, the
    // title "Direct: +" followed by the digits, the digits, and true.
    giveWay(nav, contactUid.isEmpty() ? nullptr
                                      : Routes::create(Routes::name::whatsAppChat,
                                                       Routes::whatsAppChatArgs(contactUid, QStringLiteral("Direct: +") + number,
                                                                                number, true)));
}

void DirectNumberChatScreen::giveWay(Navigator* nav, QWidget* next)
{
    // When this page is on top, replace swaps `next` in, or pop removes the page when there is no
    // `next`.
    if (nav->currentWidget() == this) {
        if (next)
            nav->replace(next);
        else
            nav->pop();
        return;
    }
    // Under a page opened meanwhile: that page stays on top, this one's place goes to `next`.
    if (next)
        nav->insertWidget(nav->indexOf(this), next);
    nav->removeWidget(this);
    hide();
    // deleteLater defers the deletion, because this call runs inside the page's own send()
    // coroutine.
    deleteLater();
}
