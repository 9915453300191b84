/*
 * Lets the user report a plan payment made outside the client by UPI or bank transfer, for the
 * platform to verify. `_faces` shows a spinner at index 0 until `fetchBankDetails` finishes, then
 * the form at index 1; inside the form, `_recipientFaces` shows either the recipient account card
 * or an unavailable card with a retry button. The fetch sets `_loading`, `_error` and `_details`,
 * and these decide both the recipient card and whether submitting is allowed. Submitting checks
 * the reference and the plan's purchase uid, sends the payment through `Action::run`, and on
 * success accepts the dialog before calling `onSubmitted`.
 */
#include "features/billing/OfflinePaymentDialog.h"
#include "shared/controls/TextInput.h"
#include "shared/controls/ServiceText.h"
#include "shared/page/Action.h"

#include "features/billing/BillingRecords.h"
#include "features/billing/BillingRepository.h"
#include "features/billing/BillingWidgets.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/DateTimePicker.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/Tooltips.h"
#include "shared/platform/Clipboard.h"
#include "shared/controls/WrappingChoice.h"
#include "shared/dialogs/Sheets.h"
#include "ui/theme/AppTheme.h"

#include <QDateEdit>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// When set, this day replaces the system date everywhere the dialog asks for today; when empty,
// the system date is used.
std::optional<QDate> g_today;

QDate today() { return g_today ? *g_today : QDate::currentDate(); }

// One recipient field: `key` is looked up in `_details`, `label` is shown before the value, and
// `copyable` adds a copy button to the row.
struct DetailRow {
    const char* key;
    QString label;
    bool copyable;
};
}  // namespace

// An invalid date clears the override, so later calls to today() go back to the system date.
void OfflinePaymentDialog::setTodayForTesting(const QDate& day) { g_today = day.isValid() ? std::optional(day) : std::nullopt; }

