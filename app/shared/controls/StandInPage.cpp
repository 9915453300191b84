/*
 * Builds a page that fills the window edge to edge: the title bar on top, and below it an
 * empty-state panel with the layers icon repeating the title, stretched over all the height left.
 */
#include "shared/controls/StandInPage.h"

#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"

#include <QVBoxLayout>

StandInPage::StandInPage(const QString& title, bool showBack, QWidget* parent) : QWidget(parent)
{
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TitleBar(title, showBack));
    auto* panel = new StatePanel(StatePanel::Kind::empty);
    panel->setIcon(QStringLiteral("layers"));
    panel->setTitle(title);
    column->addWidget(panel, 1);
}
