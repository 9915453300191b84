/*
 * Shows the workspace's team as one card per member on a DataPage, with a floating button to
 * invite and a per-card menu to suspend or activate, change the role or remove. Every action goes
 * through finish, which reports the result and reloads the page whether it succeeded or failed.
 * Before acting, actedOn remembers the member and its row. When the reload leaves the loading
 * face, focusActedOn returns keyboard focus to that member's menu button, or to the nearest row if
 * the member is gone.
 */
#include "features/team/TeamMembersScreen.h"

#include "core/auth/TokenManager.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/team/TeamRepository.h"
#include "shared/page/Action.h"
#include "shared/controls/Badge.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/FloatingActionButton.h"
#include "shared/controls/FocusOrigin.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/Tooltips.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/Layouts.h"
#include "ui/theme/AppTheme.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One role as this screen offers it: `role` is the number sent to the service and the radio button
// id, `title` and `subtitle` label the change-role dialog, and `inviteText` labels the invite's
// choice box.
struct TeamRoleEntry {
    int role;
    const char* title;
    const char* subtitle;
    const char* inviteText;
};

// Agent first: it is the invite's default.
const TeamRoleEntry kTeamRoles[] = {
    {team::kRoleAgent, "Agent / Operator", "Live chat, contact conversations, customer queries, and orders fulfillment.",
     "Agent (Live Chat, CRM, Orders)"},
    {team::kRoleAdmin, "Vendor Admin",
     "Full workspace access: WhatsApp numbers, campaigns, commerce, team management.", "Vendor Admin (Full Access)"},
};

}  // namespace

TeamMembersScreen::TeamMembersScreen(QWidget* parent) : DataPage(QStringLiteral("Team Members & Permissions"), true, parent)
{
    setObjectName(QStringLiteral("TeamMembersScreen"));
    setRefreshable(true);
    errorPanel()->setTitle(QStringLiteral("Unable to Load Team Members"));
    errorPanel()->setIcon(QStringLiteral("cloud-off"));
    setEmptyState(QStringLiteral("users"), QStringLiteral("No team members found"),
                  QStringLiteral("Invite agents or administrators to collaborate in your workspace."),
                  QStringLiteral("Refresh"), [this] { reload(); });

    auto* column = new QWidget;
    _cards = new QVBoxLayout(column);
    // The extra bottom margin, the floating button's height plus its margin, lets the last card
    // scroll clear of the button.
    _cards->setContentsMargins(16, 16, 16, 16 + FloatingActionButton::kHeight + FloatingActionButton::kMargin);
    _cards->setSpacing(10);
    setContent(Layouts::scrollColumn(column));

    _invite = new FloatingActionButton(this);
    _invite->setObjectName(QStringLiteral("inviteMember"));
    _invite->setAction(QStringLiteral("person-add"), QStringLiteral("Invite Member"));
    connect(_invite, &QPushButton::clicked, this, &TeamMembersScreen::showInviteDialog);
    // Runs after every load settles, whether on content, empty or error. focusActedOn itself
    // returns unless the content face is up.
    connect(this, &DataPage::faceChanged, this, [this](DataPage::Face face) {
        if (face != DataPage::Face::loading)
            focusActedOn();
    });
    // The first load starts as soon as the page is built.
    reload();
}

void TeamMembersScreen::actedOn(const TeamMember& member)
{
    // If two members share an identifier, the last one's row is kept; -1 means the member is not
    // in the current list.
    _actedOn = team::identifierOf(member);
    _actedRow = -1;
    for (size_t i = 0; i < _members.size(); ++i)
        if (team::identifierOf(_members[i]) == _actedOn)
            _actedRow = int(i);
}

