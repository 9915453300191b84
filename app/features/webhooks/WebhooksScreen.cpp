/*
 * The webhook page: three counters, the endpoint card with copy, test ping and a masked signing
 * secret, filter chips, and a card list of deliveries. Deliveries live in a DeliveryModel that
 * DeliveryFilterModel filters for a RecordList drawn by DeliveryDelegate; the filter and the
 * delegate both ask lookAt, which reads _retriesInFlight live. Any change to the records or to
 * that set must be followed by redraw(), which recounts, relabels the Failed chip, refilters and
 * starts or stops the spinner clock. Payload inspection and retry come from the delegate's buttons
 * or the keys Return and R, and test pings go through a FormDialog.
 */
#include "features/webhooks/WebhooksScreen.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/webhooks/WebhooksRepository.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Chips.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Mnemonics.h"
#include "shared/page/Action.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/platform/Clipboard.h"
#include "shared/controls/Painting.h"
#include "shared/controls/Tooltips.h"
#include "ui/theme/AppTheme.h"

#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A rounded panel on a light tint of its colour, with a border of the same colour.
class TintedPanel : public QWidget {
public:
    // The colour stays opaque here; paintEvent derives the translucent tints from it.
    TintedPanel(const QColor& colour, QWidget* parent = nullptr) : QWidget(parent), _colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = _colour, border = _colour;
        // The fill takes 8% of the colour and the border 20%, both over whatever lies behind the
        // panel.
        fill.setAlphaF(0.08);
        border.setAlphaF(0.20);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // A half-pixel inset puts the 1-pixel antialiased border on pixel centres, so the widget's
        // edge does not clip it.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QColor _colour;
};

QLabel* iconLabel(const QString& name, const QColor& colour, int size = 18)
{
    auto* label = new QLabel;
    label->setPixmap(Icons::pixmap(name, colour, size, 2.0));
    // The label is fixed at `size` and scales its pixmap to fit that square.
    label->setFixedSize(size, size);
    label->setScaledContents(true);
    return label;
}

QFont monospace(int pixelSize = 13)
{
    // The platform's fixed-width font, sized in pixels rather than points.
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(pixelSize);
    return f;
}

// One counter: label and icon in the colour, the count large below.
QWidget* kpiCard(const QString& label, const QString& icon, Palette::ToneName tone, QLabel*& value, const QString& name)
{
    // One tone colours the panel, the icon, and (through the "tone" property) both labels.
    const QColor colour = Palette::tone(tone).text;
    auto* card = new TintedPanel(colour);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(iconLabel(icon, colour, 16));
    QLabel* caption = Labels::plain(label, QStringLiteral("smallBold"));
    caption->setProperty("tone", Palette::toneKey(tone));
    head->addWidget(caption, 1);
    column->addLayout(head);
    // `value` receives the figure label so redraw() can set the count later; it starts at "0".
    value = Labels::plain(QStringLiteral("0"), QStringLiteral("figure"));
    value->setObjectName(name);
    value->setProperty("tone", Palette::toneKey(tone));
    column->addWidget(value);
    return card;
}

