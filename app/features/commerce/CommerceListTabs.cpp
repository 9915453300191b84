/*
 * Builds the commerce screen's list tabs for orders, payments, invoices, the master catalogue and
 * the review queue. Each is a CardsTab over one of the screen's record models, painted by a
 * CardDelegate that cardsOf builds from a function mapping a row to a CardLook. Loading runs
 * through loadTab with a separate guard and model per tab. The review tab keeps two models,
 * _loadedSubmissions as received and _shownSubmissions filtered again by showSubmissions, which
 * also rebuilds the chip labels with the count. The screen filters the master card view's releases
 * so only the painted "Add to Store" area acts, and order status changes, with cancellation
 * confirmed first, go through Action::start and then reload orders, overview and categories.
 */
#include "features/commerce/CommerceScreen.h"

#include "features/commerce/CommerceCards.h"
#include "features/commerce/CommerceRepository.h"
#include "features/commerce/CommerceStyle.h"
#include "features/commerce/CommerceTabLoad.h"
#include "features/commerce/dialogs/CommerceSheets.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Chips.h"
#include "shared/controls/Icons.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/dialogs/Confirm.h"
#include "shared/list/RecordList.h"
#include "shared/page/Action.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace commerce;

// The list tabs of orders, payments, invoices, the master catalogue and the review queue.

CardsTab::CardsTab(QAbstractItemModel* model, CardDelegate* cards, std::function<void()> loader)
    : CommerceTab(std::move(loader)), _list(new RecordList(model, cards)), _header(new QWidget)
{
    // Rows are shown only as cards; the header stays hidden unless a tab fills and shows it, as
    // the master and review tabs do.
    _list->setCardsOnly(true);
    setContent(_list);
    setHeader(_header);
    _header->hide();
}

namespace {

constexpr int kListCard = 96;
// A review card without feedback; the feedback box below its lines adds its text's height and
// this padding; its text is this much narrower than the list.
constexpr int kReviewCard = 88;
constexpr int kFeedbackPadding = 24;
// The inset adds up to 151 px: a 600 px list leaves 449 px for the feedback text, and the
// row-height code never goes below 80 px.
constexpr int kFeedbackInset = 25 + 28 + 54 + 44;

// The moderator's words are read whole, as a message is, up to a message body's bound.
QString feedbackText(const ProductSubmission& s)
{
    // The feedback is capped to the message body bound and then trimmed.
    return QStringLiteral("Moderator Feedback: ") + cappedServiceText(s.feedback, kMaxMessageBodyChars).trimmed();
}

QString createdLine(const DateValue& when) { return CorvaniTimezoneFormatter::formatDateTime(when); }

CardLook orderLook(const Order& o)
{
    // An order card carries the customer, the creation time when there is one, and the total as a
    // bold line in the money colour.
    CardLook look{QStringLiteral("receipt"), CommerceStyle::accent, o.orderNumber, {{QStringLiteral("Customer: ") + o.buyerName, {}}}};
    if (o.hasCreatedAt)
        look.lines.append({createdLine(o.createdAt), {}});
    look.lines.append({QStringLiteral("Total: ₹") + o.total, CommerceStyle::money, true});
    look.pill = statusPill(o.status);
    return look;
}

CardLook paymentLook(const Payment& pay)
{
    // The payment's title joins its method and amount; the reference line appears only when the
    // reference is not empty.
    CardLook look{QStringLiteral("credit-card"), CommerceStyle::money, pay.method + QStringLiteral(" • ₹") + pay.amount,
                  {{pay.orderLabel(), {}}}};
    if (!pay.reference.isEmpty())
        look.lines.append({QStringLiteral("Ref: ") + pay.reference, {}});
    look.pill = statusPill(pay.status);
    return look;
}

CardLook invoiceLook(const CommerceInvoice& v)
{
    CardLook look{QStringLiteral("file"), Palette::info, v.cardTitle(), {}};
    if (const QString order = v.cardOrderLine(); !order.isEmpty())
        look.lines.append({order, {}});
    look.lines.append({QStringLiteral("Date: ") + CorvaniTimezoneFormatter::formatDateDisplay(v.createdAt), {}});
    // The billed amount is painted at the card's right end rather than as a line under the title.
    look.amount = CardLook::Line{QStringLiteral("₹") + v.billed, CommerceStyle::money, true};
    look.pill = statusPill(v.status);
    return look;
}

constexpr int kAddToStoreWidth = 132;

// The card's "Add to Store" button: painted, and hit-tested by the tab.
QRect addToStoreRect(const QRect& itemRect)
{
    const QRect body = CardDelegate::bodyRect(itemRect);
    // 28 − 18 puts the button 10 px below the body's top, where the master card's painter draws
    // it; the two must change together.
    return QRect(body.right() - kAddToStoreWidth, body.top() + 28 - 18, kAddToStoreWidth, 36);
}

// Builds a CardLook from the row on every paint, paints the card, then lets the optional extra
// painter draw over it at the same pixel ratio; rows past the model's size are skipped.
template <typename Row>
CardDelegate* cardsOf(RecordModel<Row>* model, int height, std::function<CardLook(const Row&)> look,
                      std::function<void(QPainter*, const QRect&, const Row&, qreal)> extra = {})
{
    return new CardDelegate(height, [model, look, extra](QPainter* p, const QRect& body, const QModelIndex& index,
                                                         const QStyleOptionViewItem&) {
        if (index.row() >= model->size())
            return;
        const qreal dpr = p->device()->devicePixelRatioF();
        paintCard(p, body, look(model->at(index.row())), dpr);
        if (extra)
            extra(p, body, model->at(index.row()), dpr);
    });
}

}  // namespace

