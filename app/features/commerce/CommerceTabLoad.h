#pragma once
// The one loader of the hub's list tabs, shared by the files that make up the screen.
#include "features/commerce/CommerceScreen.h"

#include <QThreadPool>
#include <memory>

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
    // The rows replaced are freed on a worker: ten thousand records take longer to free than
    // a frame lasts. Only the moved-from shells are left for the model to drop here.
    auto replaced = std::make_shared<std::vector<Row>>();
    replaced->reserve(size_t(model->size()));
    for (int i = 0; i < model->size(); ++i)
        replaced->push_back(std::move(model->at(i)));
    model->setRecords(std::move(fresh.rows));
    if (!replaced->empty())
        QThreadPool::globalInstance()->start([rows = std::move(replaced)]() mutable { rows.reset(); });
    setCount(tab, fresh.total);
    if (after)
        after();
    else
        page->showContentOrEmpty(!model->isEmpty());
}
