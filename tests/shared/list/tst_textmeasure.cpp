// Row heights measured through the one-line shortcut are the heights full line breaking gives
// (any difference would misplace every row below a message), and the widths never narrower,
// so a painted line never wraps where the measure said it would not.
#include "shared/list/TextMeasure.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTest>

// Checks WrappedTextMeasure against QFontMetrics::boundingRect, which runs Qt's full line
// breaking, over a table of texts chosen to stress shaping and breaking. sameAsLineBreaking takes
// every text from sameAsLineBreaking_data and crosses it with three fonts, up to ten widths
// clustered about the text's own advance, and two wrap modes. Each result must have the reference
// height exactly, and a width between the reference and the reference plus widthMargin().
// boundHoldsTheShapedLine then holds the cheap unshaped oneLineBound to the shaped oneLineWidth,
// and checks that letter spacing and forced capitals switch the bound off by returning -1.
class TextMeasureTest : public QObject {
    Q_OBJECT

private slots:
    void sameAsLineBreaking_data()
    {
        // A single column: each row is one text, which the test body then measures in every font,
        // width and flag combination.
        QTest::addColumn<QString>("text");
        const QString longWords = QStringLiteral("Your order has been packed and will leave the warehouse this "
                                                 "afternoon; the courier brings it tomorrow before noon.");
        QTest::newRow("short") << QStringLiteral("Thanks, see you then!");
        QTest::newRow("one word") << QStringLiteral("OK");
        QTest::newRow("long, wraps") << longWords;
        // 120 copies of one wide letter with no break opportunity: word wrap alone cannot break
        // it, while TextWrapAnywhere breaks inside it, so the two flag sets give different results
        // for the same text.
        QTest::newRow("unbroken, wraps anywhere") << QString(120, QLatin1Char('W'));
        QTest::newRow("line break") << QStringLiteral("Line one\nLine two");
        QTest::newRow("tab") << QStringLiteral("a\tb");
        QTest::newRow("trailing spaces") << QStringLiteral("Fine   ");
        QTest::newRow("leading spaces") << QStringLiteral("   indented");
        QTest::newRow("emoji") << QStringLiteral("Great 👍🏽 👨‍👩‍👧");
        QTest::newRow("right to left") << QStringLiteral("مرحبا بك في متجرنا");
        QTest::newRow("mixed scripts") << QStringLiteral("Order #4411 — नमस्ते — 注文ありがとうございます");
        // Each accent is a separate combining code point, so the string holds more QChars than the
        // letters it draws.
        QTest::newRow("combining accents") << QStringLiteral("cafe\u0301 re\u0301sume\u0301");
        QTest::newRow("italic overhang letters") << QStringLiteral("fff fjf ffff");
        // U+00AD soft hyphens mark break points that become visible only where a line actually
        // breaks at them.
        QTest::newRow("soft hyphen") << QStringLiteral("Super\u00ADcali\u00ADfragi");
        // A null QString, so both measures must also agree on the size of nothing.
        QTest::newRow("empty") << QString();
    }
    void sameAsLineBreaking()
    {
        QFETCH(QString, text);
        // Three fonts: the application default, its italic, and a 19 px version, so a size other
        // than the default is covered too.
        QFont plain = QApplication::font();
        QFont italic = plain;
        italic.setItalic(true);
        QFont large = plain;
        large.setPixelSize(19);
        for (const QFont& font : {plain, italic, large}) {
            const WrappedTextMeasure measure(font);
            const QFontMetrics fm(font);
            // natural is the one-line advance in this font; for the empty text it is 0, which
            // makes the first few offsets in the list below zero or negative.
            const int natural = fm.horizontalAdvance(text);
            // Widths around the text's own, where a shortcut would go wrong first.
            for (int width : {40, 120, natural - 2, natural - 1, natural, natural + 1, natural + 2, natural + 4, 300, 700}) {
                // Drops widths that are not positive, for example natural - 2 and natural - 1 when
                // the text is empty, since no layout is asked for at those widths.
                if (width <= 0)
                    continue;
                for (int flags : {int(Qt::TextWordWrap), int(Qt::TextWordWrap | Qt::TextWrapAnywhere)}) {
                    // The reference: Qt lays the text out in a box 100000 px tall, high enough
                    // that none of these texts is clipped, so the size returned is the full
                    // wrapped size.
                    const QSize expected = fm.boundingRect(QRect(0, 0, width, 100000), flags, text).size();
                    const QSize measured = measure.wrapped(text, width, flags);
                    // Heights must match exactly; the measured width may exceed the reference only
                    // by widthMargin() and never fall below it. On failure the message gives the
                    // pixel size, or the point size when the font has none, the style, the width
                    // and both sizes.
                    QVERIFY2(measured.height() == expected.height() && measured.width() >= expected.width()
                                 && measured.width() <= expected.width() + measure.widthMargin(),
                             qPrintable(QStringLiteral("%1 px, %2 at %3: %4x%5, not %6x%7")
                                            .arg(font.pixelSize() > 0 ? font.pixelSize() : font.pointSize())
                                            .arg(font.italic() ? u"italic" : u"upright")
                                            .arg(width)
                                            .arg(measured.width())
                                            .arg(measured.height())
                                            .arg(expected.width())
                                            .arg(expected.height())));
                    // A one-line text painted at the width it was given stays on one line.
                    if (measure.fitsOnOneLine(measure.oneLineWidth(text), width))
                        QCOMPARE(fm.boundingRect(QRect(0, 0, measured.width(), 100000), flags, text).height(), expected.height());
                }
            }
        }
    }

