#pragma once
#include <QAbstractButton>
#include "ui/theme/AppTheme.h"

#include <QColor>

class QLabel;

// One entry of the More page: the symbol on a tinted rounded square, the bold title with an
// optional tag chip, the grey subtitle under it and a chevron, on a white card.
class MoreTile : public QAbstractButton {
    Q_OBJECT
public:
    MoreTile(const QString& icon, const QColor& color, const QString& title, const QString& subtitle,
             const QString& tag = {}, QWidget* parent = nullptr);

    QString title() const;
    QString tag() const;
    // For entries that are actions rather than places: no chevron, title in the symbol's
    // colour, a lighter tint behind the symbol.
    void setActionStyle(qreal tintOpacity, Palette::ToneName titleTone);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setTint(qreal opacity);

    QColor m_color;
    qreal m_tintOpacity = 0.12;
    QLabel* m_iconBox;
    QLabel* m_title;
    QLabel* m_tag = nullptr;
    QLabel* m_subtitle;
    QLabel* m_chevron;
    bool m_hovered = false;
};
