// Every kind of list keeps the record being read through a reload: the card or row at the top,
// as deep into it as it was, and the current row, found by their records when rows above them
// went, when the reply came reversed, or, when the record itself went, its neighbour in its place.
// Each list is reached by keys and reloaded as the user reloads it, with the devserver's rows
// changed between the loads.
#include "support/ReadingPlace.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"

#include "devserver/Routes.h"
#include "features/commerce/CommerceRecords.h"
#include "features/commerce/CommerceScreen.h"
#include "features/templates/TemplatesScreen.h"
#include "features/workflows/WorkflowsScreen.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"

#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace {

constexpr int kRows = 400;

QString bigName(int i) { return QStringLiteral("BIGfb%1").arg(i); }

// One kind of list in the program: how its rows are stored on the devserver, how it opens,
// reloads and names its rows.
struct ListKind {
    const char* name;
    std::function<Json&(ScreenHarness&)> rows;  // the stored records, in the order the list shows them
    const char* titleKey;                       // the stored field that a row shows as its title
    std::function<Json(int i, const Json& vendor)> record;
    std::function<QWidget*(ScreenHarness&)> open;
    std::function<QAbstractItemView*(QWidget*)> view;
    std::function<QString(QWidget*, int row)> title;
    std::function<void(ScreenHarness&, QWidget*, QAbstractItemView*)> reload;
};

CommerceScreen* reviewQueue(ScreenHarness& h)
{
    auto* hub = h.mountAs(new CommerceScreen);
    (void)h.waitForRequest("GET", "/api/vendor/commerce/categories");
    (void)QTest::qWaitFor([&] { return !hub->categories().empty(); });
    hub->tabs()->setCurrentIndex(CommerceScreen::reviewTab);
    if (!h.waitForFace(hub->tabPage(CommerceScreen::reviewTab), DataPage::Face::content))
        qWarning("the review queue did not load");
    return hub;
}

// Feedback of differing lengths: cards of differing heights, no estimate right.
std::string feedbackOf(int i)
{
    return i % 3 == 0 ? QStringLiteral("Photos need a plain background. ").repeated(1 + i % 7).toStdString() : std::string();
}

Json workflowRecord(int i, const Json&)
{
    return Json{{"id", i + 1}, {"uid", "wf_" + std::to_string(i)}, {"title", bigName(i).toStdString()},
                {"trigger", "keyword_match"}, {"type", "Automation Flow"}, {"is_active", i % 2 == 0}};
}

constexpr char kTemplatesPath[] = "/api/vendor/templates";
constexpr char kWorkflowsPath[] = "/api/vendor/automation/workflows";

// F5 on the list, as the user reloads it, and the reply shown.
template <const char* path>
void reloadByF5(ScreenHarness& h, QWidget* page, QAbstractItemView* view)
{
    WindowInput::key(view, Qt::Key_F5);
    QVERIFY(h.waitForRequest("GET", path));
    QTRY_COMPARE(static_cast<DataPage*>(page)->face(), DataPage::Face::content);
}

