/*
 * Draws one menu entry as a clickable card. The labels inside are transparent to the mouse, so
 * every click reaches the button. paintEvent draws the card outline and fill, plus the tinted
 * square behind the icon label. Hover, press and keyboard focus only change how the card is
 * painted.
 */
#include "features/more/MoreTile.h"

#include "shared/controls/FocusOrigin.h"
#include "ui/theme/AppTheme.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QLabel* plainLabel(const QString& text)
{
    auto* label = Labels::plain(text);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
}  // namespace

MoreTile::MoreTile(const QString& icon, const QColor& color, const QString& title, const QString& subtitle,
                   const QString& tag, QWidget* parent)
    : QAbstractButton(parent), m_color(color), m_iconBox(new QLabel), m_title(plainLabel(title)),
      m_subtitle(plainLabel(subtitle)), m_chevron(new QLabel)
{
    setObjectName(QStringLiteral("moreTile"));
    setCappedAccessibleName(this, title);
    setAccessibleDescription(cappedServiceText(subtitle));
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: clicking the tile does not give it focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(14);

    m_iconBox->setObjectName(QStringLiteral("tileIcon"));
    m_iconBox->setFixedSize(44, 44);
    m_iconBox->setAlignment(Qt::AlignCenter);
    m_iconBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The pixmap is rendered for the device pixel ratio the widget has at construction.
    m_iconBox->setPixmap(Icons::pixmap(icon, color, 22, devicePixelRatioF()));
    // paintEvent uses this opacity for the square drawn behind this label.
    setTint(0.12);
    row->addWidget(m_iconBox, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    m_title->setProperty("role", QStringLiteral("bold"));
    titleRow->addWidget(m_title);
    // With an empty tag no chip is made and m_tag stays null, which tag() reports as an empty
    // string.
    if (!tag.isEmpty()) {
        m_tag = plainLabel(tag);
        m_tag->setObjectName(QStringLiteral("tileTag"));
        m_tag->setProperty("tag", Palette::toneKey(Palette::ToneName::success));
        m_tag->setProperty("mini", true);
        titleRow->addWidget(m_tag, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    text->addLayout(titleRow);
    m_subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    m_subtitle->setWordWrap(true);
    m_subtitle->setProperty("role", QStringLiteral("small"));
    m_subtitle->setProperty("tone", Palette::toneKey(Palette::ToneName::muted));
    text->addWidget(m_subtitle);
    row->addLayout(text, 1);

    m_chevron->setObjectName(QStringLiteral("tileChevron"));
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron-right"), Palette::mutedLight, 18, devicePixelRatioF()));
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
}

QString MoreTile::title() const { return m_title->text(); }
QString MoreTile::tag() const { return m_tag ? m_tag->text() : QString(); }

void MoreTile::setTint(qreal opacity)
{
    m_tintOpacity = opacity;
    update();
}

void MoreTile::setActionStyle(qreal tintOpacity, Palette::ToneName titleTone)
{
    setTint(tintOpacity);
    m_chevron->hide();
    Looks::setTone(m_title, titleTone);
}

void MoreTile::enterEvent(QEnterEvent* event)
{
    // Hover only changes the border colour, so a repaint is enough.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MoreTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MoreTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = Palette::border;
    if (m_hovered)
        border = m_color;
    // A pressed card fills with the page colour instead of the surface colour.
    QColor fill = isDown() ? Palette::page : Palette::surface;
    // The keyboard's ring, as on every button: two pixels in ink over the edge.
    const bool ring = FocusOrigin::showsRing(this);
    // Half the pen width is inset so the stroke stays inside the widget: 0.5 for the 1-pixel
    // border, 1 for the 2-pixel ring.
    const qreal inset = ring ? 1 : 0.5;
    painter.setPen(QPen(ring ? Palette::ink : border, ring ? 2 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), Metrics::cardRadius, Metrics::cardRadius);
    // The symbol's tinted square behind its label.
    QColor tint = m_color;
    tint.setAlphaF(m_tintOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    // Painted under the icon label, which as a child widget draws its pixmap over this square.
    painter.drawRoundedRect(QRectF(m_iconBox->geometry()), 12, 12);
}
