// The onboarding page against the in-process devserver: how the checklist reply is read, what
// "Mark Done" sends, the reload after a save and the red bar after a refusal, and the module
// grid's columns.
#include "support/ScreenHarness.h"

#include "devserver/Routes.h"
#include "features/onboarding/MyProductsOnboardingScreen.h"
#include "shared/controls/Badge.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "support/Measure.h"
#include "support/MnemonicWalker.h"
#include "ui/theme/AppTheme.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <stdexcept>

namespace {
// kState serves the first load and every reload. kSaveStep receives the step number in its body.
const QByteArray kState = "/api/vendor/onboarding";
const QByteArray kSaveStep = "/api/vendor/onboarding/save-step";
}  // namespace

// Each test mounts the onboarding page against the routes registered in init and reads its widgets
// by object name.
class OnboardingTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    MyProductsOnboardingScreen* open(int width = 1280)
    {
        return f.mountLoaded(new MyProductsOnboardingScreen, "the onboarding page", width);
    }

    // Only cards visible relative to the page count, so hidden cards left in the widget tree do
    // not change the totals.
    QList<QWidget*> stepCards(QWidget* page) const
    {
        QList<QWidget*> cards;
        for (QWidget* c : page->findChildren<QWidget*>(QStringLiteral("stepCard")))
            if (c->isVisibleTo(page))
                cards << c;
        return cards;
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    // A workspace three days old, part way through its setup: WhatsApp connected, contacts in.
    void init()
    {
        f.init("rohit.sharma@greenvalleyorganics.test");
        registerOnboardingRoutes(f.server);
    }
    void cleanup() { f.cleanup(); }

    // What each step reads as, and the page-wide figures.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("numbers");   // each step's number, "-" when unreadable
        QTest::addColumn<QString>("done");      // each step: 1 done, 0 open
        QTest::addColumn<QString>("current");   // each step: 1 current
        QTest::addColumn<bool>("completed");
        // is_completed true holds even with step 2 open. Because the checklist is completed,
        // current_step 2 marks no step as current.
        QTest::newRow("completed with open steps")
            << QByteArray(R"({"current_step":2,"is_completed":true,"steps":[{"step":1,"completed":true},{"step":2}]})")
            << "1 2" << "1 0" << "0 0" << true;
        // With no step numbers, the numbers follow position from 1, and with no current_step the
        // first step is current.
        QTest::newRow("positions")
            << QByteArray(R"({"steps":[{"title":"a"},{"title":"b"},{"title":"c"}]})") << "1 2 3" << "0 0 0" << "1 0 0" << false;
        // Only a boolean true counts. Step completed 1 and "1" stay open, is_completed 1 reads as
        // false, and current_step 9 names no step.
        QTest::newRow("1 and \"1\" not done")
            << QByteArray(R"({"current_step":9,"is_completed":1,"steps":[{"step":1,"completed":1},{"step":2,"completed":"1"},{"step":3,"completed":true}]})")
            << "1 2 3" << "0 0 1" << "0 0 0" << false;
        // Text "true" is not completion, so the lone step stays current.
        QTest::newRow("completed as text") << QByteArray(R"({"is_completed":"true","steps":[{"step":1}]})") << "1" << "0" << "1" << false;
        // 2.7 and 2.9 both truncate to 2, so that step is current.
        QTest::newRow("fractions truncated") << QByteArray(R"({"current_step":2.7,"steps":[{"step":2.9}]})") << "2" << "0" << "1" << false;
        // A step number "3" written as text still reads as 3, while "three" is unreadable and
        // shown as -. current_step here is a number; as text it fails the whole load, as
        // loadFailures shows.
        QTest::newRow("step as text") << QByteArray(R"({"current_step":3,"steps":[{"step":"3"},{"step":"three"}]})")
                                      << "3 -" << "0 0" << "1 0" << false;
        // Entries that are not objects are dropped, leaving one step. Step 4 is not current, as in
        // the positions row where only the step numbered 1 was.
        QTest::newRow("objects only") << QByteArray(R"({"steps":[1,{"step":4},"x"]})") << "4" << "0" << "0" << false;
    }
    void parse()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, numbers);
        QFETCH(QString, done);
        QFETCH(QString, current);
        QFETCH(bool, completed);
        // Parses the data object alone, without the reply envelope. Each step's number, done flag
        // and current flag are joined into space-separated strings for comparison.
        const OnboardingState state = OnboardingState::fromJson(*cjson::parse(data));
        QStringList n, d, c;
        for (const OnboardingStep& s : state.steps) {
            n << (s.number ? QString::number(*s.number) : QStringLiteral("-"));
            d << QString::number(int(s.done));
            c << QString::number(int(state.isCurrent(s)));
        }
        QCOMPARE(n.join(QLatin1Char(' ')), numbers);
        QCOMPARE(d.join(QLatin1Char(' ')), done);
        QCOMPARE(c.join(QLatin1Char(' ')), current);
        QCOMPARE(state.completed, completed);
    }

    // Kinds that fail the load, with the reason on the error panel.
    void loadFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        // Type errors in the data object fail the load with a message naming the field.
        QTest::newRow("current_step as text") << 200 << QByteArray(R"({"reaction":1,"data":{"current_step":"2","steps":[]}})")
                                              << "Failed to load onboarding state: current_step is not a number";
        QTest::newRow("steps an object") << 200 << QByteArray(R"({"reaction":1,"data":{"steps":{}}})")
                                         << "Failed to load onboarding state: steps is not a list";
        // A refusal shows the service's own message unchanged.
        QTest::newRow("refused") << 200 << QByteArray(R"({"reaction":2,"message":"Workspace suspended"})") << "Workspace suspended";
        QTest::newRow("no data") << 200 << QByteArray(R"({"reaction":1})") << "Unable to load onboarding status right now.";
        // Data that is not an object is an unreadable reply, told as the service client tells one.
        QTest::newRow("data a list") << 200 << QByteArray(R"({"reaction":1,"message":"OK","data":[{"step":1}]})")
                                     << "Failed to parse server response";
        // A 201 is handled like 200, so text data is a parse failure.
        QTest::newRow("data a text, 201") << 201 << QByteArray(R"({"reaction":1,"data":"pending"})")
                                          << "Failed to parse server response";
        // A non-2xx status reports the HTTP code, whatever the data or the reply's own message.
        QTest::newRow("data a list, 503") << 503 << QByteArray(R"({"reaction":2,"message":"Down","data":[]})")
                                          << "Server error (HTTP 503)";
        QTest::newRow("data a number, 422") << 422 << QByteArray(R"({"reaction":1,"data":7})") << "Server error (HTTP 422)";
    }
    void loadFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        f.replyWith("GET", QString::fromLatin1(kState), DevServer::Reply::json(status, *cjson::parse(reply)));
        auto* page = f.mountAs(new MyProductsOnboardingScreen);
        QVERIFY(f.waitForFace(page, DataPage::Face::error));
        QCOMPARE(page->errorText(), message);
        // Every failure offers Retry on the error panel.
        QCOMPARE(page->errorPanel()->actionButton()->text(), QStringLiteral("Retry"));
    }

    // The stored demo state has 3 of 6 steps done, and the bar reads 500 for it, a per-mille
    // value. Done step 1 has no button; step 4 reads Mark Done and step 5 Complete.
    void demoChecklist()
    {
        auto* page = open();
        VERIFY_NO_MANGLED_LABELS(page);
        QCOMPARE(f.find<StatusPill>(QStringLiteral("progressChip"))->text(), QStringLiteral("3 of 6 Steps"));
        QCOMPARE(f.find<QProgressBar>(QStringLiteral("progressBar"))->value(), 500);
        QCOMPARE(stepCards(page).size(), 6);
        QCOMPARE(f.find<QPushButton>(QStringLiteral("stepButton4"))->text(), QStringLiteral("Mark Done"));
        QCOMPARE(f.find<QPushButton>(QStringLiteral("stepButton5"))->text(), QStringLiteral("Complete"));
        QVERIFY(!f.find(QStringLiteral("stepButton1")));
    }

    // Clicking step 5 posts {"step": 5} and shows a success bar, then the state is fetched again.
    // After that reload, the chip reads 4 of 6 and step 5, now done, has no button.
    void markDoneSavesAndReloads()
    {
        auto* page = open();
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("stepButton5")));
        const auto sent = f.waitForRequest("POST", kSaveStep);
        QVERIFY(sent);
        QCOMPARE(ScreenHarness::bodyOf(*sent), (Json{{"step", 5}}));
        QCOMPARE(f.barText(), QStringLiteral("Step 5 saved successfully!"));
        QCOMPARE(MessageBar::current(page)->background(), MessageBar::colour(MessageBar::Tone::success));
        QVERIFY(f.waitForRequest("GET", kState));
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        QTRY_COMPARE(f.find<StatusPill>(QStringLiteral("progressChip"))->text(), QStringLiteral("4 of 6 Steps"));
        QVERIFY(!f.find(QStringLiteral("stepButton5")));
    }

    // An unreadable step number shows no button; a refusal is red and nothing reloads.
    void saveRefused()
    {
        // Every save is answered with reaction 2 and no message, so the bar shows the fallback
        // text with the step number.
        f.replyWith("POST", QString::fromLatin1(kSaveStep), DevServer::Reply::json(200, Json{{"reaction", 2}}));
        auto* page = open();
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("stepButton4")));
        QVERIFY(f.waitForRequest("POST", kSaveStep));
        QCOMPARE(f.barText(), QStringLiteral("Could not save step 4."));
        QCOMPARE(MessageBar::current(page)->background(), MessageBar::colour(MessageBar::Tone::standardRed));
        // Waits 100 ms so that a late reload GET would be counted; none may arrive, and the page
        // stays on content.
        QTest::qWait(100);
        QCOMPARE(f.countRequests("GET", kState), 0);
        QCOMPARE(page->face(), DataPage::Face::content);
    }

    // The step "first" cannot be read as a number, so its card shows without a button, and no
    // stepButton1 exists. Step 2 keeps its button.
    void unreadableStepHasNoButton()
    {
        f.replyWith("GET", QString::fromLatin1(kState),
                    DevServer::Reply::ok(*cjson::parse(R"({"steps":[{"step":"first","title":"Odd"},{"step":2}]})")));
        auto* page = open();
        QCOMPARE(stepCards(page).size(), 2);
        QVERIFY(!f.find(QStringLiteral("stepButton1")));
        QVERIFY(f.find(QStringLiteral("stepButton2")));
    }

    // The step cards and the bar as the theme draws them: a done step pale green inside a light
    // green outline with a dark green title, the current one outlined in the accent; a finished
    // checklist's bar the brighter green.
    void stepStatesAsDrawn()
    {
        f.replyWith("GET", QString::fromLatin1(kState),
                    DevServer::Reply::ok(*cjson::parse(R"({"current_step":2,"is_completed":false,"steps":[
                        {"step":1,"title":"Done","completed":true},{"step":2,"title":"Now"},{"step":3,"title":"Later"}]})")));
        auto* page = open();
        const QList<QWidget*> cards = stepCards(page);
        QCOMPARE(cards.size(), 3);
        // Grabs the widget and samples one pixel. The point is scaled by the device pixel ratio so
        // it lands on the same spot on high-density screens.
        const auto pixel = [](QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at * w->devicePixelRatioF()); };
        // edge samples the top middle, on the outline; inside samples 4 px above the bottom, past
        // the outline and in the fill.
        const auto edge = [&](QWidget* card) { return pixel(card, QPoint(card->width() / 2, 0)); };
        const auto inside = [&](QWidget* card) { return pixel(card, QPoint(card->width() / 2, card->height() - 4)); };
        QCOMPARE(edge(cards[0]), Palette::doneStepBorder);
        QCOMPARE(inside(cards[0]), Palette::doneStepFill);
        QCOMPARE(cards[0]->findChild<QLabel*>(QStringLiteral("stepTitle"))->palette().color(QPalette::WindowText),
                 Palette::doneStepInk);
        QCOMPARE(edge(cards[1]), Palette::accent);
        QCOMPARE(inside(cards[1]), Palette::surface);
        QCOMPARE(edge(cards[2]), Palette::border);
        auto* bar = f.find<QProgressBar>(QStringLiteral("progressBar"));
        QCOMPARE(pixel(bar, QPoint(2, bar->height() / 2)), Palette::accent);

        // The second state is completed, so after the reload the middle of the bar must be drawn
        // in progressDone.
        f.replyWith("GET", QString::fromLatin1(kState),
                    DevServer::Reply::ok(*cjson::parse(R"({"is_completed":true,"steps":[{"step":1,"completed":true}]})")));
        page->reload();
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        // Looked up again after the reload, and waited for until visible, so the sample is taken
        // from the bar now on screen.
        bar = f.find<QProgressBar>(QStringLiteral("progressBar"));
        QTRY_VERIFY(bar && bar->isVisible());
        QCOMPARE(pixel(bar, QPoint(bar->width() / 2, bar->height() / 2)), Palette::progressDone);
    }

    // Module grid columns by window width: 768 still has two, 700 drops to one.
    void moduleColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1280") << 1280 << 2;
        QTest::newRow("768") << 768 << 2;
        QTest::newRow("700") << 700 << 1;
    }
    void moduleColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        auto* page = open(width);
        QCOMPARE(page->moduleColumns(), columns);
        const auto cards = page->findChildren<QWidget*>(QStringLiteral("moduleCard"));
        QCOMPARE(cards.size(), 6);
        // With two columns the second card sits level with the first; with one it sits below. QTRY
        // lets the layout settle first.
        QTRY_COMPARE(cards[1]->y() == cards[0]->y(), columns == 2);
        // Each description shows whole lines, all of them up to two, inside its card: the last
        // one shown with its descenders, as drawn.
        for (QWidget* card : cards) {
            auto* text = card->findChild<QLabel*>(QStringLiteral("moduleDescription"));
            QVERIFY(text);
            const QRect inside = text->contentsRect();
            int lines = 0;
            // Returns the height of the first two drawn lines and writes the total number of lines
            // into lines. These figures feed the failure message below.
            const int drawn = Measure::drawnLinesHeight(text, 2, &lines);
            const QString sizes = QStringLiteral("%1: text box %2x%3, %4 lines, the first two %5 high")
                                      .arg(text->text()).arg(inside.width()).arg(inside.height()).arg(lines).arg(drawn);
            // Each description must wrap to at least two lines, its box must be tall enough for
            // the first two, and the label must lie wholly inside its card.
            QVERIFY2(lines >= 2, qPrintable(sizes));
            QVERIFY2(inside.height() >= drawn, qPrintable(sizes));
            QVERIFY2(card->rect().contains(QRect(text->mapTo(card, QPoint()), text->size())), qPrintable(sizes));
        }
    }
};

QTEST_MAIN(OnboardingTest)
#include "tst_onboarding.moc"
