/*
 * Implements the primary button: each setter stores one field and calls refresh, which derives the
 * shown text, icon, accessible name, enabled state and spinner visibility from all stored fields
 * together. placeSpinner centres the ring, or puts it before a busy text, and runs after each
 * refresh and resize.
 */
#include "shared/controls/CorvaniButton.h"

#include "shared/controls/BusyButton.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/Spinner.h"

#include "ui/theme/AppTheme.h"

#include <QSizePolicy>

CorvaniButton::CorvaniButton(const QString& label, std::function<void()> onPressed, bool isLoading, QWidget* parent)
    : QPushButton(parent), m_label(label), m_onPressed(std::move(onPressed)), m_loading(isLoading),
      m_spinner(new Spinner(22, 2.5, Qt::white, this))
{
    setProperty("primary", true);
    setMinimumHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        // Presses are also dropped here, in case a click arrives while loading.
        if (!m_loading && m_onPressed)
            m_onPressed();
    });
    refresh();
}

void CorvaniButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    refresh();
}

void CorvaniButton::setLoading(bool loading, const QString& busyText)
{
    m_loading = loading;
    // Clearing the busy text on stop means a later setLoading(true) without text centres the ring
    // alone.
    m_busyText = loading ? busyText : QString();
    refresh();
}

void CorvaniButton::setLabel(const QString& label)
{
    m_label = label;
    refresh();
}

void CorvaniButton::setLabelIcon(const QIcon& icon)
{
    m_icon = icon;
    refresh();
}

void CorvaniButton::refresh()
{
    setText(Mnemonics::escaped(m_loading ? m_busyText : m_label));
    // A null stored icon means any icon was set directly, so refresh leaves it alone.
    if (!m_icon.isNull())  // an icon set on the button itself is left to its owner
        setIcon(m_loading ? QIcon() : m_icon);
    setAccessibleName(m_loading && !m_busyText.isEmpty() ? m_busyText : m_label);
    // A null callback keeps the button disabled even when not loading.
    setEnabled(!m_loading && m_onPressed != nullptr);
    m_spinner->setVisible(m_loading);
    placeSpinner();
}

void CorvaniButton::placeSpinner()
{
    int x = (width() - m_spinner->width()) / 2;
    if (m_loading && !m_busyText.isEmpty()) {
        // The style centres the text: the ring sits just before it.
        const int textWidth = fontMetrics().horizontalAdvance(m_busyText);
        // With width 300, textWidth 100 and a 22-pixel ring, x is 100 minus the gap minus 22; qMax
        // keeps the ring at least 4 pixels in.
        x = qMax(4, (width() - textWidth) / 2 - BusyButton::kRingGap - m_spinner->width());
    }
    m_spinner->move(x, (height() - m_spinner->height()) / 2);
}

void CorvaniButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    // The spinner's position depends on width, so it is placed again.
    placeSpinner();
}

namespace DecisionLooks {
void reject(QPushButton* button) { Looks::setOutline(button, Palette::ToneName::danger); }

void approve(QPushButton* button)
{
    Looks::setFill(button, Palette::ToneName::confirm);
    button->setIcon(Icons::icon(QStringLiteral("check"), Palette::onAccent, 16));
}
}  // namespace DecisionLooks
