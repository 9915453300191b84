#pragma once
#include "ui/theme/AppTheme.h"

#include <QCheckBox>

// An on/off switch: a rounded track with a sliding knob, and an optional label after it. It is
// a check box underneath, so Tab reaches it, Space toggles it, toggled(bool) and the checked
// property work as usual, and assistive tools read it as a checkable control with its state.
class Switch : public QCheckBox {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);
    // `label` is shown as written: an "&" is a character, not a mnemonic.
    explicit Switch(const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return _label; }

    // The track's colour while on: the tone's colour once set, otherwise the accent of the page
    // the switch sits on.
    void setTone(Palette::ToneName tone);
    QColor onColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kTrackWidth = 40;
    static constexpr int kTrackHeight = 22;
    static constexpr int kLabelGap = 10;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString _label;
};