void CommerceScreen::buildListTabs()
{
    auto* orders = new CardsTab(_orders, cardsOf<Order>(_orders, kListCard, orderLook), [this] { _loadOrders(); });
    orders->setEmptyState(QStringLiteral("cart"), QStringLiteral("No Orders Placed Yet"),
                          QStringLiteral("Customer orders generated via WhatsApp or Web Store will appear here."));
    connect(orders->list(), &RecordList::activated, this, [this](int row) { _showOrderDetail(row); });
    auto* payments = new CardsTab(_payments, cardsOf<Payment>(_payments, kListCard, paymentLook), [this] { _loadPayments(); });
    payments->setEmptyState(QStringLiteral("credit-card"), QStringLiteral("No Payments Recorded Yet"),
                            QStringLiteral("Incoming customer transactions and gateway receipts will appear here."));
    connect(payments->list(), &RecordList::activated, this, [this](int row) { _showPaymentDetail(row); });
    auto* invoices = new CardsTab(_invoices, cardsOf<CommerceInvoice>(_invoices, kListCard, invoiceLook), [this] { _loadInvoices(); });
    invoices->setEmptyState(QStringLiteral("receipt"), QStringLiteral("No Invoices Generated Yet"),
                            QStringLiteral("Customer tax invoices and order billings will appear here."));
    connect(invoices->list(), &RecordList::activated, this, [this](int row) { _showInvoiceDetail(row); });

    _pages[ordersTab] = orders;
    _pages[paymentsTab] = payments;
    _pages[invoicesTab] = invoices;
    _pages[masterTab] = buildMasterTab();
    _pages[reviewTab] = buildReviewTab();
    // Every tab from ordersTab to tabCount − 1 is named "tab" plus its index and starts on its
    // empty face.
    for (int tab = ordersTab; tab < tabCount; ++tab) {
        _pages[size_t(tab)]->setObjectName(QStringLiteral("tab%1").arg(tab));
        _pages[size_t(tab)]->showEmpty();  // nothing loaded before the first selection
    }
    // buildReviewTab has created _reviewChips and the review page is in _pages by now, so the
    // chips get their labels before any load.
    showSubmissions();
}

