/*
 * Shows the cross-channel analytics page: a period header, a revenue panel, four figure tiles and
 * three rate bars. buildContent creates every widget once and keeps pointers to the ones that
 * change. load asks the repository for the chosen period and, on success, stores the summary and
 * lets _buildBody write it into those widgets. Choosing another period sets _days and reloads.
 * Each resize may move the tiles between two and four grid columns.
 */
#include "features/analytics/UnifiedAnalyticsScreen.h"

#include "features/analytics/AnalyticsRepository.h"
#include "shared/controls/ElidedLabel.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/SegmentedFilter.h"
#include "shared/controls/StatePanels.h"
#include "ui/theme/AppTheme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Palette::ToneName;

// The revenue panel's dark gradient.
class GradientPanel : public QWidget {
protected:
    // Fills the whole widget with a rounded rectangle whose gradient runs diagonally from ink at
    // the top left to the dark surface at the bottom right.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, Palette::ink);
        gradient.setColorAt(1, Palette::darkSurface);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

// A small green chip on the dark panel.
class OrdersChip : public QLabel {
public:
    OrdersChip() { setContentsMargins(10, 3, 10, 3); }

protected:
    // Draws a pill behind the label's text. The radius of half the height makes fully round ends.
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::accent;
        fill.setAlphaF(0.22);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The painter is ended before QLabel paints, because a widget can only be painted by one
        // active painter at a time.
        p.end();
        QLabel::paintEvent(event);
    }
};

// Card surface for tiles and the quality card.
QFrame* card()
{
    auto* frame = new QFrame;
    frame->setProperty("card", true);
    return frame;
}

// The colour is not set here; the label only carries a tone key for the style rules to read.
QLabel* colouredLabel(const QString& text, ToneName tone, const QString& role)
{
    QLabel* label = Labels::plain(text, role);
    label->setProperty("tone", Palette::toneKey(tone));
    return label;
}

// A text cut with an ellipsis to the width it gets.

}  // namespace

// A rate as a 6-pixel bar with rounded ends on a light track.
class RateBar : public QWidget {
public:
    RateBar(const QColor& colour) : _colour(colour) { setFixedHeight(6); }
    void setPercent(double percent)
    {
        // The percentage is clamped through barFill, so 130 fills the track and -5 leaves it
        // empty.
        _fill = barFill(percent);
        update();
    }
    double fill() const { return _fill; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const qreal r = height() / 2.0;
        p.setBrush(Palette::border);
        p.drawRoundedRect(QRectF(rect()), r, r);
        if (_fill > 0) {
            p.setBrush(_colour);
            // The fill is never narrower than the bar is tall. On a 300-pixel track, 1% would be 3
            // pixels but is drawn as a 6-pixel round dot.
            p.drawRoundedRect(QRectF(0, 0, qMax(qreal(height()), width() * _fill), height()), r, r);
        }
    }

private:
    QColor _colour;
    double _fill = 0;
};

// The content is built before the first reload because _buildBody writes into the labels, tiles
// and bars that buildContent creates.
UnifiedAnalyticsScreen::UnifiedAnalyticsScreen(QWidget* parent)
    : DataPage(QStringLiteral("Unified Cross-Channel Analytics"), true, parent)
{
    setObjectName(QStringLiteral("UnifiedAnalyticsScreen"));
    setRefreshable(true);
    errorPanel()->setTitle(QStringLiteral("Could not load analytics"));
    setContent(buildContent());
    reload();
}

// Any window width at or above the rail breakpoint gives four columns; anything narrower gives
// two.
int UnifiedAnalyticsScreen::columnsFor(int windowWidth) { return windowWidth >= Metrics::railBreakpoint ? 4 : 2; }

