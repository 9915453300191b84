/*
 * Builds a centred column for a list body's states: an optional spinner, then an icon, a capped
 * title, a message in a frameless scroll area and an action button, between two stretches that
 * keep them in the middle. Every part starts hidden, and each setter shows its part only when it
 * gets non-empty content. The button calls whatever callback setAction stored last. loadFailure
 * puts the error face together from these setters. ChoicePrompt marks a widget with a property and
 * looks for that mark on the widget or any ancestor.
 */
#include "shared/controls/StatePanels.h"

#include "ui/theme/AppTheme.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Spinner.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

StatePanel::StatePanel(Kind kind, QWidget* parent)
    : QWidget(parent), m_icon(new QLabel), m_title(new ServiceLabel), m_message(new ServiceLabel),
      m_messageArea(new QScrollArea), m_action(new QPushButton)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    column->addStretch(1);
    // Only the loading kind gets a spinner, and only here: no later call adds or removes it.
    if (kind == Kind::loading) {
        auto* spinner = new Spinner(32, 3);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    }
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    for (ServiceLabel* label : {m_title, m_message})
        label->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    // A long message scrolls here rather than stretching the panel.
    m_messageArea->setWidget(m_message);
    m_messageArea->setWidgetResizable(true);
    m_messageArea->setFrameShape(QFrame::NoFrame);
    m_messageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With AdjustToContents and a Maximum vertical policy, the area grows to the message's height
    // but no taller than the layout grants. Past that it scrolls.
    m_messageArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_messageArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_messageArea->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_messageArea);
    m_title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::hex(Palette::muted)));
    m_title->hide();
    m_messageArea->hide();
    m_icon->hide();
    m_action->hide();
    m_action->setCursor(Qt::PointingHandCursor);
    // The lambda reads m_onAction at click time, so a later setAction replaces the handler without
    // a new connection. While no function is set, a click does nothing.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_onAction)
            m_onAction();
    });
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // This comes after the hidden defaults, so an error panel shows the alert icon from the start.
    if (kind == Kind::error) {
        setIcon(QStringLiteral("alert"));
        m_action->setObjectName(QStringLiteral("retryButton"));
    }
}

StatePanel* StatePanel::loadFailure(const QString& message, std::function<void()> retry, QWidget* parent)
{
    auto* panel = new StatePanel(Kind::error, parent);
    panel->setObjectName(QStringLiteral("errorPanel"));
    panel->setTitle(QStringLiteral("Something went wrong"));
    panel->setMessage(message);
    panel->setAction(QStringLiteral("Retry"), std::move(retry));
    return panel;
}

void StatePanel::setTitle(const QString& text)
{
    m_title->setText(text);
    // An empty title hides the label rather than leaving a blank line in the column.
    m_title->setVisible(!text.isEmpty());
}

void StatePanel::setMessage(const QString& text)
{
    m_message->setText(text);
    m_messageArea->setVisible(!text.isEmpty());
}

QString StatePanel::message() const { return m_message->text(); }

void StatePanel::setIcon(const QString& iconName) { setIcon(iconName, Palette::mutedLight); }

void StatePanel::setIcon(const QString& iconName, const QColor& colour)
{
    // The pixmap is drawn 48 pixels wide at the device pixel ratio the panel has when this is
    // called.
    m_icon->setPixmap(Icons::pixmap(iconName, colour, 48, devicePixelRatioF()));
    m_icon->setVisible(true);
}

void StatePanel::setAction(const QString& label, std::function<void()> onPressed)
{
    // The label goes through Mnemonics::escaped, as the switch's does, so it is shown as written.
    m_action->setText(Mnemonics::escaped(label));
    m_onAction = std::move(onPressed);
    m_action->setVisible(!label.isEmpty());
}

void ChoicePrompt::mark(QWidget* prompt) { prompt->setProperty("choicePrompt", true); }

bool ChoicePrompt::within(const QWidget* widget)
{
    // Walks from the widget up through its parents, so anything inside a marked prompt counts as
    // within it. A null widget gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property("choicePrompt").toBool())
            return true;
    return false;
}
