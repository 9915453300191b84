/*
 * Draws and builds the CRM workspace's card tabs and analytics tab. paintTonalButton and
 * paintCardText draw the inside of a card row: the pill button sits at the card body's right, and
 * its rectangle is returned to the caller. CrmCardsTab puts a cards-only RecordList over a given
 * model and paints each row through a CardDelegate. CrmAnalyticsTab keeps a scrollable column that
 * showFigures rebuilds on each call; cardValue and stageRows read back what it built by object
 * name and accessible name. Both tabs hide their title bar and clear the error panel's title.
 */
#include "features/crm/CrmTabs.h"

#include "features/crm/CrmWidgets.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Painting.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "ui/theme/AppTheme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace crm {

QRect paintTonalButton(QPainter* p, const QRect& body, const QString& text, const QFont& base, bool enabled)
{
    const QFont font = Paint::font(base, 13, true);
    // Adds 14 px of padding on each side of the text, so 60 px of text gives an 88 px button.
    const int width = QFontMetrics(font).horizontalAdvance(text) + 28;
    // The button is 32 px tall, centred on the body's vertical middle, and ends at the body's
    // right edge.
    const QRect button(body.right() - width, body.center().y() - 16, width, 32);
    p->setPen(Qt::NoPen);
    p->setBrush(enabled ? Palette::accentSoft : Palette::page);
    // A radius of 16 is half the 32 px height, so the ends are fully round.
    p->drawRoundedRect(button, 16, 16);
    p->setFont(font);
    p->setPen(enabled ? Palette::accent : Palette::mutedLight);
    p->drawText(button, Qt::AlignCenter, text);
    return button;
}

void paintCardText(QPainter* p, const QRect& body, int right, const QString& title, const QString& line, const QFont& base)
{
    // The 52 px offset leaves room at the card's left; `right` comes from the caller and limits
    // both lines.
    const int left = body.left() + 52;
    const QFont bold = Paint::font(base, 15, true);
    p->setFont(bold);
    p->setPen(Palette::ink);
    // The title sits in a 22 px band ending just above the vertical centre, and the second line
    // sits in a 20 px band just below it. Each is elided to the space between `left` and `right`.
    p->drawText(QRect(left, body.center().y() - 21, right - left, 22), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(bold), title, Qt::ElideRight, right - left));
    const QFont small = Paint::font(base, 13);
    p->setFont(small);
    p->setPen(Palette::muted);
    p->drawText(QRect(left, body.center().y() + 1, right - left, 20), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(small), line, Qt::ElideRight, right - left));
}

CrmCardsTab::CrmCardsTab(const QString& name, QAbstractItemModel* model, int rowHeight, CardDelegate::Painter painter,
                         std::function<QCoro::Task<>()> loader)
    : DataPage(QString(), false), _list(new RecordList(model, new CardDelegate(rowHeight, std::move(painter)))),
      _loader(std::move(loader))
{
    setObjectName(name);
    titleBar()->hide();
    // The list's object name is the tab's name plus "List", so a tab named "groups" gives
    // "groupsList".
    _list->setObjectName(name + QStringLiteral("List"));
    _list->setCardsOnly(true);
    setContent(_list);
    errorPanel()->setIcon(QStringLiteral("alert"));
    errorPanel()->setTitle({});
}

// --- Analytics -------------------------------------------------------------------------------

namespace {

QWidget* metricCard(Palette::ToneName tone, const QString& icon, const QString& label, const QString& value)
{
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("metricCard"));
    card->setProperty("card", true);
    card->setAttribute(Qt::WA_StyledBackground);
    // cardValue finds a card by this accessible name, so card labels need to differ from one
    // another.
    setCappedAccessibleName(card, label);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    auto* iconLabel = new QLabel;
    // The icon takes the tone's text colour and the card's device pixel ratio, so it stays sharp
    // on high-density screens.
    iconLabel->setPixmap(Icons::pixmap(icon, Palette::tone(tone).text, 22, card->devicePixelRatioF()));
    top->addWidget(iconLabel);
    top->addStretch(1);
    QLabel* valueLabel = Labels::plain(value, QStringLiteral("heading"));
    valueLabel->setObjectName(QStringLiteral("metricValue"));
    valueLabel->setProperty("tone", Palette::toneKey(tone));
    top->addWidget(valueLabel);
    column->addLayout(top);
    QLabel* labelText = Labels::wrapped(label, QStringLiteral("muted"));
    labelText->setObjectName(QStringLiteral("metricLabel"));
    column->addWidget(labelText);
    return card;
}

}  // namespace

CrmAnalyticsTab::CrmAnalyticsTab(std::function<QCoro::Task<>()> loader)
    : DataPage(QString(), false), _body(new QWidget), _column(new QVBoxLayout(_body)), _loader(std::move(loader))
{
    setObjectName(QStringLiteral("analyticsTab"));
    titleBar()->hide();
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("analyticsScroller"));
    // With a resizable widget, _body fills the scroller's width and the cards stretch with it.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(_body);
    _column->setContentsMargins(16, 16, 16, 16);
    _column->setSpacing(12);
    setContent(scroller);
    errorPanel()->setIcon(QStringLiteral("alert"));
    errorPanel()->setTitle({});
    setEmptyState(QStringLiteral("chart"), QStringLiteral("No segment telemetry available."), QString(), QStringLiteral("Refresh"),
                  [this] { reload(); });
}

