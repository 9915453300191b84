// Long texts where a screen shows only a part of them, each beside the way it was built before:
//  - a form holding a drop-down of 10,000 items of 1,000 characters (and of 20), from building
//    it to its first painted frame: the kit's ChoiceBox against a plain QComboBox, which
//    measures every item (aim <= 50 ms whatever the items' length);
//  - a scrolling page of 1,000 cards of 16,384-character long-form text, from building it to its
//    first painted frame: the kit's CardColumn against one layout of every card (aim <= 100 ms);
//  - the CardColumn that the console's inquiries, its Review Queue and a contact's Timeline show,
//    with 1,000 cards of 16,384 characters and with 10,000 ordinary ones: open to first frame and
//    reload (<= 100 ms long, <= 30 ms ordinary), the worst page scrolled, and a resize after the
//    whole list was scrolled through (<= 100 ms);
//  - one chip's width for a 5 MB trigger: measured whole against by the letters a cell shows;
//  - the workflows list (BENCH_ROWS rows) whose first workflow's trigger is 5 MB, by the list
//    benchmarks' own figures: first frame, reload block, scroll frames.
#include "ListFigures.h"
#include "features/workflows/WorkflowsRepository.h"
#include "features/workflows/WorkflowsScreen.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/Labels.h"
#include "shared/controls/ServiceText.h"
#include "shared/list/CardColumn.h"
#include "shared/list/TextMeasure.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QStringList choices(int count, int length)
{
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString text = QStringLiteral("Group %1 ").arg(i);
        while (text.size() < length)
            text += QStringLiteral("with a long description ");
        texts << text.left(length);
    }
    return texts;
}

// A sheet's form with the drop-down, built, shown and painted once.
template <typename Box>
double formMs(const QStringList& texts)
{
    return bench::medianMs(3, [&] {
        QWidget form;
        auto* column = new QVBoxLayout(&form);
        column->addWidget(new QLineEdit);
        auto* box = new Box;
        if constexpr (std::is_same_v<Box, ChoiceBox>)
            box->addChoices(texts);
        else
            for (const QString& text : texts)
                box->addItem(cappedServiceText(text), text);
        column->addWidget(box);
        form.resize(700, 400);
        form.show();
        (void)form.grab();
    });
}

QWidget* longCard(const QString& text)
{
    auto* card = new QFrame;
    auto* column = new QVBoxLayout(card);
    column->addWidget(Labels::wrapped(QStringLiteral("Asha Rao \u2014 Bulk order")));
    column->addWidget(Labels::longForm(text));
    return card;
}

// A page of `cards` cards of long text, built, shown and painted once.
double cardsMs(int cards, int chars, bool lazily)
{
    QString text;
    while (text.size() < chars)
        text += QStringLiteral("We would like a quote for 40 cartons, delivered monthly. ");
    text.truncate(chars);
    return bench::medianMs(1, [&] {
        QScrollArea page;
        page.setWidgetResizable(true);
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        if (lazily) {
            auto* rows = new CardColumn;
            column->addWidget(rows, 1);
            const QFontMetrics metrics = page.fontMetrics();
            const QFont font = page.font();
            rows->setTextCards(
                [&text, font](int) -> QList<CardColumn::Block> {
                    return {{QStringLiteral("Asha Rao \u2014 Bulk order"), font, Qt::black, 0}, {text, font, Qt::black, 0}};
                },
                [chars, metrics](int, int width) { return 60 + CardColumn::estimatedTextHeight(metrics, chars, width - 20); });
            static_cast<TextRowsModel*>(rows->model())->setRows(cards, [&text](int) { return text; }, {});
        } else {
            for (int i = 0; i < cards; ++i)
                column->addWidget(longCard(text));
        }
        if (!lazily)
            column->addStretch(1);
        page.setWidget(inner);
        page.resize(1000, 700);
        page.show();
        (void)page.grab();
    });
}

