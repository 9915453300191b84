#pragma once
#include "features/crm/CrmRecords.h"
#include "shared/list/RecordList.h"
#include "shared/page/DataPage.h"

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace crm {

// A tab of cards (groups, tags, custom fields). Its body has the page's faces; the screen
// runs its loads. Activating a card (click or Return) runs the card's action.
class CrmCardsTab : public DataPage {
    Q_OBJECT
public:
    CrmCardsTab(const QString& name, QAbstractItemModel* model, int rowHeight, CardDelegate::Painter painter,
                std::function<QCoro::Task<>()> loader);
    RecordList* list() const { return _list; }

protected:
    QCoro::Task<> load() override { return _loader(); }

private:
    RecordList* _list;
    std::function<QCoro::Task<>()> _loader;
};

// The Analytics tab: figure cards two to a row and the lead stages.
class CrmAnalyticsTab : public DataPage {
    Q_OBJECT
public:
    CrmAnalyticsTab(std::function<QCoro::Task<>()> loader);
    // Rebuilds the content from the figures.
    void showFigures(const CrmFigures& figures);
    // The value text of the card with that label, for tests; empty when not shown.
    QString cardValue(const QString& label) const;
    QStringList stageRows() const;

protected:
    QCoro::Task<> load() override { return _loader(); }

private:
    QWidget* _body;
    QVBoxLayout* _column;
    std::function<QCoro::Task<>()> _loader;
};

// Paints the tonal button at the right of a card; returns its rectangle.
QRect paintTonalButton(QPainter* p, const QRect& body, const QString& text, const QFont& base, bool enabled);
// Paints a card's icon square, bold title and grey line; `leading` is drawn in the square.
void paintCardText(QPainter* p, const QRect& body, int right, const QString& title, const QString& line, const QFont& base);

}  // namespace crm
