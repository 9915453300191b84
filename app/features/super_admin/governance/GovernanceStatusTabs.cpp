/*
 * Builds the audit-log, backup and system tabs of the governance view and runs its optimize
 * request. GovernanceAuditTab keeps a record model behind a stacked page of list, empty text and
 * failure panel, and setLogs picks one of them after each load. backupPage and systemPage are
 * rebuilt from the view's state and show a failure in place of a part that did not load. The
 * system page also lists up to three feedback rows and wires its optimize button to the view; the
 * view's optimize then reaches govRunOptimize through GovernanceSystem::optimize.
 */
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "features/super_admin/governance/GovernanceRepository.h"
#include "features/super_admin/governance/GovernanceTabs.h"
#include "features/super_admin/governance/GovernanceWidgets.h"

#include "features/super_admin/AdminWidgets.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/list/RecordList.h"
#include "shared/page/Action.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include "shared/controls/StatePanels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace GovernanceWidgets;

namespace {

// Painted audit-log rows: a shield, the title in bold, the IP line below.
constexpr int kGovLogHeight = 64;
// The cast requires that the delegate paints only rows of a RecordModel<AuditLogRecord>, as the
// audit tab sets it up.
void govPaintLog(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option)
{
    const auto* model = static_cast<const RecordModel<AuditLogRecord>*>(index.model());
    const AuditLogRecord& r = model->at(index.row());
    // The pixmap is made once, on the first paint, and shared by every row after that.
    static const QPixmap shield = Icons::pixmap(QStringLiteral("shield"), Palette::accent, 20, 2.0);
    // The 20-pixel shield is centred vertically, with its top at the centre minus 10.
    p->drawPixmap(QRect(body.left(), body.center().y() - 10, 20, 20), shield);
    // The text starts 32 pixels in: 20 for the shield plus 12 of gap.
    const QRect text = body.adjusted(32, 0, 0, 0);
    QFont bold = option.font;
    bold.setBold(true);
    p->setFont(bold);
    p->setPen(Palette::ink);
    const QFontMetrics boldMetrics(bold);
    // The title fills the upper half, aligned to its bottom. The line below starts 2 pixels past
    // the centre, aligned to its top, so the two meet around the middle with a small gap. Both are
    // elided to the text width.
    p->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                Paint::elided(boldMetrics, r.title(), Qt::ElideRight, text.width()));
    p->setFont(option.font);
    p->setPen(Palette::muted);
    const QFontMetrics metrics(option.font);
    p->drawText(QRect(text.left(), text.center().y() + 2, text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignTop,
                Paint::elided(metrics, r.line(), Qt::ElideRight, text.width()));
}

QCoro::Task<> govRunOptimize(QPointer<AdminSystemGovernanceView> view)
{
    // The QPointer becomes null if the view was destroyed, and the run then stops before any
    // request is made.
    if (!view)
        co_return;
    Action::Steps steps;
    steps.successText = QStringLiteral("System cache purged and optimized.");
    steps.errorText = QStringLiteral("Optimization failed.");
    steps.successTone = MessageBar::Tone::snackbar;
    steps.errorTone = MessageBar::Tone::snackbar;
    // Both outcomes show as a snackbar for 4000 ms.
    steps.barMs = 4000;
    QCoro::Task<Result<bool>> request = GovernanceRepository::optimize();
    co_await Action::run(view.data(), std::move(request), std::move(steps));
}

}  // namespace

// ---- Audit logs ------------------------------------------------------------------------------

GovernanceAuditTab::GovernanceAuditTab(QObject* parent)
    : QObject(parent), _model(new RecordModel<AuditLogRecord>(parent)), _page(new QStackedWidget)
{
    // The model is owned by parent rather than by this tab, and it summarises each record by its
    // title.
    _model->setSummary([](const AuditLogRecord& r) { return r.title(); });
    _page->setObjectName(QStringLiteral("auditPage"));
    auto* delegate = new CardDelegate(kGovLogHeight, govPaintLog, this);
    _list = new RecordList(_model, delegate);
    _list->setObjectName(QStringLiteral("auditLogList"));
    _list->setCardsOnly(true);
    _empty = AdminWidgets::centredText(QStringLiteral("No audit logs available."), QStringLiteral("auditEmpty"));
    _failure = StatePanel::loadFailure({}, {});
    _page->addWidget(_list);
    _page->addWidget(_empty);
    _page->addWidget(_failure);
    // The empty text shows until the first setLogs call.
    _page->setCurrentWidget(_empty);
}

QWidget* GovernanceAuditTab::page() const { return _page; }

void GovernanceAuditTab::setLogs(Result<std::vector<AuditLogRecord>>&& logs, std::function<void()> retry)
{
    if (!logs) {
        // The last log read stays in the model; the failure is what shows.
        _failure->setMessage(logs.message());
        _failure->setAction(QStringLiteral("Retry"), std::move(retry));
        _page->setCurrentWidget(_failure);
        return;
    }
    // take() moves the records out of the result and into the model.
    _model->setRecords(logs.take());
    // An empty successful load shows the empty text rather than a blank list.
    _page->setCurrentWidget(_model->isEmpty() ? _empty : static_cast<QWidget*>(_list));
}

// ---- Backups and system ----------------------------------------------------------------------

