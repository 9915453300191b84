#pragma once
#include "features/crm/CrmRecords.h"

#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <QWidget>
#include <vector>

// Pieces the CRM draws that the shared kit has no form for yet: its colours, a few icons,
// the floating action button, the letter avatar and wrapped coloured chips.
namespace crm {

namespace colours {
inline const QColor stage{0x02, 0x84, 0xC7};
inline const QColor whatsApp{0x25, 0xD3, 0x66};
inline const QColor instagram{0xE1, 0x30, 0x6C};
inline const QColor instagramSoft{0xFD, 0xE7, 0xF0};
inline const QColor groupChip{0xE2, 0xE8, 0xF0};
inline const QColor card{0xF8, 0xFA, 0xFC};
inline const QColor snackbar{0x32, 0x32, 0x32};  // the message bar's default colour
}  // namespace colours

// The kit's icons plus the CRM's own (upload, person-add, trash, history, verified).
QIcon icon(const QString& name, const QColor& colour, int size = 20);
QPixmap pixmap(const QString& name, const QColor& colour, int size, qreal dpr);

// An extended floating button that keeps to the bottom-right corner of its parent.
class FloatingActionButton : public QPushButton {
    Q_OBJECT
public:
    explicit FloatingActionButton(QWidget* parent);
    void setAction(const QString& iconName, const QString& label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

// A round avatar with one letter.
class LetterAvatar : public QWidget {
    Q_OBJECT
public:
    LetterAvatar(const QString& letter, int diameter, QWidget* parent = nullptr);
    QString letter() const { return _letter; }
    QSize sizeHint() const override { return {_diameter, _diameter}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _letter;
    int _diameter;
};

// Chips wrapped over as many lines as needed; each in its colour, or all in one colour with
// dark text (groups).
class ChipCloud : public QWidget {
    Q_OBJECT
public:
    explicit ChipCloud(std::vector<Chip> chips, bool coloured, QWidget* parent = nullptr);
    const std::vector<Chip>& chips() const { return _chips; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Places every chip for `width`; returns the height used.
    int arrange(int width, std::vector<QRect>* rects) const;
    std::vector<Chip> _chips;
    bool _coloured;
};

// Paints small chips left to right within `area` (row tag chips); returns the right edge.
int paintChips(QPainter* painter, const QRect& area, const QStringList& texts, const QColor& colour);

}  // namespace crm
