#include "shared/controls/CorvaniButton.h"

#include "shared/controls/Spinner.h"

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

void CorvaniButton::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

void CorvaniButton::refresh()
{
    setText(m_loading ? QString() : m_label);
    setAccessibleName(m_label);
    setEnabled(!m_loading && m_onPressed != nullptr);
    m_spinner->setVisible(m_loading);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void CorvaniButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}
