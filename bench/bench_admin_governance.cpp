// The administrator's governance view with an activity log of 10,000 rows: the log reply read
// into records, reply to the Audit Logs tab's first painted frame, the longest event-loop block
// while a whole governance load (nine requests) is applied, scrolling, and the client's memory.
// Then its card lists at the same count: the Review Queue with titles of 100 and 1,000
// characters and the inquiries with messages of 1,000 (the middle one of 16,384: a tall card),
// each opened, scrolled (a page at a time and by a burst of wheel notches), reloaded and resized
// (read halfway, and read deep inside the middle card), against an aim of 100 ms for the longest
// block of each.
//   bench_admin_governance [rows]   (default 10000)
//   BENCH_ONLY=cards runs the card lists alone.
#include "core/api/ApiResponse.h"
#include "core/api/ReplyParser.h"
#include "devserver/routes/AdminStore.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/CardColumn.h"
#include "shared/list/RecordList.h"

#include "ListBench.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

const QString kGovAdmin = QStringLiteral("admin@corvani.test");

AdminSystemGovernanceView* openGovernance(QWidget& window, int rows)
{
    auto* view = new AdminSystemGovernanceView(&window);
    bench::showPage(window, view);
    (void)QTest::qWaitFor([&] { return view->logModel()->size() >= rows; }, 60000);
    view->tabs()->setCurrentIndex(AdminSystemGovernanceView::auditTab);
    // The pages off screen are built a turn of the event loop apart after the load: a reload
    // measured from a settled view, as the list benchmarks measure theirs.
    (void)QTest::qWaitFor([&] { return view->pagesCurrent(); }, 60000);
    QTest::qWait(20);
    return view;
}

// The log reply's bytes read into records, as the reader thread does.
std::vector<AuditLogRecord> readLogs(const QByteArray& body)
{
    std::vector<AuditLogRecord> rows;
    const ViewReader read = [&rows](cjson::View data) { rows = auditLogsOf(data); };
    (void)parseReply(RawReply{200, HeaderList{{"Content-Type", "application/json"}}, body}, read);
    return rows;
}

int governanceClientOnly(char** argv, int rows)
{
    bench::adoptParentSession(argv);
    QWidget window;
    openGovernance(window, rows);
    window.grab();
    return bench::printClientMemory();
}

std::string textOf(int i, int length)
{
    QString text = QStringLiteral("#%1 ").arg(i);
    while (text.size() < length)
        text += QStringLiteral("We would like a quote for 40 cartons, delivered monthly. ");
    return text.left(length).toStdString();
}

// The console's card list on `tab` once the view shows it with `rows` cards, or nullptr.
CardColumn* shownCards(AdminSystemGovernanceView* view, int tab, int rows)
{
    const QString name = tab == AdminSystemGovernanceView::inquiriesTab ? QStringLiteral("inquiryCards") : QStringLiteral("submissionCards");
    CardColumn* cards = view->pagesCurrent() ? view->findChild<CardColumn*>(name) : nullptr;
    return cards && cards->isVisible() && cards->model()->rowCount() >= rows ? cards : nullptr;
}

