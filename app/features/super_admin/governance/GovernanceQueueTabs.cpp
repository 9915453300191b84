/*
 * Builds the two governance queue tabs, product submissions awaiting review and offline payment
 * proofs, and turns their Approve and Reject choices into moderation or payment requests. Each
 * page reads its part of the view's state. A failed part gets a failure page, and an empty one
 * gets a clean card. The review queue hands its rows to a CardColumn model and delegate, while the
 * payments page builds one frame per row up front. Buttons and card actions carry only a row
 * index: approve and reject look the row up again through rowsShown when clicked, so an index the
 * current part no longer has does nothing.
 */
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "features/super_admin/governance/GovernanceRepository.h"
#include "features/super_admin/governance/GovernanceTabs.h"
#include "features/super_admin/governance/GovernanceWidgets.h"

#include "features/super_admin/AdminWidgets.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/ServiceText.h"
#include "shared/dialogs/Sheets.h"
#include "shared/controls/Painting.h"
#include "shared/list/CardColumn.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace GovernanceWidgets;

namespace {

// A card's Reject and Approve buttons, each acting on row `row` of its queue.
QHBoxLayout* govQueueDecisions(AdminSystemGovernanceView* view, int row, const QString& queue, const QString& approveText,
                               void (*approve)(AdminSystemGovernanceView*, int),
                               FormDialog* (*reject)(AdminSystemGovernanceView*, int))
{
    auto* rejectButton = new QPushButton(QStringLiteral("Reject"));
    rejectButton->setObjectName(QStringLiteral("reject") + queue);
    // Only the row number is captured and the function pointer resolves it at click time. After a
    // reload, the click acts on whatever row then stands at that index. Using `view` as the
    // context object drops the connection when the view is destroyed.
    QObject::connect(rejectButton, &QPushButton::clicked, view, [view, row, reject] { reject(view, row); });
    auto* approveButton = new QPushButton(Mnemonics::escaped(approveText));
    approveButton->setObjectName(QStringLiteral("approve") + queue);
    QObject::connect(approveButton, &QPushButton::clicked, view, [view, row, approve] { approve(view, row); });
    return decisionRow(rejectButton, approveButton);
}

// The frame of a rejection dialog; the caller adds its text, its reason field and its action.
FormDialog* govRejectionDialog(AdminSystemGovernanceView* view, const QString& title, const QString& name)
{
    auto* dialog = new FormDialog(view, title, QStringLiteral("Reject Submission"));
    dialog->setObjectName(name);
    // The dialog deletes itself on close, so the returned pointer and any pointers its action
    // captures are only good while it is open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setDestructive(true);
    dialog->setMinimumWidth(420);
    dialog->submitRow()->submitButton()->setProperty("destructive", true);
    return dialog;
}

// Starts the request and returns without awaiting it, unlike the rejection dialogs, which co_await
// Action::run. The outcome steps carry the success message.
void govModerate(AdminSystemGovernanceView* view, Json id, QString action, std::optional<QString> feedback)
{
    Action::start(view, GovernanceRepository::moderate(std::move(id), action, std::move(feedback)),
                  outcomeSteps(view, QStringLiteral("Item moderated successfully.")));
}

void govApprovePayment(AdminSystemGovernanceView* view, Json id)
{
    Action::Steps steps = outcomeSteps(view, QStringLiteral("Offline payment approved. Vendor subscription activated."));
    steps.reloadOnFailure = true;  // a row another administrator settled drops out
    Action::start(view, GovernanceRepository::approvePayment(std::move(id)), std::move(steps));
}

}  // namespace

// ---- Review queue ----------------------------------------------------------------------------

