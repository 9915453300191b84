#pragma once
#include "features/super_admin/VendorCards.h"
#include "shared/page/DataPage.h"

class QComboBox;
class QToolButton;
class SearchField;

// The administrator's vendor list: search, status filter, refresh, and per vendor its profile
// and the status changes its status allows. It has no title bar of its own: whoever shows it
// alone gives it one.
class AdminVendorsView : public DataPage {
    Q_OBJECT
public:
    explicit AdminVendorsView(QWidget* parent = nullptr);

    VendorModel* model() const { return _model; }
    RecordList* list() const { return _list; }
    QString searchText() const { return _search; }
    QString statusFilter() const { return _status; }

    // What a card's buttons do, reachable by row for the keyboard and for tests.
    void runAction(int row, VendorAction action);

protected:
    QCoro::Task<> load() override;

private:
    QWidget* buildTopBar();
    QCoro::Task<> updateStatus(QString uid, int status, QString title);
    QCoro::Task<> showProfile(QString uid);
    void openActionMenu(int row);

    VendorModel* _model;
    VendorDelegate* _delegate;
    RecordList* _list;
    SearchField* _searchField = nullptr;
    QComboBox* _filter = nullptr;
    QString _search;
    QString _status = QStringLiteral("all");
    bool _swallowActivation = false;
};
