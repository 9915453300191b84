/*
 * Lists every integration the service reports as a card with an icon, name, status badge, optional
 * detail and description, and a Manage button. The constructor sets up an empty scroll column and
 * the empty state, then reloads. load() fetches the cards from IntegrationsRepository, stores them
 * and rebuilds the column from scratch, reporting the page empty when no card comes back. Manage
 * opens the matching page through the Navigator for five known keys and otherwise shows a message
 * bar.
 */
#include "features/integrations/IntegrationsHubScreen.h"

#include "features/integrations/IntegrationsRepository.h"
#include "shared/controls/Badge.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/Mnemonics.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The integration's icon on a 12 % tint of its colour.
class IconTile : public QWidget {
public:
    IconTile(const QString& icon, const QColor& colour) : _icon(icon), _colour(colour) { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = _colour;
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        // A 22 px icon on a 44 px tile, offset by (44 − 22) / 2 = 11 on each side, so it sits
        // centred.
        p.drawPixmap(QRect(11, 11, 22, 22), Icons::pixmap(_icon, _colour, 22, devicePixelRatioF()));
    }

private:
    QString _icon;
    QColor _colour;
};

// Falling out of the switch also covers any value not listed, which gets the neutral colours.
const Palette::StatusTone& coloursOf(IntegrationCard::Tone tone)
{
    switch (tone) {
    case IntegrationCard::Tone::connected: return Palette::toneSuccess;
    case IntegrationCard::Tone::ready: return Palette::toneInfo;
    case IntegrationCard::Tone::other: break;
    }
    return Palette::toneNeutral;
}

}  // namespace

IntegrationsHubScreen::IntegrationsHubScreen(QWidget* parent) : DataPage(QStringLiteral("Integrations Hub"), true, parent)
{
    setObjectName(QStringLiteral("IntegrationsHubScreen"));
    setRefreshable(true);
    errorPanel()->setTitle(QStringLiteral("Could not load integrations"));
    setEmptyState(QStringLiteral("layers"), QStringLiteral("No integrations reported"),
                  QStringLiteral("Your workspace returned no integration status entries."), QStringLiteral("Refresh"),
                  [this] { reload(); });

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* canvas = new QWidget;
    _column = new QVBoxLayout(canvas);
    _column->setContentsMargins(16, 16, 16, 16);
    _column->setSpacing(12);
    scroll->setWidget(canvas);
    setContent(scroll);
    reload();
}

QCoro::Task<> IntegrationsHubScreen::load()
{
    // Cleared first so that a failed load leaves no cards from the previous one in _cards.
    _cards.clear();
    co_await runLoad<std::vector<IntegrationCard>>(IntegrationsRepository::cards(), [this](std::vector<IntegrationCard>&& cards) {
        _cards = std::move(cards);
        _buildBody();
        // false tells the page it is empty, so the "No integrations reported" state with its
        // Refresh action is shown.
        return !_cards.empty();
    });
}

void IntegrationsHubScreen::_buildBody()
{
    // Each item is taken off and freed until none is left, including the previous stretch, whose
    // null widget makes the delete a no-op. Without this, every reload would stack a second set of
    // cards.
    while (QLayoutItem* item = _column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const IntegrationCard& card : _cards) {
        auto* frame = new QFrame;
        frame->setProperty("card", true);
        frame->setObjectName(QStringLiteral("integration_") + card.key);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(16, 14, 16, 10);
        row->setSpacing(14);
        // Keys outside the catalogue have no meta and get the layers icon in the accent colour.
        row->addWidget(card.meta ? new IconTile(card.meta->icon, card.meta->colour)
                                 : new IconTile(QStringLiteral("layers"), Palette::accent),
                       0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        QLabel* name = Labels::plain(card.name, QStringLiteral("subtitle"));
        name->setObjectName(QStringLiteral("integrationName"));
        // An Ignored horizontal policy with a 60 px floor lets a long name shrink rather than push
        // the badge off the card.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setMinimumWidth(60);
        head->addWidget(name, 1);
        auto* badge = new StatusPill;
        badge->setObjectName(QStringLiteral("integrationStatus"));
        badge->setStatus(card.status, coloursOf(card.tone()));
        head->addWidget(badge);
        column->addLayout(head);
        if (!card.detail.isEmpty()) {
            QLabel* detail = Labels::wrapped(card.detail, QStringLiteral("value"));
            detail->setObjectName(QStringLiteral("integrationDetail"));
            column->addWidget(detail);
        }
        if (card.showsDescription()) {
            QLabel* description = Labels::wrapped(card.description, QStringLiteral("muted"));
            description->setObjectName(QStringLiteral("integrationDescription"));
            column->addWidget(description);
        }
        auto* manage = new QPushButton(Icons::icon(QStringLiteral("settings"), Palette::accent, 16),
                                       Mnemonics::escaped(QStringLiteral("Manage & Configure")));
        manage->setObjectName(QStringLiteral("manage_") + card.key);
        manage->setProperty("flat", true);
        manage->setCursor(Qt::PointingHandCursor);
        // The key is copied so the lambda owns its string, since card lives in _cards, which the
        // next load clears.
        const QString key = card.key;
        connect(manage, &QPushButton::clicked, this, [this, key] { _navigateToIntegration(key); });
        column->addWidget(manage, 0, Qt::AlignRight);
        row->addLayout(column, 1);
        _column->addWidget(frame);
    }
    // The trailing stretch keeps the cards packed at the top when they are fewer than the height
    // allows.
    _column->addStretch(1);
    // The elided name needs the final width, known once laid out.
}

void IntegrationsHubScreen::_navigateToIntegration(const QString& key)
{
    // cashfree opens the subscription page. whatsapp has no entry, so it gets the message below,
    // for example "Open whatsapp settings from the workspace dashboard."
    static const QList<QPair<QString, QString>> pages{
        {QStringLiteral("google_sheets"), Routes::name::googleSheets},
        {QStringLiteral("webhooks"), Routes::name::webhooks},
        {QStringLiteral("ai_providers"), Routes::name::aiAgents},
        {QStringLiteral("instagram"), Routes::name::instagram},
        {QStringLiteral("cashfree"), Routes::name::subscription},
    };
    for (const auto& [k, route] : pages)
        if (k == key) {
            // Without a Navigator the click does nothing, and the message bar is still skipped.
            if (Navigator* navigator = Navigator::of(this))
                navigator->open(route);
            return;
        }
    MessageBar::show(this, QStringLiteral("Open %1 settings from the workspace dashboard.").arg(key), MessageBar::Tone::success);
}
