/*
 * Gives a push button a busy face: while busy, the button paints only its frame. A child
 * BusyButtonText draws the label through the style's label control, beside a Spinner ring. place()
 * works out both positions from the style's contents rect. It runs again on resize, font or style
 * change, polish, and in paintEvent when the text differs from the one last laid out. setBusy with
 * a busy text stores the idle label and restores it when idle.
 */
#include "shared/controls/BusyButton.h"

#include "shared/controls/Mnemonics.h"
#include "shared/controls/Spinner.h"

#include <QEvent>
#include <algorithm>
#include <QStyleOptionButton>
#include <QStylePainter>

// The busy text: drawn by the style as the button's own label, with the button's rules
// (colour and font of its state), in a rect of its own so the ring can sit beside it.
class BusyButtonText : public QWidget {
public:
    explicit BusyButtonText(BusyButton* button) : QWidget(button), m_button(button)
    {
        setObjectName(QStringLiteral("busyText"));
        // Clicks on the text reach the button underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(m_button->font());
        QStyleOptionButton option;
        // initStyleOption is protected; BusyButton names this class a friend to allow the call.
        m_button->initStyleOption(&option);
        option.rect = rect();
        option.icon = QIcon();
        // With the icon and menu arrow removed, only the text fills the narrow rect.
        option.features.setFlag(QStyleOptionButton::HasMenu, false);
        m_button->style()->drawControl(QStyle::CE_PushButtonLabel, &option, &p, m_button);
    }

private:
    BusyButton* m_button;
};

BusyButton::BusyButton(int ringDiameter, QColor ringColor, QWidget* parent)
    : QPushButton(parent), m_ring(new Spinner(ringDiameter, 2.0, ringColor, this)), m_text(new BusyButtonText(this))
{
    m_ring->setObjectName(QStringLiteral("busyRing"));
    m_ring->hide();
    m_text->hide();
}

void BusyButton::setBusy(bool busy, const QString& busyText)
{
    if (busy && !busyText.isEmpty()) {
        // Only the first busy call saves the label, so a second busy text never overwrites it.
        if (!m_idleText)
            m_idleText = text();
        setText(Mnemonics::escaped(busyText));
    } else if (!busy && m_idleText) {
        setText(*m_idleText);
        m_idleText.reset();
    }
    // If the button is already busy this returns early, and paintEvent then lays out the new text.
    setBusy(busy);
}

void BusyButton::setLabel(const QString& label)
{
    // While a busy text stands in, the new label is stored and shown when the button goes idle.
    if (m_idleText && m_busy)
        m_idleText = Mnemonics::escaped(label);
    else
        setText(Mnemonics::escaped(label));
}

void BusyButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    m_ring->setVisible(busy);
    m_text->setVisible(busy);
    place();
    updateGeometry();
    update();
}

// Two extra pixels of slack so the text is not cut at its exact advance.
int BusyButton::busyTextWidth() const { return fontMetrics().horizontalAdvance(text()) + 2; }

QSize BusyButton::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    // The ring and the gap widen the hint beyond the label.
    if (m_busy)
        hint.rwidth() += m_ring->width() + kRingGap;
    return hint;
}

QSize BusyButton::minimumSizeHint() const { return sizeHint(); }

void BusyButton::place()
{
    if (!m_busy)
        return;
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int ring = m_ring->width();
    // The text gets what is left after the ring and gap, never below zero; for example, contents
    // 100 wide with ring 18 allow at most 72.
    const int textWidth = std::min(busyTextWidth(), std::max(0, contents.width() - ring - kRingGap));
    // For example, contents at x=8, width 100, ring 18 and text 50 make a group 78 wide, so left
    // is 8+11=19.
    const int left = contents.x() + (contents.width() - (ring + kRingGap + textWidth)) / 2;
    // The style centres the text's line in the contents rect: the ring takes the same centre.
    m_ring->move(left, contents.y() + (contents.height() - ring) / 2);
    m_text->setGeometry(left + ring + kRingGap, contents.y(), textWidth, contents.height());
    m_placedText = text();
    m_text->update();
}

void BusyButton::paintEvent(QPaintEvent* event)
{
    if (!m_busy) {
        QPushButton::paintEvent(event);
        return;
    }
    // setText while busy does not call place; this catches the change.
    if (text() != m_placedText)
        place();
    // The frame only: the label is the busy text beside the ring.
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without text or icon the style draws the frame alone.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, option);
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    place();
}

bool BusyButton::event(QEvent* event)
{
    // The base runs first, so the new font or style is in effect before place measures.
    const bool handled = QPushButton::event(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
        place();
        break;
    default:
        break;
    }
    return handled;
}