QWidget* UnifiedAnalyticsScreen::buildContent()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* canvas = new QWidget;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    // Header: the period in words and the choice of period.
    auto* header = new QHBoxLayout;
    _heading = Labels::wrapped({}, QStringLiteral("caption"));
    _heading->setObjectName(QStringLiteral("periodHeading"));
    header->addWidget(_heading, 1);
    _period = new SegmentedFilter;
    _period->setObjectName(QStringLiteral("periodChoice"));
    _period->setSegments({{QStringLiteral("7"), QStringLiteral("7D")},
                          {QStringLiteral("30"), QStringLiteral("30D")},
                          {QStringLiteral("90"), QStringLiteral("90D")}});
    // "30" matches the default _days, so the shown choice and the first request agree.
    _period->setCurrent(QStringLiteral("30"));
    connect(_period, &SegmentedFilter::currentChanged, this, [this](const QString& key) {
        const int days = key.toInt();
        // _buildBody also sets the current segment to _days; if that emits currentChanged, this
        // check keeps it from starting another load.
        if (days == _days)
            return;
        _days = days;
        reload();
    });
    header->addWidget(_period, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Revenue on the dark panel.
    auto* panel = new GradientPanel;
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(22, 18, 22, 20);
    panelColumn->setSpacing(8);
    panelColumn->addWidget(colouredLabel(QStringLiteral("COMMERCE CONVERSION REVENUE"), ToneName::mist, QStringLiteral("smallBold")));
    _revenue = colouredLabel({}, ToneName::onDark, QStringLiteral("jumbo"));
    _revenue->setObjectName(QStringLiteral("revenueValue"));
    panelColumn->addWidget(_revenue);
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(10);
    auto* chip = new OrdersChip;
    chip->setTextFormat(Qt::PlainText);
    chip->setProperty("role", QStringLiteral("smallBold"));
    chip->setProperty("tone", Palette::toneKey(ToneName::accent));
    chip->setObjectName(QStringLiteral("ordersChip"));
    _orders = chip;
    chipRow->addWidget(chip);
    chipRow->addWidget(colouredLabel(QStringLiteral("Across WhatsApp & Web Storefront"), ToneName::mist, QStringLiteral("small")));
    chipRow->addStretch(1);
    panelColumn->addLayout(chipRow);
    column->addWidget(panel);

    // Figure tiles.
    struct Tile {
        const char* label;
        const char* icon;
        QColor colour;
        const char* name;
    };
    // The order is significant: _buildBody fills _tileValues by index, 0 for WhatsApp through 3
    // for containment.
    const Tile tiles[] = {{"WhatsApp Volume", "chat", Palette::confirm, "tileWhatsApp"},
                          {"Instagram Volume", "camera", Palette::instagram, "tileInstagram"},
                          {"Leads Acquired", "users", Palette::info, "tileLeads"},
                          {"Bot Containment", "bot", Palette::violet, "tileContainment"}};
    _tiles = new QGridLayout;
    _tiles->setSpacing(12);
    for (const Tile& t : tiles) {
        QFrame* tile = card();
        auto* tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(14, 12, 14, 14);
        tileColumn->setSpacing(8);
        auto* head = new QHBoxLayout;
        auto* label = new ElidedLabel(QString::fromLatin1(t.label));
        label->setProperty("role", QStringLiteral("small"));
        label->setProperty("tone", Palette::toneKey(ToneName::muted));
        head->addWidget(label, 1);
        auto* icon = new QLabel;
        icon->setPixmap(Icons::pixmap(QString::fromLatin1(t.icon), t.colour, 18, 2.0));
        icon->setFixedSize(18, 18);
        icon->setScaledContents(true);
        head->addWidget(icon);
        tileColumn->addLayout(head);
        QLabel* value = colouredLabel(QStringLiteral("0"), ToneName::ink, QStringLiteral("figure"));
        value->setObjectName(QString::fromLatin1(t.name));
        tileColumn->addWidget(value);
        _tileWidgets << tile;
        _tileValues << value;
    }
    column->addLayout(_tiles);
    // _columns starts at 0, so this first call always places the tiles.
    layOutTiles();

    // Quality card with three rate bars.
    QFrame* quality = card();
    auto* qualityColumn = new QVBoxLayout(quality);
    qualityColumn->setContentsMargins(18, 16, 18, 18);
    qualityColumn->setSpacing(8);
    qualityColumn->addWidget(Labels::plain(QStringLiteral("DELIVERY & ENGAGEMENT QUALITY"), QStringLiteral("caption")));
    struct Bar {
        const char* label;
        ToneName tone;
        const char* name;
    };
    // The order matches the rates array in _buildBody. Each name gets a "Text" suffix for its
    // percent label and a "Bar" suffix for its bar, and _buildBody pairs the two through that.
    const Bar bars[] = {{"Meta WhatsApp Delivery Rate", ToneName::confirm, "deliveryRate"},
                        {"Customer Read & Open Rate", ToneName::info, "readRate"},
                        {"AI Automated Deflection Success", ToneName::violet, "deflectionRate"}};
    for (const Bar& b : bars) {
        auto* row = new QHBoxLayout;
        row->addWidget(new ElidedLabel(QString::fromLatin1(b.label)), 1);
        QLabel* percent = colouredLabel({}, b.tone, QStringLiteral("bold"));
        percent->setObjectName(QString::fromLatin1(b.name) + QStringLiteral("Text"));
        row->addWidget(percent);
        qualityColumn->addSpacing(4);
        qualityColumn->addLayout(row);
        auto* bar = new RateBar(Palette::tone(b.tone).text);
        bar->setObjectName(QString::fromLatin1(b.name) + QStringLiteral("Bar"));
        qualityColumn->addWidget(bar);
        _bars << bar;
    }
    column->addWidget(quality);
    column->addStretch(1);
    scroll->setWidget(canvas);
    return scroll;
}