// One card list of the console at `rows` cards: the longest block of each thing a reader does.
void cardListFigures(bench::ServerThread<DevServer>& thread, int tab, int rows, int length, const char* what)
{
    const bool inquiries = tab == AdminSystemGovernanceView::inquiriesTab;
    thread.run([&] {
        DevServer& server = thread.server();
        Json all = Json::array();
        for (int i = 0; i < rows; ++i) {
            if (inquiries)
                all.push_back(Json{{"uid", "inq_" + std::to_string(i)}, {"title", "Inquiry " + std::to_string(i)},
                                   {"email", "buyer@example.com"}, {"status", 1},
                                   {"message", textOf(i, i == rows / 2 ? 16384 : length)}});
            else
                all.push_back(Json{{"id", i + 1}, {"status", "pending"}, {"submitted_title", textOf(i, length)},
                                   {"submitted_brand", "Acme"}, {"sku", "SKU-" + std::to_string(i)}, {"selling_price", "499.00"}});
        }
        // The console's queue reads every vendor's submissions.
        if (inquiries)
            admin_routes::central(server)["inquiries"] = std::move(all);
        else
            server.data()["product_submissions"] = std::move(all);
    });
    QWidget window;
    window.resize(1280, 720);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    AdminSystemGovernanceView* view = nullptr;
    // Opening: the console built, its nine requests answered, the tab shown with its cards.
    const double open = bench::reloadBlockMs(
        [&] {
            view = new AdminSystemGovernanceView(&window);
            view->resize(window.size());
            view->show();
            view->tabs()->setCurrentIndex(tab);
        },
        [&] { return view && shownCards(view, tab, rows); });
    CardColumn* cards = shownCards(view, tab, rows);
    if (!cards) {
        bench::reportMissing(what, "the list did not load");
        delete view;
        return;
    }
    // Scrolling: a page at a time to the end, then back up a burst of 30 wheel notches at once.
    const bench::ScrollFigures pages = bench::scrollPages(cards, 400);
    const double wheel = bench::longestBlockMs([&] {
        const QPoint at = cards->viewport()->rect().center();
        for (int notch = 0; notch < 30; ++notch) {
            QWheelEvent event(at, cards->viewport()->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(cards->viewport(), &event);
        }
    });
    // Resizing with the view in the middle of the list, narrower and back.
    cards->verticalScrollBar()->setValue(cards->verticalScrollBar()->maximum() / 2);
    bench::serveFor(20);
    double resize = 0, widen = 0;
    for (const int width : {700, 1280, 700, 1280}) {
        const double ms = bench::longestBlockMs([&] {
            window.resize(width, 720);
            view->resize(window.size());
        });
        (width == 700 ? resize : widen) = qMax(width == 700 ? resize : widen, ms);
    }
    // The same deep inside the middle card, three quarters into it.
    const QModelIndex middle = cards->model()->index(rows / 2, 0);
    cards->scrollTo(middle, QAbstractItemView::PositionAtTop);
    bench::serveFor(20);
    cards->verticalScrollBar()->setValue(cards->verticalScrollBar()->value() + cards->visualRect(middle).top()
                                         + cards->visualRect(middle).height() * 3 / 4);
    bench::serveFor(20);
    double deep = 0;
    int kept = 0;
    for (const int width : {700, 1280, 700, 1280}) {
        deep = qMax(deep, bench::longestBlockMs([&] {
            window.resize(width, 720);
            view->resize(window.size());
        }));
        kept += cards->firstVisibleRow() == rows / 2;
    }
    // Reloading over HTTP: the nine replies applied, the tabs whose rows changed built again.
    double reload = 0;
    for (int round = 0; round < 3; ++round) {
        bench::serveFor(20);
        reload = qMax(reload, bench::reloadBlockMs([&] { view->reload(); }, [&] { return shownCards(view, tab, rows) != nullptr; }));
    }
    const QByteArray n = QByteArray(what) + ": ";
    bench::report(n + "open, longest block", open, "ms", "<= 100 ms");
    bench::report(n + "scroll a page, worst", pages.worstMs, "ms", "<= 100 ms");
    bench::report(n + "30 wheel notches at once", wheel, "ms", "<= 100 ms");
    bench::report(n + "narrowing to 700 px, worst", resize, "ms", "<= 100 ms");
    bench::report(n + "widening to 1280 px, worst", widen, "ms", "<= 100 ms");
    bench::report(n + "resizing deep inside a card, worst", deep, "ms", "<= 100 ms");
    if (kept != 4)
        std::printf("%s: the card read deep inside left the view's top in %d of 4 resizes\n", what, 4 - kept);
    bench::report(n + "reload, longest block (worst of 3)", reload, "ms", "<= 100 ms");
    delete view;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (const auto extra = bench::clientOnlyArgs(argc, argv)) {
        bench::prepareApp(app);
        return governanceClientOnly(argv, extra->value(0).toInt());
    }
    const int rows = bench::rowsArg(argc, argv);
    bench::ServerThread<DevServer> thread;
    QByteArray body;
    const bench::ThreadedStart start = bench::startThreaded(
        app, thread,
        [&](DevServer& server) {
            admin_routes::central(server)["activity_logs"] = Json::array();
            server.fillBulk(rows, QStringLiteral("audit-logs"));
            body = bench::replyBody(Json{{"logs", admin_routes::central(server)["activity_logs"]}});
        },
        kGovAdmin);
    if (!start.listening || start.token.isEmpty())
        return 1;
    const auto cardLists = [&] {
        thread.run([&] { thread.server().data()["product_submissions"] = Json::array(); });  // the queue alone
        cardListFigures(thread, AdminSystemGovernanceView::reviewTab, rows, 100, "review queue, 100-char titles");
        cardListFigures(thread, AdminSystemGovernanceView::reviewTab, rows, 1000, "review queue, 1,000-char titles");
        cardListFigures(thread, AdminSystemGovernanceView::inquiriesTab, rows, 1000, "inquiries, 1,000-char messages");
    };
    if (qgetenv("BENCH_ONLY") == "cards") {
        cardLists();
        return 0;
    }

    const double parse = bench::medianMs(7, [&] { (void)readLogs(body); });

    QWidget window;
    AdminSystemGovernanceView* view = openGovernance(window, rows);
    if (view->logModel()->size() < rows)
        return 2;
    window.repaint();

    // From the reply's bytes to the first painted frame of the Audit Logs tab.
    const double firstFrame = bench::medianMs(7, [&] {
        view->logModel()->setRecords(readLogs(body));
        window.repaint();
    });

    // A whole governance load (nine requests, the log read on the reader thread, every tab
    // rebuilt) is what a reload measures here.
    std::printf("governance audit log of %d rows\n", view->logModel()->size());
    bench::reloadScrollAndReport(view, view->logList()->cardView(), parse, firstFrame, "longest event-loop block during a load (worst of 5)");
    delete view;
    bench::reportClientMemory("client alone, governance open",
                              bench::clientAloneMemory(thread.server().origin(), start.token, start.user, {QString::number(rows)}),
                              "<= 100 MB");
    cardLists();
    return 0;
}
