#pragma once
#include "features/analytics/AnalyticsRecords.h"
#include "shared/page/DataPage.h"

class QGridLayout;
class QLabel;
class SegmentedFilter;

// The workspace's cross-channel figures for the last 7, 30 or 90 days, as the service
// computes them.
class UnifiedAnalyticsScreen : public DataPage {
    Q_OBJECT
public:
    explicit UnifiedAnalyticsScreen(QWidget* parent = nullptr);
    int period() const { return _days; }
    const AnalyticsSummary& summary() const { return _summary; }
    // Columns of the figure tiles: four from the rail breakpoint, two below it.
    int tileColumns() const { return _columns; }
    static int columnsFor(int windowWidth);
    // How much of each rate bar is filled, top to bottom.
    double barFillAt(int index) const;

protected:
    QCoro::Task<> load() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildContent();
    void _buildBody();
    void layOutTiles();

    int _days = 30;
    int _columns = 0;
    AnalyticsSummary _summary;
    SegmentedFilter* _period = nullptr;
    QLabel* _heading = nullptr;
    QLabel* _revenue = nullptr;
    QLabel* _orders = nullptr;
    QGridLayout* _tiles = nullptr;
    QList<QWidget*> _tileWidgets;
    QList<QLabel*> _tileValues;
    QList<class RateBar*> _bars;
};
