#include "shared/controls/Chips.h"

#include "shared/controls/FlowLayout.h"
#include "shared/controls/FocusOrigin.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/Painting.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Tooltips.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>

namespace {
// The face of the checked look: the theme sets a checked chip or segment semi-bold.
QFont boldOf(QFont font)
{
    if (font.weight() < QFont::DemiBold)
        font.setWeight(QFont::DemiBold);
    return font;
}
}  // namespace

ChipButton::ChipButton(const QString& label, QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
    setLabel(label);
}

void ChipButton::setLabel(const QString& label)
{
    m_label = label;
    m_measuredWidth = -1;
    refresh();
    updateGeometry();
}

// Cut to the room the chip's style leaves for the label at its width, in the bold face the
// checked look draws, so checking never cuts it; never to less than its bound, as the chip is
// never narrower than that (a layout's passing narrower guess would cut it for good). The
// service-text cap keeps a long text from being measured whole.
void ChipButton::refresh()
{
    int room = kMaxLabelWidth;
    if (testAttribute(Qt::WA_Resized) || isVisible()) {
        QStyleOptionButton option;
        initStyleOption(&option);
        room = qMax(room, style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width() - iconRoom());
    }
    const QString shown = Paint::elided(QFontMetrics(boldOf(font())), m_label, Qt::ElideRight, room);
    const bool wasElided = isElided();
    m_shown = shown;
    if (text() != Mnemonics::escaped(shown))
        setText(Mnemonics::escaped(shown));
    if (isElided()) {
        Tooltips::setPlain(this, m_label);
        setAccessibleName(cappedServiceText(m_label));
    } else if (wasElided) {
        setToolTip({});
        setAccessibleName({});
    }
}

// An icon is drawn before the label with a gap of 4 pixels, as a push button draws it: room the
// style's measure of the contents leaves out. The style centres icon and label by the label's
// regular width and then draws it bold, so the label reaches further right by the difference.
int ChipButton::iconRoom() const
{
    if (icon().isNull())
        return 0;
    const QString whole = cappedServiceText(m_label);
    const int bold = int(std::ceil(QFontMetricsF(boldOf(font())).horizontalAdvance(whole)));
    const int regular = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(whole)));
    return iconSize().width() + 4 + qMax(0, qMin(bold, kMaxLabelWidth) - qMin(regular, kMaxLabelWidth));
}

void ChipButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refresh();
}

void ChipButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    refresh();
}

// As wide as the whole label in bold, up to the bound, plus what the style puts around a label
// (padding, border, margins): measured on the style, not on the label shown, so a new cut never
// asks for a new width.
QSize ChipButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // A layout asks often: the label is measured once per face.
    const QFont bold = boldOf(font());
    if (m_measuredWidth < 0 || m_measuredFont != bold) {
        const QString whole = cappedServiceText(m_label);
        m_measuredWidth = qMin(kMaxLabelWidth, int(std::ceil(QFontMetricsF(bold).horizontalAdvance(whole))));
        m_measuredFont = bold;
    }
    const int label = m_measuredWidth;
    const QSize probe(label + iconRoom(), fontMetrics().height());
    const int width = style()->sizeFromContents(QStyle::CT_PushButton, &option, probe, this).width();
    return {width, QPushButton::sizeHint().height()};
}

QSize ChipButton::minimumSizeHint() const { return sizeHint(); }

