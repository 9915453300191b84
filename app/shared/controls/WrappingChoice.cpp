/*
 * A push button that draws a word-wrapped QLabel through its own layout, so the button's height
 * follows the width it is given. Every size hint comes from that inner layout.
 */
#include "shared/controls/ServiceText.h"
#include "shared/controls/WrappingChoice.h"

#include "shared/controls/Labels.h"

#include <QLabel>
#include <QVBoxLayout>

WrappingChoice::WrappingChoice(const QString& label, bool checkable, QWidget* parent)
    : QPushButton(parent), _text(Labels::wrapped(label))
{
    // The accessible name reads lines as a list: "Small\nbox" becomes "Small, box".
    setCappedAccessibleName(this, QString(label).replace(QLatin1Char('\n'), QLatin1String(", ")));
    setCursor(Qt::PointingHandCursor);
    if (checkable) {
        setProperty("chip", true);
        setCheckable(true);
    }
    // As tall as its wrapped label needs at the width it gets (a push button's height is fixed).
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* inside = new QVBoxLayout(this);
    inside->setContentsMargins(10, 6, 10, 6);
    _text->setAlignment(Qt::AlignCenter);
    // Clicks pass through the label to the button underneath.
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(_text);
}

QString WrappingChoice::label() const { return _text->text(); }

QSize WrappingChoice::sizeHint() const { return layout()->sizeHint().expandedTo(QSize(0, kMinHeight)); }
QSize WrappingChoice::minimumSizeHint() const { return layout()->minimumSize(); }
// Never shorter than kMinHeight: if the label needs 30 pixels at this width, the result is 44.
int WrappingChoice::heightForWidth(int width) const { return std::max(kMinHeight, layout()->heightForWidth(width)); }

