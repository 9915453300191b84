#pragma once
#include "features/super_admin/governance/GovernanceRecords.h"
#include "shared/list/RecordModel.h"

#include <QObject>
#include <QSet>
#include <QStackedWidget>  // complete: page() hands the settings stack out as a widget
#include <functional>
#include <qcoro/qcorotask.h>

class AdminSystemGovernanceView;
class CorvaniButton;
class CorvaniTextField;
class FailureNotice;
class FormDialog;
class ChoiceBox;
class QStackedWidget;
class QWidget;
class RecordList;
class StatePanel;
class Switch;

// The governance view's tabs. Pages that only show the last load are rebuilt from the view's
// state after each load, as children of `host`; their actions answer through the view and
// reload it.

namespace GovernanceReleases {
QWidget* page(AdminSystemGovernanceView* view, QWidget* host);
FormDialog* publish(AdminSystemGovernanceView* view);
}  // namespace GovernanceReleases

namespace GovernanceReviewQueue {
QWidget* page(AdminSystemGovernanceView* view, QWidget* host);
void approve(AdminSystemGovernanceView* view, int row);
FormDialog* reject(AdminSystemGovernanceView* view, int row);
}  // namespace GovernanceReviewQueue

namespace GovernancePayments {
QWidget* page(AdminSystemGovernanceView* view, QWidget* host);
void approve(AdminSystemGovernanceView* view, int row);
FormDialog* reject(AdminSystemGovernanceView* view, int row);
}  // namespace GovernancePayments

namespace GovernanceInquiries {
QWidget* page(AdminSystemGovernanceView* view, QWidget* host);
FormDialog* resolve(AdminSystemGovernanceView* view, int row);
}  // namespace GovernanceInquiries

namespace GovernanceSystem {
QWidget* backupPage(AdminSystemGovernanceView* view, QWidget* host);
QWidget* systemPage(AdminSystemGovernanceView* view, QWidget* host);
void optimize(AdminSystemGovernanceView* view);
}  // namespace GovernanceSystem

// The platform settings form. It is built once and refilled by each load, field by field:
// what the administrator edited since the last fill stays.
class GovernanceSettingsTab : public QObject {
public:
    // `anchor` carries the form's message bars.
    explicit GovernanceSettingsTab(QWidget* anchor);

    QWidget* page() const { return _page; }
    // A load's settings: the form filled (an answer without settings leaves it as it is), or the
    // failure with `retry` in its place until a load answers.
    void setPart(const Result<std::optional<Json>>& settings, std::function<void()> retry);
    void save();

private:
    void fill(const Json& settings);
    QCoro::Task<> send();
    void setSaving(bool saving);
    PlatformSettingsForm form() const;

    QWidget* _anchor;
    QStackedWidget* _page = nullptr;
    QWidget* _form = nullptr;
    StatePanel* _failure = nullptr;
    FailureNotice* _notice = nullptr;
    std::function<void()> _retry;
    CorvaniTextField* _siteName = nullptr;
    CorvaniTextField* _contactEmail = nullptr;
    CorvaniTextField* _whatsapp = nullptr;
    ChoiceBox* _zone = nullptr;
    ChoiceBox* _currency = nullptr;
    Switch* _registration = nullptr;
    Switch* _maintenance = nullptr;
    CorvaniButton* _save = nullptr;
    bool _formFilled = false;
    bool _settingsAnswered = false;
    bool _saving = false;
    QSet<QObject*> _edited;  // form controls the administrator changed since they were filled
};

// The audit log: a long list over one model, or a line when it is empty.
class GovernanceAuditTab : public QObject {
public:
    explicit GovernanceAuditTab(QObject* parent);

    QWidget* page() const;
    RecordModel<AuditLogRecord>* model() const { return _model; }
    RecordList* list() const { return _list; }
    // The rows read, or the failure with `retry` in their place.
    void setLogs(Result<std::vector<AuditLogRecord>>&& logs, std::function<void()> retry);

private:
    RecordModel<AuditLogRecord>* _model;
    QStackedWidget* _page;
    RecordList* _list;
    QWidget* _empty;
    StatePanel* _failure;
};
