#include "features/super_admin/governance/AdminSystemGovernanceView.h"

#include "core/api/BuildConfig.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/super_admin/AdminGate.h"
#include "features/super_admin/AdminWidgets.h"
#include "features/super_admin/governance/GovernanceRepository.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Switch.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordList.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using GovEntry = QPair<QString, QString>;  // label, value

const QList<GovEntry> kGovZones = {
    {QStringLiteral("Asia/Kolkata (IST +5:30)"), QStringLiteral("Asia/Kolkata")},
    {QStringLiteral("UTC (+0:00)"), QStringLiteral("UTC")},
    {QStringLiteral("America/New_York (EST)"), QStringLiteral("America/New_York")},
    {QStringLiteral("Europe/London (GMT)"), QStringLiteral("Europe/London")},
    {QStringLiteral("Asia/Dubai (GST +4:00)"), QStringLiteral("Asia/Dubai")},
    {QStringLiteral("Asia/Singapore (SGT +8:00)"), QStringLiteral("Asia/Singapore")},
};
const QList<GovEntry> kGovCurrencies = {
    {QStringLiteral("INR (\u20B9)"), QStringLiteral("INR")},
    {QStringLiteral("USD ($)"), QStringLiteral("USD")},
    {QStringLiteral("EUR (\u20AC)"), QStringLiteral("EUR")},
    {QStringLiteral("GBP (\u00A3)"), QStringLiteral("GBP")},
    {QStringLiteral("AED (\u062F.\u0625)"), QStringLiteral("AED")},
};

void govStandardBar(QWidget* anchor, const QString& text) { MessageBar::show(anchor, text, Palette::snackbar, 4000); }

void govOutcomeBar(QWidget* anchor, const Result<bool>& result, const QString& success)
{
    if (result)
        MessageBar::show(anchor, result.message().isEmpty() ? success : result.message(), MessageBar::Tone::confirm);
    else
        MessageBar::show(anchor, result.message(), MessageBar::Tone::danger);
}

