// The CRM's contacts at 10,000: the Contacts tab as the screen shows it.
#include "ListFigures.h"
#include "features/crm/CrmRepository.h"
#include "features/crm/CrmScreen.h"
#include "shared/list/RecordList.h"

#include <QApplication>

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();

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
