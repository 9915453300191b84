#pragma once
#include "shared/controls/StandInPage.h"

// The lead's profile page, pushed from the pipeline and the list with the lead's uid.
class LeadDetailScreen : public StandInPage {
    Q_OBJECT
public:
    explicit LeadDetailScreen(const QString& leadUid, QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("Lead Profile"), true, parent), _leadUid(leadUid)
    {
        setObjectName(QStringLiteral("LeadDetailScreen"));
    }
    QString leadUid() const { return _leadUid; }

private:
    QString _leadUid;
};
