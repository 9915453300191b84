/*
 * Builds the executive dashboard: load fetches one dashboard JSON for the chosen period, and fill
 * makes a new scrollable body from it each time, with a period picker, four KPI cards, a vendor
 * status strip, a trend card and a diagnostics card. Figures appear as the JSON text they arrived
 * as, with fixed fallbacks, and are not reformatted. The KPI cards are kept in _kpiCards and laid
 * out again in two or four columns by placeKpiCards when the top-level window crosses 800 pixels
 * wide. Choosing a period stores it and reloads, and the rebuilt picker shows the new period.
 * DashboardTrendStrip paints one column for each trend point.
 */
#include "features/super_admin/console/AdminDashboardView.h"

#include "shared/controls/ChoiceBox.h"
#include "features/super_admin/AdminGate.h"
#include "features/super_admin/AdminWidgets.h"
#include "features/super_admin/console/ConsoleRepository.h"
#include "shared/controls/Badge.h"
#include "shared/controls/ElidedLabel.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Top-level window width at or above which the four KPI cards share one row; below it they form a
// 2×2 grid.
constexpr int kDashWideFrom = 800;

// A figure as the JSON text it arrived as; `fallback` when the key is missing or null.
QString dashFigure(const Json& object, const char* key, const QString& fallback)
{
    const Json* v = cjson::find(object, {key});
    return v ? cjson::toText(*v) : fallback;
}

