/*
 * Shows the active WhatsApp number's click-to-chat link and its QR picture, with an editable
 * greeting. `load` fetches the details, fills the greeting without triggering a rebuild, then
 * shows either the empty state or the content. After that, each greeting edit rebuilds the link
 * and QR address locally through `recalculateLink` and `showLinks`. The image loader's signals
 * hide the spinner once the current picture arrives or fails. Copy and share put the link or
 * picture address on the clipboard.
 */
#include "features/whatsapp/screens/WhatsAppQrScreen.h"

#include "core/messaging/WhatsAppModels.h"
#include "core/messaging/WhatsAppService.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/StatePanels.h"
#include "shared/media/ImageLoader.h"
#include "shared/page/Layouts.h"
#include "shared/platform/Clipboard.h"
#include "ui/theme/AppTheme.h"

#include <QToolButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The frame around the picture is this plus 16, which leaves 8 pixels of margin on each side.
constexpr int kPictureSide = 220;

// `look` picks the button's fill in the theme: "link" or "share".
QPushButton* colouredButton(const QString& objectName, const QString& text, const QString& icon, const QString& look)
{
    // The text is escaped so any '&' in it is shown literally rather than taken as a shortcut
    // mark.
    auto* button = new QPushButton(Icons::icon(icon, Palette::onAccent, 16), Mnemonics::escaped(text));
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("qrAction", look);
    return button;
}

}  // namespace

WhatsAppQrScreen::WhatsAppQrScreen(QWidget* parent) : DataPage(QStringLiteral("WhatsApp QR Code & Link"), true, parent)
{
    setObjectName(QStringLiteral("WhatsAppQrScreen"));
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));
    errorPanel()->setIcon(QStringLiteral("qr"));
    errorPanel()->setTitle(QStringLiteral("Could not load WhatsApp QR code"));
    setEmptyState(QStringLiteral("cloud-off"), QStringLiteral("WhatsApp Number Not Configured"),
                  QStringLiteral("Connect and select a Meta WhatsApp Business phone number in WhatsApp Setup to "
                                 "generate your live QR code and click-to-chat link."),
                  QStringLiteral("Check Again"), [this] { reload(); });
    emptyPanel()->actionButton()->setObjectName(QStringLiteral("checkAgainButton"));
    setContent(buildMain());
    // The first fetch starts as soon as the page is built. Later ones come from refresh and "Check
    // Again".
    reload();
}

QString WhatsAppQrScreen::clickToChatOrigin()
{
    return QStringLiteral(CORVANI_CLICK_TO_CHAT_ORIGIN);
}

QString WhatsAppQrScreen::qrImageOrigin()
{
    return QStringLiteral(CORVANI_QR_IMAGE_ORIGIN);
}

QString WhatsAppQrScreen::encodeComponent(const QString& text)
{
    // Percent-encodes everything except letters, digits, "-._~" and "!~*'()". For example, "Hi
    // there & more" becomes "Hi%20there%20%26%20more".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!~*'()"));
}

// For digits "123" and greeting " Hi ", gives the origin followed by "/123?text=Hi". A blank or
// all-space greeting leaves out the query.
QString WhatsAppQrScreen::clickToChatLink(const QString& digits, const QString& greeting)
{
    QString link = clickToChatOrigin() + QLatin1Char('/') + digits;
    const QString g = greeting.trimmed();
    if (!g.isEmpty())
        link += QStringLiteral("?text=") + encodeComponent(g);
    return link;
}

QString WhatsAppQrScreen::qrImageAddress(const QString& link)
{
    // The whole link is encoded as one value, so its "?" and "=" become %3F and %3D and cannot
    // break the picture address's own query.
    return qrImageOrigin() + QStringLiteral("/v1/create-qr-code/?size=300x300&data=") + encodeComponent(link);
}