// Picks `value` in `combo`, adding it as an entry of its own when the list lacks it.
void govChoose(QComboBox* combo, const QString& value)
{
    int index = combo->findData(value);
    if (index < 0) {
        combo->addItem(value, value);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

QComboBox* govCombo(const QString& name, const QList<GovEntry>& entries)
{
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    for (const GovEntry& e : entries)
        combo->addItem(e.first, e.second);
    return combo;
}

// A header row: a caption at the left and `action` at the right.
QHBoxLayout* govHeader(QLabel* caption, QWidget* action)
{
    auto* row = new QHBoxLayout;
    row->addWidget(caption, 1);
    row->addWidget(action);
    return row;
}

QLabel* govNamed(QLabel* label, const QString& name)
{
    label->setObjectName(name);
    return label;
}

// A card showing a check icon, a title and a line: a queue with nothing waiting.
QFrame* govCleanCard(const QString& name, const QString& title, const QString& line)
{
    QFrame* card = AdminWidgets::card(name);
    auto* inner = static_cast<QVBoxLayout*>(card->layout());
    inner->setAlignment(Qt::AlignHCenter);
    inner->addWidget(AdminWidgets::iconLabel(QStringLiteral("check-circle"), Palette::confirm, 40), 0, Qt::AlignHCenter);
    QLabel* heading = Labels::plain(title, QStringLiteral("subtitle"));
    heading->setAlignment(Qt::AlignCenter);
    inner->addWidget(heading);
    QLabel* text = Labels::wrapped(line, QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    inner->addWidget(text);
    return card;
}

// The buttons at the end of a moderation or payment card.
QHBoxLayout* govDecisionRow(QPushButton* reject, QPushButton* approve)
{
    reject->setProperty("destructive", true);
    approve->setProperty("accent", true);
    approve->setIcon(Icons::icon(QStringLiteral("check"), Palette::surface, 16));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(reject);
    row->addWidget(approve);
    return row;
}

QPlainTextEdit* govReasonField(const QString& name, const QString& hint, const QString& text, int lines)
{
    QPlainTextEdit* field = textArea(name, hint, lines);
    field->setPlainText(text);
    return field;
}

// Painted audit-log rows: a shield, the title in bold, the IP line below.
constexpr int kGovLogHeight = 64;
void govPaintLog(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option)
{
    const auto* model = static_cast<const RecordModel<AuditLogRecord>*>(index.model());
    const AuditLogRecord& r = model->at(index.row());
    static const QPixmap shield = Icons::pixmap(QStringLiteral("shield"), Palette::accent, 20, 2.0);
    p->drawPixmap(QRect(body.left(), body.center().y() - 10, 20, 20), shield);
    const QRect text = body.adjusted(32, 0, 0, 0);
    QFont bold = option.font;
    bold.setBold(true);
    p->setFont(bold);
    p->setPen(Palette::ink);
    const QFontMetrics boldMetrics(bold);
    p->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                boldMetrics.elidedText(r.title(), Qt::ElideRight, text.width()));
    p->setFont(option.font);
    p->setPen(Palette::muted);
    const QFontMetrics metrics(option.font);
    p->drawText(QRect(text.left(), text.center().y() + 2, text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignTop,
                metrics.elidedText(r.line(), Qt::ElideRight, text.width()));
}

QCoro::Task<Result<GovernanceState>> govFetchState()
{
    GovernanceReplies replies = co_await GovernanceRepository::fetchAll();
    co_return Result<GovernanceState>::success(governanceStateOf(std::move(replies)));
}

}  // namespace

AdminSystemGovernanceView::AdminSystemGovernanceView(QWidget* parent)
    : DataPage(QStringLiteral("System Governance"), false, parent),
      _tabs(new TabStrip),
      _pages(new QStackedWidget),
      _logModel(new RecordModel<AuditLogRecord>(this))
{
    setObjectName(QStringLiteral("AdminSystemGovernanceView"));
    titleBar()->hide();  // the console's bar carries the title
    _tabs->setObjectName(QStringLiteral("governanceTabs"));
    _tabs->setUsesScrollButtons(true);
    _tabs->setTabs({QStringLiteral("Releases"), QStringLiteral("Review Queue"), QStringLiteral("Offline Payments"),
                    QStringLiteral("Platform"), QStringLiteral("Inquiries"), QStringLiteral("Backups"),
                    QStringLiteral("Audit Logs"), QStringLiteral("System")});
    setHeader(_tabs->inHeaderRow());
    connect(_tabs, &QTabBar::currentChanged, this, &AdminSystemGovernanceView::showTab);
    _pages->setObjectName(QStringLiteral("governancePages"));
    for (int i = 0; i < 8; ++i)
        _pages->addWidget(new QWidget);
    setPage(platformTab, settingsPage());
    setPage(auditTab, auditPage());
    setContent(_pages);
    setRefreshable(true);
    titleBar()->hide();
    _logModel->setSummary([](const AuditLogRecord& r) { return r.title(); });
    if (AdminGate::admit(this))
        reload();
}

QCoro::Task<> AdminSystemGovernanceView::load()
{
    co_await runLoad<GovernanceState>(govFetchState(), [this](GovernanceState&& state) {
        apply(std::move(state));
        return true;
    });
}

void AdminSystemGovernanceView::apply(GovernanceState&& state)
{
    // Settings first: their zone is the one this load's times are shown in.
    if (state.settings)
        fillSettings(*state.settings);
   
    _settingsAnswered = _settingsAnswered || state.settingsAnswered;
    setSaving(_saving);
    _logModel->setRecords(std::move(state.logs));
    _state = std::move(state);
    showAuditFace();
    // A page of cards takes several milliseconds to build: the one on screen is built now, the
    // others one per turn of the event loop (or at once when chosen), so no frame waits long.
    _stale = {releasesTab, reviewTab, paymentsTab, inquiriesTab, backupsTab, systemTab};
    ++_generation;
    showTab(_tabs->currentIndex());
    const quint64 generation = _generation;
    QTimer::singleShot(0, this, [this, generation] { buildNextStale(generation); });
}

void AdminSystemGovernanceView::showTab(int index)
{
    if (_stale.remove(index))
        setPage(index, buildPage(index));
    _pages->setCurrentIndex(index);
}

void AdminSystemGovernanceView::buildNextStale(quint64 generation)
{
    if (generation != _generation || _stale.isEmpty())
        return;
    const int index = *std::min_element(_stale.cbegin(), _stale.cend());
    _stale.remove(index);
    setPage(index, buildPage(index));
    QTimer::singleShot(0, this, [this, generation] { buildNextStale(generation); });
}

QWidget* AdminSystemGovernanceView::buildPage(int index)
{
    switch (index) {
    case releasesTab: return releasesPage();
    case reviewTab: return reviewPage();
    case paymentsTab: return paymentsPage();
    case inquiriesTab: return inquiriesPage();
    case backupsTab: return backupPage();
    default: return systemPage();
    }
}

void AdminSystemGovernanceView::setPage(int index, QWidget* page)
{
    QWidget* old = _pages->widget(index);
    _pages->insertWidget(index, page);
    if (old) {
        _pages->removeWidget(old);
        old->deleteLater();
    }
}

// ---- Releases --------------------------------------------------------------------------------

QWidget* AdminSystemGovernanceView::releasesPage()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = AdminWidgets::scrollingPage(QStringLiteral("releasesPage"), column);
    auto* publish = new QPushButton(QStringLiteral("Publish Release"));
    publish->setObjectName(QStringLiteral("publishRelease"));
    publish->setProperty("accent", true);
    publish->setIcon(Icons::icon(QStringLiteral("upload"), Palette::surface, 16));
    connect(publish, &QPushButton::clicked, this, [this] { publishRelease(); });
    column->addLayout(govHeader(AdminWidgets::caption(QStringLiteral("APP RELEASES & CHANNELS")), publish));
    for (const Json& release : _state.releases) {
        QFrame* card = AdminWidgets::card(QStringLiteral("releaseCard"));
        auto* row = new QHBoxLayout;
        const bool android = cjson::str(release, {"platform"}) == QLatin1String("android");
        row->addWidget(AdminWidgets::iconLabel(android ? QStringLiteral("phone") : QStringLiteral("grid"), Palette::accent, 24));
        auto* text = new QVBoxLayout;
        text->addWidget(govNamed(Labels::wrapped(releaseTitle(release), QStringLiteral("value")), QStringLiteral("releaseTitle")));
        text->addWidget(govNamed(Labels::wrapped(releaseSubtitle(release), QStringLiteral("muted")), QStringLiteral("releaseSubtitle")));
        row->addLayout(text, 1);
        static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
        column->addWidget(card);
    }
    column->addStretch(1);
    return page;
}

FormDialog* AdminSystemGovernanceView::publishRelease()
{
    auto* dialog = new FormDialog(this, QStringLiteral("Publish App Release"), QStringLiteral("Publish"));
    dialog->setObjectName(QStringLiteral("publishReleaseDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(460);
    auto* platform = govCombo(QStringLiteral("releasePlatform"),
                              {{QStringLiteral("Android (APK)"), QStringLiteral("android")},
                               {QStringLiteral("Windows (Native EXE)"), QStringLiteral("windows")}});
    dialog->body()->addWidget(platform);
    auto* version = new CorvaniTextField(QStringLiteral("Version (e.g. 1.0.6)"), {});
    version->setObjectName(QStringLiteral("releaseVersion"));
    auto* build = new CorvaniTextField(QStringLiteral("Build Number"), {}, false, CorvaniTextField::KeyboardType::text, {},
                                       [](const QString& t) -> std::optional<QString> {
                                           ReleaseDraft d;
                                           d.buildNumber = t;
                                           d.sha256 = QString(64, QLatin1Char('0'));
                                           const DraftProblem p = checkDraft(d);
                                           return p.field.isEmpty() ? std::nullopt : std::optional<QString>(p.message);
                                       });
    build->setObjectName(QStringLiteral("releaseBuild"));
    build->setText(QStringLiteral("16"));
    auto* url = new CorvaniTextField(QStringLiteral("Download URL"), {});
    url->setObjectName(QStringLiteral("releaseUrl"));
    url->setText(BuildConfig::backendOrigin() + QStringLiteral("/releases/app-release.apk"));
    auto* sha = new CorvaniTextField(QStringLiteral("SHA-256"), QStringLiteral("64 hexadecimal characters"), false,
                                     CorvaniTextField::KeyboardType::text, {},
                                     [](const QString& t) -> std::optional<QString> {
                                         ReleaseDraft d;
                                         d.buildNumber = QStringLiteral("1");
                                         d.sha256 = t;
                                         const DraftProblem p = checkDraft(d);
                                         return p.field.isEmpty() ? std::nullopt : std::optional<QString>(p.message);
                                     });
    sha->setObjectName(QStringLiteral("releaseSha256"));
    for (QWidget* w : {static_cast<QWidget*>(version), static_cast<QWidget*>(build), static_cast<QWidget*>(url),
                       static_cast<QWidget*>(sha)})
        dialog->body()->addWidget(w);
    QPointer<AdminSystemGovernanceView> self(this);
    dialog->setAction([self, dialog, platform, version, build, url, sha]() -> QCoro::Task<bool> {
        const bool buildOk = build->validate();
        const bool shaOk = sha->validate();
        if (!buildOk || !shaOk)
            co_return false;
        ReleaseDraft draft;
        draft.platform = platform->currentData().toString();
        draft.version = version->text();
        draft.buildNumber = build->text();
        draft.downloadUrl = url->text();
        draft.sha256 = sha->text();
        Json body = releaseBody(draft);
        const Result<bool> result = co_await GovernanceRepository::publishRelease(std::move(body));
        if (!self)
            co_return false;
        if (!result) {
            govStandardBar(self, result.message());
            co_return false;
        }
        govStandardBar(self, QStringLiteral("App release metadata published."));
        self->reload();
        co_return true;
    });
    dialog->open();
    return dialog;
}

// ---- Review queue ----------------------------------------------------------------------------

QWidget* AdminSystemGovernanceView::reviewPage()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = AdminWidgets::scrollingPage(QStringLiteral("reviewPage"), column);
    QToolButton* refresh = AdminWidgets::iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh Queue"),
                                                    QStringLiteral("refreshReviewQueue"));
    connect(refresh, &QToolButton::clicked, this, &DataPage::reload);
    column->addLayout(govHeader(
        govNamed(Labels::plain(QStringLiteral("Pending Submissions (%1)").arg(_state.reviewQueue.size()), QStringLiteral("subtitle")),
                 QStringLiteral("reviewCount")),
        refresh));
    if (_state.reviewQueue.empty())
        column->addWidget(govCleanCard(QStringLiteral("reviewClean"), QStringLiteral("Review Queue is Clean"),
                                       QStringLiteral("No pending custom product submissions from vendors.")));
    for (int i = 0; i < int(_state.reviewQueue.size()); ++i) {
        const SubmissionLook s = SubmissionLook::of(_state.reviewQueue[size_t(i)]);
        QFrame* card = AdminWidgets::card(QStringLiteral("submissionCard"));
        auto* inner = static_cast<QVBoxLayout*>(card->layout());
        auto* head = new QHBoxLayout;
        head->addWidget(govNamed(Labels::wrapped(s.title, QStringLiteral("value")), QStringLiteral("submissionTitle")), 1);
        auto* chip = new StatusPill;
        chip->setStatus(QStringLiteral("PENDING"), Palette::toneWarning);
        head->addWidget(chip, 0, Qt::AlignTop);
        inner->addLayout(head);
        inner->addWidget(govNamed(Labels::wrapped(QStringLiteral("Vendor: %1 \u2022 Brand: %2 \u2022 SKU: %3")
                                                      .arg(s.vendor, s.brand, s.sku),
                                                  QStringLiteral("muted")),
                                  QStringLiteral("submissionLine")));
        inner->addWidget(govNamed(Labels::plain(QStringLiteral("Selling Price: \u20B9") + s.price), QStringLiteral("submissionPrice")));
        inner->addWidget(AdminWidgets::divider());
        auto* reject = new QPushButton(QStringLiteral("Reject"));
        reject->setObjectName(QStringLiteral("rejectSubmission"));
        connect(reject, &QPushButton::clicked, this, [this, i] { rejectSubmission(i); });
        auto* approveButton = new QPushButton(QStringLiteral("Approve as Master"));
        approveButton->setObjectName(QStringLiteral("approveSubmission"));
        connect(approveButton, &QPushButton::clicked, this, [this, i] { approveSubmission(i); });
        inner->addLayout(govDecisionRow(reject, approveButton));
        column->addWidget(card);
    }
    column->addStretch(1);
    return page;
}

void AdminSystemGovernanceView::approveSubmission(int row)
{
    if (row >= 0 && row < int(_state.reviewQueue.size()))
        moderate(SubmissionLook::of(_state.reviewQueue[size_t(row)]).id, QStringLiteral("approve_new"), std::nullopt);
}

QCoro::Task<> AdminSystemGovernanceView::moderate(Json id, QString action, std::optional<QString> feedback)
{
    QPointer<AdminSystemGovernanceView> self(this);
    const Result<bool> result = co_await GovernanceRepository::moderate(std::move(id), action, std::move(feedback));
    if (!self)
        co_return;
    govOutcomeBar(this, result, QStringLiteral("Item moderated successfully."));
    if (result)
        reload();
}

FormDialog* AdminSystemGovernanceView::rejectSubmission(int row)
{
    if (row < 0 || row >= int(_state.reviewQueue.size()))
        return nullptr;
    const SubmissionLook s = SubmissionLook::of(_state.reviewQueue[size_t(row)]);
    auto* dialog = new FormDialog(this, QStringLiteral("Reject Submission"), QStringLiteral("Reject Submission"));
    dialog->setObjectName(QStringLiteral("rejectSubmissionDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(420);
    dialog->submitRow()->submitButton()->setProperty("destructive", true);
    dialog->body()->addWidget(
        Labels::wrapped(QStringLiteral("Provide feedback for rejecting \"") + s.title + QStringLiteral("\":")));
    QPlainTextEdit* feedback = govReasonField(QStringLiteral("rejectFeedback"), QStringLiteral("Rejection reason..."),
                                              QStringLiteral("Does not meet product catalog standards."), 3);
    dialog->body()->addWidget(feedback);
    QPointer<AdminSystemGovernanceView> self(this);
    const Json id = s.id;
    dialog->setAction([self, dialog, feedback, id]() -> QCoro::Task<bool> {
        const QString text = feedback->toPlainText().trimmed();
        const Result<bool> result = co_await GovernanceRepository::moderate(id, QStringLiteral("reject"), text);
        if (!self || !dialog)
            co_return false;
        govOutcomeBar(self, result, QStringLiteral("Item moderated successfully."));
        if (!result)
            co_return false;
        self->reload();
        co_return true;
    });
    dialog->open();
    return dialog;
}

// ---- Offline payments ------------------------------------------------------------------------

QWidget* AdminSystemGovernanceView::paymentsPage()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = AdminWidgets::scrollingPage(QStringLiteral("offlinePaymentsPage"), column);
    QToolButton* refresh = AdminWidgets::iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh Queue"),
                                                    QStringLiteral("refreshPaymentQueue"));
    connect(refresh, &QToolButton::clicked, this, &DataPage::reload);
    column->addLayout(govHeader(govNamed(Labels::plain(QStringLiteral("Offline & Bank Transfer Queue (%1)")
                                                           .arg(_state.payments.size()),
                                                       QStringLiteral("subtitle")),
                                         QStringLiteral("paymentQueueCount")),
                                refresh));
    if (_state.payments.empty())
        column->addWidget(govCleanCard(QStringLiteral("paymentsClean"), QStringLiteral("No Pending Offline Payments"),
                                       QStringLiteral("All vendor manual bank transfers and UPI receipts have been reconciled.")));
    for (int i = 0; i < int(_state.payments.size()); ++i) {
        const OfflinePaymentLook p = OfflinePaymentLook::of(_state.payments[size_t(i)]);
        QFrame* card = AdminWidgets::card(QStringLiteral("offlinePaymentCard"));
        auto* inner = static_cast<QVBoxLayout*>(card->layout());
        auto* head = new QHBoxLayout;
        head->addWidget(Icons::badge(QStringLiteral("receipt"), Palette::amber, Palette::toneWarning.fill, 40, 10));
        auto* names = new QVBoxLayout;
        names->addWidget(govNamed(Labels::wrapped(p.workspace, QStringLiteral("value")), QStringLiteral("paymentWorkspace")));
        names->addWidget(govNamed(Labels::wrapped(QStringLiteral("Requested Plan: ") + p.plan, QStringLiteral("muted")),
                                  QStringLiteral("paymentPlan")));
        head->addLayout(names, 1);
        auto* chip = new StatusPill;
        chip->setObjectName(QStringLiteral("paymentChip"));
        chip->setStatus(p.currency + QLatin1Char(' ') + p.amount, Palette::toneNeutral);
        head->addWidget(chip, 0, Qt::AlignTop);
        inner->addLayout(head);
        inner->addWidget(govNamed(Labels::wrapped(QStringLiteral("Reference / UTR: ") + p.reference), QStringLiteral("paymentReference")));
        if (!p.submitted.isEmpty())
            inner->addWidget(govNamed(Labels::plain(QStringLiteral("Submitted: ") + p.submitted, QStringLiteral("muted")),
                                      QStringLiteral("paymentSubmitted")));
        auto* reject = new QPushButton(QStringLiteral("Reject"));
        reject->setObjectName(QStringLiteral("rejectOfflinePayment"));
        connect(reject, &QPushButton::clicked, this, [this, i] { rejectPayment(i); });
        auto* approveButton = new QPushButton(QStringLiteral("Approve Subscription"));
        approveButton->setObjectName(QStringLiteral("approveOfflinePayment"));
        connect(approveButton, &QPushButton::clicked, this, [this, i] { approvePayment(i); });
        inner->addLayout(govDecisionRow(reject, approveButton));
        column->addWidget(card);
    }
    column->addStretch(1);
    return page;
}

void AdminSystemGovernanceView::approvePayment(int row)
{
    if (row >= 0 && row < int(_state.payments.size()))
        approve(OfflinePaymentLook::of(_state.payments[size_t(row)]).id);
}

QCoro::Task<> AdminSystemGovernanceView::approve(Json id)
{
    QPointer<AdminSystemGovernanceView> self(this);
    const Result<bool> result = co_await GovernanceRepository::approvePayment(std::move(id));
    if (!self)
        co_return;
    govOutcomeBar(this, result, QStringLiteral("Offline payment approved. Vendor subscription activated."));
    reload();  // also after a failure: a row another administrator settled drops out
}

FormDialog* AdminSystemGovernanceView::rejectPayment(int row)
{
    if (row < 0 || row >= int(_state.payments.size()))
        return nullptr;
    const Json id = OfflinePaymentLook::of(_state.payments[size_t(row)]).id;
    auto* dialog = new FormDialog(this, QStringLiteral("Reject Payment Proof"), QStringLiteral("Reject Submission"));
    dialog->setObjectName(QStringLiteral("rejectPaymentProofDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(420);
    dialog->submitRow()->submitButton()->setProperty("destructive", true);
    dialog->body()->addWidget(Labels::wrapped(QStringLiteral("Enter reason for rejecting this payment submission:"),
                                              QStringLiteral("muted")));
    QPlainTextEdit* reason = govReasonField(QStringLiteral("rejectPaymentReason"), {},
                                            QStringLiteral("Payment proof could not be verified or funds not credited."), 2);
    dialog->body()->addWidget(reason);
    QPointer<AdminSystemGovernanceView> self(this);
    dialog->setAction([self, dialog, reason, id]() -> QCoro::Task<bool> {
        const QString text = reason->toPlainText();
        const Result<bool> result = co_await GovernanceRepository::rejectPayment(id, text);
        if (!self)
            co_return false;
        govOutcomeBar(self, result, QStringLiteral("Payment rejected."));
        self->reload();
        co_return bool(result) && dialog;
    });
    dialog->open();
    return dialog;
}

// ---- Platform settings -----------------------------------------------------------------------

QWidget* AdminSystemGovernanceView::settingsPage()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = AdminWidgets::scrollingPage(QStringLiteral("platformPage"), column);
    const auto edited = [this](QObject* control) { return [this, control] { _edited.insert(control); }; };

    QFrame* identity = AdminWidgets::card(QStringLiteral("identityCard"));
    auto* identityColumn = static_cast<QVBoxLayout*>(identity->layout());
    identityColumn->addWidget(Labels::plain(QStringLiteral("Platform Identity & Support"), QStringLiteral("subtitle")));
    _siteName = new CorvaniTextField(QStringLiteral("Platform Brand Name"), QStringLiteral("e.g. Corvani OS"));
    _siteName->setObjectName(QStringLiteral("settingsSiteName"));
    _contactEmail = new CorvaniTextField(QStringLiteral("Support Contact Email"), BuildConfig::supportEmail(), false,
                                         CorvaniTextField::KeyboardType::emailAddress);
    _contactEmail->setObjectName(QStringLiteral("settingsContactEmail"));
    _whatsapp = new CorvaniTextField(QStringLiteral("Official Support WhatsApp Number"), BuildConfig::supportPhone(), false,
                                     CorvaniTextField::KeyboardType::phone);
    _whatsapp->setObjectName(QStringLiteral("settingsWhatsapp"));
    for (CorvaniTextField* field : {_siteName, _contactEmail, _whatsapp}) {
        identityColumn->addWidget(field);
        connect(field->controller(), &QLineEdit::textEdited, this, edited(field));
    }
    column->addWidget(identity);

    QFrame* regional = AdminWidgets::card(QStringLiteral("regionalCard"));
    auto* regionalColumn = static_cast<QVBoxLayout*>(regional->layout());
    regionalColumn->addWidget(Labels::plain(QStringLiteral("Regional & Financial Defaults"), QStringLiteral("subtitle")));
    _zone = govCombo(QStringLiteral("settingsTimezone"), kGovZones);
    _currency = govCombo(QStringLiteral("settingsCurrency"), kGovCurrencies);
    auto* pair = new QHBoxLayout;
    for (auto [combo, label, stretch] : {std::tuple{_zone, QStringLiteral("System Timezone"), 3},
                                         std::tuple{_currency, QStringLiteral("Currency"), 2}}) {
        auto* box = new QVBoxLayout;
        box->addWidget(Labels::plain(label, QStringLiteral("caption")));
        box->addWidget(combo);
        pair->addLayout(box, stretch);
        connect(combo, &QComboBox::activated, this, edited(combo));
    }
    regionalColumn->addLayout(pair);
    column->addWidget(regional);

    QFrame* access = AdminWidgets::card(QStringLiteral("accessCard"));
    auto* accessColumn = static_cast<QVBoxLayout*>(access->layout());
    accessColumn->addWidget(Labels::plain(QStringLiteral("Availability & Access Governance"), QStringLiteral("subtitle")));
    _registration = new Switch;
    _registration->setObjectName(QStringLiteral("settingsRegistration"));
    _registration->setChecked(true);
    _maintenance = new Switch;
    _maintenance->setObjectName(QStringLiteral("settingsMaintenance"));
    const auto switchRow = [&](Switch* control, const QString& title, const QString& line) {
        auto* row = new QHBoxLayout;
        auto* text = new QVBoxLayout;
        text->addWidget(Labels::plain(title, QStringLiteral("value")));
        text->addWidget(Labels::wrapped(line, QStringLiteral("muted")));
        row->addLayout(text, 1);
        row->addWidget(control);
        control->setAccessibleName(title);
        connect(control, &QCheckBox::clicked, this, edited(control));
        accessColumn->addLayout(row);
    };
    switchRow(_registration, QStringLiteral("Vendor Self-Registration"),
              QStringLiteral("Allow new business vendors to create workspace accounts online."));
    accessColumn->addWidget(AdminWidgets::divider());
    switchRow(_maintenance, QStringLiteral("Platform Maintenance Mode"),
              QStringLiteral("Restrict public vendor operations during scheduled platform upgrades."));
    column->addWidget(access);

    _save = new CorvaniButton(QStringLiteral("Save Platform Settings"), [this] { saveSettings(); });
    _save->setObjectName(QStringLiteral("saveSettings"));
    _save->setIcon(Icons::icon(QStringLiteral("save"), Palette::surface, 18));
    column->addWidget(_save);
    column->addStretch(1);
    setSaving(false);
    return page;
}

void AdminSystemGovernanceView::fillSettings(const Json& settings)
{
    const PlatformSettingsForm loaded = PlatformSettingsForm::fromSettings(settings);
    // The loaded zone is the console's, whatever the form shows.
    CorvaniTimezoneFormatter::setWorkspaceTimezone(loaded.timezone);
    const auto refill = [this](QObject* control) { return !_formFilled || !_edited.contains(control); };
    if (refill(_siteName))
        _siteName->setText(loaded.siteName);
    if (refill(_contactEmail))
        _contactEmail->setText(loaded.contactEmail);
    if (refill(_whatsapp))
        _whatsapp->setText(loaded.supportWhatsapp);
    if (refill(_zone))
        govChoose(_zone, loaded.timezone);
    if (refill(_currency))
        govChoose(_currency, loaded.currency);
    if (refill(_registration))
        _registration->setChecked(loaded.registration);
    if (refill(_maintenance))
        _maintenance->setChecked(loaded.maintenance);
    if (!_formFilled)
        _edited.clear();
    _formFilled = true;
}

PlatformSettingsForm AdminSystemGovernanceView::form() const
{
    PlatformSettingsForm f;
    f.siteName = _siteName->text();
    f.contactEmail = _contactEmail->text();
    f.supportWhatsapp = _whatsapp->text();
    f.timezone = _zone->currentData().toString();
    f.currency = _currency->currentData().toString();
    f.maintenance = _maintenance->isChecked();
    f.registration = _registration->isChecked();
    return f;
}

void AdminSystemGovernanceView::setSaving(bool saving)
{
    _saving = saving;
    if (!_save)
        return;
    _save->setLoading(saving, QStringLiteral("Saving Configuration..."));
    _save->setEnabled(!saving && _settingsAnswered);
    _save->setToolTip(_settingsAnswered ? QString() : QStringLiteral("The platform settings have not loaded yet."));
}

void AdminSystemGovernanceView::saveSettings()
{
    if (!_saving && _settingsAnswered)
        save();
}

QCoro::Task<> AdminSystemGovernanceView::save()
{
    QPointer<AdminSystemGovernanceView> self(this);
    const PlatformSettingsForm sent = form();
    setSaving(true);
    const Result<bool> result = co_await GovernanceRepository::saveSettings(sent.body());
    if (!self)
        co_return;
    setSaving(false);
    if (!result) {
        MessageBar::show(this, result.message(), MessageBar::Tone::danger);
        co_return;
    }
    CorvaniTimezoneFormatter::setWorkspaceTimezone(sent.timezone);
    _edited.clear();  // what the form shows is stored now
    MessageBar::show(this, QStringLiteral("Platform settings saved successfully."), MessageBar::Tone::confirm);
}

// ---- Inquiries -------------------------------------------------------------------------------

QWidget* AdminSystemGovernanceView::inquiriesPage()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = AdminWidgets::scrollingPage(QStringLiteral("inquiriesPage"), column);
    column->setSpacing(8);
    if (_state.inquiries.empty()) {
        column->addWidget(AdminWidgets::centredText(QStringLiteral("No inquiries in inbox."), QStringLiteral("inquiriesEmpty")), 1);
        return page;
    }
    for (int i = 0; i < int(_state.inquiries.size()); ++i) {
        const Json& inquiry = _state.inquiries[size_t(i)];
        QFrame* card = AdminWidgets::card(QStringLiteral("inquiryCard"));
        auto* row = new QHBoxLayout;
        auto* text = new QVBoxLayout;
        text->addWidget(govNamed(Labels::wrapped(inquiryTitle(inquiry), QStringLiteral("value")), QStringLiteral("inquiryTitle")));
        text->addWidget(govNamed(Labels::wrapped(cjson::str(inquiry, {"message"})), QStringLiteral("inquiryMessage")));
        text->addWidget(govNamed(Labels::wrapped(inquiryStatusLine(inquiry), QStringLiteral("muted")), QStringLiteral("inquiryStatus")));
        row->addLayout(text, 1);
        if (inquiryResolved(inquiry)) {
            QLabel* mark = AdminWidgets::iconLabel(QStringLiteral("check-circle"), Palette::confirm, 24);
            mark->setObjectName(QStringLiteral("inquiryResolvedMark"));
            mark->setAccessibleName(QStringLiteral("Resolved"));
            row->addWidget(mark, 0, Qt::AlignTop);
        } else {
            QToolButton* resolve = AdminWidgets::iconButton(QStringLiteral("reply"), QStringLiteral("Resolve Inquiry"),
                                                            QStringLiteral("resolveInquiry"));
            resolve->setIcon(Icons::icon(QStringLiteral("reply"), Palette::accent, 20));
            connect(resolve, &QToolButton::clicked, this, [this, i] { resolveInquiry(i); });
            row->addWidget(resolve, 0, Qt::AlignTop);
        }
        static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
        column->addWidget(card);
    }
    column->addStretch(1);
    return page;
}

FormDialog* AdminSystemGovernanceView::resolveInquiry(int row)
{
    if (row < 0 || row >= int(_state.inquiries.size()))
        return nullptr;
    const QString uid = cjson::str(_state.inquiries[size_t(row)], {"uid"});
    auto* dialog = new FormDialog(this, QStringLiteral("Resolve Inquiry"), QStringLiteral("Mark Resolved"));
    dialog->setObjectName(QStringLiteral("resolveInquiryDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(420);
    dialog->body()->addWidget(Labels::wrapped(QStringLiteral("Mark inquiry as Resolved (3) and add notes:")));
    auto* notes = new CorvaniTextField(QStringLiteral("Admin Resolution Notes"), {});
    notes->setObjectName(QStringLiteral("inquiryNotes"));
    dialog->body()->addWidget(notes);
    QPointer<AdminSystemGovernanceView> self(this);
    dialog->setAction([self, notes, uid]() -> QCoro::Task<bool> {
        const QString text = notes->text();
        const Result<bool> result = co_await GovernanceRepository::resolveInquiry(uid, text);
        if (!self)
            co_return false;
        govStandardBar(self, result ? QStringLiteral("Inquiry updated.") : result.message());
        if (!result)
            co_return false;
        self->reload();
        co_return true;
    });
    dialog->open();
    return dialog;
}

// ---- Backups, audit logs, system -------------------------------------------------------------

QWidget* AdminSystemGovernanceView::backupPage()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = AdminWidgets::scrollingPage(QStringLiteral("backupsPage"), column);
    const BackupLook b = BackupLook::of(_state.backup);
    QFrame* card = AdminWidgets::card(QStringLiteral("backupCard"));
    auto* inner = static_cast<QVBoxLayout*>(card->layout());
    inner->addWidget(Labels::plain(QStringLiteral("Database & System Backup Utility"), QStringLiteral("subtitle")));
    inner->addWidget(AdminWidgets::divider());
    inner->addWidget(govNamed(Labels::plain(QStringLiteral("Engine: ") + b.engine, QStringLiteral("value")), QStringLiteral("backupEngine")));
    inner->addWidget(govNamed(Labels::plain(QStringLiteral("Retention Window: %1 days").arg(b.retentionDays)),
                              QStringLiteral("backupRetention")));
    inner->addWidget(govNamed(Labels::plain(QStringLiteral("Storage Utilized: %1 MB").arg(b.storageMb)),
                              QStringLiteral("backupStorage")));
    column->addWidget(card);
    column->addStretch(1);
    return page;
}

QWidget* AdminSystemGovernanceView::auditPage()
{
    auto* page = new QStackedWidget;
    page->setObjectName(QStringLiteral("auditPage"));
    auto* delegate = new CardDelegate(kGovLogHeight, govPaintLog, this);
    _logList = new RecordList(_logModel, delegate);
    _logList->setObjectName(QStringLiteral("auditLogList"));
    _logList->setCardsOnly(true);
    _logsEmpty = AdminWidgets::centredText(QStringLiteral("No audit logs available."), QStringLiteral("auditEmpty"));
    page->addWidget(_logList);
    page->addWidget(_logsEmpty);
    page->setCurrentWidget(_logsEmpty);
    return page;
}

void AdminSystemGovernanceView::showAuditFace()
{
    static_cast<QStackedWidget*>(_pages->widget(auditTab))
        ->setCurrentWidget(_logModel->isEmpty() ? _logsEmpty : static_cast<QWidget*>(_logList));
}

QWidget* AdminSystemGovernanceView::systemPage()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = AdminWidgets::scrollingPage(QStringLiteral("systemPage"), column);
    const SystemLook s = SystemLook::of(_state.system);
    QFrame* card = AdminWidgets::card(QStringLiteral("systemCard"));
    auto* inner = static_cast<QVBoxLayout*>(card->layout());
    inner->addWidget(govNamed(Labels::plain(s.productName, QStringLiteral("title")), QStringLiteral("systemProduct")));
    inner->addWidget(govNamed(Labels::plain(QStringLiteral("Version: ") + s.productVersion), QStringLiteral("systemVersion")));
    inner->addWidget(govNamed(Labels::plain(QStringLiteral("Laravel: %1 \u2022 PHP: %2").arg(s.laravelVersion, s.phpVersion),
                                            QStringLiteral("muted")),
                              QStringLiteral("systemRuntime")));
    inner->addWidget(AdminWidgets::divider());
    auto* optimizeButton = new QPushButton(QStringLiteral("Clear All Platform Caches && Optimize"));
    optimizeButton->setObjectName(QStringLiteral("optimizeSystem"));
    optimizeButton->setIcon(Icons::icon(QStringLiteral("sync"), Palette::accent, 18));
    connect(optimizeButton, &QPushButton::clicked, this, &AdminSystemGovernanceView::optimize);
    inner->addWidget(optimizeButton, 0, Qt::AlignLeft);
    if (!_state.feedback.empty()) {
        inner->addWidget(AdminWidgets::divider());
        inner->addWidget(govNamed(Labels::plain(QStringLiteral("User Guidance & Feedback Stream"), QStringLiteral("subtitle")),
                                  QStringLiteral("feedbackHeading")));
        const size_t shown = std::min<size_t>(3, _state.feedback.size());
        for (size_t i = 0; i < shown; ++i) {
            const Json& row = _state.feedback[i];
            auto* line = new QHBoxLayout;
            const bool helpful = feedbackHelpful(row);
            QLabel* thumb = AdminWidgets::iconLabel(helpful ? QStringLiteral("check-circle") : QStringLiteral("close"),
                                                    helpful ? Palette::confirm : Palette::mutedLight, 18);
            thumb->setObjectName(helpful ? QStringLiteral("feedbackHelpful") : QStringLiteral("feedbackNotHelpful"));
            line->addWidget(thumb, 0, Qt::AlignTop);
            auto* text = new QVBoxLayout;
            text->addWidget(govNamed(Labels::wrapped(cjson::str(row, {"comment"})), QStringLiteral("feedbackComment")));
            text->addWidget(Labels::plain(feedbackLine(row), QStringLiteral("caption")));
            line->addLayout(text, 1);
            inner->addLayout(line);
        }
    }
    column->addWidget(card);
    column->addStretch(1);
    return page;
}

void AdminSystemGovernanceView::optimize() { runOptimize(); }

QCoro::Task<> AdminSystemGovernanceView::runOptimize()
{
    QPointer<AdminSystemGovernanceView> self(this);
    const bool done = co_await GovernanceRepository::optimize();
    if (!self)
        co_return;
    govStandardBar(this, done ? QStringLiteral("System cache purged and optimized.") : QStringLiteral("Optimization failed."));
}
