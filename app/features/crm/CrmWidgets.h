#pragma once
#include "features/crm/CrmRecords.h"

#include <QColor>
#include <QWidget>
#include <vector>

// Pieces the CRM draws that the shared kit has no form for: wrapped coloured chips.
namespace crm {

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
