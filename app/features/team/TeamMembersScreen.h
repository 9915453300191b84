#pragma once
#include "features/team/TeamRecords.h"
#include "shared/page/DataPage.h"

#include <vector>

class FloatingActionButton;
class QVBoxLayout;

// The people of the workspace with their role and access; administrators invite, change roles,
// suspend, restore and remove members. The service decides who may act: its refusal shows in
// the bar. The signed-in user's own row offers no suspend or remove, so no one locks themselves
// out by a slip.
class TeamMembersScreen : public DataPage {
    Q_OBJECT
public:
    explicit TeamMembersScreen(QWidget* parent = nullptr);

    const std::vector<TeamMember>& members() const { return _members; }
    FloatingActionButton* inviteButton() const { return _invite; }

    void showInviteDialog();
    void showChangeRoleDialog(const TeamMember& member);
    void toggleStatus(const TeamMember& member);
    void confirmDeleteMember(const TeamMember& member);

protected:
    QCoro::Task<> load() override;

private:
    void rebuild();
    QWidget* cardFor(const TeamMember& member);
    // The bar of an action's outcome (the service's message first), then the reload.
    QCoro::Task<> finish(QCoro::Task<Result<bool>> request, QString successText);
    // The member whose menu the user acted on: once the reload shows the rebuilt cards, the focus
    // goes back to that member's card (its neighbour when the member is gone), not wherever the
    // page's turn left it.
    void actedOn(const TeamMember& member);
    void focusActedOn();

    std::vector<TeamMember> _members;
    Json _user;  // the signed-in user's stored record
    QVBoxLayout* _cards;
    FloatingActionButton* _invite;
    QString _actedOn;  // the member's identifier, until its card has the focus back
    int _actedRow = -1;
};
