/*
 * Keeps an ordered list of (key, button) pairs, with m_current indexing it, or -1 when the list is
 * empty. Clicks, setCurrent() and arrow keys all go through select(). select() checks one button,
 * unchecks the rest and emits currentChanged() only when the key actually changes. Arrow keys
 * arrive through an event filter installed on each button.
 */
#include "shared/controls/SegmentedFilter.h"

#include "shared/controls/Chips.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

SegmentedFilter::SegmentedFilter(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void SegmentedFilter::setSegments(const QList<QPair<QString, QString>>& segments)
{
    const QString before = current();
    for (const auto& [key, button] : std::as_const(m_segments))
        delete button;
    m_segments.clear();
    m_current = -1;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const auto& [key, label] = segments[i];
        auto* button = new ChipButton(label, this);
        button->setObjectName(QStringLiteral("segment_") + key);
        button->setProperty("segment", true);
        // A lone segment is marked "first".
        button->setProperty("position", i == 0 ? "first" : i == segments.size() - 1 ? "last" : "middle");
        button->setAutoDefault(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->installEventFilter(this);
        const int index = int(i);
        connect(button, &QPushButton::clicked, this, [this, index] { select(index, false); });
        layout()->addWidget(button);
        m_segments.append({key, button});
    }
    // Defaults to the first segment, then takes the previous key's index; with duplicate keys, the
    // last match wins. Keeping "b" among a, b, c emits nothing; losing "x" emits "a"; an empty
    // list emits "" when a segment was selected.
    m_current = m_segments.isEmpty() ? -1 : 0;
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].first == before)
            m_current = int(i);
    if (m_current >= 0)
        m_segments[m_current].second->setChecked(true);
    if (current() != before)
        emit currentChanged(current());
}

QString SegmentedFilter::current() const { return m_current >= 0 ? m_segments[m_current].first : QString(); }

void SegmentedFilter::setCurrent(const QString& key)
{
    // An unknown key changes nothing.
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].first == key)
            select(int(i), false);
}

QPushButton* SegmentedFilter::segment(const QString& key) const
{
    for (const auto& [k, button] : m_segments)
        if (k == key)
            return button;
    return nullptr;
}

void SegmentedFilter::select(int index, bool moveFocus)
{
    const QString before = current();
    m_current = index;
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        m_segments[i].second->setChecked(i == index);
    if (moveFocus)
        m_segments[index].second->setFocus(Qt::TabFocusReason);
    // Reselecting the current segment emits nothing.
    if (current() != before)
        emit currentChanged(current());
}

bool SegmentedFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && !m_segments.isEmpty()) {
            int index = 0;
            for (qsizetype i = 0; i < m_segments.size(); ++i)
                if (m_segments[i].second == watched)
                    index = int(i);
            // In a right-to-left layout, Left moves forward to the next index.
            const bool forward = (key == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
            // The move is clamped and never wraps: Right on the last segment reselects it, moves
            // focus there and emits nothing.
            const int next = qBound(0, index + (forward ? 1 : -1), int(m_segments.size()) - 1);
            select(next, true);
            // The key is consumed, so it goes no further.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