void CrmAnalyticsTab::showFigures(const CrmFigures& figures)
{
    // Takes each item out of the column and deletes it together with its widget or nested layout
    // before anything new is added.
    while (QLayoutItem* item = _column->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    // A missing segments or dashboard object reads as an empty object, so every figureText call
    // still has a value to look up.
    const Json segments = figures.segments.value_or(Json::object());
    const Json dashboard = figures.dashboard.value_or(Json::object());
    QString total = figureText(segments, "total_contacts");
    // The dashboard's customer count is used only when segments has no total_contacts key at all.
    if (!cjson::find(segments, {"total_contacts"}))
        total = figureText(dashboard, "total_customers");

    struct Card {
        QString label, value, icon;
        Palette::ToneName tone;
    };
    std::vector<Card> cards{
        {QStringLiteral("Total Contacts"), total, QStringLiteral("users"), Palette::ToneName::accent},
        {QStringLiteral("WhatsApp Opt-in"), figureText(segments, "whatsapp_opt_in"), QStringLiteral("check-circle"), Palette::ToneName::confirm},
        {QStringLiteral("New in 7 Days"), figureText(segments, "active_last_7_days"), QStringLiteral("insights"), Palette::ToneName::info},
        {QStringLiteral("Opted Out"), figureText(segments, "whatsapp_opt_out"), QStringLiteral("close"), Palette::ToneName::grey},
    };
    // The first four cards are always shown; these four appear only when a dashboard was loaded,
    // so the grid holds 4 or 8 cards.
    if (figures.dashboard) {
        // The conversion rate goes into the label, so a rate of 25 reads "Active Leads (25% won)".
        cards.push_back({QStringLiteral("Active Leads (%1% won)").arg(figureText(dashboard, "conversion_rate")),
                         figureText(dashboard, "total_leads"), QStringLiteral("layers"), Palette::ToneName::violet});
        cards.push_back({QStringLiteral("Pipeline Value"), QStringLiteral("₹") + figureText(dashboard, "pipeline_value"),
                         QStringLiteral("credit-card"), Palette::ToneName::orange});
        cards.push_back({QStringLiteral("Follow-Ups Due Today"), figureText(dashboard, "follow_ups_due_today"),
                         QStringLiteral("calendar"), Palette::ToneName::teal});
        cards.push_back({QStringLiteral("Overdue Follow-Ups"), figureText(dashboard, "follow_ups_overdue"), QStringLiteral("alarm"),
                         Palette::ToneName::danger});
    }
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Cards fill two equal columns in order: card i goes to row i/2, column i%2, so the sixth card
    // (i = 5) lands in row 2, column 1.
    for (size_t i = 0; i < cards.size(); ++i)
        grid->addWidget(metricCard(cards[i].tone, cards[i].icon, cards[i].label, cards[i].value), int(i / 2), int(i % 2));
    _column->addLayout(grid);

    QLabel* heading = Labels::plain(QStringLiteral("Lead Pipeline Distribution"), QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("stagesHeading"));
    _column->addWidget(heading);
    const Json stages = cjson::list(segments, {"lead_stages"}, true);
    int rows = 0;
    // `rows` counts only the stages that have a name. If every entry lacks "stage", the "No leads
    // recorded yet." line is shown instead.
    for (const Json& stage : stages) {
        // Rows need a stage; a missing count reads 0.
        const Json* name = cjson::find(stage, {"stage"});
        if (!name)
            continue;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("stageRow"));
        row->setProperty("card", true);
        row->setAttribute(Qt::WA_StyledBackground);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 10, 14, 10);
        QLabel* left = Labels::plain(cjson::toText(*name).toUpper(), QStringLiteral("strong"));
        line->addWidget(left, 1);
        line->addWidget(Labels::plain(figureText(stage, "count") + QStringLiteral(" leads"), QStringLiteral("muted")));
        _column->addWidget(row);
        ++rows;
    }
    if (rows == 0) {
        QLabel* none = Labels::plain(QStringLiteral("No leads recorded yet."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("noStages"));
        _column->addWidget(none);
    }
    // The final stretch keeps the cards and rows at the top when the scroller is taller than they
    // are.
    _column->addStretch(1);
}

// Returns the value text of the first card whose accessible name equals `label`, or an empty
// string when none matches. It relies on metricCard always adding a "metricValue" label.
QString CrmAnalyticsTab::cardValue(const QString& label) const
{
    for (QWidget* card : _body->findChildren<QWidget*>(QStringLiteral("metricCard")))
        if (card->accessibleName() == label)
            return card->findChild<QLabel*>(QStringLiteral("metricValue"))->text();
    return {};
}

// Each stage row becomes its label texts joined by '|', such as a stage name followed by "3
// leads".
QStringList CrmAnalyticsTab::stageRows() const
{
    QStringList out;
    for (QWidget* row : _body->findChildren<QWidget*>(QStringLiteral("stageRow"))) {
        QStringList parts;
        for (QLabel* label : row->findChildren<QLabel*>())
            parts << label->text();
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace crm
