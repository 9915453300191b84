#pragma once
#include "core/json/Json.h"
#include "shared/page/DataPage.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QScrollArea;

// The trend strip: one column per day, a bar whose height follows the day's revenue.
class DashboardTrendStrip : public QWidget {
    Q_OBJECT
public:
    explicit DashboardTrendStrip(const Json& points, QWidget* parent = nullptr);
    // Revenue / 1000 within 10..80 when above 0, else 6.
    static int barHeight(const Json& point);
    QList<int> barHeights() const;
    QSize sizeHint() const override { return {320, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json _points;
};

// The console's first view: the whole service's figures for a chosen period, the vendors by
// status, the last days' trend and the backend's health.
class AdminDashboardView : public DataPage {
    Q_OBJECT
public:
    explicit AdminDashboardView(QWidget* parent = nullptr);

    QString period() const { return _period; }
    // Picks a period as the picker does ("today", "7d", "30d", "this_month") and reloads.
    void setPeriod(const QString& period);
    int kpiColumns() const { return _kpiColumns; }
    const Json& dashboard() const { return _dashboard; }

protected:
    QCoro::Task<> load() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fill(Json dashboard);
    QWidget* buildHeader();
    QWidget* buildKpiCard(const QString& icon, const QColor& colour, const QString& title, const QString& value,
                          const QString& subtitle, const QString& objectName);
    QWidget* buildVendorStatusPill(const QColor& colour, const QString& count, const QString& icon,
                                   const QString& label, const QString& objectName);
    QWidget* buildDiagItem(const QString& label, const QString& status, const QString& detail, const QString& icon,
                           const QString& objectName);
    QWidget* buildTrendCard(const Json& points);
    QWidget* buildDiagnosticsCard(const Json& health);
    void placeKpiCards();

    QString _period = QStringLiteral("30d");
    Json _dashboard = Json::object();
    QScrollArea* _scroll;
    QComboBox* _picker = nullptr;
    QGridLayout* _kpiGrid = nullptr;
    QList<QWidget*> _kpiCards;
    int _kpiColumns = 4;
};
