#pragma once
#include "features/integrations/IntegrationRecords.h"
#include "shared/page/DataPage.h"

class QVBoxLayout;

// Every integration the service reports, one card each with its state and a way to its page.
class IntegrationsHubScreen : public DataPage {
    Q_OBJECT
public:
    explicit IntegrationsHubScreen(QWidget* parent = nullptr);
    const std::vector<IntegrationCard>& cards() const { return _cards; }
    void _navigateToIntegration(const QString& key);

protected:
    QCoro::Task<> load() override;

private:
    void _buildBody();
    std::vector<IntegrationCard> _cards;
    QVBoxLayout* _column = nullptr;
};
