#pragma once
#include <QColor>
#include <QLabel>
#include <QWidget>

class QPainter;

#include "ui/theme/AppTheme.h"

// A small round count, hidden at zero.
class Badge : public QLabel {
    Q_OBJECT
public:
    explicit Badge(QWidget* parent = nullptr);
    // `cap` <= 0 shows the whole count.
    void setCount(qint64 count, qint64 cap = 99);
    qint64 count() const { return m_count; }

    // "99+" above the cap; the whole number when `cap` <= 0; "0" for negative counts.
    static QString countText(qint64 n, qint64 cap = 99);

private:
    qint64 m_count = 0;
};

// A rounded status label: the status text in its colour on a light tint of that colour, or,
// bordered, in a tone's text, fill and border colours. It is as wide as its bold text.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    explicit StatusPill(QWidget* parent = nullptr);
    void setStatus(const QString& text, const QColor& color);
    // The colour comes from toneFor(text).
    void setStatus(const QString& text);
    // The bordered look.
    void setStatus(const QString& text, const Palette::StatusTone& tone);
    bool isBordered() const { return m_border.isValid(); }
    QColor fillColor() const;
    QColor borderColor() const { return m_border; }
    QString text() const { return m_text; }
    QColor color() const { return m_color; }

    // Success, warning, danger or muted for the statuses the service uses, by their words.
    static QColor toneFor(const QString& status);

    // For pills that a delegate paints: the width `text` takes in `font` (its unrounded advance
    // rounded up, so a text that fits is never cut), and `text` drawn centred in `box` in the
    // painter's font, cut with "…" only where it does not fit.
    static int textWidth(const QFont& font, const QString& text);
    static void drawText(QPainter* painter, const QRect& box, const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    QColor m_color;
    QColor m_fill;    // valid when bordered
    QColor m_border;  // valid when bordered
};