namespace GovernanceReviewQueue {

QWidget* page(AdminSystemGovernanceView* view, QWidget* host)
{
    // A failed load shows its message instead of an empty queue, so a failure never looks like a
    // clean review queue.
    if (const Result<SubmissionRows>& part = view->state().reviewQueue; !part)
        return failedPage(view, host, QStringLiteral("reviewPage"), part.message());
    const SubmissionRows& queue = view->state().reviewQueue.value();
    // Filled in by queuePage with the page's card column; it stays null until that call returns.
    QVBoxLayout* column = nullptr;
    QWidget* page = queuePage(host, QStringLiteral("reviewPage"),
                              countHeading(QStringLiteral("Pending Submissions (%1)"), qsizetype(queue.rows.size()), QStringLiteral("reviewCount")),
                              refreshButton(view, QStringLiteral("refreshReviewQueue")), column);
    // With no rows the page gets the clean card and a stretch, and no CardColumn is created.
    if (queue.rows.empty()) {
        column->addWidget(cleanCard(QStringLiteral("reviewClean"), QStringLiteral("Review Queue is Clean"),
                                    QStringLiteral("No pending custom product submissions from vendors.")));
        column->addStretch(1);
        return page;
    }
    // A thousand submissions: a model and a delegate measure and paint the cards in view. The
    // records come read and capped from the reader thread; the page walks none of them.
    auto* cards = new CardColumn(page);
    cards->setObjectName(QStringLiteral("submissionCards"));
    column->addWidget(cards, 1);
    const QFont base = cards->font();
    // Reads the row anew from the view's state on every call instead of capturing `queue`. The
    // model and delegate call it later, after a load may have replaced or failed the part; a
    // failed part yields no rows through rowsShown.
    auto lines = [view](int i) -> std::optional<std::pair<QString, QString>> {
        const std::vector<SubmissionLook>& rows = rowsShown(view->state().reviewQueue);
        if (i >= int(rows.size()))
            return std::nullopt;  // the page is rebuilt with the new queue a turn later
        const SubmissionLook& s = rows[size_t(i)];
        // The detail block is two lines, e.g. "Vendor: A • Brand: B • SKU: C" then the price line
        // with the read price text appended.
        return std::pair{s.title, QStringLiteral("Vendor: %1 \u2022 Brand: %2 \u2022 SKU: %3").arg(s.vendor, s.brand, s.sku)
                                      + QStringLiteral("\nSelling Price: \u20B9") + s.price};
    };
    // The pending pill sits beside the title.
    constexpr int kPill = 100;
    // Measured with the same 14-point bold font as the title block, so the height estimate follows
    // the painted title.
    const QFontMetrics titleMetrics(Paint::font(base, 14, true));
    cards->setTextCards(
        [lines, base](int i) -> QList<CardColumn::Block> {
            const auto shown = lines(i);
            if (!shown)
                return {};
            // The title block's last value is the kPill the estimator also subtracts from the
            // width, leaving room for the pill. The detail block reserves nothing, and its text is
            // capped again before painting.
            return {{shown->first, Paint::font(base, 14, true), Palette::ink, kPill},
                    {cappedServiceText(shown->second), Paint::font(base, 12), Palette::muted, 0}};
        },
        // The estimate stands in for thousands of cards on every layout: it reads the title's length.
        [view, advance = titleMetrics.averageCharWidth(), line = titleMetrics.lineSpacing()](int i, int width) {
            const std::vector<SubmissionLook>& rows = rowsShown(view->state().reviewQueue);
            // An index beyond the current rows estimates as an empty title, i.e. the chrome alone.
            const qsizetype title = i < int(rows.size()) ? rows[size_t(i)].title.size() : 0;
            // The card's padding, the vendor and price lines and the actions' row.
            constexpr int kChrome = 2 * 10 + 3 * 18 + CardColumn::kBlockSpacing + CardColumn::kActionHeight + CardColumn::kActionSpacing;
            // Worked number: at width 600 the title wraps within 600 − 52 − 100 = 448 pixels, and
            // the fixed chrome is added on top.
            return kChrome + CardColumn::estimatedTextHeight(advance, line, title, width - 2 * 26 - kPill);
        },
        [base](QPainter* painter, const QRect& body, int) {
            const QFont font = Paint::font(base, 11, true);
            const QString text = QStringLiteral("PENDING");
            // The pill is 20 pixels wider than its text and is anchored to the body's top-right
            // corner.
            const int width = StatusPill::textWidth(font, text) + 20;
            // The half-pixel offsets and width − 1 put the 1-pixel border on pixel centres for the
            // antialiased outline. A 21-pixel height with a 10.5 radius gives fully round ends.
            const QRectF pill(body.right() - width + 0.5, body.top() + 0.5, width - 1, 21);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(Palette::toneWarning.border, 1));
            painter->setBrush(Palette::toneWarning.fill);
            painter->drawRoundedRect(pill, 10.5, 10.5);
            painter->setFont(font);
            painter->setPen(Palette::toneWarning.text);
            StatusPill::drawText(painter, pill.toAlignedRect(), text);
        });
    // Every card gets the same two actions. The callbacks receive the row and resolve it through
    // approve and reject, which bounds-check it.
    cards->setActions([view](int) -> QList<CardColumn::Action> {
        return {{QStringLiteral("Reject"), QStringLiteral("rejectSubmission"), [view](int row) { reject(view, row); },
                 DecisionLooks::reject},
                {QStringLiteral("Approve as Master"), QStringLiteral("approveSubmission"), [view](int row) { approve(view, row); },
                 DecisionLooks::approve}};
    });
    // Gives the model the row count, a per-row text joining title, "Pending" and details (empty
    // for an index past the current rows), and the keys that name each row across reloads.
    static_cast<TextRowsModel*>(cards->model())->setRows(int(queue.rows.size()), [lines](int i) {
        const auto shown = lines(i);
        return shown ? shown->first + QStringLiteral(". Pending. ") + shown->second : QString();
    }, queue.keys);
    return page;
}

