// The host's portable rules: scaling to physical pixels, strict UTF-8, the entry arguments
// and the message loop's end.
#include "core/Arguments.h"
#include "core/MessageLoop.h"
#include "core/Scaling.h"
#include "core/Text.h"

#include <QtTest>
#include <optional>

using namespace host;

// QTest columns and QFETCH can only carry types that are registered as metatypes.
Q_DECLARE_METATYPE(std::u16string)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {
// Answers Next() with the scripted results in order and counts the Dispatch() calls. at() throws
// std::out_of_range if the loop reads past the script, so each row must end with a result that
// stops the loop.
class ScriptedSource : public MessageSource {
public:
    explicit ScriptedSource(std::vector<int> results) : results_(std::move(results)) {}
    int Next() override { return results_.at(next_++); }
    void Dispatch() override { ++dispatched; }
    int dispatched = 0;

private:
    std::vector<int> results_;
    std::size_t next_ = 0;
};
}  // namespace

class HostCoreTest : public QObject {
    Q_OBJECT

private slots:
    void scaleToPhysical_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QRect>("logical");
        QTest::addColumn<QRect>("physical");  // x, y, width, height
        // Every row scales by dpi/96 and drops the fraction. At 120, 10 gives 12.5, kept as 12,
        // and 1280 gives 1600. At 168, 10 gives 17.5, kept as 17, and 1280 gives 2240.
        const QRect main(10, 10, 1280, 720);
        QTest::newRow("96") << 96 << main << QRect(10, 10, 1280, 720);
        QTest::newRow("120: 12.5 truncates to 12") << 120 << main << QRect(12, 12, 1600, 900);
        QTest::newRow("144") << 144 << main << QRect(15, 15, 1920, 1080);
        QTest::newRow("168: 17.5 truncates to 17") << 168 << main << QRect(17, 17, 2240, 1260);
        // -10 at 120 gives -12.5, which becomes -12 rather than -13, while 1 gives 1.25, which
        // becomes 1.
        QTest::newRow("120, negative: toward zero") << 120 << QRect(-10, -10, 1, 1) << QRect(-12, -12, 1, 1);
    }

    void scaleToPhysical()
    {
        QFETCH(int, dpi);
        QFETCH(QRect, logical);
        QFETCH(QRect, physical);
        // All four values are scaled one by one, so the width and height are not derived from the
        // scaled corners.
        const auto scale = [&](int v) { return ScaleToPhysical(v, std::uint32_t(dpi)); };
        QCOMPARE(QRect(scale(logical.x()), scale(logical.y()), scale(logical.width()), scale(logical.height())), physical);
    }

    void toUtf8_data()
    {
        // An empty optional is passed on as a null pointer.
        QTest::addColumn<std::optional<std::u16string>>("text");
        QTest::addColumn<std::string>("utf8");
        QTest::newRow("null") << std::optional<std::u16string>() << std::string();
        QTest::newRow("empty") << std::optional<std::u16string>(u"") << std::string();
        QTest::newRow("plain and accented") << std::optional<std::u16string>(u"b c\u00e9") << std::string("b c\xC3\xA9");
        // A valid surrogate pair becomes a single four-byte sequence, not two three-byte ones.
        QTest::newRow("surrogate pair") << std::optional<std::u16string>(u"x\xD83D\xDE00y")
                                        << std::string("x\xF0\x9F\x98\x80y");
        // A lone surrogate anywhere, even at the very end, makes the whole result empty, not only
        // that unit.
        QTest::newRow("lone high surrogate") << std::optional<std::u16string>(std::u16string(u"a\xD83D" u"b"))
                                             << std::string();
        QTest::newRow("lone low surrogate") << std::optional<std::u16string>(std::u16string(u"a\xDE00" u"b"))
                                            << std::string();
        QTest::newRow("high surrogate at the end") << std::optional<std::u16string>(std::u16string(u"ab\xD83D"))
                                                   << std::string();
    }

    void toUtf8()
    {
        QFETCH(std::optional<std::u16string>, text);
        QFETCH(std::string, utf8);
        QCOMPARE(ToUtf8(text ? text->c_str() : nullptr), utf8);
    }

    void toUtf8ReadsAtMost32767Units()
    {
        // The first 32767 units are kept and the three after them are dropped, so reading stops at
        // that count without failing.
        const std::u16string longest(32767, u'a');
        QCOMPARE(ToUtf8((longest + u"bcd").c_str()), std::string(32767, 'a'));
    }

    void validUtf8_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<bool>("valid");
        // ValidUtf8OrEmpty returns its input unchanged when it is valid and an empty string
        // otherwise. The invalid rows cover an overlong form, an encoded surrogate, a value past
        // the maximum and a truncated sequence.
        QTest::newRow("ASCII") << std::string("-style") << true;
        QTest::newRow("four-byte") << std::string("\xF0\x9F\x98\x80") << true;
        QTest::newRow("Latin-1 byte") << std::string("caf\xE9") << false;
        QTest::newRow("overlong slash") << std::string("\xC0\xAF") << false;
        QTest::newRow("encoded surrogate") << std::string("\xED\xA0\x80") << false;
        QTest::newRow("past U+10FFFF") << std::string("\xF4\x90\x80\x80") << false;
        QTest::newRow("cut short") << std::string("a\xE2\x82") << false;
    }

    void validUtf8()
    {
        QFETCH(std::string, bytes);
        QFETCH(bool, valid);
        QCOMPARE(ValidUtf8OrEmpty(bytes.c_str()), valid ? bytes : std::string());
    }

    void collectArguments_data()
    {
        QTest::addColumn<std::optional<std::vector<std::u16string>>>("split");
        QTest::addColumn<std::vector<std::string>>("arguments");
        using Split = std::optional<std::vector<std::u16string>>;
        using Args = std::vector<std::string>;
        // The first entry is the program's name and is never returned.
        QTest::newRow("the name is dropped") << Split({u"CorvaniOS.exe", u"a", u"b c"}) << Args{"a", "b c"};
        QTest::newRow("empty kept in place") << Split({u"CorvaniOS.exe", u"", u"x", u""}) << Args{"", "x", ""};
        QTest::newRow("invalid becomes empty in place")
            << Split({u"CorvaniOS.exe", u"1", std::u16string(u"\xDC00"), u"3"}) << Args{"1", "", "3"};
        QTest::newRow("the name only") << Split({u"CorvaniOS.exe"}) << Args{};
        // A failed split passes a null array with a count of 0 and yields no arguments.
        QTest::newRow("failed split") << Split() << Args{};
    }

    void collectArguments()
    {
        QFETCH(std::optional<std::vector<std::u16string>>, split);
        QFETCH(std::vector<std::string>, arguments);
        // argv points into the strings held by split, which live until the call returns.
        std::vector<const char16_t*> argv;
        if (split)
            for (const auto& entry : *split)
                argv.push_back(entry.c_str());
        QCOMPARE(CollectArguments(split ? argv.data() : nullptr, int(argv.size())), arguments);
    }

    void collectUtf8Arguments()
    {
        const char* argv[] = {"CorvaniOS", "-style", "fusion", "a b", "caf\xE9", ""};
        // The char overload also drops argv[0]; an invalid entry and an empty one both become
        // empty strings in their places.
        QCOMPARE(CollectArguments(argv, 6), (std::vector<std::string>{"-style", "fusion", "a b", "", ""}));
        // A null argv gives an empty list even with a count of 3.
        QCOMPARE(CollectArguments(static_cast<const char* const*>(nullptr), 3), std::vector<std::string>());
    }

    void messageLoop_data()
    {
        // The results Next() returns, in the order the loop reads them. A 1 leads to a dispatch, 0
        // ends the loop with Quit, and -1 ends it without Quit and without dispatching. In the
        // second row the entries after -1 are never read.
        QTest::addColumn<std::vector<int>>("results");
        QTest::addColumn<int>("dispatched");
        QTest::addColumn<bool>("quit");
        QTest::newRow("quit message") << std::vector<int>{1, 1, 0} << 2 << true;
        QTest::newRow("failure ends the loop") << std::vector<int>{1, -1, 1, 0} << 1 << false;
        QTest::newRow("failure first") << std::vector<int>{-1} << 0 << false;
    }

    void messageLoop()
    {
        QFETCH(std::vector<int>, results);
        QFETCH(int, dispatched);
        QFETCH(bool, quit);
        ScriptedSource source(results);
        QCOMPARE(RunMessageLoop(source) == LoopEnd::Quit, quit);
        QCOMPARE(source.dispatched, dispatched);
    }
};

QTEST_APPLESS_MAIN(HostCoreTest)
#include "tst_hostcore.moc"