// The kit's column of cards that the console's inquiries, the Review Queue and a contact's
// Timeline show: `rows` cards of `chars` characters. Opening (rows set, shown, first frame),
// a reload of the same rows, scrolling through, and a resize after the whole list was scrolled.
void cardColumnFigures(int rows, int chars, const char* what, const char* openAim)
{
    QString text;
    while (text.size() < chars)
        text += QStringLiteral("We would like a quote for 40 cartons, delivered monthly. ");
    text.truncate(chars);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* cards = new CardColumn;
    column->addWidget(cards);
    const QFont font = window.font();
    const QFontMetrics metrics(font);
    cards->setTextCards(
        [&text, font](int row) -> QList<CardColumn::Block> {
            return {{QStringLiteral("Asha Rao \u2014 Bulk order %1").arg(row), font, Qt::black, 0}, {text, font, Qt::black, 0}};
        },
        [chars, metrics](int, int width) { return 40 + CardColumn::estimatedTextHeight(metrics, chars, width - 60); });
    cards->setActions([](int) { return QList<CardColumn::Action>{{QStringLiteral("Resolve Inquiry"), QStringLiteral("resolve"), [](int) {}}}; });
    auto* model = static_cast<TextRowsModel*>(cards->model());
    window.resize(1280, 720);
    window.show();
    QCoreApplication::processEvents();
    const double open = bench::elapsedMs([&] {
        model->setRows(rows, [&text](int) { return text; }, {});
        window.repaint();
    });
    const double reload = bench::medianMs(3, [&] {
        model->setRows(rows, [&text](int) { return text; }, {});
        window.repaint();
    });
    const bench::ScrollFigures scroll = bench::scrollPages(cards, 400);
    cards->verticalScrollBar()->setValue(cards->verticalScrollBar()->maximum());
    window.repaint();
    double resize = 0;
    for (const int width : {700, 1280, 1000})
        resize = qMax(resize, bench::elapsedMs([&] {
            window.resize(width, 720);
            window.repaint();
        }));
    const QByteArray name = QByteArray(what) + ", ";
    bench::report((name + "open to first frame").constData(), open, "ms", openAim);
    bench::report((name + "reload to frame").constData(), reload, "ms", openAim);
    bench::report((name + "scroll, worst page").constData(), scroll.worstMs, "ms", "<= 100");
    bench::report((name + "resize after scrolling through (worst)").constData(), resize, "ms", "<= 100");
}

void fillWorkflows(DevServer& server, int rows)
{
    static const char* kTriggers[] = {"keyword_match", "order_placed", "new_contact", "cart_abandoned"};
    Json& all = server.collection(1, "workflows");
    all = Json::array();
    for (int i = 0; i < rows; ++i) {
        std::string trigger = kTriggers[i % 4];
        if (i == 0)
            for (int k = 0; trigger.size() < 5u * 1024 * 1024; ++k)
                trigger += "_and_then_some_more";
        all.push_back(Json{{"id", i + 1},
                           {"uid", QStringLiteral("wf_long%1").arg(i + 1, 6, 10, QLatin1Char('0')).toStdString()},
                           {"title", QStringLiteral("Workflow %1").arg(i + 1).toStdString()},
                           {"trigger", trigger},
                           {"type", "Automation Flow"},
                           {"is_active", i % 3 != 0}});
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (!bench::clientOnlyArgs(argc, argv)) {
        bench::prepareApp(app);
        for (int length : {20, 1000}) {
            const QStringList texts = choices(10000, length);
            const QByteArray what = "form, 10,000 drop-down items of " + QByteArray::number(length) + " chars, ";
            bench::reportBefore((what + "before (QComboBox)").constData(), formMs<QComboBox>(texts), "ms");
            bench::report((what + "after (ChoiceBox)").constData(), formMs<ChoiceBox>(texts), "ms", "<= 50");
        }
        bench::reportBefore("page of 1,000 cards of 16,384 chars, before (all laid out)", cardsMs(1000, 16384, false), "ms");
        bench::report("page of 1,000 cards of 16,384 chars, after (CardColumn)", cardsMs(1000, 16384, true), "ms", "<= 100");
        cardColumnFigures(1000, 16384, "card column, 1,000 cards of 16,384 chars", "<= 100");
        cardColumnFigures(10000, 120, "card column, 10,000 ordinary cards", "<= 30");
        QString trigger;
        while (trigger.size() < 5 * 1024 * 1024)
            trigger += QStringLiteral("keyword_match_and_then_some_");
        const QFontMetrics metrics(QApplication::font());
        int width = 0;
        bench::reportBefore("5 MB trigger chip's width, before (measured whole)",
                            bench::medianMs(3, [&] { width = metrics.horizontalAdvance(trigger); }), "ms");
        bench::report("5 MB trigger chip's width, after (the cell's 300 letters)",
                      bench::medianMs(3, [&] { width = TextMeasure::lineWidth(metrics, trigger, 300); }), "ms", "<= 1");
        Q_UNUSED(width);
    }
    const int rows = bench::rowsFromEnv();
    const auto list = bench::screenList<WorkflowsScreen, std::vector<AutomationWorkflow>>(
        "workflows list, a 5 MB trigger", QStringLiteral("/api/vendor/automation/workflows"), WorkflowsRepository::readList, rows);
    return bench::runLists(app, argc, argv, [rows](DevServer& server) { fillWorkflows(server, rows); }, list);
}