// A plan that is not a JSON object is replaced by an empty object, so the Billing helpers always
// receive an object.
OfflinePaymentDialog::OfflinePaymentDialog(const Json& plan, std::function<void()> onSubmitted, QWidget* parent)
    : BillingDialog(parent, QStringLiteral("building"), QStringLiteral("Offline Bank & UPI Transfer"),
                    QStringLiteral("Manual payment with UTR verification"), 540),
      _plan(plan.is_object() ? plan : Json::object()), _onSubmitted(std::move(onSubmitted)), _faces(new QStackedWidget)
{
    setObjectName(QStringLiteral("OfflinePaymentDialog"));
    setMaximumHeight(680);
    // The height is capped at 680, and the scroll area below holds whatever content does not fit.
    resize(540, 680);

    // Loading face.
    auto* loading = new QWidget;
    // Face 0 of `_faces`, shown while the recipient details are being fetched.
    loading->setFixedHeight(200);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner, 0, Qt::AlignCenter);
    _faces->addWidget(loading);

    // Face 1 of `_faces` is this scroll area, which holds the whole form; its horizontal bar is
    // turned off so content keeps to the dialog's width.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(12);

    auto* planBox = Billing::card();
    auto* planRow = new QHBoxLayout(planBox);
    planRow->setContentsMargins(16, 12, 16, 12);
    auto* planNames = new QVBoxLayout;
    planNames->addWidget(Labels::plain(QStringLiteral("SELECTED PLAN"), QStringLiteral("caption")));
    QLabel* name = Labels::plain(Billing::planName(_plan, QStringLiteral("Subscription Plan")), QStringLiteral("subtitle"));
    name->setObjectName(QStringLiteral("offlinePlanName"));
    planNames->addWidget(name);
    planRow->addLayout(planNames, 1);
    QLabel* price = Labels::plain(QStringLiteral("\u20B9%1 / mo").arg(Billing::priceText(_plan)), QStringLiteral("title"));
    price->setObjectName(QStringLiteral("offlinePlanPrice"));
    planRow->addWidget(price);
    column->addWidget(planBox);

    // Face 0 is the success-toned card that showDetails fills; face 1 is the failure-toned card
    // carrying `_error` and a retry button.
    _recipientFaces = new QStackedWidget;
    _recipient = new QFrame;
    _recipient->setObjectName(QStringLiteral("recipientCard"));
    Looks::setBox(_recipient, Palette::ToneName::success);
    _recipientRows = new QVBoxLayout(_recipient);
    _recipientRows->setContentsMargins(16, 12, 16, 12);
    _recipientFaces->addWidget(_recipient);
    auto* unavailable = new QFrame;
    unavailable->setObjectName(QStringLiteral("recipientUnavailable"));
    Looks::setBox(unavailable, Palette::ToneName::failure);
    auto* unavailableColumn = new QVBoxLayout(unavailable);
    unavailableColumn->setContentsMargins(16, 12, 16, 12);
    QLabel* heading = Labels::plain(QStringLiteral("RECIPIENT DETAILS UNAVAILABLE"), QStringLiteral("caption"));
    Looks::setTone(heading, Palette::ToneName::failure);
    unavailableColumn->addWidget(heading);
    _unavailableText = Labels::wrapped({}, QStringLiteral("error"));
    _unavailableText->setObjectName(QStringLiteral("recipientError"));
    unavailableColumn->addWidget(_unavailableText);
    auto* retry = new QPushButton(QStringLiteral("Retry Loading Bank Details"));
    retry->setObjectName(QStringLiteral("retryDetails"));
    retry->setAutoDefault(false);
    // Retrying runs the whole fetch again: the error is cleared and the spinner face returns until
    // the reply arrives.
    connect(retry, &QPushButton::clicked, this, [this] { fetchBankDetails(); });
    unavailableColumn->addWidget(retry, 0, Qt::AlignLeft);
    _recipientFaces->addWidget(unavailable);
    column->addWidget(_recipientFaces);

    column->addWidget(Labels::plain(QStringLiteral("TRANSFER METHOD"), QStringLiteral("caption")));
    auto* methods = new QHBoxLayout;
    // Each choice stores its value through setMethod; "upi" or "bank_transfer" is the method
    // string later sent with the payment.
    const auto methodButton = [this, methods](const QString& objectName, const QString& label, const QString& value) {
        auto* button = new WrappingChoice(label);
        button->setObjectName(objectName);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, value] { setMethod(value); });
        methods->addWidget(button, 1);
        return button;
    };
    _upi = methodButton(QStringLiteral("methodUpi"), QStringLiteral("UPI Transfer (GPay / PhonePe / Paytm)"), QStringLiteral("upi"));
    _bank = methodButton(QStringLiteral("methodBank"), QStringLiteral("Bank NEFT / IMPS / RTGS"), QStringLiteral("bank_transfer"));
    column->addLayout(methods);

    _referenceError = Labels::captionWithNote(column, Labels::plain(QStringLiteral("UTR / Transaction Reference Number *"), QStringLiteral("subtitle")),
                                              QStringLiteral("utrError"));
    _reference = new QLineEdit;
    _reference->setObjectName(QStringLiteral("utrField"));
    _reference->setPlaceholderText(QStringLiteral("e.g. 432198765432 or IMPS492810"));
    // Typed input is limited to 120 characters.
    TextInput::setTypedLimit(_reference, 120);
    // Enter submits through the same guards as the button, so it does nothing while loading, while
    // submitting, or after a failed fetch.
    connect(_reference, &QLineEdit::returnPressed, this, [this] { submitOfflinePayment(); });
    column->addWidget(_reference);
    // The mark goes once the user writes the reference.
    connect(_reference, &QLineEdit::textEdited, this, [this] { Labels::markMissing(_reference, _referenceError, {}); });

    // Any day from 30 days ago up to today can be picked, and today is the starting choice. These
    // bounds are fixed when the dialog is built.
    _date = DateFields::day(QStringLiteral("transferDate"), QStringLiteral("'Date: 'yyyy-MM-dd"), today().addDays(-30), today(),
                            today());
    column->addWidget(_date);

    column->addWidget(Labels::plain(QStringLiteral("Additional Remarks / Sender Name (Optional)"), QStringLiteral("subtitle")));
    _remarks = textArea(QStringLiteral("remarksField"), QStringLiteral("e.g. Sent from Sunrise Organics current account, HDFC ending 4821"), 2);
    column->addWidget(_remarks);

    _submit = new CorvaniButton(QStringLiteral("Submit Payment Details for Verification"), [this] { submitOfflinePayment(); });
    _submit->setObjectName(QStringLiteral("submitOffline"));
    _submit->setIcon(Icons::icon(QStringLiteral("check"), Palette::surface));
    column->addWidget(_submit);
    column->addStretch();
    scroll->setWidget(content);
    _faces->addWidget(scroll);
    body()->addWidget(_faces);

    // Brings the check marks in line with the default method "upi" before the user chooses.
    setMethod(_method);
    // The fetch starts at once and switches to the spinner face; the constructor returns while the
    // reply is still pending.
    fetchBankDetails();
}

