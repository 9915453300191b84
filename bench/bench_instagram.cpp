// The Instagram DM inbox at 10,000 conversations, its tab shown.
#include "ListFigures.h"
#include "features/instagram/InstagramScreen.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"

#include <QApplication>

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();

    bench::ListSpec<std::vector<IgConversation>> dms;
    dms.name = "instagram DMs";
    dms.endpoint = QStringLiteral("/api/vendor/instagram/conversations");
    dms.readInPlace = conversationsFromJson;
    dms.open = [] { return new InstagramScreen; };
    dms.inside = [](QWidget* screen) -> QWidget* {
        static_cast<InstagramScreen*>(screen)->tabs()->setCurrentIndex(1);
        return screen;
    };
    // The DM tab keeps its rows on screen while it reloads: a reload is over when they are replaced.
    auto replaced = std::make_shared<bool>(true);
    dms.loaded = [rows, replaced](QWidget* page) {
        auto* screen = static_cast<InstagramScreen*>(page);
        return *replaced && screen->face() == DataPage::Face::content && screen->conversationModel()->size() == rows;
    };
    dms.fill = [](QWidget* page, std::vector<IgConversation>&& records) {
        static_cast<InstagramScreen*>(page)->conversationModel()->setRecords(std::move(records));
    };
    dms.reload = [replaced](QWidget* page) {
        auto* screen = static_cast<InstagramScreen*>(page);
        *replaced = false;
        QObject::connect(screen->conversationModel(), &QAbstractItemModel::modelReset, screen, [replaced] { *replaced = true; },
                         Qt::SingleShotConnection);
        screen->reload();
    };
    dms.view = [](QWidget* page) -> QAbstractItemView* {
        return bench::shownView(static_cast<InstagramScreen*>(page)->conversationList());
    };

    return bench::runLists(app, argc, argv, [rows](DevServer& server) {
        // The DM list is the inbox's Instagram conversations: only the generated ones.
        server.collection(1, "inbox_threads") = Json::array();
        server.fillBulk(rows, QStringLiteral("inbox"));
    }, dms);
}