void approve(AdminSystemGovernanceView* view, int row)
{
    const std::vector<SubmissionLook>& queue = rowsShown(view->state().reviewQueue);
    // Out-of-range rows, including every row while the part is failed, send nothing. A valid row
    // is approved with "approve_new" and no feedback.
    if (row >= 0 && row < int(queue.size()))
        govModerate(view, queue[size_t(row)].id, QStringLiteral("approve_new"), std::nullopt);
}

FormDialog* reject(AdminSystemGovernanceView* view, int row)
{
    const std::vector<SubmissionLook>& queue = rowsShown(view->state().reviewQueue);
    if (row < 0 || row >= int(queue.size()))
        return nullptr;
    // Copied rather than referenced, because the state's vector is replaced by the next load while
    // this dialog stays open.
    const SubmissionLook s = queue[size_t(row)];
    FormDialog* dialog = govRejectionDialog(view, QStringLiteral("Reject Submission"), QStringLiteral("rejectSubmissionDialog"));
    dialog->body()->addWidget(Labels::wrapped(QStringLiteral("Provide feedback for rejecting \"") + s.title + QStringLiteral("\":")));
    QPlainTextEdit* feedback = reasonField(QStringLiteral("rejectFeedback"), QStringLiteral("Rejection reason..."),
                                           QStringLiteral("Does not meet product catalog standards."), 3);
    dialog->body()->addWidget(feedback);
    const Json id = s.id;
    // The action captures the dialog and field pointers, which stay valid because the dialog
    // deletes itself only on close. Tracking the dialog ties the request's outcome steps to it.
    dialog->setAction([view, dialog, feedback, id]() -> QCoro::Task<bool> {
        const QString text = feedback->toPlainText().trimmed();
        Action::Steps steps = outcomeSteps(view, QStringLiteral("Item moderated successfully."));
        steps.tracked = dialog;
        const std::optional<bool> done =
            co_await Action::run(view, GovernanceRepository::moderate(id, QStringLiteral("reject"), text), std::move(steps));
        // The task reports whether Action::run produced a value at all, not the value itself.
        co_return done.has_value();
    });
    dialog->open();
    return dialog;
}

}  // namespace GovernanceReviewQueue

// ---- Offline payments ------------------------------------------------------------------------