// True only for a JSON boolean true; a missing key, a string or a number counts as false, which
// shows "Degraded" or "Disabled" in diagnostics.
bool dashIsTrue(const Json& object, const char* key)
{
    const Json* v = cjson::find(object, {key});
    return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

// Keeps its own copy of the points. The fixed 120 px height is the one the bar layout in
// paintEvent is worked out against.
DashboardTrendStrip::DashboardTrendStrip(const Json& points, QWidget* parent) : QWidget(parent), _points(points)
{
    setObjectName(QStringLiteral("trendStrip"));
    setFixedHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Revenue divided by 1000, clamped to 10..80 px: 45000 gives 45, 5000 gives 10 and 200000 gives
// 80. Zero, negative, missing or NaN revenue fails the > 0 test and gets a 6 px stub, shorter than
// any real bar.
int DashboardTrendStrip::barHeight(const Json& point)
{
    const double revenue = ConsoleRepository::numberAt(point, "revenue").value_or(0.0);
    if (!(revenue > 0))
        return 6;
    return int(qBound(10.0, revenue / 1000.0, 80.0));
}

// The heights as painted, in point order.
QList<int> DashboardTrendStrip::barHeights() const
{
    QList<int> out;
    for (const Json& p : _points)
        out << barHeight(p);
    return out;
}

void DashboardTrendStrip::paintEvent(QPaintEvent*)
{
    // Returning on no points also avoids dividing by zero in columnWidth.
    if (_points.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int n = int(_points.size());
    // For example, 700 px and 7 points give 100 px columns.
    const qreal columnWidth = qreal(width()) / n;
    QFont tiny = font();
    tiny.setPixelSize(10);
    QFont small = font();
    small.setPixelSize(11);
    small.setBold(true);
    const int dateHeight = 16;
    for (int i = 0; i < n; ++i) {
        const Json& p = _points[size_t(i)];
        const QRectF column(i * columnWidth, 0, columnWidth, height());
        const int bar = barHeight(p);
        const QRectF dateRect(column.left(), column.bottom() - dateHeight, column.width(), dateHeight);
        // Stacked upward from the bottom: a 16 px date row, a 2 px gap, then a centred 20 px bar.
        // At the 80 px maximum the bar's top is 120 − 16 − 2 − 80 = 22, which leaves the 14 px
        // count label at y = 6, inside the strip.
        const QRectF barRect(column.center().x() - 10, dateRect.top() - 2 - bar, 20, bar);
        const QRectF countRect(column.left(), barRect.top() - 16, column.width(), 14);
        QPainterPath path;
        path.addRoundedRect(barRect, 4, 4);
        painter.fillPath(path, Palette::accent);
        painter.setPen(Palette::muted);
        painter.setFont(tiny);
        // The registrations count is shown as its JSON text, "0" when missing, followed by " v".
        painter.drawText(countRect, Qt::AlignCenter, dashFigure(p, "registrations", QStringLiteral("0")) + QStringLiteral(" v"));
        painter.setPen(Palette::ink);
        painter.setFont(small);
        const Json* date = cjson::find(p, {"date"});
        // The date is elided to the column width so a long date does not run into its neighbours.
        painter.drawText(dateRect, Qt::AlignCenter,
                         Paint::elided(painter.fontMetrics(), date ? cjson::toText(*date) : QString(), Qt::ElideRight,
                                                          int(column.width())));
    }
}

AdminDashboardView::AdminDashboardView(QWidget* parent)
    : DataPage(QStringLiteral("Executive Dashboard"), false, parent), _scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("AdminDashboardView"));
    titleBar()->hide();
    setRefreshable(true);
    _scroll->setObjectName(QStringLiteral("dashboardScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    setContent(_scroll);
    errorPanel()->setIcon(QStringLiteral("alert"));
    // Retry on the error panel reloads with the current period.
    errorPanel()->setAction(QStringLiteral("Retry"), [this] { reload(); });
    if (AdminGate::allows())
        reload();
    else
        showError(AdminGate::refusalText);
}

// Always reloads; the picker calls this only when the choice differs from _period.
void AdminDashboardView::setPeriod(const QString& period)
{
    _period = period;
    reload();
}

QCoro::Task<> AdminDashboardView::load()
{
    // A successful fetch is moved into fill, which rebuilds the whole body.
    co_await runLoad<Json>(ConsoleRepository::dashboard(_period), [this](Json&& data) {
        fill(std::move(data));
        return true;
    });
}

// Rebuilt on each fill, so _picker points to a new combo each time. A period not in the list gives
// findData −1, which qMax turns into "Today".
QWidget* AdminDashboardView::buildHeader()
{
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(AdminWidgets::caption(QStringLiteral("EXECUTIVE OVERVIEW")));
    box->addStretch(1);
    _picker = new QComboBox;
    _picker->setObjectName(QStringLiteral("dashboardPeriod"));
    ChoiceBox::themeList(_picker);
    _picker->setAccessibleName(QStringLiteral("Period"));
    _picker->addItem(QStringLiteral("Today"), QStringLiteral("today"));
    _picker->addItem(QStringLiteral("Last 7 Days"), QStringLiteral("7d"));
    _picker->addItem(QStringLiteral("Last 30 Days"), QStringLiteral("30d"));
    _picker->addItem(QStringLiteral("This Month"), QStringLiteral("this_month"));
    _picker->setCurrentIndex(qMax(0, _picker->findData(_period)));
    // activated fires only on user choice, not on setCurrentIndex above, so building the picker
    // does not start another reload.
    connect(_picker, &QComboBox::activated, this, [this](int index) {
        const QString chosen = _picker->itemData(index).toString();
        if (chosen != _period)
            setPeriod(chosen);
    });
    box->addWidget(_picker);
    return row;
}

// Elided labels and a zero minimum width let the cards shrink to fit four across rather than
// forcing the grid wider.
QWidget* AdminDashboardView::buildKpiCard(const QString& icon, const QColor& colour, const QString& title,
                                          const QString& value, const QString& subtitle, const QString& objectName)
{
    QFrame* card = AdminWidgets::card(objectName);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    auto* head = new QHBoxLayout;
    auto* titleLabel = new ElidedLabel(title);
    titleLabel->setProperty("role", QStringLiteral("muted"));
    head->addWidget(titleLabel, 1);
    auto* mark = new QLabel;
    mark->setPixmap(Icons::pixmap(icon, colour, 20, devicePixelRatioF()));
    head->addWidget(mark);
    column->addLayout(head);
    auto* valueLabel = new ElidedLabel(value);
    valueLabel->setObjectName(QStringLiteral("kpiValue"));
    valueLabel->setProperty("role", QStringLiteral("figure"));
    column->addWidget(valueLabel);
    auto* sub = new ElidedLabel(subtitle);
    sub->setObjectName(QStringLiteral("kpiSubtitle"));
    sub->setProperty("role", QStringLiteral("muted"));
    column->addWidget(sub);
    card->setMinimumWidth(0);
    return card;
}

// The stretches on both sides centre the icon, label and count. The count is plain text coloured
// through the WindowText palette role.
QWidget* AdminDashboardView::buildVendorStatusPill(const QColor& colour, const QString& count, const QString& icon,
                                                   const QString& label, const QString& objectName)
{
    auto* pill = new QWidget;
    pill->setObjectName(objectName);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);
    row->addStretch(1);
    auto* mark = new QLabel;
    mark->setPixmap(Icons::pixmap(icon, colour, 18, devicePixelRatioF()));
    row->addWidget(mark);
    row->addWidget(Labels::plain(label + QStringLiteral(": "), QStringLiteral("muted")));
    auto* value = new QLabel;
    value->setObjectName(QStringLiteral("statusCount"));
    value->setTextFormat(Qt::PlainText);
    Labels::setText(value, count);
    value->setProperty("role", QStringLiteral("bold"));
    QPalette ink = value->palette();
    ink.setColor(QPalette::WindowText, colour);
    value->setPalette(ink);
    row->addWidget(value);
    row->addStretch(1);
    return pill;
}

QWidget* AdminDashboardView::buildDiagItem(const QString& label, const QString& status, const QString& detail,
                                           const QString& icon, const QString& objectName)
{
    auto* item = new QWidget;
    item->setObjectName(objectName);
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* mark = new QLabel;
    mark->setPixmap(Icons::pixmap(icon, Palette::accent, 22, devicePixelRatioF()));
    column->addWidget(mark, 0, Qt::AlignHCenter);
    QLabel* name = Labels::plain(label, QStringLiteral("muted"));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    QLabel* state = Labels::plain(status, QStringLiteral("bold"));
    state->setObjectName(QStringLiteral("diagStatus"));
    state->setAlignment(Qt::AlignCenter);
    column->addWidget(state);
    QLabel* note = Labels::plain(detail, QStringLiteral("small"));
    note->setObjectName(QStringLiteral("diagDetail"));
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    return item;
}

// With no points a text line replaces the strip, so the strip's own empty check is not reached
// from here.
QWidget* AdminDashboardView::buildTrendCard(const Json& points)
{
    QFrame* card = AdminWidgets::card(QStringLiteral("trendCard"));
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(Labels::plain(QStringLiteral("7-Day Revenue & Registration Trend"), QStringLiteral("subtitle")));
    if (points.empty()) {
        QLabel* none = Labels::plain(QStringLiteral("No recent trend data recorded."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("trendEmpty"));
        column->addWidget(none);
    } else {
        column->addWidget(new DashboardTrendStrip(points));
    }
    return card;
}

QWidget* AdminDashboardView::buildDiagnosticsCard(const Json& health)
{
    QFrame* card = AdminWidgets::card(QStringLiteral("diagnosticsCard"));
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    auto* head = new QHBoxLayout;
    head->addWidget(Labels::plain(QStringLiteral("Core Engine Diagnostics"), QStringLiteral("subtitle")), 1);
    auto* chip = new StatusPill;
    chip->setObjectName(QStringLiteral("overallStatus"));
    // Green whatever the service calls it.
    chip->setStatus(dashFigure(health, "overall_status", QStringLiteral("Operational")), Palette::confirm);
    head->addWidget(chip);
    column->addLayout(head);
    column->addWidget(AdminWidgets::divider());
    auto* items = new QHBoxLayout;
    // Connected or degraded follows the database_ok boolean; the latency text gets " ms" added, "0
    // ms" when missing.
    items->addWidget(buildDiagItem(QStringLiteral("Database"),
                                   dashIsTrue(health, "database_ok") ? QStringLiteral("Connected") : QStringLiteral("Degraded"),
                                   dashFigure(health, "database_latency_ms", QStringLiteral("0")) + QStringLiteral(" ms"),
                                   QStringLiteral("layers"), QStringLiteral("diagDatabase")),
                     1);
    items->addWidget(buildDiagItem(QStringLiteral("Cache Subsystem"),
                                   dashIsTrue(health, "cache_ok") ? QStringLiteral("Operational") : QStringLiteral("Disabled"),
                                   QStringLiteral("Redis/File"), QStringLiteral("zap"), QStringLiteral("diagCache")),
                     1);
    // The version gets a "v" prefix, with "8.3" as the fallback.
    items->addWidget(buildDiagItem(QStringLiteral("PHP Runtime"),
                                   QStringLiteral("v") + dashFigure(health, "php_version", QStringLiteral("8.3")),
                                   QStringLiteral("LiteSpeed CLI"), QStringLiteral("template"), QStringLiteral("diagRuntime")),
                     1);
    column->addLayout(items);
    return card;
}

// Keeps the whole payload and takes out its metrics, chart points and health parts, then builds a
// new body; nothing from the previous body is reused.
void AdminDashboardView::fill(Json dashboard)
{
    _dashboard = std::move(dashboard);
    const Json metrics = cjson::object(_dashboard, {"metrics"});
    const Json points = cjson::list(_dashboard, {"chart_points"}, true);
    const Json health = cjson::object(_dashboard, {"system_health"});
    const QString zero = QStringLiteral("0");

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("dashboardBody"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(buildHeader());

    // The list order is the grid order: with c columns, card i goes to row i / c, column i % c.
    _kpiCards = {
        buildKpiCard(QStringLiteral("store"), Palette::info, QStringLiteral("Total Vendors"),
                     dashFigure(metrics, "total_vendors", zero),
                     QStringLiteral("Active: ") + dashFigure(metrics, "active_vendors", zero), QStringLiteral("kpiVendors")),
        buildKpiCard(QStringLiteral("credit-card"), Palette::accent, QStringLiteral("Active Subscriptions"),
                     dashFigure(metrics, "active_subscriptions", zero),
                     QStringLiteral("Mandates: ") + dashFigure(metrics, "active_mandates", zero),
                     QStringLiteral("kpiSubscriptions")),
        buildKpiCard(QStringLiteral("receipt"), Palette::purple, QStringLiteral("Total Revenue"),
                     QStringLiteral("₹") + dashFigure(metrics, "total_revenue", zero),
                     QStringLiteral("Period: ₹") + dashFigure(metrics, "period_revenue", zero), QStringLiteral("kpiRevenue")),
        buildKpiCard(QStringLiteral("verified"), Palette::warning, QStringLiteral("Payment Success"),
                     dashFigure(metrics, "payment_success_rate", QStringLiteral("100")) + QStringLiteral("%"),
                     QStringLiteral("Pending: ") + dashFigure(metrics, "pending_manual_payments", zero),
                     QStringLiteral("kpiPayments")),
    };
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("kpiGrid"));
    _kpiGrid = new QGridLayout(grid);
    _kpiGrid->setContentsMargins(0, 0, 0, 0);
    _kpiGrid->setSpacing(12);
    // _kpiCards and _kpiGrid have to be set before this call, since placeKpiCards works from both.
    placeKpiCards();
    column->addWidget(grid);

    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("vendorStatusStrip"));
    strip->setProperty("card", true);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(8, 10, 8, 10);
    // Makes a new 1 px divider on each call, because one widget can sit in only one place in a
    // layout.
    const auto rule = [] {
        auto* line = new QFrame;
        line->setFixedWidth(1);
        line->setProperty("sheetHandle", true);
        line->setAttribute(Qt::WA_StyledBackground);
        return line;
    };
    stripRow->addWidget(buildVendorStatusPill(Palette::confirm, dashFigure(metrics, "active_vendors", zero),
                                              QStringLiteral("check-circle"), QStringLiteral("Active"),
                                              QStringLiteral("statusActive")),
                        1);
    stripRow->addWidget(rule());
    // "Pending Approval" shows the inactive_vendors figure.
    stripRow->addWidget(buildVendorStatusPill(Palette::warning, dashFigure(metrics, "inactive_vendors", zero),
                                              QStringLiteral("clock"), QStringLiteral("Pending Approval"),
                                              QStringLiteral("statusPending")),
                        1);
    stripRow->addWidget(rule());
    stripRow->addWidget(buildVendorStatusPill(Palette::danger, dashFigure(metrics, "suspended_vendors", zero),
                                              QStringLiteral("close"), QStringLiteral("Suspended"),
                                              QStringLiteral("statusSuspended")),
                        1);
    column->addWidget(strip);
    column->addWidget(buildTrendCard(points));
    column->addWidget(buildDiagnosticsCard(health));
    column->addStretch(1);
    _scroll->setWidget(page);  // the previous body goes with it
}

// Returns early before the first fill, when there is no grid yet. The column count follows the
// top-level window, not this page: at 1024 px all four cards share row 0; at 600 px cards 0 and 1
// take row 0 and cards 2 and 3 row 1. Stretch goes only to the columns in use, so columns 2 and 3
// collapse in the two-column layout.
void AdminDashboardView::placeKpiCards()
{
    if (!_kpiGrid)
        return;
    const QWidget* top = window();
    _kpiColumns = top && top->width() >= kDashWideFrom ? 4 : 2;
    for (QWidget* card : _kpiCards)
        _kpiGrid->removeWidget(card);
    for (int i = 0; i < _kpiCards.size(); ++i)
        _kpiGrid->addWidget(_kpiCards[i], i / _kpiColumns, i % _kpiColumns);
    for (int c = 0; c < 4; ++c)
        _kpiGrid->setColumnStretch(c, c < _kpiColumns ? 1 : 0);
}

void AdminDashboardView::resizeEvent(QResizeEvent* event)
{
    DataPage::resizeEvent(event);
    // Lays the cards out again only when the column count would change, not on every resize.
    const int columns = window()->width() >= kDashWideFrom ? 4 : 2;
    if (columns != _kpiColumns)
        placeKpiCards();
}
