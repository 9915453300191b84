#pragma once
#include "core/update/AppUpdateService.h"
#include "shared/controls/StandInPage.h"

class MandatoryUpdateScreen : public StandInPage {
    Q_OBJECT
public:
    MandatoryUpdateScreen(AppUpdateInfo updateInfo, bool isMandatory, QWidget* parent = nullptr)
        : StandInPage(isMandatory ? QStringLiteral("Mandatory Update Required") : QStringLiteral("Update Available"),
                      !isMandatory, parent),
          m_info(std::move(updateInfo)), m_isMandatory(isMandatory)
    {
        setObjectName(QStringLiteral("MandatoryUpdateScreen"));
    }
    const AppUpdateInfo& updateInfo() const { return m_info; }
    bool isMandatory() const { return m_isMandatory; }

private:
    AppUpdateInfo m_info;
    bool m_isMandatory;
};
