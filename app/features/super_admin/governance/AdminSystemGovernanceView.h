#pragma once
#include "features/super_admin/governance/GovernanceRecords.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <QSet>
#include <optional>

class FormDialog;
class GovernanceAuditTab;
class GovernanceSettingsTab;
class QStackedWidget;
class RecordList;
class TabStrip;

// The administrator's governance: releases, reviews, offline payments, settings, inquiries,
// backups, audit logs and system health, each under its own tab. One load fills all eight;
// every action that changes something reloads through it.
class AdminSystemGovernanceView : public DataPage {
    Q_OBJECT
public:
    explicit AdminSystemGovernanceView(QWidget* parent = nullptr);

    enum Tab { releasesTab, reviewTab, paymentsTab, platformTab, inquiriesTab, backupsTab, auditTab, systemTab };

    TabStrip* tabs() const { return _tabs; }
    const GovernanceState& state() const { return _state; }
    RecordModel<AuditLogRecord>* logModel() const;
    RecordList* logList() const;
    // Every tab shows the last load (pages off screen are built a turn of the event loop later).
    bool pagesCurrent() const { return _stale.isEmpty() && face() == Face::content; }

    FormDialog* publishRelease();
    void approveSubmission(int row);
    FormDialog* rejectSubmission(int row);
    void approvePayment(int row);
    FormDialog* rejectPayment(int row);
    void saveSettings();
    FormDialog* resolveInquiry(int row);
    void optimize();

protected:
    QCoro::Task<> load() override;

private:
    void apply(GovernanceState&& state);
    QSet<int> changedTabs(const GovernanceState& next) const;
    void setPage(int index, QWidget* page);
    void showTab(int index);
    void buildNextStale(quint64 generation);
    QWidget* buildPage(int index);

    TabStrip* _tabs;
    QStackedWidget* _pages;
    GovernanceState _state;
    GovernanceSettingsTab* _platform;
    GovernanceAuditTab* _audit;
    QSet<int> _stale;  // tabs whose page still shows an earlier load
    quint64 _generation = 0;
    std::optional<QString> _pagesZone;  // the zone the pages' times are written in, once built
};