QToolButton* toolButton(const QString& icon, const QString& tooltip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(Icons::icon(icon, Palette::muted, 18));
    Tooltips::setPlain(button, tooltip);
    // The accessible name is the tooltip text, so the icon-only button is announced by what it
    // does.
    setCappedAccessibleName(button, tooltip);
    // StrongFocus lets the button be reached by Tab as well as by click.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* textButton(const QString& text, const QString& tooltip, const QString& name)
{
    auto* button = new QPushButton(Mnemonics::escaped(text));
    button->setObjectName(name);
    Tooltips::setPlain(button, tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A dark, read-only block of monospace text shown exactly as received, up to the bound of a
// multi-line field (megabytes would freeze the window while they are laid out), in the kit's
// text area, whose tuning opens a long payload at once. Its text is set by the caller once the
// block sits in its dialog: each move to a new parent takes the style's font again, and a text
// already there would be laid out again whole each time.
CorvaniTextArea* codeBlock(const QString& name, int lines)
{
    auto* area = new CorvaniTextArea(name, {}, lines);
    QPlainTextEdit* block = area->edit();
    block->setReadOnly(true);
    area->setTextFont(monospace(12));
    // Wrapping at the widget's width keeps long payload lines from needing a horizontal scrollbar.
    block->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    block->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The "box" property is a style hook that gives the block the code tone.
    block->setProperty("box", Palette::toneKey(Palette::ToneName::code));
    return area;
}

// The ping's outcome, applied only while both the page and its dialog are still there.
QCoro::Task<bool> sendPing(WebhooksScreen* page, FormDialog* dialog, QString address)
{
    const QString target = address.trimmed();
    // Only spaces or nothing: no request is sent and false is returned.
    if (target.isEmpty())
        co_return false;  // nothing to send
    Action::Steps steps;
    // Tracking the dialog ties the request to it, so its outcome is applied only while the dialog
    // lives.
    steps.tracked = dialog;
    steps.showSuccess = false;  // the bar names the latency
    // Errors appear in the dialog's submit row rather than on the page, where the address can be
    // corrected.
    steps.onError = [dialog](const QString& message) { dialog->submitRow()->setError(message); };
    const std::optional<std::optional<qint64>> latency =
        co_await Action::run(page, WebhooksRepository::ping(target), std::move(steps));
    // No value means the ping failed or its outcome was dropped, so nothing is announced.
    if (!latency)
        co_return false;
    // The outer optional is success and the inner one is the latency. For example, 42 gives "Test
    // ping succeeded (42ms latency).", while no reported latency gives the plain sentence.
    MessageBar::show(page, *latency ? QStringLiteral("Test ping succeeded (%1ms latency).").arg(**latency)
                                    : QStringLiteral("Test ping succeeded."),
                     MessageBar::Tone::confirm);
    co_return true;
}

}  // namespace

// Both lambdas call lookAt, so filtering and painting see the current in-flight set. The filter
// reads _filter each time the proxy re-runs, which is why setFilter stores it before refiltering.
WebhooksScreen::WebhooksScreen(QWidget* parent)
    : DataPage(QStringLiteral("Webhook Deliveries & Logs"), true, parent), _model(new DeliveryModel(this)),
      _filtered(new DeliveryFilterModel(
          _model, [this](int row) { return passes(lookAt(row), _filter); }, this)),
      _delegate(new DeliveryDelegate(_model, [this](int row) { return lookAt(row); })),
      _spinnerClock(new QTimer(this))
{
    setObjectName(QStringLiteral("WebhooksScreen"));
    _model->setSummary([](const WebhookDelivery& d) { return d.event; });
    QToolButton* ping = titleBar()->addAction(QStringLiteral("zap"), QStringLiteral("Send Test Ping"),
                                              [this] { _openTestPingDialog(); });
    ping->setObjectName(QStringLiteral("pingAction"));
    setRefreshable(true);
    errorPanel()->setTitle(QStringLiteral("Unable to Load Webhooks"));

    // Each 60 ms tick turns the spinners 24 degrees, a full turn every 15 ticks (900 ms).
    _spinnerClock->setInterval(60);
    connect(_spinnerClock, &QTimer::timeout, this, [this] {
        // The angle is a function-local static, so it survives between ticks and is one value for
        // every instance of this page.
        static int angle = 0;
        angle = (angle + 24) % 360;
        _delegate->setSpinnerAngle(angle);
        // Only the card viewport repaints; the spinner angle changes no model data, so no model
        // signal is raised.
        if (_list)
            _list->cardView()->viewport()->update();
    });
    // The content must exist before reload(), because load() clears and refills its labels.
    setContent(buildContent());
    reload();
}

DeliveryLook WebhooksScreen::lookAt(int row) const { return lookOf(_model->at(row), _retriesInFlight); }

QWidget* WebhooksScreen::buildContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("webhooksContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 0);
    column->setSpacing(12);

    auto* counters = new QHBoxLayout;
    counters->setSpacing(12);
    // kpiCard writes the figure labels into _total, _successful and _failed, which redraw()
    // updates.
    counters->addWidget(kpiCard(QStringLiteral("Total Events"), QStringLiteral("webhook"), Palette::ToneName::accent, _total,
                                QStringLiteral("kpiTotal")), 1);
    counters->addWidget(kpiCard(QStringLiteral("Successful"), QStringLiteral("check-circle"), Palette::ToneName::confirm,
                                _successful, QStringLiteral("kpiSuccessful")), 1);
    counters->addWidget(kpiCard(QStringLiteral("Failed"), QStringLiteral("alert"), Palette::ToneName::failure, _failed,
                                QStringLiteral("kpiFailed")), 1);
    column->addLayout(counters);

    // The endpoint card.
    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 12, 16, 14);
    cardColumn->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(iconLabel(QStringLiteral("webhook"), Palette::accent));
    head->addWidget(Labels::plain(QStringLiteral("Inbound Webhook Endpoint URL"), QStringLiteral("subtitle")), 1);
    QPushButton* testPing = textButton(QStringLiteral("Test Ping"), QStringLiteral("Send Test Ping"),
                                       QStringLiteral("testPingButton"));
    connect(testPing, &QPushButton::clicked, this, [this] { _openTestPingDialog(); });
    head->addWidget(testPing);
    cardColumn->addLayout(head);

    auto* urlRow = new QHBoxLayout;
    urlRow->setSpacing(6);
    _endpointLabel = Labels::plain({});
    _endpointLabel->setObjectName(QStringLiteral("endpointLabel"));
    _endpointLabel->setFont(monospace());
    _endpointLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _endpointLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    urlRow->addWidget(_endpointLabel, 1);
    QPushButton* copyUrl = textButton(QStringLiteral("Copy"), QStringLiteral("Copy URL"), QStringLiteral("copyUrlButton"));
    // The URL goes to the clipboard as plain text; only the secret below takes the sensitive path.
    connect(copyUrl, &QPushButton::clicked, this, [this] { _copy(_endpoint, QStringLiteral("Webhook URL"), false); });
    urlRow->addWidget(copyUrl);
    cardColumn->addLayout(urlRow);

    cardColumn->addWidget(Labels::plain(QStringLiteral("Webhook Signing Secret (HMAC-SHA256)"), QStringLiteral("caption")));
    auto* secretBox = new QFrame;
    secretBox->setObjectName(QStringLiteral("secretBox"));
    secretBox->setProperty("panel", true);
    auto* secretRow = new QHBoxLayout(secretBox);
    secretRow->setContentsMargins(12, 4, 6, 4);
    secretRow->setSpacing(4);
    // The secret starts masked, and _revealed decides what showSecret() puts here after each load.
    _secretLabel = Labels::plain(maskedSecret());
    _secretLabel->setObjectName(QStringLiteral("secretLabel"));
    _secretLabel->setFont(monospace());
    _secretLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    secretRow->addWidget(_secretLabel, 1);
    _revealButton = toolButton(QStringLiteral("eye"), QStringLiteral("Show secret"), QStringLiteral("revealSecretButton"));
    connect(_revealButton, &QToolButton::clicked, this, [this] {
        // A toggle: showSecret() then refreshes the text, the icon, the tooltip and the accessible
        // name together.
        _revealed = !_revealed;
        showSecret();
    });
    secretRow->addWidget(_revealButton);
    QPushButton* copySecret = textButton(QStringLiteral("Copy"), QStringLiteral("Copy Signing Secret"),
                                         QStringLiteral("copySecretButton"));
    connect(copySecret, &QPushButton::clicked, this, [this] { _copy(_secret, QStringLiteral("Signing Secret"), true); });
    secretRow->addWidget(copySecret);
    cardColumn->addWidget(secretBox);
    column->addWidget(card);

    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(Labels::plain(QStringLiteral("RECENT EVENT DELIVERIES"), QStringLiteral("caption")));
    captionRow->addStretch(1);
    _chips = new ChipGroup(ChipGroup::Mode::choice);
    _chips->setObjectName(QStringLiteral("deliveryFilter"));
    _chips->setChips({{QStringLiteral("all"), QStringLiteral("All")},
                      {QStringLiteral("failed"), QStringLiteral("Failed (0)")},
                      {QStringLiteral("success"), QStringLiteral("Success")}});
    // The chips' selected tints say what they filter.
    _chips->chip(QStringLiteral("failed"))->setProperty("chipTone", Palette::toneKey(Palette::ToneName::failure));
    _chips->chip(QStringLiteral("success"))->setProperty("chipTone", Palette::toneKey(Palette::ToneName::success));
    connect(_chips, &ChipGroup::selectionChanged, this, [this] {
        // In choice mode, at most one key is selected; with none, value(0) is empty and the filter
        // falls back to all.
        const QString key = _chips->selectedKeys().value(0);
        setFilter(key == QLatin1String("failed")    ? DeliveryFilter::failed
                  : key == QLatin1String("success") ? DeliveryFilter::success
                                                    : DeliveryFilter::all);
    });
    // Room for the three chips on one line beside the caption, "Failed (n)" growing included.
    int chipsWidth = 24;
    for (const QString& key : _chips->keys())
        chipsWidth += _chips->chip(key)->sizeHint().width() + 8;
    // The minimum width adds 24, plus each chip's hint width and 8, plus five zeros' width for the
    // Failed count to grow. For chips 50, 80 and 70 wide, that gives 24 + 58 + 88 + 78 = 248, plus
    // "00000".
    _chips->setMinimumWidth(chipsWidth + _chips->chip(QStringLiteral("failed"))->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    captionRow->addWidget(_chips);
    column->addLayout(captionRow);

    // The list shows the proxy, so its rows are filtered rows. The delegate's signals carry source
    // rows, which the handlers below index into _model.
    _list = new RecordList(_filtered, _delegate);
    _list->setObjectName(QStringLiteral("deliveryList"));
    _list->setCardsOnly(true);
    // Keyboard actions on cards are handled in eventFilter.
    _list->cardView()->installEventFilter(this);
    connect(_delegate, &DeliveryDelegate::payloadClicked, this, &WebhooksScreen::_inspectPayload);
    connect(_delegate, &DeliveryDelegate::retryClicked, this, &WebhooksScreen::_retryDelivery);

    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(iconLabel(QStringLiteral("check-circle"), Palette::mutedLight, 40), 0, Qt::AlignHCenter);
    _emptyLine = Labels::plain(QStringLiteral("No webhook deliveries found."), QStringLiteral("muted"));
    _emptyLine->setObjectName(QStringLiteral("deliveriesEmpty"));
    _emptyLine->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(_emptyLine);
    emptyColumn->addStretch(2);

    // Page 0 is the list and page 1 the empty state; setFilter chooses between them.
    _listStack = new QStackedWidget;
    _listStack->addWidget(_list);
    _listStack->addWidget(empty);
    column->addWidget(_listStack, 1);
    return content;
}

QCoro::Task<> WebhooksScreen::load()
{
    // A failed load leaves no secret behind; a newer one refills everything.
    _endpoint.clear();
    _secret.clear();
    _model->clear();
    _endpointLabel->clear();
    // The label shows either the mask or the now-empty secret, depending on _revealed, which
    // survives reloads.
    showSecret();
    co_await runLoad<WebhooksOverview>(WebhooksRepository::overview(), [this](WebhooksOverview&& overview) {
        _applyOverview(std::move(overview));
        return true;  // the endpoint card shows even without deliveries
    });
}

void WebhooksScreen::_applyOverview(WebhooksOverview&& overview)
{
    _endpoint = std::move(overview.endpoint);
    _secret = std::move(overview.secret);
    // The records are replaced before redraw(), so the counts and filter see the new log.
    _model->setRecords(std::move(overview.deliveries));
    Labels::setText(_endpointLabel, _endpoint);
    showSecret();
    redraw();
}

void WebhooksScreen::showSecret()
{
    Labels::setText(_secretLabel, _revealed ? _secret : maskedSecret());
    _revealButton->setIcon(Icons::icon(_revealed ? QStringLiteral("eye-off") : QStringLiteral("eye"), Palette::muted, 18));
    const QString tip = _revealed ? QStringLiteral("Hide secret") : QStringLiteral("Show secret");
    Tooltips::setPlain(_revealButton, tip);
    setCappedAccessibleName(_revealButton, tip);
}

void WebhooksScreen::setFilter(DeliveryFilter filter)
{
    _filter = filter;
    // A single invalidate, so switching chips over a large log costs one layout change.
    _filtered->refilter();
    _emptyLine->setText(filter == DeliveryFilter::failed ? QStringLiteral("No failed webhook deliveries!")
                                                         : QStringLiteral("No webhook deliveries found."));
    // rowCount is read after refiltering, so the empty state matches the chip just chosen.
    _listStack->setCurrentIndex(_filtered->rowCount() > 0 ? 0 : 1);
}

void WebhooksScreen::redraw()
{
    // The counters cover every record, whichever chip is selected.
    const WebhookCounters counters = countDeliveries(_model->records(), _retriesInFlight);
    Labels::setText(_total, QString::number(counters.total));
    Labels::setText(_successful, QString::number(counters.successful));
    Labels::setText(_failed, QString::number(counters.failed));
    _chips->setLabel(QStringLiteral("failed"), QStringLiteral("Failed (%1)").arg(counters.failed));
    // The filter is reapplied because a retry in flight or a reload can change what passes and
    // whether the list is empty.
    setFilter(_filter);
    // The clock runs only while a retry is in flight or a row says RETRYING, so an idle page does
    // not repaint every 60 ms.
    const bool spinning = !_retriesInFlight.isEmpty()
        || _model->find([](const WebhookDelivery& d) { return d.word == QLatin1String("RETRYING"); }) >= 0;
    if (spinning && !_spinnerClock->isActive())
        _spinnerClock->start();
    else if (!spinning)
        _spinnerClock->stop();
}

void WebhooksScreen::_copy(const QString& text, const QString& label, bool sensitive)
{
    if (sensitive)
        Clipboard::setSensitiveText(text);
    else
        Clipboard::setText(text);
    MessageBar::show(this, label + QStringLiteral(" copied!"), MessageBar::Tone::confirm);
}

bool WebhooksScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The card's buttons by keyboard: Return opens the payload, R retries. A click on a card
    // does nothing but select it; its buttons are where the mouse acts.
    if (_list && watched == _list->cardView() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = _list->currentRow();
        // currentRow is a proxy row and is mapped to its source row, because both handlers index
        // _model.
        const int source = row >= 0 ? _filtered->mapToSource(_filtered->index(row, 0)).row() : -1;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && source >= 0) {
            _inspectPayload(source);
            return true;
        }
        // Only a bare R retries; R with Shift, Ctrl or any other modifier passes through.
        if (key->key() == Qt::Key_R && key->modifiers() == Qt::NoModifier && source >= 0) {
            _retryDelivery(source);
            return true;
        }
    }
    return DataPage::eventFilter(watched, event);
}