const QList<ListKind>& kinds()
{
    static const QList<ListKind> all = {
        {"review queue", [](ScreenHarness& h) -> Json& { return h.server.data()["product_submissions"]; }, "submitted_title",
         [](int i, const Json& vendor) {
             return Json{{"id", i + 1}, {"vendor_id", vendor}, {"submitted_title", bigName(i).toStdString()},
                         {"review_status", "REJECTED"}, {"admin_feedback", feedbackOf(i)}};
         },
         [](ScreenHarness& h) -> QWidget* { return reviewQueue(h); },
         [](QWidget* page) -> QAbstractItemView* {
             return static_cast<CommerceScreen*>(page)->cardsTab(CommerceScreen::reviewTab)->list()->cardView();
         },
         [](QWidget* page, int row) { return static_cast<CommerceScreen*>(page)->submissionModel()->at(row).title; },
         [](ScreenHarness& h, QWidget* page, QAbstractItemView*) {
             auto* hub = static_cast<CommerceScreen*>(page);
             WindowInput::click(hub->findChild<QToolButton*>(QStringLiteral("refreshSubmissions")), QPoint(5, 5));
             QVERIFY(h.waitForRequest("GET", "/api/vendor/commerce/submissions"));
             QTRY_COMPARE(hub->tabPage(CommerceScreen::reviewTab)->face(), DataPage::Face::content);
         }},
        {"templates", [](ScreenHarness& h) -> Json& { return h.server.data()["workspaces"]["1"]["templates"]; }, "name",
         [](int i, const Json&) {
             const QString body = bigName(i) + QStringLiteral(" about your order ").repeated(i % 5 == 0 ? 30 : 2 + (i * 37) % 15);
             return Json{{"_uid", "tpl_" + std::to_string(i)}, {"name", bigName(i).toStdString()}, {"language", "en"},
                         {"category", "UTILITY"}, {"status", "APPROVED"}, {"body_text", body.toStdString()}};
         },
         [](ScreenHarness& h) -> QWidget* { return h.mountLoaded(new TemplatesScreen, "the templates"); },
         [](QWidget* page) -> QAbstractItemView* { return static_cast<TemplatesScreen*>(page)->list()->cardView(); },
         [](QWidget* page, int row) { return static_cast<TemplatesScreen*>(page)->model()->at(row).cardName; },
         reloadByF5<kTemplatesPath>},
        {"workflows table", [](ScreenHarness& h) -> Json& { return h.server.data()["workspaces"]["1"]["workflows"]; }, "title",
         workflowRecord,
         [](ScreenHarness& h) -> QWidget* { return h.mountLoaded(new WorkflowsScreen, "the workflows", 1280); },
         [](QWidget* page) -> QAbstractItemView* { return static_cast<WorkflowsScreen*>(page)->list()->tableView(); },
         [](QWidget* page, int row) { return static_cast<WorkflowsScreen*>(page)->model()->at(row).title; },
         reloadByF5<kWorkflowsPath>},
        {"workflows cards", [](ScreenHarness& h) -> Json& { return h.server.data()["workspaces"]["1"]["workflows"]; }, "title",
         workflowRecord,
         [](ScreenHarness& h) -> QWidget* { return h.mountLoaded(new WorkflowsScreen, "the workflows", 700); },
         [](QWidget* page) -> QAbstractItemView* { return static_cast<WorkflowsScreen*>(page)->list()->cardView(); },
         [](QWidget* page, int row) { return static_cast<WorkflowsScreen*>(page)->model()->at(row).title; },
         reloadByF5<kWorkflowsPath>},
    };
    return all;
}

const ListKind* kindNamed(const QString& name)
{
    for (const ListKind& kind : kinds())
        if (QLatin1String(kind.name) == name)
            return &kind;
    return nullptr;
}

QString storedTitle(const Json& record, const char* key) { return QString::fromStdString(record.value(key, std::string())); }

// Removes the stored records whose titles are in `titles`.
void removeStored(Json& rows, const char* key, const QStringList& titles)
{
    Json kept = Json::array();
    for (const Json& record : rows)
        if (!titles.contains(storedTitle(record, key)))
            kept.push_back(record);
    rows = std::move(kept);
}

}  // namespace

class TestPlaceKept : public QObject {
    Q_OBJECT

    ScreenHarness h;

    Json vendorOfSignedIn()
    {
        for (const Json& user : h.server.data()["users"])
            if (user.value("email", std::string()) == ScreenHarness::kVendorEmail)
                return user.value("vendor_id", Json());
        return {};
    }

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void init() { h.init(); }
    void cleanup() { h.cleanup(registerAllRoutes); }

    void reloadKeepsTheRecordRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("change");
        for (const ListKind& kind : kinds())
            for (const char* change : {"rows above removed", "reversed reply", "records read removed"})
                QTest::addRow("%s: %s", kind.name, change) << QString::fromLatin1(kind.name) << QString::fromLatin1(change);
    }
    void reloadKeepsTheRecordRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, change);
        const ListKind& list = *kindNamed(kind);
        const Json vendor = vendorOfSignedIn();
        Json stored = Json::array();
        for (int i = 0; i < kRows; ++i)
            stored.push_back(list.record(i, vendor));
        list.rows(h) = stored;

        QWidget* page = list.open(h);
        QAbstractItemView* view = list.view(page);
        QVERIFY(view && view->isVisible());
        QTRY_COMPARE(view->model()->rowCount(), kRows);

        // Reached by keys: the current row a few pages down, then the view scrolled on past it
        // into the middle of a card, so the card read and the current row are two records.
        view->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(view->hasFocus());
        WindowInput::key(view, Qt::Key_Down);
        for (int page = 0; page < 80 && view->currentIndex().row() <= 60; ++page)
            WindowInput::key(view, Qt::Key_PageDown);
        QTRY_VERIFY2(view->currentIndex().row() > 60, qPrintable(QString::number(view->currentIndex().row())));
        QScrollBar* bar = view->verticalScrollBar();
        ReadingPlaceCheck::settle(view);
        bar->setValue(bar->value() + 2 * bar->pageStep() + 7);
        ReadingPlaceCheck::settle(view);
        const ReadingPlaceCheck::Place before = ReadingPlaceCheck::of(view);
        QVERIFY(before.row > 60);
        const QString readTitle = list.title(page, before.row);
        const QString afterRead = list.title(page, before.row + 1);
        const int currentRow = view->currentIndex().row();
        QVERIFY(currentRow >= 0 && qAbs(currentRow - before.row) > 1);
        const QString currentTitle = list.title(page, currentRow);
        const QString afterCurrent = list.title(page, currentRow + 1);

        Json& rows = list.rows(h);
        QString wantRead = readTitle;
        QString wantCurrent = currentTitle;
        if (change == QLatin1String("rows above removed")) {
            // Above the current row, itself above the record read.
            QStringList above;
            for (int row = qMin(currentRow, before.row) - 50; row < qMin(currentRow, before.row); ++row)
                above << list.title(page, row);
            removeStored(rows, list.titleKey, above);
        } else if (change == QLatin1String("reversed reply")) {
            std::reverse(rows.begin(), rows.end());
        } else {
            removeStored(rows, list.titleKey, {readTitle, currentTitle});
            wantRead = afterRead;
            wantCurrent = afterCurrent;
        }
        list.reload(h, page, view);
        if (QTest::currentTestFailed())
            return;
        ReadingPlaceCheck::settle(view);

        const ReadingPlaceCheck::Place after = ReadingPlaceCheck::of(view);
        QVERIFY(after.row >= 0);
        QCOMPARE(list.title(page, after.row), wantRead);
        // As deep into it as it was; a neighbour in its place shows from its start.
        const int wantTop = wantRead == readTitle ? before.top : qMax(before.top, 0);
        QVERIFY2(qAbs(after.top - wantTop) <= 16, qPrintable(QStringLiteral("at %1, was at %2").arg(after.top).arg(before.top)));
        QVERIFY(view->currentIndex().isValid());
        QCOMPARE(list.title(page, view->currentIndex().row()), wantCurrent);
    }

    // A duplicate or a save reloads the workflows: the row the user was on stays current, so
    // the table's own keys act on the workflow the user chose.
    void workflowActionKeepsTheCurrentRow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("table") << 1280;
        QTest::newRow("cards") << 700;
    }
    void workflowActionKeepsTheCurrentRow()
    {
        QFETCH(int, width);
        auto* screen = h.mountLoaded(new WorkflowsScreen, "the workflows", width);
        QAbstractItemView* view = screen->list()->showsTable() ? static_cast<QAbstractItemView*>(screen->list()->tableView())
                                                               : screen->list()->cardView();
        QTRY_VERIFY(screen->model()->size() >= 3);
        view->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(view->hasFocus());
        WindowInput::key(view, Qt::Key_Home);
        WindowInput::key(view, Qt::Key_Down);
        WindowInput::key(view, Qt::Key_Down);
        QTRY_COMPARE(view->currentIndex().row(), 2);
        const QString chosen = screen->model()->at(2).title;
        const int before = screen->model()->size();
        h.server.clearRequests();
        if (width >= 1280) {
            WindowInput::key(view, Qt::Key_D);
            QVERIFY(h.waitForRequest("POST", "/api/vendor/automation/workflow/duplicate/"));
        } else {
            // The cards have no duplicate: another copy arrives at the top of the list.
            Json& all = h.server.data()["workspaces"]["1"]["workflows"];
            Json copy = all[0];
            copy["id"] = 9000;
            copy["uid"] = "wf_new_first";
            copy["title"] = "Arrived First";
            all.insert(all.begin(), copy);
            WindowInput::key(view, Qt::Key_F5);
        }
        QTRY_COMPARE(screen->model()->size(), before + 1);
        QTRY_COMPARE(screen->face(), DataPage::Face::content);
        QVERIFY(view->currentIndex().isValid());
        QCOMPARE(screen->model()->at(view->currentIndex().row()).title, chosen);
    }
};

QTEST_MAIN(TestPlaceKept)
#include "tst_placekept.moc"