// Example: the dialog opens on the 1st with the earliest day (30 days back) selected and is
// submitted after midnight. The earliest allowed day has moved forward by one, so the clamp
// returns that day instead.
QDate OfflinePaymentDialog::transferDate() const
{
    // A dialog left open past midnight keeps its choice within the days now allowed.
    return std::clamp(_date->date(), today().addDays(-30), today());
}

// The stored value and the check marks change together. A value that matches neither choice is
// still stored, and both buttons end up unchecked.
void OfflinePaymentDialog::setMethod(const QString& method)
{
    _method = method;
    _upi->setChecked(method == QLatin1String("upi"));
    _bank->setChecked(method == QLatin1String("bank_transfer"));
}

void OfflinePaymentDialog::updateSubmit()
{
    _submit->setLoading(_submitting, QStringLiteral("Submitting Payment Proof..."));
    // The button stays disabled during a submission and whenever the details failed to load,
    // because there is no account to pay into.
    _submit->setEnabled(!_submitting && _error.isEmpty());
    setBusy(_submitting);
}

void OfflinePaymentDialog::showDetails()
{
    // Old rows are removed and their widgets deleted first, so a retry that succeeds does not
    // leave duplicate rows.
    while (QLayoutItem* item = _recipientRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QLabel* heading = Labels::plain(QStringLiteral("OFFICIAL RECIPIENT ACCOUNT"), QStringLiteral("caption"));
    Looks::setTone(heading, Palette::ToneName::success);
    _recipientRows->addWidget(heading);
    static const DetailRow kRows[] = {
        {"upi_id", QStringLiteral("UPI ID"), true},
        {"account_holder", QStringLiteral("Account Holder"), false},
        {"bank_name", QStringLiteral("Bank Name"), false},
        {"account_number", QStringLiteral("Account Number"), true},
        {"ifsc_code", QStringLiteral("IFSC Code"), true},
        {"branch", QStringLiteral("Branch"), false},
    };
    // A fixed-pitch font for account numbers, IFSC codes and UPI IDs.
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const DetailRow& row : kRows) {
        const QString value = Billing::detailText(_details, row.key);
        // Fields the server left out or sent empty are skipped, so the card lists only the details
        // that are present.
        if (value.isEmpty())
            continue;
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(Labels::plain(row.label + QLatin1Char(':'), QStringLiteral("muted")));
        h->addStretch();
        QLabel* shown = Labels::plain(value, QStringLiteral("value"));
        // Names come from the key, for example "detail_ifsc_code" and, for the button,
        // "copy_ifsc_code".
        shown->setObjectName(QStringLiteral("detail_") + QLatin1String(row.key));
        shown->setFont(mono);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        h->addWidget(shown);
        if (row.copyable) {
            auto* copy = new QToolButton;
            copy->setObjectName(QStringLiteral("copy_") + QLatin1String(row.key));
            copy->setIcon(Icons::icon(QStringLiteral("copy"), Palette::accent, 16));
            Tooltips::setPlain(copy, QStringLiteral("Copy ") + row.label);
            setCappedAccessibleName(copy, QStringLiteral("Copy ") + row.label);
            // The value and label are captured by copy because `row` and `value` exist only for
            // this loop pass.
            const QString label = row.label;
            connect(copy, &QToolButton::clicked, this, [this, value, label] { copyToClipboard(value, label); });
            h->addWidget(copy);
        }
        _recipientRows->addWidget(line);
    }
    // The instructions block, with its divider and heading, appears only when the server sends
    // non-empty text.
    const QString instructions = Billing::detailText(_details, "instructions");
    if (!instructions.isEmpty()) {
        auto* divider = Billing::divider();
        _recipientRows->addWidget(divider);
        _recipientRows->addWidget(Labels::plain(QStringLiteral("TRANSFER INSTRUCTIONS"), QStringLiteral("caption")));
        QLabel* text = Labels::longForm(instructions);
        text->setObjectName(QStringLiteral("detail_instructions"));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        _recipientRows->addWidget(text);
    }
}

