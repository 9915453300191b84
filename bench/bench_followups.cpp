// Follow-ups and templates with long lists from the devserver's bulk mode: 10,000 tasks in one
// tab (reply read, model loaded, first frame, the whole load as a user sees it, scrolling) and
// 5,000 templates (one search keystroke filtered and repainted), with the memory held.
//   bench_followups [tasks] [templates]   (default 10000 5000)
#include "ListBench.h"
#include "core/api/ApiResponse.h"
#include "core/auth/TokenManager.h"
#include "devserver/DevServer.h"
#include "features/follow_ups/FollowUpsRepository.h"
#include "features/follow_ups/FollowUpsScreen.h"
#include "features/templates/TemplatesScreen.h"
#include "shared/controls/SearchField.h"
#include "shared/list/RecordList.h"
#include "support/TestEnv.h"
#include "ui/theme/AppTheme.h"

#include <QApplication>
#include <QListView>
#include <QTest>

namespace {

template <typename Screen>
double loadOnScreen(Screen* screen)
{
    return bench::elapsedMs([&] {
        screen->reload();
        (void)QTest::qWaitFor([&] { return screen->face() == DataPage::Face::content; }, 30000);
        screen->list()->cardView()->viewport()->repaint();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int tasks = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int templates = argc > 2 ? QByteArray(argv[2]).toInt() : 5000;
    DevServer server;
    if (!bench::startWithBulk(app, server, "follow_ups", QStringLiteral("follow-ups"), tasks))
        return 1;
    server.collection(1, "templates") = Json::array();
    server.fillBulk(templates, QStringLiteral("templates"));

    // The tasks reply as the service sends it, read the way the page reads it.
    const QByteArray body = cjson::dump(Json{{"reaction", 1}, {"message", ""}, {"data", Json{{"data", server.collection(1, "follow_ups")}}}});
    const QByteArray none = cjson::dump(Json{{"reaction", 1}, {"data", Json{{"reminders", Json::array()}}}});
    FollowUpModel model;
    QListView view;
    view.resize(1280, 720);
    view.setModel(&model);
    view.setItemDelegate(new CardDelegate(132, [](QPainter*, const QRect&, const QModelIndex&, const QStyleOptionViewItem&) {}));
    view.show();
    const double parse = bench::medianMs(5, [&] {
        Result<FollowUpsPage> page = FollowUpsRepository::read(ApiResponse::fromJson(*cjson::parse(body)),
                                                               ApiResponse::fromJson(*cjson::parse(none)));
        model.setRecords(std::move(page.value().tasks));
    });
    bench::report("follow-ups: reply parsed and model loaded (10,000)", parse, "ms", "<= 50 ms with the frame");

    QWidget window;
    window.resize(1280, 720);
    auto* screen = new FollowUpsScreen(&window);
    screen->resize(1280, 720);
    window.show();
    (void)QTest::qWaitFor([&] { return screen->face() == DataPage::Face::content; }, 30000);
    std::vector<double> whole;
    for (int i = 0; i < 5; ++i)
        whole.push_back(loadOnScreen(screen));
    std::sort(whole.begin(), whole.end());
    bench::report("follow-ups: whole load over HTTP to first frame", whole[whole.size() / 2], "ms", "informative");
    const double frame = bench::medianMs(7, [&] { screen->list()->cardView()->viewport()->repaint(); });
    bench::report("follow-ups: one frame of the list", frame, "ms", "<= 16 ms");
    const bench::ScrollFigures scroll = bench::scrollPages(screen->list()->cardView());
    bench::report("follow-ups: scroll a page, median", scroll.medianMs, "ms", "<= 16 ms");
    bench::report("follow-ups: scroll a page, worst", scroll.worstMs, "ms", "<= 33 ms");
    bench::report("follow-ups: resident memory", bench::rssMb(), "MB", "informative");

    auto* browser = new TemplatesScreen(&window);
    browser->resize(1280, 720);
    browser->raise();
    (void)QTest::qWaitFor([&] { return browser->face() == DataPage::Face::content; }, 30000);
    auto* search = browser->findChild<SearchField*>(QStringLiteral("templateSearch"));
    int flip = 0;
    const double keystroke = bench::medianMs(9, [&] {
        // One keystroke that changes what passes: add a letter, or take it away.
        if (flip++ % 2 == 0)
            QTest::keyClick(search, Qt::Key_7);
        else
            QTest::keyClick(search, Qt::Key_Backspace);
        browser->list()->cardView()->viewport()->repaint();
    });
    bench::report("templates: one search keystroke filtered and repainted (5,000)", keystroke, "ms", "<= 16 ms");
    bench::report("templates: rows shown after the last keystroke", browser->model()->size(), "", "informative");
    bench::report("resident memory with both lists", bench::rssMb(), "MB", "informative");
    return 0;
}
