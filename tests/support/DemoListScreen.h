/*
 * Defines a minimal list screen and everything it talks to: a DemoItem record read from JSON rows,
 * coroutine fetch and create calls on one API path, devserver routes that answer that path, and a
 * DataPage subclass that shows the records. The load() override fetches with the search field's
 * current text and passes the rows into the model through runLoad. The add dialog posts through
 * create and, on success, calls reload() on the screen. The routes capture the server by
 * reference, so the server must outlive them.
 */
#pragma once
// The kit's own demo list screen: what every list screen of the client looks like in its
// smallest form. Its tests and the list benchmark run it against a route the test registers on
// the in-process devserver.
#include "core/api/ApiClient.h"
#include "core/api/Result.h"
#include "devserver/DevServer.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordList.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include "shared/controls/CorvaniButton.h"
#include <QPushButton>
#include <QPainter>
#include <QToolButton>
#include <vector>

struct DemoItem {
    QString uid;
    QString name;
    QString phone;
    qint64 unread = 0;

    static DemoItem fromJson(const Json& row)
    {
        // Each field reads from its listed keys. A missing name becomes "Unknown" and a missing
        // unread count becomes 0.
        return {cjson::str(row, {"uid", "id"}), cjson::str(row, {"name"}, QStringLiteral("Unknown")),
                cjson::str(row, {"phone_number", "phone"}), cjson::integer(row, {"unread_count"}, 0)};
    }
};
inline QString recordKey(const DemoItem& item) { return item.uid; }

namespace demo_list {

inline const QString kPath = QStringLiteral("/api/vendor/kit-demo/items");

inline QCoro::Task<Result<std::vector<DemoItem>>> fetch(QString search)
{
    QueryParams query;
    // A blank or whitespace-only search sends no "search" parameter. A search of "  ab " is sent
    // as "ab".
    if (!search.trimmed().isEmpty())
        query.append({QStringLiteral("search"), search.trimmed()});
    const ApiResponse reply = co_await ApiClient::get(kPath, query);
    // Data that is not an array gives an empty list. Rows that are not objects are skipped, so
    // ["x", {"uid":"a"}] yields one item.
    co_return readReply<std::vector<DemoItem>>(reply, QStringLiteral("Failed to load items"), [](const Json& data) {
        std::vector<DemoItem> out;
        if (data.is_array()) {
            out.reserve(data.size());
            for (const Json& row : data)
                if (row.is_object())
                    out.push_back(DemoItem::fromJson(row));
        }
        return out;
    });
}

inline QCoro::Task<Result<bool>> create(QString name)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    const ApiResponse reply = co_await ApiClient::post(kPath, std::move(body));
    co_return readReply<bool>(reply, QStringLiteral("Could not add the item"), [](const Json&) { return true; });
}

// Serves `rows` generated items (or the store's "demo_items" when rows < 0), filtered by
// "search", and stores what POST creates; a name "fail" is refused.
inline void serve(DevServer& server, int rows = -1)
{
    // With rows >= 0 the search is ignored and rows are generated. For rows = 3 this gives itm_0
    // to itm_2, and i = 2 gets phone "919810000002" and unread 2 % 7 = 2.
    server.route("GET", kPath, true, [&server, rows](const DevServer::Request& req) {
        Json list = Json::array();
        const QString search = req.query.value(QStringLiteral("search"));
        if (rows >= 0) {
            for (int i = 0; i < rows; ++i)
                list.push_back(Json{{"uid", "itm_" + std::to_string(i)},
                                {"name", "Customer " + std::to_string(i)},
                                {"phone_number", "9198" + std::to_string(10000000 + i)},
                                {"unread_count", i % 7}});
        } else {
            // The filter applies only to stored items. It matches a case-insensitive substring of
            // the name, so "cus" matches "Customer 1".
            for (const Json& row : server.collection(req, "demo_items"))
                if (search.isEmpty() || cjson::str(row, {"name"}).contains(search, Qt::CaseInsensitive))
                    list.push_back(row);
        }
        return DevServer::Reply::ok(list);
    });
    server.route("POST", kPath, true, [&server](const DevServer::Request& req) {
        // The name is compared after trimming, so " fail " is refused with 422 as well. Any other
        // name, including an empty one, is stored with a new uid and echoed back.
        const QString name = req.text("name").trimmed();
        if (name == QStringLiteral("fail"))
            return DevServer::Reply::fail(QStringLiteral("That name is not allowed."), 422);
        Json& items = server.collection(req, "demo_items");
        items.push_back(Json{{"uid", DevServer::newUid(QStringLiteral("itm")).toStdString()}, {"name", name.toStdString()}});
        return DevServer::Reply::ok(items.back(), QStringLiteral("Item added."));
    });
}

}  // namespace demo_list