void TeamMembersScreen::focusActedOn()
{
    // Both markers are taken and reset up front, so a remembered action moves focus at most once,
    // even when the method returns early.
    const QString id = std::exchange(_actedOn, {});
    const int was = std::exchange(_actedRow, -1);
    if (id.isEmpty() || face() != DataPage::Face::content || _members.empty())
        return;
    // Only the focus the reload moved: not where the user has put it since, nor another window's.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus->window() != window() || (!isAncestorOf(focus) && focus != this) || FocusOrigin::chosenByUser(focus)))
        return;
    // The member's new position wins; if it is gone, the old row clamped to the list is used. For
    // example, acting on row 5 of six members and removing it leaves five cards, so qBound(0, 5,
    // 4) puts focus on the last one.
    int row = qBound(0, was, int(_members.size()) - 1);
    for (size_t i = 0; i < _members.size(); ++i)
        if (team::identifierOf(_members[i]) == id)
            row = int(i);
    // Layout item i is member i's card because rebuild adds the cards in order and puts its
    // stretch after them.
    QLayoutItem* item = _cards->itemAt(row);
    if (auto* more = item && item->widget() ? item->widget()->findChild<QToolButton*>(QStringLiteral("memberActions")) : nullptr)
        more->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> TeamMembersScreen::load()
{
    // The screen can be destroyed while the user data is read; the QPointer check stops the rest
    // of the load from touching a deleted object.
    QPointer<TeamMembersScreen> self(this);
    const std::optional<Json> user = co_await TokenManager::getUserData();
    if (!self)
        co_return;
    // Missing user data becomes an empty JSON object, which cardFor passes to team::isSelf.
    _user = user.value_or(Json::object());
    // The callback's result tells whether any member came back.
    co_await runLoad<std::vector<TeamMember>>(TeamRepository::members(), [this](std::vector<TeamMember>&& rows) {
        _members = std::move(rows);
        rebuild();
        return !_members.empty();
    });
}

void TeamMembersScreen::rebuild()
{
    // All old cards go before the new ones are added, and the closing stretch keeps short lists at
    // the top.
    Layouts::clear(_cards);
    for (const TeamMember& member : _members)
        _cards->addWidget(cardFor(member));
    _cards->addStretch(1);
}

QWidget* TeamMembersScreen::cardFor(const TeamMember& member)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("memberCard"));
    card->setProperty("card", true);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);

    // Admins get a shield avatar and an info-toned role pill; agents get a user avatar and a muted
    // pill.
    const bool admin = team::isAdmin(member);
    const bool active = team::isActive(member);
    QLabel* avatar = admin ? Icons::badge(QStringLiteral("shield"), Palette::confirm, Palette::accentSoft, 44, 22)
                           : Icons::badge(QStringLiteral("user"), Palette::muted, Palette::border, 44, 22);
    avatar->setObjectName(admin ? QStringLiteral("adminAvatar") : QStringLiteral("agentAvatar"));
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    QLabel* name = Labels::wrapped(team::textOr(member, "name", QStringLiteral("Team Member")), QStringLiteral("title"));
    name->setObjectName(QStringLiteral("memberName"));
    nameRow->addWidget(name, 1);
    auto* status = new StatusPill;
    status->setObjectName(QStringLiteral("memberStatus"));
    status->setStatus(active ? QStringLiteral("ACTIVE") : QStringLiteral("SUSPENDED"),
                      active ? Palette::toneSuccess : Palette::toneWarning);
    nameRow->addWidget(status, 0, Qt::AlignTop);
    text->addLayout(nameRow);
    QLabel* email = Labels::wrapped(team::textOr(member, "email", {}), QStringLiteral("muted"));
    email->setObjectName(QStringLiteral("memberEmail"));
    text->addWidget(email);
    // A missing or null created_at drops the line rather than showing an empty date.
    if (member.contains("created_at") && !member["created_at"].is_null()) {
        QLabel* joined = Labels::plain(
            QStringLiteral("Joined: ")
                + CorvaniTimezoneFormatter::formatDateDisplay(CorvaniTimezoneFormatter::fromJson(member["created_at"])),
            QStringLiteral("caption"));
        joined->setObjectName(QStringLiteral("memberJoined"));
        text->addWidget(joined);
    }
    row->addLayout(text, 1);

    auto* role = new StatusPill;
    role->setObjectName(QStringLiteral("memberRole"));
    role->setStatus(team::roleTitle(member), admin ? Palette::toneInfo : Palette::toneMuted);
    row->addWidget(role, 0, Qt::AlignVCenter);

    auto* more = new QToolButton;
    more->setObjectName(QStringLiteral("memberActions"));
    more->setAutoRaise(true);
    more->setIcon(Icons::icon(QStringLiteral("more"), Palette::muted));
    more->setPopupMode(QToolButton::InstantPopup);
    Tooltips::setPlain(more, QStringLiteral("Member Actions"));
    more->setAccessibleName(QStringLiteral("Member Actions"));
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("memberMenu"));
    // On the signed-in user's own card only Change Role is offered; suspending or removing oneself
    // is not.
    const bool self = team::isSelf(member, _user);
    // The menu's lambdas hold this copy, so an action works on the member as shown even after a
    // reload replaces _members.
    const TeamMember copy = member;
    if (!self) {
        QAction* toggle = Menus::addAction(menu, active ? QStringLiteral("Suspend Access") : QStringLiteral("Activate Access"));
        toggle->setObjectName(QStringLiteral("toggle_status"));
        connect(toggle, &QAction::triggered, this, [this, copy] { toggleStatus(copy); });
    }
    QAction* change = Menus::addAction(menu, QStringLiteral("Change Role"));
    change->setObjectName(QStringLiteral("change_role"));
    connect(change, &QAction::triggered, this, [this, copy] { showChangeRoleDialog(copy); });
    if (!self) {
        menu->addSeparator();
        QAction* remove = Menus::addAction(menu, QStringLiteral("Remove Member"));
        remove->setObjectName(QStringLiteral("delete"));
        remove->setIcon(Icons::icon(QStringLiteral("trash"), Palette::danger));
        connect(remove, &QAction::triggered, this, [this, copy] { confirmDeleteMember(copy); });
    }
    more->setMenu(menu);
    row->addWidget(more, 0, Qt::AlignVCenter);
    return card;
}

