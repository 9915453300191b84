// Follow-ups at 10,000 tasks: the page reads two replies, the tasks of its filter and the
// reminders due, both read where they arrive.
#include "ListFigures.h"
#include "features/follow_ups/FollowUpsRepository.h"
#include "features/follow_ups/FollowUpsScreen.h"
#include "shared/list/RecordList.h"

#include <QApplication>

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();

    // Only the tasks reply is read here; the reminders arrive through the second endpoint below.
    const auto readTasks = [](cjson::View data) {
        FollowUpsPage read;
        read.tasks = FollowUpsRepository::readTasks(data);
        return read;
    };
    auto page = bench::screenList<FollowUpsScreen, FollowUpsPage>("follow-ups", QStringLiteral("/api/vendor/follow-ups/list"),
                                                                  readTasks, rows);
    page.query = {{QStringLiteral("filter"), QStringLiteral("today")}};  // the tab it opens on
    page.secondEndpoint = QStringLiteral("/api/vendor/follow-ups/reminders");
    // The reminders reply is read into the same FollowUpsPage that already holds the tasks.
    page.readSecondInPlace = [](cjson::View data, FollowUpsPage& read) {
        read.reminders = FollowUpsRepository::readReminders(data);
    };
    // Only the tasks reach the screen's model; the reminders are read but not set here.
    page.fill = [](QWidget* widget, FollowUpsPage&& read) {
        static_cast<FollowUpsScreen*>(widget)->model()->setRecords(std::move(read.tasks));
    };

    // Removes one task by row; a negative or out-of-range row leaves the page unchanged.
    page.drop = [](FollowUpsPage& read, int row) {
        if (row >= 0 && size_t(row) < read.tasks.size())
            read.tasks.erase(read.tasks.begin() + row);
    };

    // The follow-ups collection is emptied before the bulk fill runs.
    return bench::runLists(app, argc, argv, [rows](DevServer& server) {
        server.collection(1, "follow_ups") = Json::array();
        server.fillBulk(rows, QStringLiteral("follow-ups"));
    }, page);
}
