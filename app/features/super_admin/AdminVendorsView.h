#pragma once
#include "shared/controls/StatePanels.h"

#include <QVBoxLayout>
#include <QWidget>

// The administrator's vendor list; a placeholder until the console builds it. It has no title
// bar of its own: whoever shows it alone gives it one.
class AdminVendorsView : public QWidget {
    Q_OBJECT
public:
    explicit AdminVendorsView(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("AdminVendorsView"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* panel = new StatePanel(StatePanel::Kind::empty);
        panel->setIcon(QStringLiteral("store"));
        panel->setTitle(QStringLiteral("Vendors Management"));
        column->addWidget(panel, 1);
    }
};
