#pragma once
#include <QWidget>

// The administrator's governance: releases, reviews, offline payments, settings, inquiries,
// backups, audit logs and system health, each under its own tab.
class AdminSystemGovernanceView : public QWidget {
    Q_OBJECT
public:
    explicit AdminSystemGovernanceView(QWidget* parent = nullptr);
};