void WebhooksScreen::_retryDelivery(int row)
{
    // Checking offersRetry makes R on a green card or a card already retrying do nothing, just
    // like the hidden button.
    if (row < 0 || row >= _model->size() || !lookAt(row).offersRetry)
        return;
    // The returned task is not awaited; the coroutine carries on by itself.
    retry(_model->at(row).idText);
}

QCoro::Task<> WebhooksScreen::retry(QString id)
{
    // The id is marked before the request, so the card turns to a spinner and loses its retry
    // button at once.
    _retriesInFlight.insert(id);
    redraw();
    Action::Steps steps;
    steps.showSuccess = false;  // the bar says what the service scheduled, below
    // The id leaves the in-flight set once the request settles, whether it succeeded or not.
    steps.settled = [this, id] {
        _retriesInFlight.remove(id);
        redraw();
    };
    QCoro::Task<Result<QString>> request = WebhooksRepository::retry(id);
    const std::optional<QString> scheduled = co_await Action::run(this, std::move(request), std::move(steps));
    // No value means the retry failed, so the row is left as it was.
    if (!scheduled)
        co_return;
    // Applied to whatever log is shown now; a reload may have replaced it meanwhile.
    const int row = _model->find([&](const WebhookDelivery& d) { return d.idText == id || d.uidText == id; });
    if (row >= 0) {
        WebhookDelivery& d = _model->at(row);
        // The row is marked RETRYING locally and counted one attempt more. Because its word now
        // says RETRYING, redraw() keeps the spinner running after the in-flight entry is gone.
        d.deliveryStatus = QStringLiteral("RETRYING");
        d.word = d.deliveryStatus;
        d.attempts += 1;
        // touch tells the views that this row changed.
        _model->touch(row);
    }
    redraw();
    MessageBar::show(this, scheduled->isEmpty() ? QStringLiteral("Webhook re-dispatch scheduled successfully.") : *scheduled,
                     MessageBar::Tone::confirm);
}