QWidget* WhatsAppQrScreen::buildMain()
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("qrMain"));
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(12);

    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* c = new QVBoxLayout(card);
    c->setContentsMargins(16, 16, 16, 16);
    c->setSpacing(8);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("qrFrame"));
    frame->setFixedSize(kPictureSide + 16, kPictureSide + 16);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(8, 8, 8, 8);
    _picture = new NetworkImageLabel(QSize(kPictureSide, kPictureSide));
    _picture->setObjectName(QStringLiteral("qrPicture"));
    _picture->setPlaceholder(Icons::pixmap(QStringLiteral("qr"), Palette::mutedLight, 96, devicePixelRatioF()));
    frameLayout->addWidget(_picture);
    _pictureSpinner = new Spinner(24, 3, Palette::accent, frame);
    _pictureSpinner->setObjectName(QStringLiteral("qrSpinner"));
    // Centres the 24-pixel spinner over the 236-pixel frame at (106, 106).
    _pictureSpinner->move((frame->width() - 24) / 2, (frame->height() - 24) / 2);
    _pictureSpinner->hide();
    // The loader reports every picture it fetches. Only the current address hides the spinner, so
    // a stale address finishing late is ignored.
    const auto settle = [this](const QString& url) {
        if (url == _qrImageUrl)
            _pictureSpinner->hide();
    };
    connect(ImageLoader::instance(), &ImageLoader::loaded, this, settle);
    connect(ImageLoader::instance(), &ImageLoader::failed, this, settle);
    c->addWidget(frame, 0, Qt::AlignHCenter);

    auto* numberRow = new QHBoxLayout;
    numberRow->addStretch(1);
    auto* phoneIcon = new QLabel;
    phoneIcon->setPixmap(Icons::pixmap(QStringLiteral("phone"), Palette::accent, 18, devicePixelRatioF()));
    numberRow->addWidget(phoneIcon);
    _numberLabel = Labels::plain(QString(), QStringLiteral("value"));
    _numberLabel->setObjectName(QStringLiteral("qrNumber"));
    numberRow->addWidget(_numberLabel);
    numberRow->addStretch(1);
    c->addLayout(numberRow);
    QLabel* scan = Labels::plain(QStringLiteral("Scan to start instant WhatsApp conversation"), QStringLiteral("muted"));
    scan->setAlignment(Qt::AlignCenter);
    c->addWidget(scan);
    v->addWidget(card);

    v->addWidget(Labels::plain(QStringLiteral("PREFILLED GREETING MESSAGE"), QStringLiteral("caption")));
    _greeting = new CorvaniTextArea(QStringLiteral("greetingField"),
                                    QStringLiteral("e.g. Hello, I want to inquire about your services."), 2);
    // Programmatic fills set `_settingGreeting`, so only the user's edits rebuild the link.
    connect(_greeting->edit(), &QPlainTextEdit::textChanged, this, [this] {
        if (!_settingGreeting)
            recalculateLink();
    });
    v->addWidget(_greeting);

    auto* linkBox = new QFrame;
    linkBox->setProperty("card", true);
    auto* l = new QVBoxLayout(linkBox);
    l->setContentsMargins(12, 10, 12, 10);
    l->addWidget(Labels::plain(QStringLiteral("Direct WhatsApp Link"), QStringLiteral("value")));
    _linkLabel = Labels::wrapped(QString());
    _linkLabel->setObjectName(QStringLiteral("qrLink"));
    _linkLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    _linkLabel->setFont(mono);
    // Caps the link at two monospace lines plus 4 pixels, so a long greeting cannot grow the box
    // without end.
    _linkLabel->setMaximumHeight(2 * QFontMetrics(mono).lineSpacing() + 4);
    l->addWidget(_linkLabel);
    v->addWidget(linkBox);

    auto* buttons = new QHBoxLayout;
    QPushButton* copy = colouredButton(QStringLiteral("copyLinkButton"), QStringLiteral("Copy Link"), QStringLiteral("copy"), QStringLiteral("link"));
    connect(copy, &QPushButton::clicked, this, [this] { copyToClipboard(_whatsappLink, QStringLiteral("WhatsApp Link")); });
    QPushButton* share = colouredButton(QStringLiteral("shareQrButton"), QStringLiteral("Share QR"), QStringLiteral("send"), QStringLiteral("share"));
    connect(share, &QPushButton::clicked, this, [this] { copyToClipboard(_qrImageUrl, QStringLiteral("QR Code URL")); });
    buttons->addWidget(copy, 1);
    buttons->addWidget(share, 1);
    v->addLayout(buttons);
    v->addStretch(1);
    return Layouts::scrollColumn(column, 480);
}

QCoro::Task<> WhatsAppQrScreen::load()
{
    // The ticket is taken before showing the spinner, so any older fetch still in flight is
    // superseded.
    const LatestGuard::Ticket ticket = loads().next();
    showLoading();
    const Result<WhatsAppQrDetails> reply = co_await WhatsAppService::fetchQrDetails();
    if (!ticket)
        co_return;
    if (!reply) {
        // Clearing these on error makes the copy buttons do nothing and stops greeting edits from
        // rebuilding a link.
        _phoneDigits.reset();
        _whatsappLink.clear();
        _qrImageUrl.clear();
        showError(reply.message());
        co_return;
    }
    const WhatsAppQrDetails& qr = reply.value();
    const QString digits = qr.phoneDigits;
    const QString greeting = qr.greeting;
    // The greeting is filled even when no number is configured, and the guard keeps this fill from
    // calling `recalculateLink`.
    _settingGreeting = true;
    _greeting->setText(greeting);
    _settingGreeting = false;
    if (!qr.configured || digits.isEmpty()) {
        _phoneDigits.reset();
        _whatsappLink.clear();
        _qrImageUrl.clear();
        showEmpty();
        co_return;
    }
    _phoneDigits = digits;
    // A link from the service wins; otherwise one is built from the digits and greeting.
    _whatsappLink = qr.deepLink.isEmpty() ? clickToChatLink(digits, greeting) : qr.deepLink;
    // Only a web address with a host is a picture to fetch; anything else counts as absent.
    _qrImageUrl = ImageLoader::isFetchable(qr.qrCodeUrl) ? qr.qrCodeUrl : qrImageAddress(_whatsappLink);
    Labels::setText(_numberLabel, QStringLiteral("+") + digits);
    showLinks();
    showContent();
}

void WhatsAppQrScreen::recalculateLink()
{
    if (!_phoneDigits || _phoneDigits->isEmpty())
        return;
    // Runs only once a number is known. In the empty or error state, greeting edits change
    // nothing.
    _whatsappLink = clickToChatLink(*_phoneDigits, _greeting->text());
    _qrImageUrl = qrImageAddress(_whatsappLink);
    showLinks();
}

void WhatsAppQrScreen::showLinks()
{
    Labels::setText(_linkLabel, _whatsappLink);
    _picture->setUrl(_qrImageUrl);
    // The spinner shows only while the picture has no image yet and the loader is still fetching
    // this exact address.
    _pictureSpinner->setVisible(!_picture->showsImage() && ImageLoader::instance()->isLoading(_qrImageUrl));
}

void WhatsAppQrScreen::copyToClipboard(const QString& text, const QString& label)
{
    // An empty text copies nothing and shows no message. The confirmation stays up for 2000 ms.
    if (text.isEmpty())
        return;
    Clipboard::setText(text);
    MessageBar::show(this, label + QStringLiteral(" copied to clipboard!"), MessageBar::Tone::confirm, 2000);
}
