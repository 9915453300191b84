#pragma once
#include "shared/dialogs/Sheets.h"

#include <functional>

class CorvaniTextField;
class SegmentedFilter;
class StatusPill;

namespace commerce {

// Sets, raises or lowers one product's stock with a reason. The projection is shown only;
// the service works out the new stock.
class StockAdjustDialog : public FormDialog {
    Q_OBJECT
public:
    StockAdjustDialog(QWidget* parent, QString uid, QString title, qint64 currentStock, std::function<void()> onDone);

    QString mode() const;
    SegmentedFilter* modes() const { return _modes; }
    CorvaniTextField* quantity() const { return _quantity; }
    CorvaniTextField* reason() const { return _reason; }
    StatusPill* projection() const { return _projection; }
    qint64 _calculateProjectedStock() const;

private:
    QCoro::Task<bool> submit();
    void refresh();

    QString _uid;
    qint64 _current;
    std::function<void()> _onDone;
    SegmentedFilter* _modes;
    CorvaniTextField* _quantity;
    CorvaniTextField* _reason;
    StatusPill* _projection;
};

}  // namespace commerce
