// Message templates at 10,000: the templates list as its screen shows it.
#include "ListFigures.h"
#include "features/templates/TemplatesRepository.h"
#include "features/templates/TemplatesScreen.h"

#include <QApplication>

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();
    auto list = bench::screenList<TemplatesScreen, std::vector<MessageTemplate>>(
        "templates list", QStringLiteral("/api/vendor/templates"), TemplatesRepository::readList, rows);
    // The screen keeps what it read and shows what passes its filters.
    list.fill = [](QWidget* page, std::vector<MessageTemplate>&& records) {
        static_cast<TemplatesScreen*>(page)->setTemplates(std::move(records));
    };
    return bench::runLists(app, argc, argv, [rows](DevServer& server) {
        server.collection(1, "templates") = Json::array();
        server.fillBulk(rows, QStringLiteral("templates"));
    }, list);
}
