// The lead pipeline at 10,000 leads: the board (its seven columns rebuilt as the screen does on
// every load) and the list tab.
#include "ListFigures.h"
#include "features/leads/LeadsRepository.h"
#include "features/leads/LeadsScreen.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"

#include <QApplication>
#include <QListView>

namespace {

// The seeded leads are kept: the bulk ones come on top of them.
int leadCount(const LeadsScreen* screen, bool board)
{
    // The list tab counts its one model; the board sums the models of every pipeline column.
    if (!board)
        return screen->leadList()->model()->size();
    int n = 0;
    for (PipelineColumnView* column : screen->pipeline()->columns())
        n += column->model()->size();
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();
    // Uses `>=` because the seeded leads are kept, so more than `rows` may be shown.
    const auto atLeast = [rows](const DataPage* page, int shown) {
        return page->face() == DataPage::Face::content && shown >= rows;
    };

    bench::ListSpec<std::vector<PipelineColumn>> board;
    board.name = "leads board";
    board.endpoint = QStringLiteral("/api/vendor/leads/pipeline");
    board.readInPlace = LeadsRepository::readColumns;
    board.open = [] { return new LeadsScreen; };
    // The board is what the screen shows on opening, so nothing is switched.
    board.inside = [](QWidget* screen) -> QWidget* { return screen; };
    board.loaded = [atLeast](QWidget* page) {
        auto* screen = static_cast<LeadsScreen*>(page);
        // A board counts as loaded when its columns together hold at least `rows` leads.
        return atLeast(screen->pipeline(), leadCount(screen, true));
    };
    board.fill = [](QWidget* page, std::vector<PipelineColumn>&& columns) {
        static_cast<LeadsScreen*>(page)->pipeline()->setColumns(std::move(columns));
    };
    board.reload = [](QWidget* page) { static_cast<LeadsScreen*>(page)->pipeline()->reload(); };
    board.view = [](QWidget* page) -> QAbstractItemView* {
        // Scroll frames are taken from the "new_lead" column's list only.
        return static_cast<LeadsScreen*>(page)->pipeline()->column(QStringLiteral("new_lead"))->list();
    };

    bench::ListSpec<std::vector<CrmLead>> list;
    list.name = "leads list";
    list.endpoint = QStringLiteral("/api/vendor/leads/list");
    list.readInPlace = LeadsRepository::readLeads;
    list.open = [] { return new LeadsScreen; };
    list.inside = [](QWidget* screen) -> QWidget* {
        // Index 1 switches the screen to its list tab before the list is measured.
        static_cast<LeadsScreen*>(screen)->tabs()->setCurrentIndex(1);
        return screen;
    };
    list.loaded = [atLeast](QWidget* page) {
        auto* screen = static_cast<LeadsScreen*>(page);
        return atLeast(screen->leadList(), leadCount(screen, false));
    };
    list.fill = [](QWidget* page, std::vector<CrmLead>&& leads) {
        static_cast<LeadsScreen*>(page)->leadList()->model()->setRecords(std::move(leads));
    };
    list.reload = [](QWidget* page) { static_cast<LeadsScreen*>(page)->leadList()->reload(); };
    list.view = [](QWidget* page) -> QAbstractItemView* {
        return bench::shownView(static_cast<LeadsScreen*>(page)->leadList()->list());
    };

    // One bulk fill of leads serves both specs, which runLists measures board first, then list.
    return bench::runLists(app, argc, argv, [rows](DevServer& server) { server.fillBulk(rows, QStringLiteral("leads")); },
                           board, list);
}
