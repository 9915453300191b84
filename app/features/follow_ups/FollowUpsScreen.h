#pragma once
#include "core/followups/FollowUpTask.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/dialogs/FollowUpDialog.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecordList;
class TabStrip;
class ScheduledDayRow;
class WorkspaceDateTimeEdit;

using FollowUpModel = RecordModel<FollowUpTask>;

// "Mark Follow-Up Completed": conclusion notes, then the completion request. It stays open
// while the request runs and keeps the notes when it fails; it can be closed meanwhile, and a
// completion that succeeds still calls `completed`.
class CompleteFollowUpDialog : public FormDialog {
    Q_OBJECT
public:
    CompleteFollowUpDialog(QWidget* parent, QString uid, std::function<void()> completed);
    QPlainTextEdit* notes() const { return _notes; }

private:
    QString _uid;
    QPlainTextEdit* _notes;
    std::function<void()> _completed;
};

// "Schedule Follow-Up" of the follow-ups page: the task, its day, a priority and notes.
class ScheduleFollowUpDialog : public FollowUpDialog {
    Q_OBJECT
public:
    explicit ScheduleFollowUpDialog(QWidget* parent);
    QLineEdit* task() const { return title(); }
    WorkspaceDateTimeEdit* date() const;
    QComboBox* priority() const { return _priority; }
    // The scheduled moment as the workspace clock reads it.
    QDateTime wallMoment() const;

private:
    ChoiceBox* _priority;
};

// The follow-up tasks of one filter (Today, Upcoming, Overdue, Completed), the reminders due
// within a day, completion with notes and new tasks.
class FollowUpsScreen : public DataPage {
    Q_OBJECT
public:
    explicit FollowUpsScreen(QWidget* parent = nullptr);

    static const QStringList& filters();
    QString _currentFilter() const;
    FollowUpModel* model() const { return _model; }
    RecordList* list() const { return _list; }
    TabStrip* tabs() const { return _tabs; }
    QLabel* banner() const { return _bannerText; }
    QPushButton* newButton() const { return _newButton; }
    const std::vector<FollowUpTask>& reminders() const { return _reminders; }

    QCoro::Task<> _loadFollowUps();
    // Opens the completion dialog for the task.
    CompleteFollowUpDialog* _markComplete(const QString& uid);
    ScheduleFollowUpDialog* _showCreateDialog();
    // Where a card's "Complete" button sits in the card's item rectangle; empty without one.
    static QRect completeButtonRect(const QRect& itemRect);

    // The reminders banner text: "<N> follow-up reminder(s) due within 24h (<K> overdue).".
    static QString bannerText(const std::vector<FollowUpTask>& reminders);

protected:
    QCoro::Task<> load() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateBanner(bool show);
    void placeNewButton();

    TabStrip* _tabs;
    QWidget* _banner;
    QLabel* _bannerText;
    FollowUpModel* _model;
    RecordList* _list;
    QPushButton* _newButton;
    std::vector<FollowUpTask> _reminders;
};