void WebhooksScreen::_inspectPayload(int row)
{
    if (row < 0 || row >= _model->size())
        return;
    // A copy, so a later reload or retry changes neither what the dialog shows nor leaves it
    // pointing at a removed record.
    const WebhookDelivery d = _model->at(row);  // the values as the inspector opens

    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("payloadInspector"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Payload Inspector"));
    dialog->setProperty("sheet", true);
    dialog->setModal(true);
    // The width is the page width minus 80, kept between 420 and 640; a 1000-wide page gives 640
    // and a 450-wide page gives 420. The height follows the same rule with 60, 420 and 620.
    dialog->resize(qMin(640, qMax(420, width() - 80)), qMin(620, qMax(420, height() - 60)));
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(20, 18, 20, 16);
    outer->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(iconLabel(QStringLiteral("layers"), Palette::accent, 20));
    QLabel* title = Labels::plain(QStringLiteral("Event: ") + (d.event.isEmpty() ? QStringLiteral("webhook") : d.event),
                                  QStringLiteral("title"));
    title->setObjectName(QStringLiteral("inspectorTitle"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(title, 1);
    outer->addLayout(titleRow);
    // The title is elided after layout has given it a width; with the title as context, the call
    // is dropped if the dialog is already gone.
    QTimer::singleShot(0, title, [title] {
        Labels::setText(title, Paint::elided(title->fontMetrics(), title->text(), Qt::ElideRight, title->width()));
    });

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(8);
    QLabel* target = Labels::wrapped(QStringLiteral("Target: ") + (d.targetUrl.isEmpty() ? QStringLiteral("\u2014") : d.targetUrl),
                                     QStringLiteral("muted"));
    target->setObjectName(QStringLiteral("inspectorTarget"));
    target->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(target);
    if (d.hasCreatedAt) {
        QLabel* when = Labels::plain(QStringLiteral("Dispatched: ")
                                         + CorvaniTimezoneFormatter::formatDateTime(d.createdAt),
                                     QStringLiteral("muted"));
        when->setObjectName(QStringLiteral("inspectorDispatched"));
        column->addWidget(when);
    }
    auto* facts = new QHBoxLayout;
    facts->setSpacing(18);
    // An absent status shows a dash, even though httpText holds "200" in that case.
    QLabel* http = Labels::plain(QStringLiteral("HTTP: ") + (d.httpAbsent ? QStringLiteral("\u2014") : d.httpText),
                                 QStringLiteral("value"));
    http->setObjectName(QStringLiteral("inspectorHttp"));
    QLabel* status = Labels::plain(QStringLiteral("Status: ") + d.deliveryStatus);
    status->setObjectName(QStringLiteral("inspectorStatus"));
    // For example, "Attempts: 2/5"; maxAttempts is shown as the text received.
    QLabel* attempts = Labels::plain(QStringLiteral("Attempts: %1/%2").arg(d.attempts).arg(d.maxAttempts));
    attempts->setObjectName(QStringLiteral("inspectorAttempts"));
    facts->addWidget(http);
    facts->addWidget(status);
    facts->addWidget(attempts);
    facts->addStretch(1);
    column->addLayout(facts);
    column->addWidget(Labels::plain(QStringLiteral("Request Payload:"), QStringLiteral("value")));
    CorvaniTextArea* payload = codeBlock(QStringLiteral("inspectorPayload"), 10);
    column->addWidget(payload, 1);
    CorvaniTextArea* response = nullptr;
    // The response block appears only when the service sent a body.
    if (!d.responseBody.isEmpty()) {
        column->addWidget(Labels::plain(QStringLiteral("Response Body / Diagnostics:"), QStringLiteral("value")));
        response = codeBlock(QStringLiteral("inspectorResponse"), 6);
        column->addWidget(response, 1);
    }
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // The texts are set only now, once the blocks sit inside the dialog, so each is laid out once.
    payload->setText(d.payload);
    if (response)
        response->setText(d.responseBody);

    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("inspectorClose"));
    // As the default button, Close answers Return.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    // open() shows the dialog window-modal and returns at once; WA_DeleteOnClose frees it
    // afterwards.
    dialog->open();
    close->setFocus();
}

void WebhooksScreen::_openTestPingDialog()
{
    auto* dialog = new FormDialog(this, QStringLiteral("Send Webhook Test Ping"), QStringLiteral("Send Ping"));
    dialog->setObjectName(QStringLiteral("testPingDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QLabel* hint = Labels::wrapped(QStringLiteral("Dispatches an isolated diagnostic ping to verify endpoint connectivity."),
                                   QStringLiteral("muted"));
    dialog->body()->addWidget(hint);
    auto* field = new CorvaniTextField(QStringLiteral("Destination Webhook URL"), QStringLiteral("https://\u2026"));
    field->setObjectName(QStringLiteral("pingUrlField"));
    // The field is prefilled with the loaded endpoint, which is empty if the last load failed.
    field->setText(_endpoint);
    dialog->body()->addWidget(field);
    // The action captures the field, which lives inside the dialog for as long as the action can
    // run.
    dialog->setAction([this, dialog, field] { return sendPing(this, dialog, field->text()); });
    dialog->open();
    field->controller()->setFocus();
}
