// The CRM contacts list with 10,000 contacts from the devserver's bulk mode: the client's
// reading of the reply, loading the model, the Contacts tab's first frame, the whole load as
// a user sees it, a scroll through the list, and the memory held with them loaded.
//   bench_crm [rows]   (default 10000)
#include "core/api/ApiResponse.h"
#include "features/crm/CrmRepository.h"
#include "features/crm/CrmScreen.h"
#include "shared/list/RecordList.h"

#include "CrmBench.h"
#include "ListBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
// The client alone in this process: the CRM screen with its contacts loaded and painted.
// Prints the resident and the peak memory.
int clientOnly(char** argv, int rows)
{
    QWidget window;
    if (!bench::openContactsAlone(argv, window, rows))
        return 3;
    window.grab();
    return bench::printClientMemory();
}
}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (const auto extra = bench::clientOnlyArgs(argc, argv)) {
        bench::prepareApp(app);
        return clientOnly(argv, extra->value(0).toInt());
    }
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    DevServer server;
    if (!bench::startWithBulk(app, server, "contacts", QStringLiteral("crm"), rows))
        return 1;

    // The reply as the service sends it.
    const Json& contacts = server.collection(1, "contacts");
    QByteArray body = cjson::dump(Json{{"reaction", 1}, {"message", ""},
                                             {"data", Json{{"data", contacts}, {"total", qint64(contacts.size())}}}});

    std::vector<double> parseMs, modelMs, frameMs, wholeMs;
    RecordModel<crm::CrmContact> model;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        std::optional<Json> parsed = cjson::parse(body);
        ApiResponse reply = ApiResponse::fromJson(std::move(*parsed));  // as the service client reads it
        parsed.reset();
        Result<crm::ContactsPage> page = crm::CrmRepository::readContacts(std::move(reply));
        parseMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        model.setRecords(std::move(page.value().rows));
        modelMs.push_back(t.nsecsElapsed() / 1e6);
    }

    model.clear();
    body = QByteArray();

    // The page as a user opens it: request, reply, model and the first painted frame.
    QWidget window;
    window.resize(1280, 720);
    auto* screen = new CrmScreen(false, &window);
    screen->resize(window.size());
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    (void)QTest::qWaitFor([&] { return screen->contactModel()->size() == rows; }, 30000);
    auto* view = screen->contacts()->list()->cardView();
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        screen->_loadContacts();
        (void)QTest::qWaitFor([&] { return screen->contacts()->face() == DataPage::Face::content; }, 30000);
        const qint64 loaded = t.nsecsElapsed();
        window.grab();  // the first frame of the list
        wholeMs.push_back(t.nsecsElapsed() / 1e6);
        frameMs.push_back((t.nsecsElapsed() - loaded) / 1e6);
    }

    // Scrolling the whole list a page at a time, painting each step.
    QElapsedTimer scroll;
    scroll.start();
    int frames = 0;
    QScrollBar* bar = view->verticalScrollBar();
    for (int v = 0; v <= bar->maximum(); v += view->viewport()->height(), ++frames) {
        bar->setValue(v);
        view->viewport()->repaint();
    }
    const double perFrame = frames ? scroll.nsecsElapsed() / 1e6 / frames : 0;

    std::printf("crm contacts: %d rows\n", rows);
    std::printf("reply parsed (JSON, envelope, records): %.1f ms\n", median(parseMs));
    std::printf("model loaded: %.2f ms\n", median(modelMs));
    std::printf("first frame of the Contacts tab: %.1f ms\n", median(frameMs));
    std::printf("parsed + model + first frame: %.1f ms (aim <= 50 ms)\n",
                median(parseMs) + median(modelMs) + median(frameMs));
    std::printf("whole load through the devserver (request, server, reply, model, frame): %.1f ms\n", median(wholeMs));
    std::printf("scroll: %d pages, %.2f ms per painted page\n", frames, perFrame);
    std::printf("RSS with them loaded, devserver store included: %.1f MB (informative)\n", bench::rssMb());
    delete screen;
    bench::reportClientMemory("client alone, contacts loaded", bench::clientAloneMemory(server, {QString::number(rows)}), "<= 120 MB");
    return 0;
}
