#pragma once
#include <QPushButton>

class QFrame;
class QLayout;
class QScrollArea;
class QWidget;

// Small pieces the billing screens and dialogs build alike.
namespace Billing {
QFrame* card();
QWidget* divider();
QScrollArea* scrolling(QWidget* content);
// Removes and deletes every item, nested layouts included.
void clearLayout(QLayout* layout);

// A choice button whose label wraps inside it (long option texts side by side or in a column).
class WrappingChoice : public QPushButton {
public:
    explicit WrappingChoice(const QString& label);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
};
}  // namespace Billing
