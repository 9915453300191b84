#pragma once
#include "features/commerce/CommerceRecords.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordModel.h"

#include <functional>

class QPushButton;
class CommerceTab;

namespace commerce {

// One order: its figures and the three status actions. Each action closes the sheet first and
// hands the uid and the status word to `onStatus`.
class OrderSheet : public BottomSheet {
    Q_OBJECT
public:
    OrderSheet(QWidget* anchor, const Order& order, std::function<void(QString uid, QString status)> onStatus);
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* fulfilButton() const { return _fulfil; }
    QPushButton* cancelOrderButton() const { return _cancel; }

private:
    QPushButton* _confirm;
    QPushButton* _fulfil;
    QPushButton* _cancel;
};

// Read-only sheets of a payment and an invoice.
BottomSheet* openPaymentSheet(QWidget* anchor, const Payment& payment);
BottomSheet* openInvoiceSheet(QWidget* anchor, const CommerceInvoice& invoice);

// The audit log of stock movements, loaded once when it opens.
class MovementsSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit MovementsSheet(QWidget* anchor);
    CommerceTab* page() const { return _page; }
    RecordModel<Movement>* model() const { return _model; }
    void load();

private:
    QCoro::Task<> fetch();
    CommerceTab* _page;
    RecordModel<Movement>* _model;
};

}  // namespace commerce
