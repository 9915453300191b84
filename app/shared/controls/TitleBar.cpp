/*
 * Builds a page's title row, 56 pixels tall: an optional back button, then a title label that
 * takes all spare width, then an action row at the end. Buttons added through addAction and
 * widgets added through addWidget join that action row in call order. The back button pops the
 * Navigator found from the bar, and does nothing when there is none.
 */
#include "shared/controls/TitleBar.h"

#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"
#include "shared/controls/ElidedLabel.h"
#include "shared/controls/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>


// m_actions has no owner yet; it is given one when the constructor adds it to the row.
TitleBar::TitleBar(const QString& title, bool showBack, QWidget* parent)
    : QWidget(parent), m_title(new ElidedLabel(title)), m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("TitleBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(4);
    if (showBack) {
        m_back = new QToolButton;
        m_back->setObjectName(QStringLiteral("backButton"));
        m_back->setIcon(Icons::icon(QStringLiteral("back"), Palette::ink, 22));
        m_back->setIconSize(QSize(22, 22));
        m_back->setToolTip(QStringLiteral("Back"));
        m_back->setCursor(Qt::PointingHandCursor);
        connect(m_back, &QToolButton::clicked, this, [this] {
            if (auto* nav = Navigator::of(this))
                nav->pop();
        });
        row->addWidget(m_back);
    } else {
        // Without a back button the title starts 16 pixels in: the 8-pixel margin plus this
        // 8-pixel spacing.
        row->addSpacing(8);
    }
    m_title->setObjectName(QStringLiteral("TitleBarText"));
    // The stretch of 1 gives the title every spare pixel, so the actions stay pressed to the end
    // and a long title elides instead of pushing them off.
    row->addWidget(m_title, 1);
    m_actions->setSpacing(4);
    row->addLayout(m_actions);
}

QString TitleBar::title() const { return m_title->text(); }
void TitleBar::setTitle(const QString& title) { m_title->setText(title); }

QToolButton* TitleBar::addAction(const QString& icon, const QString& tooltip, std::function<void()> onPressed)
{
    auto* button = new QToolButton;
    button->setIcon(Icons::icon(icon, Palette::ink, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    // onPressed is moved into the lambda and called on each click.
    connect(button, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
    m_actions->addWidget(button);
    return button;
}

void TitleBar::addWidget(QWidget* widget) { m_actions->addWidget(widget); }
