#pragma once
#include <QPushButton>

// The floating action button: an accent button with an icon and a label that keeps to the
// bottom-right corner of its parent, above the parent's other children, as the parent resizes.
class FloatingActionButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kMargin = 20;
    static constexpr int kHeight = 48;

    explicit FloatingActionButton(QWidget* parent);
    // `label` is drawn as written; an empty label leaves a round icon-only button.
    void setAction(const QString& iconName, const QString& label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};
