#pragma once
#include <QWidget>

// A step's round mark in a numbered list: its number on the border tone while to come, on the
// accent while current, and a check on the confirmation green once done. Screen readers hear
// "Step 2, current".
class StepBadge : public QWidget {
    Q_OBJECT
public:
    enum class State { upcoming, current, done };
    explicit StepBadge(const QString& label = {}, State state = State::upcoming, int size = 32,
                       QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString label() const { return _label; }
    void setState(State state);
    State state() const { return _state; }
    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();
    QString _label;
    State _state;
    int _size;
};
