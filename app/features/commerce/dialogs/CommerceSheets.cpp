/*
 * Builds the bottom sheets of the commerce screen: an order sheet with three status buttons,
 * read-only payment and invoice sheets, and an audit list of inventory movements. Two local
 * helpers lay out a heading with its status pill and label/value rows, and each sheet stacks them
 * into BottomSheet::body(). The payment and invoice functions create, open and return their sheet.
 * The order and movements sheets are classes that the caller constructs. MovementsSheet fetches
 * its records from CommerceRepository in a coroutine and drops an answer whose load ticket no
 * longer holds when it arrives.
 */
#include "features/commerce/dialogs/CommerceSheets.h"

#include "features/commerce/CommerceCards.h"
#include "features/commerce/CommerceRepository.h"
#include "features/commerce/CommerceScreen.h"
#include "features/commerce/CommerceStyle.h"
#include "shared/controls/Badge.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/list/RecordList.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSizePolicy>
#include <QToolButton>
#include <QVBoxLayout>

namespace commerce {

namespace {

// The title in large type with the status pill at the right.
void addHeading(BottomSheet* sheet, const QString& title, const Shown& pill)
{
    auto* row = new QHBoxLayout;
    QLabel* heading = Labels::wrapped(title, QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("sheetHeading"));
    // Stretch 1 lets the heading take the spare width, which pushes the pill to the right edge of
    // the row.
    row->addWidget(heading, 1);
    auto* status = new StatusPill;
    status->setObjectName(QStringLiteral("sheetStatus"));
    status->setStatus(pill.text, pill.colour);
    row->addWidget(status);
    sheet->body()->addLayout(row);
}

// A label at the left and its value at the right.
QLabel* addRow(BottomSheet* sheet, const QString& label, const QString& value, const QString& name, bool large = false)
{
    auto* row = new QHBoxLayout;
    row->addWidget(Labels::plain(label, QStringLiteral("muted")), 1);
    QLabel* shown = Labels::plain(value, large ? QStringLiteral("title") : QStringLiteral("value"));
    shown->setObjectName(name);
    // Only large values, the totals, carry the money tone, and it is set as the dynamic "tone"
    // property rather than as a colour.
    if (large)
        shown->setProperty("tone", Palette::toneKey(CommerceStyle::moneyTone));
    row->addWidget(shown);
    sheet->body()->addLayout(row);
    // The value label is returned so that a caller can restyle it, as openPaymentSheet does when
    // it gives the reference a monospace font.
    return shown;
}

}  // namespace

OrderSheet::OrderSheet(QWidget* anchor, const Order& order, std::function<void(QString, QString)> onStatus)
    : BottomSheet(anchor), _confirm(new QPushButton(QStringLiteral("Confirm"))), _fulfil(new QPushButton(QStringLiteral("Fulfill"))),
      _cancel(new QPushButton(QStringLiteral("Cancel")))
{
    setObjectName(QStringLiteral("orderSheet"));
    addHeading(this, order.orderNumber, statusPill(order.status));
    QLabel* customer = Labels::wrapped(QStringLiteral("Customer: ") + order.buyerName + QStringLiteral(" • ") + order.buyerPhone,
                                       QStringLiteral("muted"));
    customer->setObjectName(QStringLiteral("orderCustomer"));
    body()->addWidget(customer);
    body()->addWidget(Looks::divider());
    // The total is already text and only gets the rupee sign in front, so "1250.00" shows as
    // "₹1250.00".
    addRow(this, QStringLiteral("Total Amount"), QStringLiteral("₹") + order.total, QStringLiteral("orderTotal"), true);
    addRow(this, QStringLiteral("Payment Status"), order.paymentStatus.toUpper(), QStringLiteral("orderPayment"));
    // The placed-at row appears only when the order carries a creation time, whereas the payment
    // and invoice sheets always show their date.
    if (order.hasCreatedAt)
        addRow(this, QStringLiteral("Order Placed"), CorvaniTimezoneFormatter::formatDateTime(order.createdAt),
               QStringLiteral("orderPlaced"));
    body()->addWidget(Labels::plain(QStringLiteral("ORDER ACTIONS"), QStringLiteral("caption")));
    auto* actions = new QHBoxLayout;
    _confirm->setObjectName(QStringLiteral("orderConfirm"));
    Looks::setTonal(_confirm);
    _fulfil->setObjectName(QStringLiteral("orderFulfil"));
    Looks::setFill(_fulfil, CommerceStyle::moneyTone);
    _cancel->setObjectName(QStringLiteral("orderCancel"));
    Looks::setOutline(_cancel, Palette::ToneName::danger);
    // Equal widths, and one height: each takes the row's, whatever its own style asks.
    for (QPushButton* b : {_confirm, _fulfil, _cancel}) {
        b->setSizePolicy(b->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        b->setMinimumHeight(44);
        actions->addWidget(b, 1);
    }
    body()->addLayout(actions);
    // The uid is read when the sheet opens; the sheet closes before the change is sent.
    const QString uid = order.uid;
    const auto act = [this, uid, onStatus](const QString& status) {
        // dismiss runs before the handler, so anything the handler opens or reloads happens while
        // this sheet is already closing.
        dismiss();
        if (onStatus)
            onStatus(uid, status);
    };
    // The button labels map to the service's status words: Confirm sends "confirmed", Fulfill
    // sends "delivered" and Cancel sends "cancelled".
    connect(_confirm, &QPushButton::clicked, this, [act] { act(QStringLiteral("confirmed")); });
    connect(_fulfil, &QPushButton::clicked, this, [act] { act(QStringLiteral("delivered")); });
    connect(_cancel, &QPushButton::clicked, this, [act] { act(QStringLiteral("cancelled")); });
}

BottomSheet* openPaymentSheet(QWidget* anchor, const Payment& payment)
{
    auto* sheet = new BottomSheet(anchor);
    sheet->setObjectName(QStringLiteral("paymentSheet"));
    addHeading(sheet, QStringLiteral("Payment #") + payment.id, statusPill(payment.status));
    sheet->body()->addWidget(Looks::divider());
    addRow(sheet, QStringLiteral("Amount"), QStringLiteral("₹") + payment.amount, QStringLiteral("paymentAmount"), true);
    addRow(sheet, QStringLiteral("Payment Method"), payment.method, QStringLiteral("paymentMethod"));
    // An empty reference shows "N/A" instead of a blank value.
    QLabel* reference = addRow(sheet, QStringLiteral("Transaction Reference"),
                               payment.reference.isEmpty() ? QStringLiteral("N/A") : payment.reference,
                               QStringLiteral("paymentReference"));
    // The style hint and the generic family together ask for a fixed-pitch face, so the characters
    // of a reference line up.
    QFont mono = reference->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    reference->setFont(mono);
    addRow(sheet, QStringLiteral("Date"), CorvaniTimezoneFormatter::formatDateTime(payment.createdAt),
           QStringLiteral("paymentDate"));
    // The sheet is opened here, so callers get back a sheet that is already open.
    sheet->open();
    return sheet;
}

BottomSheet* openInvoiceSheet(QWidget* anchor, const CommerceInvoice& invoice)
{
    auto* sheet = new BottomSheet(anchor);
    sheet->setObjectName(QStringLiteral("invoiceSheet"));
    addHeading(sheet, invoice.sheetTitle(), statusPill(invoice.status));
    sheet->body()->addWidget(Looks::divider());
    addRow(sheet, QStringLiteral("Total Billed"), QStringLiteral("₹") + invoice.billed, QStringLiteral("invoiceTotal"), true);
    addRow(sheet, QStringLiteral("Order Reference"), invoice.sheetOrderReference(), QStringLiteral("invoiceOrder"));
    addRow(sheet, QStringLiteral("Invoice Date"), CorvaniTimezoneFormatter::formatDateDisplay(invoice.createdAt),
           QStringLiteral("invoiceDate"));
    sheet->open();
    return sheet;
}

MovementsSheet::MovementsSheet(QWidget* anchor)
    : BottomSheet(anchor), _page(new CommerceTab([this] { load(); })), _model(new RecordModel<Movement>(this))
{
    setObjectName(QStringLiteral("movementsSheet"));
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("clock"), CommerceStyle::accent, 22, devicePixelRatioF()));
    head->addWidget(icon);
    head->addWidget(Labels::plain(QStringLiteral("Inventory Movements Audit"), QStringLiteral("title")), 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("movementsClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Palette::muted, 18));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { dismiss(); });
    head->addWidget(close);
    body()->addLayout(head);
    body()->addWidget(Labels::plain(QStringLiteral("Audit log of all stock adjustments, orders, and imports."),
                                    QStringLiteral("muted")));
    body()->addWidget(Looks::divider());
    // A plain copy of the model pointer is captured, which means the paint lambda holds no
    // reference to the sheet.
    RecordModel<Movement>* model = _model;
    model->setSummary([](const Movement& m) { return m.title; });
    auto* rows = new CardDelegate(64, [model](QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem&) {
        // Rows past the model's size paint nothing rather than reading outside the records.
        if (index.row() >= model->size())
            return;
        const Movement& m = model->at(index.row());
        // Increases use the confirm colour and decreases use dark danger, and the same ink colours
        // both the arrow and the change text.
        const QColor ink = m.increase ? Palette::confirm : Palette::dangerDark;
        p->setRenderHint(QPainter::Antialiasing);
        // The circle is 36 px wide, sits at the left edge and is centred vertically: its top is
        // the body's middle minus 18.
        const QRect circle(body.left(), body.center().y() - 18, 36, 36);
        p->setPen(Qt::NoPen);
        p->setBrush(m.increase ? CommerceStyle::increaseFill : CommerceStyle::decreaseFill);
        p->drawEllipse(circle);
        // The kit's left arrow turned to point up or down.
        const QPixmap arrow = cachedIcon(QStringLiteral("back"), ink, 18, p->device()->devicePixelRatioF());
        // Translating to the circle's centre and drawing in a rect centred on the origin keeps the
        // 18 px arrow centred while it turns. save/restore then undo the transform before the text
        // is drawn.
        p->save();
        p->translate(circle.center());
        p->rotate(m.increase ? 90 : -90);
        p->drawPixmap(QRect(-9, -9, 18, 18), arrow);
        p->restore();
        QFont f = p->font();
        f.setPixelSize(15);
        f.setBold(true);
        p->setFont(f);
        // The change text is measured first so it can sit flush right at its exact width, and the
        // title column then ends before it.
        const int w = p->fontMetrics().horizontalAdvance(m.change);
        p->setPen(ink);
        p->drawText(QRect(body.right() - w, body.top(), w, body.height()), Qt::AlignVCenter | Qt::AlignRight, m.change);
        // There is a 12 px gap on each side of the text column. For example, with the body
        // spanning 0..400, the circle's right edge at 35 and a change 30 px wide, the column
        // starts at 47 and is 311 px wide. It ends 12 px before the change, which starts at 370.
        const QRect text(circle.right() + 12, body.top(), body.right() - w - circle.right() - 24, body.height());
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        p->setFont(f);
        p->setPen(Palette::ink);
        // The title goes in the upper half aligned to the bottom and the subtitle in the lower
        // half aligned to the top, so the two lines meet near the middle. Both are elided to the
        // column width.
        p->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                    Paint::elided(p->fontMetrics(), m.title, Qt::ElideRight, text.width()));
        f.setPixelSize(12);
        f.setWeight(QFont::Normal);
        p->setFont(f);
        p->setPen(Palette::muted);
        p->drawText(QRect(text.left(), text.center().y() + 2, text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignTop,
                    Paint::elided(p->fontMetrics(), m.subtitle, Qt::ElideRight, text.width()));
    });
    rows->setDividedRows(true);
    auto* list = new RecordList(model, rows);
    list->setObjectName(QStringLiteral("movementsList"));
    list->setCardsOnly(true);
    _page->setContent(list);
    _page->setEmptyState(QStringLiteral("receipt"), QStringLiteral("No inventory movements recorded yet."), QString());
    // The minimum height is 65% of the window height minus 160, and never below 320. A 1000 px
    // window gives 490, a 600 px window gives 320, and with no anchor the minimum is 320.
    _page->setMinimumHeight(qMax(320, anchor ? anchor->window()->height() * 65 / 100 - 160 : 320));
    body()->addWidget(_page, 1);
    // The first fetch starts from the constructor itself.
    load();
}

void MovementsSheet::load() { fetch(); }

QCoro::Task<> MovementsSheet::fetch()
{
    // The ticket is drawn before the request. If it no longer holds once the request returns, the
    // answer is dropped without touching the page or the model.
    const LatestGuard::Ticket ticket = _page->loads().next();
    _page->showLoading();
    Result<std::vector<Movement>> result = co_await CommerceRepository::movements();
    if (!ticket)
        co_return;
    // A failure shows the error page only when nothing was loaded before. Otherwise the earlier
    // rows stay and the page goes back to showing content.
    if (!result) {
        if (_model->isEmpty())
            _page->showError(result.message());
        else
            _page->showContent();
        co_return;
    }
    // The model's records are replaced as a whole, and an empty result switches the page to its
    // empty state.
    _model->setRecords(result.take());
    _page->showContentOrEmpty(!_model->isEmpty());
}

}  // namespace commerce