QCoro::Task<> OfflinePaymentDialog::fetchBankDetails()
{
    _loading = true;
    _error.clear();
    _faces->setCurrentIndex(0);
    // The QPointer and the isOpen check drop the reply if the dialog was destroyed or closed
    // during the wait.
    QPointer<OfflinePaymentDialog> self(this);
    Result<Json> reply = co_await BillingRepository::offlineDetails();
    if (!self || !isOpen())
        co_return;
    // Details are reset before the reply is judged, so a failed fetch never leaves an earlier
    // account on show.
    _details = Json::object();
    if (!reply) {
        _error = reply.message();
    } else if (!Billing::detailsConfigured(reply.value())) {
        _error = QStringLiteral("Offline bank/UPI payment details are not configured on the server yet.");
    } else {
        _details = reply.value();
    }
    _loading = false;
    Labels::setText(_unavailableText, _error);
    if (_error.isEmpty())
        showDetails();
    _recipientFaces->setCurrentIndex(_error.isEmpty() ? 0 : 1);
    // The form appears even after an error; only the submit button is disabled, through
    // updateSubmit.
    _faces->setCurrentIndex(1);
    updateSubmit();
    _reference->setFocus();
}

QCoro::Task<> OfflinePaymentDialog::submitOfflinePayment()
{
    // Returns without any message, because the button already shows each of these states.
    if (_submitting || _loading || !_error.isEmpty())
        co_return;
    // Spaces alone count as no reference.
    const QString reference = _reference->text().trimmed();
    if (reference.isEmpty()) {
        // Told at the field it is about.
        Labels::markMissing(_reference, _referenceError, QStringLiteral("Please enter your UTR or Transaction Reference number."));
        _reference->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    // Without a purchase uid the plan cannot be bought: a danger bar shows for 4 s and nothing is
    // sent.
    const std::optional<QString> uid = Billing::purchaseUid(_plan);
    if (!uid) {
        MessageBar::show(this, Billing::kNotPurchasable, MessageBar::Tone::danger, 4000);
        co_return;
    }
    // Setting the flag before the request starts makes a second Enter or click return early at the
    // guard.
    _submitting = true;
    updateSubmit();
    // The clamped transferDate() is sent, not the picker's raw value. The remarks go as typed,
    // untrimmed.
    const Json payment = Billing::offlinePayment(*uid, _method, reference, transferDate(), _remarks->toPlainText());
    Action::Steps steps = Action::dialogSteps(this);
    steps.successText = QStringLiteral("Offline payment submitted successfully for verification!");
    steps.preferServiceMessage = true;
    steps.errorBarMs = 4000;
    // Clears the flag and re-enables the button once the request has settled.
    steps.settled = [this] {
        _submitting = false;
        updateSubmit();
    };
    QCoro::Task<Result<bool>> request = BillingRepository::submitOfflinePayment(payment);
    const std::optional<bool> sent = co_await Action::run(this, std::move(request), std::move(steps));
    // An empty result ends here and leaves the dialog open for another try.
    if (!sent)
        co_return;
    // The callback is copied to a local so it is not read through the dialog after accept().
    const std::function<void()> onSubmitted = _onSubmitted;
    accept();
    if (onSubmitted)
        onSubmitted();
}

void OfflinePaymentDialog::copyToClipboard(const QString& value, const QString& label)
{
    // The confirmation bar names the copied field and shows for 2 s.
    Clipboard::setText(value);
    MessageBar::show(this, label + QStringLiteral(" copied to clipboard!"), MessageBar::Tone::success, 2000);
}