// Returns -1 for an index that has no bar, because QList::value then yields a null pointer.
double UnifiedAnalyticsScreen::barFillAt(int index) const { return _bars.value(index) ? _bars[index]->fill() : -1; }

void UnifiedAnalyticsScreen::layOutTiles()
{
    // Uses the top-level window's width, not this page's own width.
    const int columns = columnsFor(window()->width());
    // Regrids only when the column count changes, so ordinary resizes within one band do no work.
    if (columns == _columns)
        return;
    _columns = columns;
    for (QWidget* tile : _tileWidgets)
        _tiles->removeWidget(tile);
    // Row-major placement: with two columns, tile 3 goes to row 1, column 1.
    for (int i = 0; i < _tileWidgets.size(); ++i)
        _tiles->addWidget(_tileWidgets[i], i / columns, i % columns);
    // Columns beyond the current count get no stretch, so after a change from four columns to two,
    // the empty columns take no space.
    for (int c = 0; c < 4; ++c)
        _tiles->setColumnStretch(c, c < columns ? 1 : 0);
}

void UnifiedAnalyticsScreen::resizeEvent(QResizeEvent* event)
{
    DataPage::resizeEvent(event);
    layOutTiles();
}

QCoro::Task<> UnifiedAnalyticsScreen::load()
{
    // On success the summary is kept for summary() and the widgets are filled from it.
    co_await runLoad<AnalyticsSummary>(AnalyticsRepository::summary(_days), [this](AnalyticsSummary&& summary) {
        _summary = summary;
        _buildBody();
        return true;
    });
}

void UnifiedAnalyticsScreen::_buildBody()
{
    Labels::setText(_heading, QStringLiteral("PERFORMANCE OVERVIEW (LAST %1 DAYS)").arg(_days));
    _period->setCurrent(QString::number(_days));
    // The rupee sign with exactly two decimals and no grouping, so 1234.5 shows as "₹1234.50".
    Labels::setText(_revenue, QStringLiteral("\u20B9") + fixedDecimals(_summary.revenue, 2));
    Labels::setText(_orders, QStringLiteral("%1 Orders Processed").arg(_summary.orders));
    _tileValues[0]->setText(QString::number(_summary.whatsappMessages));
    _tileValues[1]->setText(QString::number(_summary.instagramMessages));
    _tileValues[2]->setText(QString::number(_summary.leads));
    // The containment tile and the third bar both show the workflow success rate.
    _tileValues[3]->setText(fixedDecimals(_summary.workflowSuccessRate, 1) + QLatin1Char('%'));
    const double rates[] = {_summary.deliveryRate, _summary.readRate, _summary.workflowSuccessRate};
    for (int i = 0; i < 3; ++i) {
        _bars[i]->setPercent(rates[i]);
        // Rebuilds the percent label's name from the bar's name, for example "deliveryRateBar"
        // becomes "deliveryRateText". A missing label is skipped.
        if (auto* text = findChild<QLabel*>(_bars[i]->objectName().replace(QLatin1String("Bar"), QLatin1String("Text"))))
            text->setText(fixedDecimals(rates[i], 1) + QLatin1Char('%'));
    }
}
