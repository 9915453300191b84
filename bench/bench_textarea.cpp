// A multi-line field holding a record's text of ordinary size (custom styling, a script, an
// agent's instructions): the time to open it (set, laid out, painted) and the time of one key
// typed at its end (edited, laid out again, painted), for one long line and for many lines.
// Aim: opening <= 100 ms, a key <= 16 ms.
#include "BenchSession.h"
#include "ListBench.h"
#include "shared/controls/CorvaniTextField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {
// Keys typed at the end of each text.
constexpr int kKeys = 30;

QString oneLine(qsizetype size, bool words)
{
    const QString piece = words ? QStringLiteral(".card{margin:0 auto;color:#123} ") : QStringLiteral("QmFzZTY0IGRhdGEgb2YgYW4gaW1hZ2U");
    QString text;
    text.reserve(size);
    while (text.size() < size)
        text += piece;
    text.truncate(size);
    return text;
}

QString manyLines(qsizetype size)
{
    QString text;
    text.reserve(size);
    while (text.size() < size)
        text += QStringLiteral("  .sidebar .item:hover { background: var(--accent); border-radius: 6px; }\n");
    text.truncate(size);
    return text;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void measure(const char* name, const QString& text)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* area = new CorvaniTextArea(QStringLiteral("bench"), QString(), 8);
    column->addWidget(area);
    window.resize(700, 400);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);

    std::vector<double> opens;
    for (int run = 0; run < 5; ++run) {
        area->setText(QString());
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        area->setText(text);
        window.repaint();
        opens.push_back(clock.nsecsElapsed() / 1e6);
    }
    area->edit()->setFocus();
    area->edit()->moveCursor(QTextCursor::End);
    std::vector<double> keys;
    for (int i = 0; i < kKeys; ++i) {
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(area->edit(), Qt::Key_X);
        window.repaint();
        keys.push_back(clock.nsecsElapsed() / 1e6);
    }
    const bool whole = area->text() == text + QString(kKeys, u'x');
    const QByteArray what = QByteArray(name) + " (" + QByteArray::number(qlonglong(text.size())) + " chars)";
    bench::report(QByteArray(what + ": open").constData(), median(opens), "ms", "<= 100");
    bench::report(QByteArray(what + ": key typed at the end").constData(), median(keys), "ms", "<= 16");
    bench::report(QByteArray(what + ": worst key").constData(), *std::max_element(keys.begin(), keys.end()), "ms", "informative");
    if (!whole) {
        std::printf("%s: CAPPED  OVER\n", what.constData());
        bench::noteOver(QByteArray(what + ": the text was not edited whole").constData());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    bench::prepareApp(app);
    // The largest text still leaves room for the keys: the field refuses a key past its bound.
    for (qsizetype size : {qsizetype(16384), qsizetype(100000), CorvaniTextArea::kMaxChars - kKeys}) {
        measure(qPrintable(QStringLiteral("one line of words, %1").arg(size)), oneLine(size, true));
        measure(qPrintable(QStringLiteral("one line without spaces, %1").arg(size)), oneLine(size, false));
        measure(qPrintable(QStringLiteral("lines of 75, %1").arg(size)), manyLines(size));
    }
    return 0;
}
