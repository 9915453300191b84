// Lists of cards as tall as their texts: the heights follow the list's font, and the texts a
// view shows stay laid out between its repaints, however many blocks it holds.
#include "shared/controls/ServiceText.h"
#include "shared/list/CardColumn.h"
#include "shared/list/RecordList.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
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
        QWidget window;
        window.resize(600, 500);
        auto* layout = new QVBoxLayout(&window);
        QAbstractItemView* view = nullptr;
        QStringListModel model(texts);
        if (column) {
            auto* cards = new CardColumn;
            layout->addWidget(cards);
            cards->setTextCards([cards, &texts](int row) -> QList<CardColumn::Block> { return {{texts[row], cards->font(), Qt::black, 0}}; },
                                [cards, &texts](int row, int width) {
                                    return 40 + CardColumn::estimatedTextHeight(cards->fontMetrics(), texts[row].size(), width - 60);
                                });
            static_cast<TextRowsModel*>(cards->model())->setRows(int(texts.size()), [&texts](int row) { return texts[row]; });
            view = cards;
        } else {
            auto* delegate = new CardDelegate(40, {});
            auto* list = new RecordList(&model, delegate);
            layout->addWidget(list);
            list->setCardsOnly(true);
            QListView* cards = list->cardView();
            cards->setUniformItemSizes(false);
            delegate->setRowHeights([cards](const QModelIndex& index, int width, bool exact, bool* isExact) {
                return longFormRowHeight(index.data().toString(), cards->font(), width - 60, exact, isExact) + 30;
            });
            view = cards;
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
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
