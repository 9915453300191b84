// Lists of cards as tall as their texts: the heights follow the list's font, and the texts a
// view shows stay laid out between its repaints, however many blocks it holds.
#include "shared/controls/ServiceText.h"
#include "shared/list/CardColumn.h"
#include "shared/list/RecordList.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

namespace {

QStringList longTexts(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("Card %1: ").arg(i) + QStringLiteral("the courier brings it tomorrow before noon. ").repeated(6 + i % 5);
    return texts;
}

// A list of cards as tall as `texts` in `window`: a card column, or a record list's cards over
// `model` with heights kept per width.
QAbstractItemView* cardList(QWidget& window, bool column, const QStringList& texts, QStringListModel& model)
{
    auto* layout = new QVBoxLayout(&window);
    if (column) {
        auto* cards = new CardColumn;
        layout->addWidget(cards);
        cards->setTextCards([cards, &texts](int row) -> QList<CardColumn::Block> { return {{texts[row], cards->font(), Qt::black, 0}}; },
                            [cards, &texts](int row, int width) {
                                return 40 + CardColumn::estimatedTextHeight(cards->fontMetrics(), texts[row].size(), width - 60);
                            });
        static_cast<TextRowsModel*>(cards->model())->setRows(int(texts.size()), [&texts](int row) { return texts[row]; }, texts);
        return cards;
    }
    auto* delegate = new CardDelegate(40, {});
    auto* list = new RecordList(&model, delegate);
    layout->addWidget(list);
    list->setCardsOnly(true);
    QListView* cards = list->cardView();
    cards->setUniformItemSizes(false);
    delegate->setRowHeights([cards](const QModelIndex& index, int width, bool exact, bool* isExact) {
        return longFormRowHeight(index.data().toString(), cards->font(), width - 60, exact, isExact) + 30;
    });
    return cards;
}

// A window of `size` that shows such a list; `texts` outlive it.
struct CardListWindow {
    CardListWindow(bool column, const QStringList& texts, QSize size) : model(texts)
    {
        window.resize(size);
        view = cardList(window, column, texts, model);
        window.show();
    }
    QStringListModel model;
    QWidget window;
    QAbstractItemView* view = nullptr;
};

// The row whose card shows at the view's top, once the view is laid out at its width.
int rowAtTop(const QAbstractItemView* view) { return view->indexAt(QPoint(40, 0)).row(); }

}  // namespace

class CardListsTest : public QObject {
    Q_OBJECT

private slots:
    // A bigger font makes every card taller at once: nothing measured in the old font stays.
    void heightsFollowTheFont_data()
    {
        QTest::addColumn<bool>("column");
        QTest::newRow("record list with kept heights") << false;
        QTest::newRow("card column") << true;
    }
    void heightsFollowTheFont()
    {
        QFETCH(bool, column);
        const QStringList texts = longTexts(40);
        CardListWindow list(column, texts, QSize(600, 500));
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        QAbstractItemView* view = list.view;
        const QModelIndex first = view->model()->index(0, 0);
        QTRY_VERIFY(view->visualRect(first).height() > 60);
        QTest::qWait(50);
        const int before = view->visualRect(first).height();
        QFont bigger = view->font();
        bigger.setPixelSize(2 * QFontInfo(bigger).pixelSize());
        view->setFont(bigger);
        QTRY_VERIFY2(view->visualRect(first).height() > before * 3 / 2,
                     qPrintable(QStringLiteral("%1 px in the old font, %2 in the new").arg(before).arg(view->visualRect(first).height())));
    }

    // Read deep inside a tall card amid shorter ones, a wider window makes that card shorter than
    // the depth read: the card stays at the view's top, as far into it by share, with cards
    // below it to the view's bottom; narrowing back keeps it too.
    void resizeDeepInsideATallCardKeepsIt_data()
    {
        QTest::addColumn<bool>("column");
        QTest::newRow("record list with kept heights") << false;
        QTest::newRow("card column") << true;
    }
    void resizeDeepInsideATallCardKeepsIt()
    {
        QFETCH(bool, column);
        constexpr int kTall = 10;
        QStringList texts = longTexts(30);
        texts[kTall] = QStringLiteral("Card %1: ").arg(kTall) + QStringLiteral("the courier brings it tomorrow before noon. ").repeated(300);
        CardListWindow list(column, texts, QSize(500, 600));
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        QAbstractItemView* view = list.view;
        const QModelIndex card = view->model()->index(kTall, 0);
        view->scrollTo(card, QAbstractItemView::PositionAtTop);
        QTRY_COMPARE(rowAtTop(view), kTall);
        QTest::qWait(50);  // the cards in view are measured
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(bar->value() + view->visualRect(card).bottom() - 300);
        QTRY_COMPARE(rowAtTop(view), kTall);
        QTest::qWait(50);
        const QRect before = view->visualRect(card);
        QVERIFY2(-before.top() > 1500, qPrintable(QString::number(before.top())));
        for (const int width : {1200, 500}) {
            list.window.resize(width, 600);
            QTRY_COMPARE(list.window.width(), width);
            QTest::qWait(50);
            QCOMPARE(rowAtTop(view), kTall);
            const QRect after = view->visualRect(card);
            QVERIFY2(qAbs(double(after.top()) / after.height() - double(before.top()) / before.height()) < 0.02,
                     qPrintable(QStringLiteral("%1 of %2 became %3 of %4").arg(before.top()).arg(before.height()).arg(after.top()).arg(after.height())));
            QVERIFY2(view->indexAt(QPoint(40, view->viewport()->height() - 1)).isValid(), "no card at the view's bottom");
        }
    }

    // A view of more short blocks than a handful, painted again (a scroll, a hover): none of
    // them is laid out again.
    void repaintLaysNothingOutAgain_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::newRow("a few") << 8;
        QTest::newRow("forty") << 40;
        QTest::newRow("a hundred") << 100;
    }
    void repaintLaysNothingOutAgain()
    {
        QFETCH(int, blocks);
        const QStringList texts = longTexts(blocks);
        QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
        auto paintAll = [&] {
            QPainter painter(&image);
            for (const QString& text : texts)
                paintLongForm(&painter, QRect(0, 0, 400, 60), text);
        };
        paintAll();
        const qint64 laidOut = longFormLaidOutChars();
        for (int repaint = 0; repaint < 3; ++repaint)
            paintAll();
        QCOMPARE(longFormLaidOutChars(), laidOut);
    }
};

QTEST_MAIN(CardListsTest)
#include "tst_cardlists.moc"
