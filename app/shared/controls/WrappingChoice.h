#pragma once
#include <QPushButton>

class QLabel;

// A choice button whose label wraps inside it, so long option texts fit side by side or in a
// column. Checkable choices are drawn as chips.
class WrappingChoice : public QPushButton {
    Q_OBJECT
public:
    explicit WrappingChoice(const QString& label, bool checkable = true, QWidget* parent = nullptr);

    QString label() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int kMinHeight = 44;

private:
    QLabel* _text;
};
