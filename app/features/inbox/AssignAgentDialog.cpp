/*
 * Shows a loading panel until the team members arrive, then a scrolling list of radio buttons in
 * which only one can be checked. The constructor starts loadMembers without waiting for it. When
 * the members arrive, loadMembers adds a pool choice and one choice per member, then switches to
 * the list. Each button's toggle handler writes its id into _chosen, so the checked button and
 * chosen() stay in step; the pool choice carries no id.
 */
#include "features/inbox/AssignAgentDialog.h"

#include "features/inbox/InboxRepository.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/StatePanels.h"

#include <QButtonGroup>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

AssignAgentDialog::AssignAgentDialog(QWidget* parent)
    : FormDialog(parent, QStringLiteral("Assign Conversation Agent"), QStringLiteral("Confirm Assignment"))
{
    setObjectName(QStringLiteral("assignDialog"));
    setFixedWidth(360);
    _faces = new QStackedWidget;
    _faces->addWidget(new StatePanel(StatePanel::Kind::loading));
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Labels::wrapped(QStringLiteral("Select an operator to assign this conversation:"), QStringLiteral("muted")));
    _choices = new QVBoxLayout;
    _choices->setSpacing(6);
    column->addLayout(_choices);
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->setMinimumHeight(220);
    _faces->addWidget(scroll);
    body()->addWidget(_faces);
    _group = new QButtonGroup(this);
    _group->setExclusive(true);
    // The confirm action finishes at once with true and sends nothing; the caller reads chosen()
    // and members() afterwards.
    setAction([]() -> QCoro::Task<bool> { co_return true; });
    // The task is not awaited; the list fills in by itself once the members arrive.
    loadMembers();
}

void AssignAgentDialog::addChoice(const QString& title, const QString& subtitle, std::optional<qint64> id,
                                  const QString& name)
{
    // A member with an empty role gets a one-line label; otherwise the name and role sit on two
    // lines.
    auto* choice = new QRadioButton(Mnemonics::escaped(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle));
    choice->setObjectName(name);
    _group->addButton(choice);
    // Only the toggle to on writes _chosen. In an exclusive group, one button turning off always
    // comes with another turning on.
    connect(choice, &QRadioButton::toggled, this, [this, id](bool on) {
        if (on)
            _chosen = id;
    });
    _choices->addWidget(choice);
}

QCoro::Task<> AssignAgentDialog::loadMembers()
{
    // If the dialog is destroyed while the request is pending, self becomes null and the coroutine
    // returns without touching any member.
    QPointer<AssignAgentDialog> self(this);
    // The reply's success flag is not consulted: whatever list it carries is offered.
    std::vector<inbox::Member> members = co_await InboxRepository::teamMembers();
    if (!self)
        co_return;
    _members = std::move(members);
    _loading = false;
    addChoice(QStringLiteral("Unassigned / Pool"), {}, std::nullopt, QStringLiteral("memberChoice_pool"));
    // Checking the pool button fires its toggle, which sets _chosen to nullopt so the starting
    // choice matches the screen.
    _group->buttons().constFirst()->setChecked(true);
    for (const inbox::Member& m : _members)
        addChoice(m.name, m.role, m.id,
                  QStringLiteral("memberChoice_") + (m.id ? QString::number(*m.id) : QStringLiteral("none")));
    // Page 1 is the scroll area holding the choices; page 0 is the loading panel.
    _faces->setCurrentIndex(1);
}
