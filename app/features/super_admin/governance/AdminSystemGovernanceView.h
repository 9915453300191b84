#pragma once
#include "features/super_admin/governance/GovernanceRecords.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <QSet>

class CorvaniButton;
class CorvaniTextField;
class FormDialog;
class QComboBox;
class QStackedWidget;
class RecordList;
class Switch;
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
    RecordModel<AuditLogRecord>* logModel() const { return _logModel; }
    RecordList* logList() const { return _logList; }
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
    void fillSettings(const Json& settings);
    void setPage(int index, QWidget* page);
    void showTab(int index);
    void buildNextStale(quint64 generation);
    QWidget* buildPage(int index);
    QWidget* releasesPage();
    QWidget* reviewPage();
    QWidget* paymentsPage();
    QWidget* settingsPage();
    QWidget* inquiriesPage();
    QWidget* backupPage();
    QWidget* auditPage();
    QWidget* systemPage();
    void showAuditFace();
    void setSaving(bool saving);
    PlatformSettingsForm form() const;
    QCoro::Task<> moderate(Json id, QString action, std::optional<QString> feedback);
    QCoro::Task<> approve(Json id);
    QCoro::Task<> save();
    QCoro::Task<> runOptimize();

    TabStrip* _tabs;
    QStackedWidget* _pages;
    GovernanceState _state;

    RecordModel<AuditLogRecord>* _logModel;
    RecordList* _logList = nullptr;
    QWidget* _logsEmpty = nullptr;

    CorvaniTextField* _siteName = nullptr;
    CorvaniTextField* _contactEmail = nullptr;
    CorvaniTextField* _whatsapp = nullptr;
    QComboBox* _zone = nullptr;
    QComboBox* _currency = nullptr;
    Switch* _registration = nullptr;
    Switch* _maintenance = nullptr;
    CorvaniButton* _save = nullptr;
    bool _formFilled = false;
    bool _settingsAnswered = false;
    bool _saving = false;
    QSet<QObject*> _edited;
    QSet<int> _stale;  // tabs whose page still shows an earlier load
    quint64 _generation = 0;  // form controls the administrator changed since they were filled
};
