/*
 * Runs the administrator's governance screen: a tab strip over a stack of eight pages, filled from
 * one GovernanceState fetched per load. load hands the fetched state to apply, which updates the
 * settings and audit tabs in place, works out which other tabs' data changed and marks those pages
 * stale. showTab rebuilds the visible page at once and buildNextStale builds the rest one per
 * event-loop turn, with a generation counter so that a newer load ends an older chain. setPage
 * swaps a page into the stack and carries its card list's reading place across; the action methods
 * forward to the per-tab namespaces.
 */
#include "features/super_admin/governance/AdminSystemGovernanceView.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/super_admin/AdminGate.h"
#include "features/super_admin/governance/GovernanceRepository.h"
#include "features/super_admin/governance/GovernanceTabs.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/CardColumn.h"

#include <QStackedWidget>
#include <QTimer>

namespace {

QCoro::Task<Result<GovernanceState>> govFetchState()
{
    // The fetched state is always wrapped as a success; each part inside it carries its own
    // Result, which the pages check.
    co_return Result<GovernanceState>::success(co_await GovernanceRepository::fetchAll());
}

}  // namespace

AdminSystemGovernanceView::AdminSystemGovernanceView(QWidget* parent)
    : DataPage(QStringLiteral("System Governance"), false, parent),
      _tabs(new TabStrip),
      _pages(new QStackedWidget),
      _platform(new GovernanceSettingsTab(this)),
      _audit(new GovernanceAuditTab(this))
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
    // One placeholder per Tab value, so setPage always finds a widget at the index it replaces.
    for (int i = 0; i < 8; ++i)
        _pages->addWidget(new QWidget);
    // The settings and audit tabs keep the same page for the view's life; apply updates their
    // content instead of rebuilding them.
    setPage(platformTab, _platform->page());
    setPage(auditTab, _audit->page());
    setContent(_pages);
    setRefreshable(true);
    titleBar()->hide();
    // The first load runs only when AdminGate::admit returns true.
    if (AdminGate::admit(this))
        reload();
}

RecordModel<AuditLogRecord>* AdminSystemGovernanceView::logModel() const { return _audit->model(); }
RecordList* AdminSystemGovernanceView::logList() const { return _audit->list(); }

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
    _platform->setPart(state.settings, [this] { reload(); });
    // The logs are moved out of the incoming state, so the _state stored below no longer holds
    // them.
    _audit->setLogs(std::exchange(state.logs, {}), [this] { reload(); });
    // A page of cards takes several milliseconds to build: only pages whose part of the state
    // changed are built again; the one on screen now, the others one per turn of the event loop
    // (or at once when chosen), so no frame waits long.
    _stale |= changedTabs(state);
    // The zone is recorded only after changedTabs has compared against the previous one; the next
    // load compares against this value.
    _pagesZone = CorvaniTimezoneFormatter::workspaceTimezone();
    // The last load's long lists are freed on a pool thread, not between two frames.
    GovernanceState old = std::exchange(_state, std::move(state));
    for (Result<GovernanceRows>* rows : {&old.releases, &old.feedback, &old.payments})
        if (*rows)
            freeElsewhere(rows->take());
    if (old.inquiries)
        freeElsewhere(std::move(old.inquiries.take().rows));
    if (old.reviewQueue)
        freeElsewhere(std::move(old.reviewQueue.take().rows));
    // Raising the generation ends any buildNextStale chain from an earlier apply at its next turn.
    ++_generation;
    showTab(_tabs->currentIndex());
    const quint64 generation = _generation;
    QTimer::singleShot(0, this, [this, generation] { buildNextStale(generation); });
}

