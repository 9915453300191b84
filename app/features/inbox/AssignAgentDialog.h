#pragma once
#include "features/inbox/InboxRules.h"
#include "shared/dialogs/Sheets.h"

#include <optional>
#include <vector>

class QButtonGroup;
class QStackedWidget;
class QVBoxLayout;

// Picks the team member a conversation goes to, or the pool. Loads the members when shown;
// the choice starts on "Unassigned / Pool". Accepting leaves the choice and the members it
// was made from for the caller to send.
class AssignAgentDialog : public FormDialog {
    Q_OBJECT
public:
    explicit AssignAgentDialog(QWidget* parent);

    std::optional<qint64> chosen() const { return _chosen; }
    const std::vector<inbox::Member>& members() const { return _members; }
    bool isLoading() const { return _loading; }

private:
    QCoro::Task<> loadMembers();
    void addChoice(const QString& title, const QString& subtitle, std::optional<qint64> id, const QString& name);

    QStackedWidget* _faces;
    QVBoxLayout* _choices;
    QButtonGroup* _group;
    std::vector<inbox::Member> _members;
    std::optional<qint64> _chosen;
    bool _loading = true;
};
