#include "shared/controls/ChoiceBox.h"

#include "shared/controls/Icons.h"
#include "shared/controls/Painting.h"
#include "shared/controls/ServiceText.h"
#include "shared/list/TextMeasure.h"
#include "ui/theme/AppTheme.h"

#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QtMath>

namespace {
// The box is never wider than kWidestChars average characters: a sample of items, each measured
// from a few times that many characters, tells its width as well as all of them would.
constexpr int kMeasuredItems = 100;
constexpr qsizetype kMeasuredChars = 4 * ChoiceBox::kWidestChars;
constexpr int kMarkSize = 16;

// The open list's rows as the theme draws them (the box's own delegate reads no item rules):
// a row height with room around the words, and a check mark after the chosen item, in the
// accent of the page the box sits on.
class ChoiceRows : public QStyledItemDelegate {
public:
    ChoiceRows(QComboBox* box) : QStyledItemDelegate(box), _box(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(qMax(size.height(), Metrics::choiceRowHeight));
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (index.row() != _box->currentIndex())
            return;
        const QRect mark(option.rect.right() - 10 - kMarkSize, option.rect.center().y() - kMarkSize / 2 + 1, kMarkSize,
                         kMarkSize);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(mark, Icons::pixmap(QStringLiteral("check"), Looks::pageAccent(_box), kMarkSize, ratio));
    }

private:
    QComboBox* _box;  // the delegate's parent
};
}  // namespace

void ChoiceBox::themeList(QComboBox* box) { box->setItemDelegate(new ChoiceRows(box)); }

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent)
{
    themeList(this);
    // Items are one line each: the list measures one of them, not thousands, when the box's font
    // or style changes (as it does when the box is first shown).
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);
}

void ChoiceBox::addChoice(const QString& text) { addItem(cappedServiceText(text), text); }

void ChoiceBox::addChoice(const QString& text, const QVariant& value) { addItem(cappedServiceText(text), value); }

void ChoiceBox::addChoices(const QStringList& texts)
{
    for (const QString& text : texts)
        addChoice(text);
}

void ChoiceBox::insertChoice(int index, const QString& text, const QVariant& value)
{
    insertItem(index, cappedServiceText(text), value);
}

void ChoiceBox::setChoiceText(int index, const QString& text) { setItemText(index, cappedServiceText(text)); }

QSize ChoiceBox::bounded(QSize size, int chars) const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize text(fontMetrics().averageCharWidth() * chars, fontMetrics().height());
    size.setWidth(qMin(size.width(), style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this).width()));
    return size;
}

QSize ChoiceBox::measureContents(bool minimum) const
{
    const QFontMetrics& metrics = fontMetrics();
    const int iconWidth = iconSize().width() + 4;
    bool hasIcon = sizeAdjustPolicy() == AdjustToMinimumContentsLengthWithIcon;
    const int sample = qMin(count(), kMeasuredItems);
    int width = 0;
    // As QComboBox sizes itself, with the sample in place of every item.
    if (minimum ? minimumContentsLength() == 0 : sizeAdjustPolicy() != AdjustToMinimumContentsLengthWithIcon) {
        if (count() == 0)
            width = 7 * metrics.horizontalAdvance(QLatin1Char('x'));
        for (int i = 0; i < sample; ++i) {
            const bool withIcon = !itemIcon(i).isNull();
            hasIcon = hasIcon || withIcon;
            width = qMax(width, TextMeasure::lineWidth(metrics, itemText(i), kMeasuredChars) + (withIcon ? iconWidth : 0));
        }
    } else {
        for (int i = 0; i < sample && !hasIcon; ++i)
            hasIcon = !itemIcon(i).isNull();
    }
    if (minimumContentsLength() > 0)
        width = qMax(width, minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X')) + (hasIcon ? iconWidth : 0));
    if (!placeholderText().isEmpty())
        width = qMax(width, TextMeasure::lineWidth(metrics, placeholderText(), kMeasuredChars));
    int height = qMax(qCeil(QFontMetricsF(metrics).height()), 14) + 2;
    if (hasIcon)
        height = qMax(height, iconSize().height() + 2);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(width, height), this);
}

QSize ChoiceBox::contentsHint(bool minimum) const
{
    Hints now;
    now.model = model();
    now.count = count();
    now.font = font();
    now.style = style();
    now.policy = sizeAdjustPolicy();
    now.minimumContentsLength = minimumContentsLength();
    now.placeholder = placeholderText();
    now.iconSize = iconSize();
    const bool same = !_hintsStale && now.model == _hints.model && now.count == _hints.count && now.font == _hints.font
                      && now.style == _hints.style && now.policy == _hints.policy
                      && now.minimumContentsLength == _hints.minimumContentsLength && now.placeholder == _hints.placeholder
                      && now.iconSize == _hints.iconSize;
    if (!same) {
        if (now.model != _hints.model && now.model) {
            // An item's text changed in place: the count alone does not show it.
            auto stale = [this] { _hintsStale = true; };
            connect(now.model, &QAbstractItemModel::dataChanged, this, stale);
            connect(now.model, &QAbstractItemModel::modelReset, this, stale);
            connect(now.model, &QAbstractItemModel::layoutChanged, this, stale);
            connect(now.model, &QAbstractItemModel::rowsMoved, this, stale);
        }
        now.size = measureContents(false);
        now.minimumSize = measureContents(true);
        _hints = std::move(now);
        _hintsStale = false;
    }
    return minimum ? _hints.minimumSize : _hints.size;
}

QSize ChoiceBox::sizeHint() const { return bounded(contentsHint(false), kWidestChars); }

// Items of an ordinary length keep the box as narrow as QComboBox keeps it; one beyond the bound
// lets a layout narrow it further, eliding the item.
QSize ChoiceBox::minimumSizeHint() const
{
    const QSize contents = contentsHint(true);
    return contents.width() > bounded(contents, kWidestChars).width() ? bounded(contents, kNarrowestChars) : contents;
}

// As QComboBox paints itself, with the chosen item cut to the room it has.
void ChoiceBox::paintEvent(QPaintEvent* event)
{
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int room = field.width();
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + 4;
    option.currentText = Paint::elided(fontMetrics(), option.currentText, Qt::ElideRight, room);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
