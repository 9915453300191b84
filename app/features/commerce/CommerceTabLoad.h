#pragma once
// The one loader of the hub's list tabs, shared by the files that make up the screen.
#include "features/commerce/CommerceScreen.h"

template <typename Row>
QCoro::Task<> CommerceScreen::loadTab(int tab, LatestGuard* guard, RecordModel<Row>* model,
                                      QCoro::Task<Result<commerce::ListPage<Row>>> request, std::function<void()> after)
{
    CommerceTab* page = _pages[size_t(tab)];
    const LatestGuard::Ticket ticket = guard->next();
    page->showLoading();
    Result<commerce::ListPage<Row>> result = co_await std::move(request);
    if (!ticket)
        co_return;  // a newer search, filter or refresh owns the list, or the hub is gone
    if (!result) {
        // Earlier rows stay; with none, the failure shows instead of an empty store.
        if (model->isEmpty())
            page->showError(result.message());
        else
            page->showContent();
        co_return;
    }
    commerce::ListPage<Row> fresh = result.take();
    model->setRecords(std::move(fresh.rows));  // a long list replaced is freed on a worker
    setCount(tab, fresh.total);
    if (after)
        after();
    else
        page->showContentOrEmpty(!model->isEmpty());
}