// On the first load _pagesZone is empty, so it never equals the workspace zone and all six rebuilt
// tabs count as changed; the platform and audit tabs are never returned, since apply updates them
// in place.
QSet<int> AdminSystemGovernanceView::changedTabs(const GovernanceState& next) const
{
    // Times on the pages are written in the workspace's zone, which a load may have moved.
    if (_pagesZone != CorvaniTimezoneFormatter::workspaceTimezone())
        return {releasesTab, reviewTab, paymentsTab, inquiriesTab, backupsTab, systemTab};
    QSet<int> changed;
    const auto check = [&changed](int tab, bool same) {
        if (!same)
            changed.insert(tab);
    };
    check(releasesTab, samePart(next.releases, _state.releases));
    check(reviewTab, samePart(next.reviewQueue, _state.reviewQueue));
    check(paymentsTab, samePart(next.payments, _state.payments));
    check(inquiriesTab, samePart(next.inquiries, _state.inquiries));
    check(backupsTab, samePart(next.backup, _state.backup));
    // The system page shows both system health and feedback, so a change in either part marks it.
    check(systemTab, samePart(next.system, _state.system) && samePart(next.feedback, _state.feedback));
    return changed;
}

void AdminSystemGovernanceView::showTab(int index)
{
    // remove returns true only for a stale tab, so a current page is shown without being built
    // again.
    if (_stale.remove(index))
        setPage(index, buildPage(index));
    _pages->setCurrentIndex(index);
}

void AdminSystemGovernanceView::buildNextStale(quint64 generation)
{
    if (generation != _generation || _stale.isEmpty())
        return;
    // The lowest stale index goes first: with {4, 1, 7} stale, tabs 1, 4 and 7 are built on three
    // successive turns.
    const int index = *std::min_element(_stale.cbegin(), _stale.cend());
    _stale.remove(index);
    setPage(index, buildPage(index));
    // Each turn schedules the next, until _stale is empty or a newer generation has started.
    QTimer::singleShot(0, this, [this, generation] { buildNextStale(generation); });
}

QWidget* AdminSystemGovernanceView::buildPage(int index)
{
    switch (index) {
    case releasesTab: return GovernanceReleases::page(this, _pages);
    case reviewTab: return GovernanceReviewQueue::page(this, _pages);
    case paymentsTab: return GovernancePayments::page(this, _pages);
    case inquiriesTab: return GovernanceInquiries::page(this, _pages);
    case backupsTab: return GovernanceSystem::backupPage(this, _pages);
    // Reached by systemTab; platformTab and auditTab are never stale, so they never get here.
    default: return GovernanceSystem::systemPage(this, _pages);
    }
}

void AdminSystemGovernanceView::setPage(int index, QWidget* page)
{
    QWidget* old = _pages->widget(index);
    // A list built anew from a reload shows the card that was being read.
    if (auto* was = old ? old->findChild<CardColumn*>() : nullptr)
        if (auto* now = page->findChild<CardColumn*>(was->objectName()))
            now->takePlace(was);
    // insertWidget pushes the old page to index + 1, and removing it brings the indexes back in
    // line with Tab.
    _pages->insertWidget(index, page);
    if (old) {
        _pages->removeWidget(old);
        // deleteLater defers destruction to the event loop, so a page whose own signal started
        // this swap is not destroyed while that signal is still being handled.
        old->deleteLater();
    }
}

// Each action hands this view to its tab's namespace, which reads the current state through it.
FormDialog* AdminSystemGovernanceView::publishRelease() { return GovernanceReleases::publish(this); }
void AdminSystemGovernanceView::approveSubmission(int row) { GovernanceReviewQueue::approve(this, row); }
FormDialog* AdminSystemGovernanceView::rejectSubmission(int row) { return GovernanceReviewQueue::reject(this, row); }
void AdminSystemGovernanceView::approvePayment(int row) { GovernancePayments::approve(this, row); }
FormDialog* AdminSystemGovernanceView::rejectPayment(int row) { return GovernancePayments::reject(this, row); }
void AdminSystemGovernanceView::saveSettings() { _platform->save(); }
FormDialog* AdminSystemGovernanceView::resolveInquiry(int row) { return GovernanceInquiries::resolve(this, row); }
void AdminSystemGovernanceView::optimize() { GovernanceSystem::optimize(this); }