namespace GovernancePayments {

QWidget* page(AdminSystemGovernanceView* view, QWidget* host)
{
    if (const Result<GovernanceRows>& part = view->state().payments; !part)
        return failedPage(view, host, QStringLiteral("offlinePaymentsPage"), part.message());
    const GovernanceRows& payments = view->state().payments.value();
    QVBoxLayout* column = nullptr;
    QWidget* page = queuePage(host, QStringLiteral("offlinePaymentsPage"),
                              countHeading(QStringLiteral("Offline & Bank Transfer Queue (%1)"), qsizetype(payments.size()),
                                           QStringLiteral("paymentQueueCount")),
                              refreshButton(view, QStringLiteral("refreshPaymentQueue")), column);
    // With no rows the clean card is added, the loop below runs zero times, and the stretch still
    // follows.
    if (payments.empty())
        column->addWidget(cleanCard(QStringLiteral("paymentsClean"), QStringLiteral("No Pending Offline Payments"),
                                    QStringLiteral("All vendor manual bank transfers and UPI receipts have been reconciled.")));
    // Each row gets its own frame built now, with no model; the index `i` is what the card's
    // buttons resolve again when clicked.
    for (int i = 0; i < int(payments.size()); ++i) {
        const OfflinePaymentLook p = OfflinePaymentLook::of(payments[size_t(i)]);
        QFrame* card = AdminWidgets::card(QStringLiteral("offlinePaymentCard"));
        column->addWidget(card);  // filled in place: see tabPage
        auto* inner = static_cast<QVBoxLayout*>(card->layout());
        auto* head = new QHBoxLayout;
        head->addWidget(Icons::badge(QStringLiteral("receipt"), Palette::amber, Palette::toneWarning.fill, 40, 10));
        auto* names = new QVBoxLayout;
        names->addWidget(named(Labels::wrapped(p.workspace, QStringLiteral("value")), QStringLiteral("paymentWorkspace")));
        names->addWidget(named(Labels::wrapped(QStringLiteral("Requested Plan: ") + p.plan, QStringLiteral("muted")),
                               QStringLiteral("paymentPlan")));
        head->addLayout(names, 1);
        auto* chip = new StatusPill;
        chip->setObjectName(QStringLiteral("paymentChip"));
        // The chip joins currency and amount with a space, e.g. "INR 4999", falling back to "INR"
        // and "0" when either is missing.
        chip->setStatus(p.currency + QLatin1Char(' ') + p.amount, Palette::toneNeutral);
        head->addWidget(chip, 0, Qt::AlignTop);
        inner->addLayout(head);
        inner->addWidget(named(Labels::wrapped(QStringLiteral("Reference / UTR: ") + p.reference), QStringLiteral("paymentReference")));
        // `submitted` is empty when the created time cannot be read, and then the line is left
        // out.
        if (!p.submitted.isEmpty())
            inner->addWidget(named(Labels::plain(QStringLiteral("Submitted: ") + p.submitted, QStringLiteral("muted")),
                                   QStringLiteral("paymentSubmitted")));
        // With the queue name "OfflinePayment", the buttons are named "rejectOfflinePayment" and
        // "approveOfflinePayment".
        inner->addLayout(govQueueDecisions(view, i, QStringLiteral("OfflinePayment"), QStringLiteral("Approve Subscription"), approve, reject));
    }
    column->addStretch(1);
    return page;
}

void approve(AdminSystemGovernanceView* view, int row)
{
    const GovernanceRows& payments = rowsShown(view->state().payments);
    // Rows outside the current payments, or any row while the part is failed, send nothing.
    if (row >= 0 && row < int(payments.size()))
        govApprovePayment(view, OfflinePaymentLook::of(payments[size_t(row)]).id);
}

FormDialog* reject(AdminSystemGovernanceView* view, int row)
{
    const GovernanceRows& payments = rowsShown(view->state().payments);
    if (row < 0 || row >= int(payments.size()))
        return nullptr;
    const Json id = OfflinePaymentLook::of(payments[size_t(row)]).id;
    FormDialog* dialog = govRejectionDialog(view, QStringLiteral("Reject Payment Proof"), QStringLiteral("rejectPaymentProofDialog"));
    dialog->body()->addWidget(Labels::wrapped(QStringLiteral("Enter reason for rejecting this payment submission:"),
                                              QStringLiteral("muted")));
    QPlainTextEdit* reason = reasonField(QStringLiteral("rejectPaymentReason"), {},
                                         QStringLiteral("Payment proof could not be verified or funds not credited."), 2);
    dialog->body()->addWidget(reason);
    // Unlike the submission dialog, this action sends the reason as typed and sets
    // reloadOnFailure, so a failed rejection reloads the queue.
    dialog->setAction([view, reason, id]() -> QCoro::Task<bool> {
        const QString text = reason->toPlainText();
        Action::Steps steps = outcomeSteps(view, QStringLiteral("Payment rejected."));
        steps.reloadOnFailure = true;
        const std::optional<bool> done = co_await Action::run(view, GovernanceRepository::rejectPayment(id, text), std::move(steps));
        co_return done.has_value();
    });
    dialog->open();
    return dialog;
}

}  // namespace GovernancePayments