namespace Chips {

ChipButton* make(const QString& key, const QString& label, QWidget* parent)
{
    auto* button = new ChipButton(label, parent);
    button->setObjectName(QStringLiteral("chip_") + key);
    button->setProperty("chip", true);
    // Return presses the focused chip, as it does a dialog's buttons.
    button->setAutoDefault(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace Chips

ChipGroup::ChipGroup(Mode mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    new FlowLayout(this, 8);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ChipGroup::setNoneAllowed(bool allowed)
{
    m_noneAllowed = allowed;
    apply(selectedKeys());
}

void ChipGroup::setChips(const QList<QPair<QString, QString>>& chips)
{
    const QStringList before = selectedKeys();
    for (const auto& [key, button] : std::as_const(m_chips))
        delete button;
    m_chips.clear();
    for (const auto& [key, label] : chips) {
        ChipButton* button = Chips::make(key, label, this);
        connect(button, &QPushButton::clicked, this, [this, button] { onChipClicked(button); });
        layout()->addWidget(button);
        m_chips.append({key, button});
    }
    QList<QWidget*> order;
    for (const auto& [key, button] : std::as_const(m_chips))
        order.append(button);
    FocusOrigin::chainInPlace(this, order);
    apply(before);
}

QStringList ChipGroup::keys() const
{
    QStringList result;
    for (const auto& [key, button] : m_chips)
        result.append(key);
    return result;
}

QStringList ChipGroup::selectedKeys() const { return m_selected; }

void ChipGroup::setSelected(const QString& key, bool selected)
{
    if (!chip(key) || (!selected && m_mode == Mode::choice && !m_noneAllowed))
        return;
    QStringList next = selectedKeys();
    if (selected && m_mode == Mode::choice)
        next = {key};
    else if (selected && !next.contains(key))
        next.append(key);
    else if (!selected)
        next.removeAll(key);
    apply(next);
}

void ChipGroup::clearSelection() { apply({}); }

ChipButton* ChipGroup::chip(const QString& key) const
{
    for (const auto& [k, button] : m_chips)
        if (k == key)
            return button;
    return nullptr;
}

void ChipGroup::setLabel(const QString& key, const QString& label)
{
    if (ChipButton* button = chip(key))
        button->setLabel(label);
}

void ChipGroup::onChipClicked(ChipButton* clicked)
{
    // The button has already toggled itself; the group decides what that means.
    QStringList next;
    for (const auto& [key, button] : std::as_const(m_chips)) {
        if (m_mode == Mode::filter ? button->isChecked() : (button == clicked && button->isChecked()))
            next.append(key);
    }
    if (m_mode == Mode::choice && next.isEmpty() && !m_noneAllowed) {
        // Clicking the one selected choice keeps it.
        clicked->setChecked(true);
        return;
    }
    apply(next);
}

// A choice group keeps one selection (the first chip's when it would have none).
QStringList ChipGroup::normalised(QStringList selected) const
{
    const QStringList all = keys();
    selected.erase(std::remove_if(selected.begin(), selected.end(), [&](const QString& k) { return !all.contains(k); }),
                   selected.end());
    if (m_mode == Mode::choice) {
        if (selected.size() > 1)
            selected = selected.mid(0, 1);
        if (selected.isEmpty() && !m_noneAllowed && !all.isEmpty())
            selected = {all.first()};
    }
    QStringList ordered;
    for (const QString& key : all)
        if (selected.contains(key))
            ordered.append(key);
    return ordered;
}

void ChipGroup::apply(const QStringList& selected)
{
    const QStringList after = normalised(selected);
    for (const auto& [key, button] : std::as_const(m_chips))
        button->setChecked(after.contains(key));
    if (after == m_selected)
        return;
    m_selected = after;
    emit selectionChanged();
}

ChipStrip::ChipStrip(QWidget* parent) : QScrollArea(parent), _inner(new QWidget), _row(new QHBoxLayout(_inner))
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    _row->setContentsMargins(0, 2, 0, 2);
    _row->setSpacing(8);
    _row->addStretch(1);
    setWidget(_inner);
    // Scrolled toward the end, or the range grew: build on.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fill(); });
}

void ChipStrip::setEntries(QList<Entry> entries, Made made)
{
    for (ChipButton* chip : std::as_const(_built))
        delete chip;
    _built.clear();
    _entries = std::move(entries);
    _made = std::move(made);
    _reach = -1;
    horizontalScrollBar()->setValue(0);
    fill();
}

void ChipStrip::buildUpTo(int index)
{
    const int last = qMin(index, count() - 1);
    if (_built.size() > last)
        return;
    while (_built.size() <= last) {
        const int at = int(_built.size());
        ChipButton* chip = Chips::make(_entries[at].key, _entries[at].label, _inner);
        chip->installEventFilter(this);
        _row->insertWidget(at, chip);
        // Tab goes from one chip to the next, whenever each was built, the first where the
        // strip sits.
        if (at > 0)
            QWidget::setTabOrder(_built.back(), chip);
        else
            FocusOrigin::chainInPlace(this, {chip});
        _built.append(chip);
        if (_made)
            _made(chip, at);
        chip->show();
    }
}

void ChipStrip::fill()
{
    if (_built.size() >= count())
        return;
    const int shown = viewport()->width();
    if (shown <= 0) {  // not laid out yet: a first few
        buildUpTo(7);
        return;
    }
    // The chips' widths are known only once built: build in small steps until a screenful lies
    // beyond the part in view. The built chips' reach is kept, so a scroll step adds up only
    // the chips it builds.
    const int wanted = horizontalScrollBar()->value() + 2 * shown;
    const auto reachOf = [this](int from) {
        int reach = 0;
        for (int i = from; i < _built.size(); ++i)
            reach += _built[i]->sizeHint().width() + _row->spacing();
        return reach;
    };
    if (_reachCounted > _built.size() || _reach < 0) {
        _reach = _row->contentsMargins().left();
        _reachCounted = 0;
    }
    _reach += reachOf(_reachCounted);
    _reachCounted = int(_built.size());
    while (_built.size() < count() && _reach < wanted) {
        buildUpTo(int(_built.size()) + 7);
        _reach += reachOf(_reachCounted);
        _reachCounted = int(_built.size());
    }
}

void ChipStrip::changeEvent(QEvent* event)
{
    // Another font or style changes every chip's width: counted again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        _reach = -1;
    QScrollArea::changeEvent(event);
}

void ChipStrip::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fill();
}

bool ChipStrip::eventFilter(QObject* watched, QEvent* event)
{
    // Tab onto the last built chip builds the next ones, so the next Tab reaches them.
    if (event->type() == QEvent::FocusIn && !_built.isEmpty() && watched == _built.back())
        buildUpTo(int(_built.size()) + 7);
    return QScrollArea::eventFilter(watched, event);
}
