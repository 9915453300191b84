#pragma once
#include "core/json/Json.h"
#include "shared/dialogs/FollowUpDialog.h"
#include "shared/page/DataPage.h"

#include <QPointer>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// "Schedule Follow-Up" for one lead: its title, day and notes.
class LeadFollowUpDialog : public FollowUpDialog {
    Q_OBJECT
public:
    LeadFollowUpDialog(QWidget* parent, const QString& leadUid);
};

// The lead's profile page, pushed from the pipeline and the list with the lead's uid: its
// figures, its stage with the moves to the others, its contact with the chat, its follow-ups
// and notes; convert and delete.
class LeadDetailScreen : public DataPage {
    Q_OBJECT
public:
    explicit LeadDetailScreen(const QString& leadUid, QWidget* parent = nullptr);
    QString leadUid() const { return _leadUid; }
    const std::optional<Json>& lead() const { return _lead; }

    QCoro::Task<> _loadDetail();
    QCoro::Task<> _updateStage(QString key);
    // Asks first; converts on "Convert".
    FormDialog* _convertToCustomer();
    // Asks first; deletes on "Delete" and then closes the page whatever the answer.
    FormDialog* _confirmDelete();
    LeadFollowUpDialog* _showAddFollowUpDialog();

    QPushButton* stageChip(const QString& key) const;
    QPushButton* convertButton() const { return _convert; }
    QPushButton* chatButton() const { return _chat; }
    QToolButton* deleteButton() const { return _delete; }
    QLabel* stageBadge() const { return _badge; }
    QWidget* contentColumn() const { return _column; }

protected:
    QCoro::Task<> load() override;

private:
    void build();
    void addSummary(const Json& lead, const QString& stage);
    void addStageChips(const QString& stage);
    void addContact(const Json& lead);
    void addFollowUps(const Json& lead);
    void addNotes(const Json& lead);
    // A move or a conversion: a red bar with the refusal, or a reload and `done`.
    QCoro::Task<> runAction(QCoro::Task<Result<bool>> request, QString done, int ms);
    QCoro::Task<> deleteNow();
    void openChat();

    QString _leadUid;
    std::optional<Json> _lead;
    QWidget* _column;
    QVBoxLayout* _layout;
    QToolButton* _delete;
    QPushButton* _convert = nullptr;
    QPushButton* _chat = nullptr;
    QLabel* _badge = nullptr;
};