    // The unshaped bound is never narrower than the shaped line, kerning and ligatures
    // included, and applies exactly where the shaped shortcut does.
    void boundHoldsTheShapedLine()
    {
        // Texts with kerning pairs, ligatures, narrow punctuation, digits, accented letters with a
        // currency sign, an emoji, an embedded newline and a trailing space: each a case where
        // adding up per-letter advances and shaping the whole line can disagree.
        const QStringList texts{
            QStringLiteral("AVAVAVAVAV WAWAWA To Ta Te Yo Ya LT'Y"), QStringLiteral("ffi ffl fi fl ffffff ij"),
            QStringLiteral("............ ,,,,,, ''''\"\"\"\""), QStringLiteral("1111111111 0000000000"),
            QStringLiteral("Your order has been packed and will leave the warehouse this afternoon."),
            QStringLiteral("r.y,v.w.Ty.Tv.Fa.Po.Vo.We"), QStringLiteral("Ça coûte 12,50 € — déjà payé"),
            QStringLiteral("OK"), QStringLiteral("emoji 👍"), QStringLiteral("two\nlines"), QStringLiteral("trailing ")};
        QFont plain = QApplication::font();
        QFont italic = plain;
        italic.setItalic(true);
        QFont bold = plain;
        bold.setBold(true);
        QFont large = plain;
        large.setPixelSize(23);
        // Four fonts here, bold added to the styles of the first test and a 23 px size instead of
        // 19.
        for (const QFont& font : {plain, italic, bold, large}) {
            const WrappedTextMeasure measure(font);
            for (const QString& text : texts) {
                const int shaped = measure.oneLineWidth(text);
                const int bound = measure.oneLineBound(text);
                // Both answers give up in the same cases: a negative bound exactly where the
                // shaped width is negative, so the cheap bound is never offered where the shaped
                // shortcut is refused.
                QCOMPARE(bound < 0, shaped < 0);
                // The bound may be wider than the shaped line but never narrower, so a text the
                // bound says fits a width still fits once shaped.
                QVERIFY2(bound >= shaped, qPrintable(QStringLiteral("%1: bound %2 < %3").arg(text).arg(bound).arg(shaped)));
            }
        }
        // Spacing the per-letter advances do not show turns the bound off.
        QFont spaced = plain;
        // 3 px of absolute spacing is added between letters at layout time and is not in the plain
        // advances, so the bound must refuse with -1.
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
        QCOMPARE(WrappedTextMeasure(spaced).oneLineBound(QStringLiteral("Hello")), -1);
        QFont capitals = plain;
        // AllUppercase draws other letters than the string holds, so the string's own advances no
        // longer describe the line and the bound must refuse.
        capitals.setCapitalization(QFont::AllUppercase);
        QCOMPARE(WrappedTextMeasure(capitals).oneLineBound(QStringLiteral("Hello")), -1);
    }
};

// Builds the QApplication that fonts and metrics need, then runs every private slot, each with its
// _data rows.
QTEST_MAIN(TextMeasureTest)
#include "tst_textmeasure.moc"
