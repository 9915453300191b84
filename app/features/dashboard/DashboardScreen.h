#pragma once
#include "core/update/AppUpdateService.h"
#include "features/dashboard/DashboardSummaryModel.h"
#include "shared/page/DataPage.h"

#include <QPointer>
#include <functional>
#include <optional>

class Badge;
class QFrame;
class QLabel;
class ServiceLabel;
class QPushButton;
class QToolButton;

// What the Home page loaded. It lives with the widget that holds the page (the shell's page
// stack), so a Home page rebuilt at the breakpoint shows the same figures without a new load.
class DashboardState : public QObject {
    Q_OBJECT
public:
    // The state kept by `holder`, created there on first use.
    static DashboardState* of(QObject* holder);

    std::optional<Json> user;
    std::optional<DashboardSummaryModel> summary;
    std::optional<AppUpdateCheckResult> update;
    bool loading = true;
    bool started = false;
    QString error;

    // User record, then the release check, then the summary; only the latest load applies.
    QCoro::Task<> load();

signals:
    void changed();

private:
    using QObject::QObject;
    LatestGuard _loads{this};
};

// The Home page of the main shell: greeting, WhatsApp connection, four figures, a release
// notice and three shortcuts to other shell pages. Building it starts the live-notification
// poller, so the shell's unread badge begins with the first home page.
class DashboardScreen : public DataPage {
    Q_OBJECT
public:
    explicit DashboardScreen(std::function<void(int)> onNavigateTab, QWidget* parent = nullptr);

    // The shell's page switch, which the quick actions call.
    const std::function<void(int)>& onNavigateTab() const { return m_onNavigateTab; }
    DashboardState* state() const { return m_state; }

protected:
    QCoro::Task<> load() override;
    void showEvent(QShowEvent* event) override;

private:
    void _render();
    void _setUnreadCount(int count);
    QWidget* _buildBody();
    QWidget* _buildWelcomeCard();
    QWidget* _buildWhatsAppConnectionCard();
    QWidget* _buildTelemetryErrorBanner();
    QWidget* _buildUpdateBanner();
    QWidget* _buildMetricsGrid();
    QWidget* _buildQuickActions();
    QPushButton* _buildActionBtn(const QString& objectName, const QString& icon, const QString& label,
                                 const QColor& color, int index);

    std::function<void(int)> m_onNavigateTab;
    QPointer<DashboardState> m_state;
    QToolButton* m_bell = nullptr;
    Badge* m_badge = nullptr;
    QFrame* m_updateBanner = nullptr;
    QLabel* m_updateIcon = nullptr;
    QLabel* m_updateTitle = nullptr;
    QLabel* m_updateText = nullptr;
    QLabel* m_welcomeTitle = nullptr;
    QLabel* m_welcomeEmail = nullptr;
    QLabel* m_welcomePlan = nullptr;
    QFrame* m_whatsappCard = nullptr;
    QLabel* m_whatsappState = nullptr;
    QLabel* m_whatsappSender = nullptr;
    QFrame* m_errorBanner = nullptr;
    ServiceLabel* m_errorText = nullptr;
    QList<QLabel*> m_metricValues;
    QList<QLabel*> m_metricSubtitles;
    QList<QLabel*> m_metricIcons;
};