namespace GovernanceSystem {

QWidget* backupPage(AdminSystemGovernanceView* view, QWidget* host)
{
    const GovernanceState& state = view->state();
    QVBoxLayout* column = nullptr;
    // tabPage fills column. A failed backup part then takes the column with stretch 1 in place of
    // the card.
    QWidget* page = tabPage(host, QStringLiteral("backupsPage"), column);
    if (!state.backup) {
        column->addWidget(failedPart(state.backup.message(), view), 1);
        return page;
    }
    const BackupLook b = BackupLook::of(state.backup.value());
    QFrame* card = AdminWidgets::card(QStringLiteral("backupCard"));
    column->addWidget(card);  // filled in place: see tabPage
    auto* inner = static_cast<QVBoxLayout*>(card->layout());
    inner->addWidget(Labels::plain(QStringLiteral("Database & System Backup Utility"), QStringLiteral("subtitle")));
    inner->addWidget(AdminWidgets::divider());
    inner->addWidget(named(Labels::plain(QStringLiteral("Engine: ") + b.engine, QStringLiteral("value")), QStringLiteral("backupEngine")));
    inner->addWidget(named(Labels::plain(QStringLiteral("Retention Window: %1 days").arg(b.retentionDays)),
                           QStringLiteral("backupRetention")));
    inner->addWidget(named(Labels::plain(QStringLiteral("Storage Utilized: %1 MB").arg(b.storageMb)), QStringLiteral("backupStorage")));
    column->addStretch(1);
    return page;
}

QWidget* systemPage(AdminSystemGovernanceView* view, QWidget* host)
{
    const GovernanceState& state = view->state();
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(host, QStringLiteral("systemPage"), column);
    if (!state.system) {
        column->addWidget(failedPart(state.system.message(), view), 1);
        return page;
    }
    const SystemLook s = SystemLook::of(state.system.value());
    QFrame* card = AdminWidgets::card(QStringLiteral("systemCard"));
    column->addWidget(card);  // filled in place: see tabPage
    auto* inner = static_cast<QVBoxLayout*>(card->layout());
    inner->addWidget(named(Labels::plain(s.productName, QStringLiteral("title")), QStringLiteral("systemProduct")));
    inner->addWidget(named(Labels::plain(QStringLiteral("Version: ") + s.productVersion), QStringLiteral("systemVersion")));
    inner->addWidget(named(Labels::plain(QStringLiteral("Laravel: %1 \u2022 PHP: %2").arg(s.laravelVersion, s.phpVersion),
                                         QStringLiteral("muted")),
                           QStringLiteral("systemRuntime")));
    inner->addWidget(AdminWidgets::divider());
    auto* optimizeButton = new QPushButton(QStringLiteral("Clear All Platform Caches && Optimize"));
    optimizeButton->setObjectName(QStringLiteral("optimizeSystem"));
    optimizeButton->setIcon(Icons::icon(QStringLiteral("sync"), Palette::accent, 18));
    // The button calls the view's optimize slot rather than the repository directly.
    QObject::connect(optimizeButton, &QPushButton::clicked, view, &AdminSystemGovernanceView::optimize);
    inner->addWidget(optimizeButton, 0, Qt::AlignLeft);
    // Feedback has three cases: a failed part shows the heading and the failure inside this card,
    // an empty list shows no section at all, and rows show under the heading.
    if (!state.feedback) {
        inner->addWidget(AdminWidgets::divider());
        inner->addWidget(named(Labels::plain(QStringLiteral("User Guidance & Feedback Stream"), QStringLiteral("subtitle")),
                               QStringLiteral("feedbackHeading")));
        inner->addWidget(failedPart(state.feedback.message(), view));
    } else if (!state.feedback.value().empty()) {
        const GovernanceRows& feedback = state.feedback.value();
        inner->addWidget(AdminWidgets::divider());
        inner->addWidget(named(Labels::plain(QStringLiteral("User Guidance & Feedback Stream"), QStringLiteral("subtitle")),
                               QStringLiteral("feedbackHeading")));
        // At most three rows are shown: with five feedback rows shown is 3, with two it is 2.
        const size_t shown = std::min<size_t>(3, feedback.size());
        for (size_t i = 0; i < shown; ++i) {
            const Json& row = feedback[i];
            auto* line = new QHBoxLayout;
            // Helpful rows get a thumb-up in the confirm colour and the others a thumb-down in the
            // muted light colour, each with its own object name.
            const bool helpful = feedbackHelpful(row);
            QLabel* thumb = AdminWidgets::iconLabel(helpful ? QStringLiteral("thumb-up") : QStringLiteral("thumb-down"),
                                                    helpful ? Palette::confirm : Palette::mutedLight, 18);
            thumb->setObjectName(helpful ? QStringLiteral("feedbackHelpful") : QStringLiteral("feedbackNotHelpful"));
            line->addWidget(thumb, 0, Qt::AlignTop);
            auto* text = new QVBoxLayout;
            text->addWidget(named(Labels::longForm(cjson::str(row, {"comment"})), QStringLiteral("feedbackComment")));
            text->addWidget(Labels::plain(feedbackLine(row), QStringLiteral("caption")));
            line->addLayout(text, 1);
            inner->addLayout(line);
        }
    }
    column->addStretch(1);
    return page;
}

// The raw pointer is converted to a QPointer for the coroutine, and the returned task is not
// awaited.
void optimize(AdminSystemGovernanceView* view) { govRunOptimize(view); }

}  // namespace GovernanceSystem
