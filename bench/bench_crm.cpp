// The CRM's contacts at 10,000: the Contacts tab as the screen shows it. Before them, the CRM
// opened with 10,000 groups (of 20 and of 1,000 characters), which become the contacts tab's
// chips: the longest the window is blocked from opening it until its chips are shown and
// painted, beside the same with 10 groups (the groups' own part: aim <= 100 ms).
#include "ListFigures.h"
#include "features/crm/CrmRepository.h"
#include "features/crm/CrmScreen.h"
#include "shared/controls/Chips.h"
#include "shared/list/RecordList.h"

#include <QApplication>

namespace {

double crmOpenWithGroupsMs(QApplication& app, int groups, int length)
{
    bench::ServerThread<DevServer> server;
    const bench::ThreadedStart start = bench::startThreaded(app, server, [&](DevServer& s) {
        Json& all = s.collection(1, "crm_groups");
        all = Json::array();
        for (int i = 1; i <= groups; ++i) {
            std::string title = "Group " + std::to_string(i) + " ";
            while (int(title.size()) < length)
                title += "wholesale ";
            title.resize(size_t(length));
            all.push_back(Json{{"id", i}, {"title", title}});
        }
    });
    if (!start.listening || start.token.isEmpty())
        return -1;
    QWidget window;
    window.resize(1280, 720);
    bench::LoopBlockProbe probe;
    probe.start();
    auto* screen = new CrmScreen(false, &window);
    screen->resize(window.size());
    window.show();
    const bool shown = bench::serveUntil(
        [&] { return screen->groups().size() == size_t(groups) && screen->contacts()->chipRow()->isVisible(); }, 120000);
    bench::deliverPostedFrame();
    bench::serveFor(300);  // what the chips' row does after it shows
    const double worst = probe.stop();
    return shown ? worst : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();
    if (!bench::clientOnlyArgs(argc, argv)) {
        // Building and polishing the screen blocks as long with ten groups: what the groups
        // themselves cost is the difference.
        auto medianOf = [&](int groups, int length) {
            std::vector<double> runs;
            for (int i = 0; i < 3; ++i)
                runs.push_back(crmOpenWithGroupsMs(app, groups, length));
            return bench::median(runs);
        };
        const double screen = medianOf(10, 20);
        bench::reportReference("CRM opened with 10 groups: longest block", screen, "ms");
        for (int length : {20, 1000}) {
            const double opened = medianOf(10000, length);
            const QByteArray what = "CRM opened with 10,000 groups of " + QByteArray::number(length) + " chars";
            bench::reportReference((what + ": longest block").constData(), opened, "ms");
            bench::report((what + ": beyond 10 groups'").constData(), opened - screen, "ms", "<= 100");
        }
    }

    bench::ListSpec<crm::ContactsPage> contacts;
    contacts.name = "crm contacts";
    contacts.endpoint = QStringLiteral("/api/vendor/crm/contacts");
    contacts.readInPlace = crm::CrmRepository::readContacts;
    contacts.open = [] { return new CrmScreen(false); };
    contacts.loaded = [rows](QWidget* page) {
        auto* screen = static_cast<CrmScreen*>(page);
        return screen->contacts()->face() == DataPage::Face::content && screen->contactModel()->size() == rows;
    };
    contacts.fill = [](QWidget* page, crm::ContactsPage&& read) {
        static_cast<CrmScreen*>(page)->contactModel()->setRecords(std::move(read.rows));
    };
    contacts.reload = [](QWidget* page) { static_cast<CrmScreen*>(page)->_loadContacts(); };
    contacts.view = [](QWidget* page) -> QAbstractItemView* {
        return bench::shownView(static_cast<CrmScreen*>(page)->contacts()->list());
    };

    return bench::runLists(app, argc, argv, [rows](DevServer& server) {
        server.collection(1, "contacts") = Json::array();
        server.fillBulk(rows, QStringLiteral("crm"));
    }, contacts);
}
