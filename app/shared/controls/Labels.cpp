#include "shared/controls/Labels.h"

#include "shared/controls/ServiceText.h"
#include "ui/theme/AppTheme.h"

#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A caption's note: in the caption's cell, its text at the right; the caption gives way to it
// while the two do not fit side by side.
class CaptionNote : public QLabel {
public:
    explicit CaptionNote(QLabel* caption) : _caption(caption) {}
    void fit()
    {
        if (!_caption)
            return;
        _caption->ensurePolished();
        ensurePolished();
        constexpr int kGap = 12;
        const int needed = _caption->fontMetrics().horizontalAdvance(_caption->text()) + kGap
                           + fontMetrics().horizontalAdvance(text());
        _caption->setVisible(text().isEmpty() || needed <= width());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    QPointer<QLabel> _caption;
};
}  // namespace

namespace Labels {

QLabel* captionWithNote(QBoxLayout* column, QLabel* caption, const QString& noteName)
{
    auto* line = new QGridLayout;
    line->setContentsMargins(0, 0, 0, 0);
    // The caption keeps its place when the note stands in it: the line's height never changes.
    QSizePolicy kept = caption->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    caption->setSizePolicy(kept);
    line->addWidget(caption, 0, 0);
    auto* note = new CaptionNote(caption);
    note->setProperty("role", QStringLiteral("caption"));
    note->setObjectName(noteName);
    Looks::setTone(note, Palette::ToneName::danger);
    note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    note->setTextFormat(Qt::PlainText);
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(note, 0, 0);
    column->addLayout(line);
    return note;
}

void markMissing(QWidget* field, QLabel* note, const QString& text)
{
    Looks::setInvalid(field, !text.isEmpty());
    setText(note, text);
    if (auto* fitted = dynamic_cast<CaptionNote*>(note))
        fitted->fit();
}

QLabel* plain(const QString& text, const QString& role, QWidget* parent)
{
    auto* label = new QLabel(parent);
    setText(label, text);
    if (!role.isEmpty())
        label->setProperty("role", role);
    return label;
}

QLabel* wrapped(const QString& text, const QString& role, QWidget* parent)
{
    QLabel* label = plain(text, role, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* longForm(const QString& text, const QString& role, QWidget* parent)
{
    auto* label = new ServiceLabel({}, parent);
    label->setMaxChars(kMaxMessageBodyChars);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // read from its first line
    label->setText(text);
    if (!role.isEmpty())
        label->setProperty("role", role);
    return label;
}

QWidget* scrolled(QLabel* label)
{
    // The scroll area follows the height for width of a layout, not of a lone widget.
    auto* canvas = new QWidget;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(label);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(canvas);
    return area;
}

void setText(QLabel* label, const QString& text)
{
    if (auto* service = qobject_cast<ServiceLabel*>(label)) {
        service->setText(text);
        return;
    }
    label->setTextFormat(Qt::PlainText);
    label->setText(cappedServiceText(text));
}

int boxHeight(QLabel* label, int width)
{
    label->ensurePolished();
    const int height = label->heightForWidth(width);
    return height >= 0 ? height : label->sizeHint().height();
}

int linesBoxHeight(QLabel* label, int lines)
{
    label->ensurePolished();
    const QMargins chrome = label->contentsMargins();
    // As the label draws them: a wrapped line is taller than the font's line spacing.
    const QString text = QStringList(qMax(1, lines), QStringLiteral("x")).join(QLatin1Char('\n'));
    const int drawn = label->fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextWordWrap, text).height();
    return chrome.top() + chrome.bottom() + 2 * label->margin() + drawn;
}

}  // namespace Labels
