#include "features/super_admin/governance/AdminSystemGovernanceView.h"

#include <QVBoxLayout>

AdminSystemGovernanceView::AdminSystemGovernanceView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminSystemGovernanceView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}