// Unlike the invite, a failure here also reloads the list. The reload ends in focusActedOn, which
// returns focus to the member just acted on.
QCoro::Task<> TeamMembersScreen::finish(QCoro::Task<Result<bool>> request, QString successText)
{
    Action::Steps steps;
    steps.successText = successText;
    steps.preferServiceMessage = true;
    steps.reloadOnFailure = true;
    steps.reload = [this] { reload(); };
    co_await Action::run(this, std::move(request), std::move(steps));
}

void TeamMembersScreen::showInviteDialog()
{
    auto* dialog = new FormDialog(this, QStringLiteral("Invite Team Member"), QStringLiteral("Send Invite"));
    dialog->setObjectName(QStringLiteral("inviteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* email = new CorvaniTextField(QStringLiteral("Email Address"), QStringLiteral("colleague@yourbusiness.com"),
                                       false, CorvaniTextField::KeyboardType::emailAddress, QStringLiteral("mail"));
    email->controller()->setObjectName(QStringLiteral("inviteEmail"));
    dialog->body()->addWidget(email);
    dialog->body()->addWidget(Labels::plain(QStringLiteral("Assigned Role"), QStringLiteral("subtitle")));
    auto* role = new ChoiceBox;
    role->setObjectName(QStringLiteral("inviteRole"));
    // Each choice's value is the role number as text, in kTeamRoles order, so the agent is
    // preselected.
    for (const TeamRoleEntry& entry : kTeamRoles)
        role->addChoice(QString::fromUtf8(entry.inviteText), QString::number(entry.role));
    dialog->body()->addWidget(role);

    dialog->setAction([this, email, role]() -> QCoro::Task<bool> {
        const QString address = email->text().trimmed();
        // An empty address sends nothing and makes the action return false.
        if (address.isEmpty())
            co_return false;
        Action::Steps steps;
        steps.successText = QStringLiteral("Invitation sent to %1").arg(address);
        steps.preferServiceMessage = true;
        steps.errorFallback.clear();  // the service's refusal as sent
        steps.reload = [this] { reload(); };
        const std::optional<bool> sent =
            co_await Action::run(this, TeamRepository::invite(address, role->currentData().toString()), std::move(steps));
        co_return sent.has_value();
    });
    dialog->open();
    email->controller()->setFocus();
}

void TeamMembersScreen::showChangeRoleDialog(const TeamMember& member)
{
    actedOn(member);
    const QString id = team::identifierOf(member);
    if (id.isEmpty()) {
        // Nothing is sent for a member without an identifier; the refusal says why.
        finish(TeamRepository::changeRole(id, team::startRole(member)), {});
        return;
    }
    auto* dialog = new FormDialog(this, QStringLiteral("Change Role: %1").arg(team::textOr(member, "name", QStringLiteral("Member"))),
                                  QStringLiteral("Update Role"));
    dialog->setObjectName(QStringLiteral("roleDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->body()->addWidget(Labels::plain(QStringLiteral("Select workspace role and permissions:"), QStringLiteral("muted")));
    auto* group = new QButtonGroup(dialog);
    // The radio button for the member's current role starts checked, and each button's id is its
    // role number, so checkedId yields the role to send.
    const int start = team::startRole(member);
    // The dialog's order: administrator first.
    for (const TeamRoleEntry* entry : {&kTeamRoles[1], &kTeamRoles[0]}) {
        auto* option = new QRadioButton(Mnemonics::escaped(QString::fromUtf8(entry->title)));
        option->setObjectName(QStringLiteral("roleOption%1").arg(entry->role));
        option->setChecked(entry->role == start);
        group->addButton(option, entry->role);
        dialog->body()->addWidget(option);
        QLabel* hint = Labels::wrapped(QString::fromUtf8(entry->subtitle), QStringLiteral("caption"));
        hint->setContentsMargins(24, 0, 0, 6);
        dialog->body()->addWidget(hint);
    }
    // finish is started and not awaited, so the action returns true at once. The outcome is
    // reported by Action::run and the page reloads either way.
    dialog->setAction([this, group, id]() -> QCoro::Task<bool> {
        finish(TeamRepository::changeRole(id, group->checkedId()), QStringLiteral("Role updated successfully."));
        co_return true;
    });
    dialog->open();
}

void TeamMembersScreen::toggleStatus(const TeamMember& member)
{
    // No confirmation is asked; the request carries only the member's identifier.
    actedOn(member);
    finish(TeamRepository::toggleStatus(team::identifierOf(member)), QStringLiteral("Status updated."));
}

void TeamMembersScreen::confirmDeleteMember(const TeamMember& member)
{
    actedOn(member);
    const QString id = team::identifierOf(member);
    // As in showChangeRoleDialog, an empty identifier goes straight to finish, with no
    // confirmation asked.
    if (id.isEmpty()) {
        finish(TeamRepository::remove(id), {});
        return;
    }
    const QString name = team::textOr(member, "name", QStringLiteral("this team member"));
    Confirm::ask(this,
                 {.title = QStringLiteral("Remove Team Member"),
                  .message = QStringLiteral("Are you sure you want to remove %1 from the workspace? They will lose all access immediately.").arg(name),
                  .confirmText = QStringLiteral("Remove Member"),
                  .destructive = true},
                 [this, id](bool confirmed) {
                     // Cancelling forgets the remembered member, so no later reload moves focus
                     // for an action that never ran.
                     if (confirmed)
                         finish(TeamRepository::remove(id), QStringLiteral("Member removed."));
                     else
                         _actedOn.clear();
                 });
}