// Master catalogue: search, and an "Add to Store" button on each card.
CardsTab* CommerceScreen::buildMasterTab()
{
    auto* master = new CardsTab(
        _master,
        cardsOf<MasterItem>(
            _master, 80,
            [](const MasterItem& m) {
                CardLook look{QStringLiteral("box"), CommerceStyle::master, m.title,
                              {{QStringLiteral("Category: ") + m.category + QStringLiteral(" • SKU: ") + m.sku, {}}}};
                look.chevron = false;
                // 132 + 12 = 144 px at the right is kept clear of the title and lines for the
                // painted button.
                look.rightReserve = kAddToStoreWidth + 12;
                return look;
            },
            [](QPainter* p, const QRect& body, const MasterItem&, qreal dpr) {
                // Drawn 10 px below the body's top, the same place addToStoreRect hit-tests.
                const QRect button(body.right() - kAddToStoreWidth, body.top() + 10, kAddToStoreWidth, 36);
                QPainterPath path;
                // The half-pixel inset lays the 1 px outline on pixel centres.
                path.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
                p->setPen(QPen(CommerceStyle::accent, 1));
                p->setBrush(Qt::NoBrush);
                p->drawPath(path);
                p->drawPixmap(QRect(button.left() + 12, button.center().y() - 8, 16, 16),
                              cachedIcon(QStringLiteral("plus"), CommerceStyle::accent, 16, dpr));
                QFont f = p->font();
                f.setPixelSize(13);
                f.setWeight(QFont::DemiBold);
                p->setFont(f);
                p->setPen(CommerceStyle::accent);
                // The label starts 30 px in, after the icon's 12 px margin and its 16 px width.
                p->drawText(button.adjusted(30, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Add to Store"));
            }),
        [this] { _loadCatalogue(); });
    master->setEmptyState(QStringLiteral("layers"), QStringLiteral("No Master Products Found"),
                          QStringLiteral("Search by product title or SKU to explore the global catalog."));
    _masterSearch = new SearchField;
    _masterSearch->setObjectName(QStringLiteral("masterSearch"));
    _masterSearch->setPlaceholderText(QStringLiteral("Search master catalog by name or SKU..."));
    auto* masterHead = new QVBoxLayout(master->headerRow());
    masterHead->setContentsMargins(16, 12, 16, 4);
    masterHead->addWidget(_masterSearch);
    master->headerRow()->show();
    // The text is stored first because _loadCatalogue reads _masterSearchText to build its
    // request.
    connect(_masterSearch, &SearchField::searchRequested, this, [this](const QString& text) {
        _masterSearchText = text;
        _loadCatalogue();
    });
    // The card itself has no tap action; only its button lists the product.
    QListView* masterView = master->list()->cardView();
    // The screen's eventFilter handles this viewport's releases.
    masterView->viewport()->installEventFilter(this);
    masterView->setProperty("commerceMaster", true);
    return master;
}

// Review queue: four filter chips, a refresh button, and cards with the moderator's feedback.
CardsTab* CommerceScreen::buildReviewTab()
{
    CardDelegate* cards = cardsOf<ProductSubmission>(
            _shownSubmissions, kReviewCard,
            [](const ProductSubmission& s) {
                CardLook look{QStringLiteral("shield"), CommerceStyle::accent, s.title,
                              {{QStringLiteral("Brand: ") + s.brand + QStringLiteral(" • SKU: ") + s.sku
                                    + QStringLiteral(" • Price: ₹") + s.price, {}},
                               {QStringLiteral("Submitted: ")
                                    + (s.hasCreatedAt ? CorvaniTimezoneFormatter::formatDateDisplay(s.createdAt)
                                                      : QStringLiteral("Recently")), {}}}};
                look.chevron = false;
                look.pill = reviewPill(s.status);
                return look;
            },
            [](QPainter* p, const QRect& body, const ProductSubmission& s, qreal dpr) {
                if (!s.hasFeedback)
                    return;
                // The feedback box starts 54 px in and 70 px down, below the card's title and two
                // lines, and fills the rest of the body less 4 px.
                const QRect box(body.left() + 54, body.top() + 70, body.width() - 54, body.height() - 74);
                QPainterPath path;
                path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
                p->fillPath(path, CommerceStyle::feedbackFill);
                p->setPen(QPen(CommerceStyle::feedbackBorder, 1));
                p->drawPath(path);
                p->drawPixmap(QRect(box.left() + 10, box.top() + 10, 16, 16),
                              cachedIcon(QStringLiteral("info"), Palette::dangerDark, 16, dpr));
                QFont f = p->font();
                f.setPixelSize(12);
                f.setWeight(QFont::Normal);
                p->setFont(f);
                p->setPen(CommerceStyle::feedbackText);
                const QRect text = box.adjusted(34, 8, -10, -6);
                // The feedback is laid out by paintLongForm inside the box, 34 px in to clear the
                // info icon.
                paintLongForm(p, text, feedbackText(s));
            });
    auto* review = new CardsTab(_shownSubmissions, cards, [this] { _loadSubmissions(); });
    // Each card as tall as its content: the feedback box grows with its wrapped text.
    QListView* reviewView = review->list()->cardView();
    // Row sizes differ, so each row's height is asked for separately.
    reviewView->setUniformItemSizes(false);
    RecordModel<ProductSubmission>* shown = _shownSubmissions;
    cards->setRowHeights([shown, reviewView](const QModelIndex& index, int width, bool exact, bool* isExact) {
        *isExact = true;
        if (index.row() >= shown->size() || !shown->at(index.row()).hasFeedback)
            return kReviewCard;
        QFont f = reviewView->font();
        f.setPixelSize(12);
        // If the wrapped feedback measures 45 px, the row is 88 + 45 + 24 = 157 px tall; rows
        // without feedback stay at 88.
        const int textHeight = longFormRowHeight(feedbackText(shown->at(index.row())), f, qMax(80, width - kFeedbackInset), exact, isExact);
        return kReviewCard + textHeight + kFeedbackPadding;
    });
    review->setEmptyState(QStringLiteral("shield"), QStringLiteral("No Custom Product Submissions"),
                          QStringLiteral("Submit unlisted products for moderation into the master catalog."),
                          QStringLiteral("Submit Custom Product"), [this] { _openSubmitProductDialog(); });
    QPushButton* submitEmpty = review->emptyPanel()->actionButton();
    Looks::setFill(submitEmpty, Palette::ToneName::orange);
    submitEmpty->setIcon(Icons::icon(QStringLiteral("upload"), Palette::onAccent, 18));
    _reviewChips = new ChipGroup(ChipGroup::Mode::choice);
    _reviewChips->setObjectName(QStringLiteral("reviewChips"));
    auto* reviewHead = new QHBoxLayout(review->headerRow());
    reviewHead->setContentsMargins(16, 12, 16, 4);
    reviewHead->addWidget(_reviewChips, 1);
    auto* refreshReview = new QToolButton;
    refreshReview->setObjectName(QStringLiteral("refreshSubmissions"));
    refreshReview->setIcon(Icons::icon(QStringLiteral("refresh"), Palette::muted, 20));
    refreshReview->setToolTip(QStringLiteral("Refresh Submissions"));
    refreshReview->setAccessibleName(QStringLiteral("Refresh Submissions"));
    connect(refreshReview, &QToolButton::clicked, this, [this] { _loadSubmissions(); });
    reviewHead->addWidget(refreshReview);
    review->headerRow()->show();
    // A queue that could not be read has no count to give.
    connect(review, &DataPage::faceChanged, this, [this](DataPage::Face face) {
        if (face == DataPage::Face::error)
            showSubmissions();
    });
    connect(_reviewChips, &ChipGroup::selectionChanged, this, [this] {
        const QStringList selected = _reviewChips->selectedKeys();
        // An empty selection or the filter already in use starts no new load.
        if (!selected.isEmpty() && selected.first() != _reviewFilter)
            setReviewFilter(selected.first());
    });
    return review;
}

bool CommerceScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Every event the screen filters passes here first, so the master tab must exist whenever this
    // runs.
    auto* masterView = cardsTab(masterTab)->list()->cardView();
    if (watched == masterView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = masterView->indexAt(pos);
        // Only a release inside the painted button lists the product.
        if (index.isValid() && addToStoreRect(masterView->visualRect(index)).contains(pos))
            _openListFromMaster(index.row());
        // Every release on the master viewport is consumed, whether or not it hit the button.
        return true;  // the card itself has no tap action
    }
    return DataPage::eventFilter(watched, event);
}

// Each tab has its own guard and model, so loads of different tabs do not affect each other.
void CommerceScreen::_loadOrders() { loadTab(ordersTab, &_orderLoads, _orders, CommerceRepository::orders()); }
void CommerceScreen::_loadPayments() { loadTab(paymentsTab, &_paymentLoads, _payments, CommerceRepository::payments()); }
void CommerceScreen::_loadInvoices() { loadTab(invoicesTab, &_invoiceLoads, _invoices, CommerceRepository::invoices()); }
void CommerceScreen::_loadCatalogue()
{
    loadTab(masterTab, &_masterLoads, _master, CommerceRepository::catalogue(_masterSearchText));
}
void CommerceScreen::_loadSubmissions()
{
    // Submissions land in _loadedSubmissions; the callback then filters them and picks content or
    // empty by the filtered count, so a load whose records all fail the local filter shows the
    // empty state.
    loadTab(reviewTab, &_submissionLoads, _loadedSubmissions, CommerceRepository::submissions(_reviewFilter),
            [this] {
                showSubmissions();
                _pages[reviewTab]->showContentOrEmpty(!_shownSubmissions->isEmpty());
            });
}

void CommerceScreen::setReviewFilter(const QString& word)
{
    // Setting the filter before refiltering updates the cards at once from what is already loaded,
    // then a request for the new filter follows.
    _reviewFilter = word;
    showSubmissions();
    _loadSubmissions();
}

void CommerceScreen::showSubmissions()
{
    // The service filters by the query and the screen filters again, by "contains".
    std::vector<ProductSubmission> shown;
    // passesReviewFilter decides which loaded submissions are shown under the current filter.
    for (const ProductSubmission& s : _loadedSubmissions->records())
        if (passesReviewFilter(s, _reviewFilter))
            shown.push_back(s);
    _shownSubmissions->setRecords(std::move(shown));
    // Blocking the chips stops setChips and setSelected from emitting selectionChanged, which
    // would call setReviewFilter again.
    const QSignalBlocker quiet(_reviewChips);
    // The page is checked before its face is read; a queue that failed to load shows no count.
    const bool unread = _pages[reviewTab] && _pages[reviewTab]->face() == DataPage::Face::error;
    _reviewChips->setChips({{QStringLiteral("all"), unread ? QStringLiteral("All Submissions")
                                                           : QStringLiteral("All Submissions (%1)").arg(_loadedSubmissions->size())},
                            {QStringLiteral("pending"), QStringLiteral("Pending Review")},
                            {QStringLiteral("approved"), QStringLiteral("Approved")},
                            {QStringLiteral("rejected"), QStringLiteral("Rejected")}});
    _reviewChips->setSelected(_reviewFilter);
}

OrderSheet* CommerceScreen::_showOrderDetail(int row)
{
    // A row outside the model opens nothing and returns nullptr.
    if (row < 0 || row >= _orders->size())
        return nullptr;
    // The sheet's callback goes through a QPointer, so it does nothing once the screen is
    // destroyed.
    QPointer<CommerceScreen> self(this);
    auto* sheet = new OrderSheet(this, _orders->at(row), [self](const QString& uid, const QString& status) {
        if (self)
            self->_updateOrderStatus(uid, status);
    });
    sheet->open();
    return sheet;
}

BottomSheet* CommerceScreen::_showPaymentDetail(int row)
{
    return row >= 0 && row < _payments->size() ? openPaymentSheet(this, _payments->at(row)) : nullptr;
}

BottomSheet* CommerceScreen::_showInvoiceDetail(int row)
{
    return row >= 0 && row < _invoices->size() ? openInvoiceSheet(this, _invoices->at(row)) : nullptr;
}

void CommerceScreen::_updateOrderStatus(const QString& uid, const QString& status)
{
    // Only a change to "cancelled" is confirmed first; any other status is sent at once.
    if (status != QLatin1String("cancelled")) {
        orderStatus(uid, status);
        return;
    }
    // Cancelling cannot be undone, and a sheet's "Cancel" reads as "close": ask first. The answer
    // never comes once the hub is gone.
    Confirm::ask(this,
                 {.title = QStringLiteral("Cancel Order"),
                  .message = QStringLiteral("Cancel this order? The customer's order will be cancelled for good."),
                  .confirmText = QStringLiteral("Cancel Order"),
                  .cancelText = QStringLiteral("Keep Order"),
                  .destructive = true},
                 [this, uid, status](bool confirmed) {
                     if (confirmed)
                         orderStatus(uid, status);
                 });
}

void CommerceScreen::orderStatus(const QString& uid, const QString& status)
{
    Action::Steps steps;
    steps.successText = QStringLiteral("Order updated.");
    steps.preferServiceMessage = true;
    steps.successTone = MessageBar::Tone::plain;
    steps.dropWhenHidden = true;
    steps.errorFallback.clear();  // the service's refusal as sent
    // After the update the orders, the overview and the categories are all loaded again.
    steps.reload = [this] {
        _loadOrders();
        _loadOverview();
        _loadCategories();
    };
    Action::start(this, CommerceRepository::updateOrderStatus(uid, status), std::move(steps));
}