class DemoListScreen : public DataPage {
public:
    RecordModel<DemoItem>* model;
    RecordList* list;
    SearchField* search;
    // Stays -1 until a row is activated. After that it holds the last activated row.
    int activatedRow = -1;

    explicit DemoListScreen(QWidget* parent = nullptr)
        : DataPage(QStringLiteral("Demo Items"), true, parent), model(new RecordModel<DemoItem>(this))
    {
        setObjectName(QStringLiteral("DemoListScreen"));
        model->setColumns({{QStringLiteral("Name"), [](const DemoItem& i) { return QVariant(i.name); }},
                           {QStringLiteral("Phone"), [](const DemoItem& i) { return QVariant(i.phone); }},
                           {QStringLiteral("Unread"), [](const DemoItem& i) { return QVariant(i.unread); }}});
        auto* cards = new CardDelegate(64, [this](QPainter* p, const QRect& body, const QModelIndex& index,
                                                  const QStyleOptionViewItem&) {
            const DemoItem& item = model->at(index.row());
            p->drawText(body.adjusted(0, 0, 0, -body.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, item.name);
            p->drawText(body.adjusted(0, body.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, item.phone);
        });
        list = new RecordList(model, cards);
        connect(list, &RecordList::activated, this, [this](int row) { activatedRow = row; });
        setContent(list);
        search = new SearchField(SearchField::Trigger::onEnter);
        search->setObjectName(QStringLiteral("searchField"));
        // The search runs on Enter and reloads using the field's text at that moment.
        connect(search, &SearchField::searchRequested, this, [this] { reload(); });
        setHeader(search);
        setEmptyState(QStringLiteral("inbox"), QStringLiteral("No items yet"), QStringLiteral("Add your first item."),
                      QStringLiteral("Add Item"), [this] { openAddDialog(); });
        setRefreshable(true);
        titleBar()->addAction(QStringLiteral("zap"), QStringLiteral("Add"), [this] { openAddDialog(); })
            ->setObjectName(QStringLiteral("addButton"));
        // This call must come after the search field is created, because load() reads
        // search->text().
        reload();
    }

    FormDialog* openAddDialog()
    {
        auto* dialog = new FormDialog(this, QStringLiteral("Add Item"), QStringLiteral("Save"));
        // The dialog deletes itself when closed, which can happen while its action is still
        // awaiting.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("nameField"));
        dialog->body()->addWidget(field);
        dialog->setValidator([field] {
            return field->text().trimmed().isEmpty() ? QStringLiteral("Name is required") : QString();
        });
        // The action outlives this frame. Because the screen or the dialog may be destroyed during
        // the await, both are held as QPointers and checked before use.
        QPointer<DemoListScreen> self(this);
        dialog->setAction([self, dialog, field]() -> QCoro::Task<bool> {
            QPointer<FormDialog> guard(dialog);
            // The text is read before the await, while the dialog and its field are known to
            // exist.
            const Result<bool> result = co_await demo_list::create(field->text());
            if (!self || !guard)
                co_return false;
            // On failure the server's message is shown on the submit row and the action returns
            // false.
            if (!result) {
                dialog->submitRow()->setError(result.message());
                co_return false;
            }
            MessageBar::show(self, result.message(), MessageBar::Tone::confirm);
            self->reload();
            co_return true;
        });
        dialog->open();
        return dialog;
    }

protected:
    QCoro::Task<> load() override
    {
        co_await runLoad<std::vector<DemoItem>>(demo_list::fetch(search->text()), [this](std::vector<DemoItem>&& rows) {
            model->setRecords(std::move(rows));
            // runLoad receives true only when at least one record was loaded.
            return !model->isEmpty();
        });
    }
};
