/*
 * Shows the vendor's invoices as a scrolling column of cards, one card per invoice. The
 * constructor sets up the error panel, the empty state and the scroll area, then calls reload().
 * The page's load() fetches the list through BillingRepository::invoices() and rebuilds every card
 * from the result. Each card reads its fields through the Billing helpers and shows fixed texts
 * when the number, status or plan is missing.
 */
#include "features/billing/BillingHistoryScreen.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/billing/BillingRecords.h"
#include "features/billing/BillingRepository.h"
#include "features/billing/BillingWidgets.h"
#include "shared/controls/Badge.h"
#include "shared/controls/ElidedLabel.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/format/Money.h"
#include "ui/theme/AppTheme.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

BillingHistoryScreen::BillingHistoryScreen(QWidget* parent)
    : DataPage(QStringLiteral("Billing History & Tax Invoices"), true, parent)
{
    setObjectName(QStringLiteral("BillingHistoryScreen"));
    setRefreshable(true);
    errorPanel()->setTitle(QStringLiteral("Could not load billing history"));
    errorPanel()->setIcon(QStringLiteral("receipt"));
    setEmptyState(QStringLiteral("receipt"), QStringLiteral("No billing invoices yet"),
                  QStringLiteral("Invoices generated from subscription renewals and manual payments will appear here."),
                  QStringLiteral("Refresh"), [this] { reload(); });
    // The scroll area takes ownership of this list widget through setWidget(). _cards is the
    // layout that each load empties and fills again.
    auto* list = new QWidget;
    _cards = new QVBoxLayout(list);
    _cards->setContentsMargins(24, 16, 24, 24);
    _cards->setSpacing(10);
    auto* scroll = new QScrollArea;
    // A resizable widget follows the viewport's width, so the cards stretch across the page
    // instead of keeping their preferred width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    setContent(scroll);
    // Starts the first load as soon as the page is built.
    reload();
}

QCoro::Task<> BillingHistoryScreen::load()
{
    // The lambda receives the rows only when the request succeeds. It returns false for an empty
    // list.
    co_await runLoad<Json>(BillingRepository::invoices(), [this](Json&& rows) {
        _invoices = std::move(rows);
        // Every item is removed before the new cards go in, including the stretch that ended the
        // previous list. That stretch has no widget, so deleting its null widget does nothing.
        // Without this loop, each refresh would append a second copy of every card.
        while (QLayoutItem* item = _cards->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const Json& invoice : _invoices)
            _cards->addWidget(buildCard(invoice));
        // The trailing stretch keeps a short list packed at the top instead of spreading the cards
        // over the viewport.
        _cards->addStretch();
        return !_invoices.empty();
    });
}

QWidget* BillingHistoryScreen::buildCard(const Json& invoice)
{
    auto* card = new QFrame;
    card->setProperty("card", true);
    card->setObjectName(QStringLiteral("historyCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(6);

    // With an empty fallback the number is "invoice_number", else the bare "id" as text, else
    // "INV".
    const QString number = Billing::invoiceNumber(invoice, {});
    auto* top = new QHBoxLayout;
    auto* numberLabel = new ElidedLabel;
    numberLabel->setText(number);
    numberLabel->setObjectName(QStringLiteral("historyNumber"));
    numberLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    top->addWidget(numberLabel, 1);
    const Json* status = cjson::find(invoice, {"status"});
    // The status is uppercased so that "paid" and "Paid" both match isPaidStatus(). With no status
    // the pill reads PENDING.
    const QString word = status ? cjson::toText(*status).toUpper() : QStringLiteral("PENDING");
    auto* pill = new StatusPill;
    pill->setObjectName(QStringLiteral("historyStatus"));
    // Only PAID and COMPLETED get the success tone. Any other word, "FAILED" included, gets the
    // warning tone.
    pill->setStatus(word, Billing::isPaidStatus(word) ? Palette::toneSuccess : Palette::toneWarning);
    top->addWidget(pill);
    column->addLayout(top);

    const Json* plan = cjson::find(invoice, {"plan_name"});
    QLabel* planLine = Labels::plain(plan ? cjson::toText(*plan) : QStringLiteral("Corvani OS Subscription"), QStringLiteral("muted"));
    planLine->setObjectName(QStringLiteral("historyPlan"));
    column->addWidget(planLine);

    auto* amountRow = new QHBoxLayout;
    // value() with a null default hands Money::withCurrency a null for a missing amount or
    // currency, instead of failing the lookup.
    QLabel* amount = Labels::plain(Money::withCurrency(invoice.value("amount", Json()), invoice.value("currency", Json())),
                                   QStringLiteral("subtitle"));
    amount->setObjectName(QStringLiteral("historyAmount"));
    amountRow->addWidget(amount);
    // A missing or blank payment method leaves out the "via" label entirely.
    const QString method = cjson::str(invoice, {"payment_method"}).trimmed();
    if (!method.isEmpty()) {
        QLabel* via = Labels::plain(QStringLiteral("\u2022 via ") + method, QStringLiteral("muted"));
        via->setObjectName(QStringLiteral("historyMethod"));
        amountRow->addWidget(via);
    }
    amountRow->addStretch();
    column->addLayout(amountRow);

    auto* divider = Billing::divider();
    column->addWidget(divider);
    auto* bottom = new QHBoxLayout;
    // The date is looked up under "paid_at" or "created_at". With neither, the label reads only
    // "Date: ".
    const Json* when = cjson::find(invoice, {"paid_at", "created_at"});
    QLabel* date = Labels::plain(
        QStringLiteral("Date: ") + (when ? CorvaniTimezoneFormatter::formatDateDisplay(CorvaniTimezoneFormatter::fromJson(*when)) : QString()),
        QStringLiteral("muted"));
    date->setObjectName(QStringLiteral("historyDate"));
    bottom->addWidget(date, 1);
    auto* receipt = new QPushButton(QStringLiteral("Receipt"));
    receipt->setObjectName(QStringLiteral("historyReceipt"));
    receipt->setIcon(Icons::icon(QStringLiteral("download"), Palette::accent, 16));
    // Clicking never downloads anything. It only shows an info message over this page for 2000 ms.
    connect(receipt, &QPushButton::clicked, this, [this] {
        // Receipts are issued by the service's web portal; the client only says so.
        MessageBar::show(this, QStringLiteral("Receipt export is not available in the desktop client."), MessageBar::Tone::info, 2000);
    });
    bottom->addWidget(receipt);
    column->addLayout(bottom);
    return card;
}
