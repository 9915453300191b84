// The one-pass reader and the document reader against the JSON library's parser behind the old
// nesting pre-scan: the same tree (number kinds, key order, duplicate keys) or the same refusal
// for every text; the accessors read a document as they read the tree.
#include "core/json/Json.h"
#include "support/JsonOracle.h"

#include <QFile>
#include <QtTest>
#include <limits>

namespace {

QByteArray bytes(const char* text, qsizetype size) { return QByteArray(text, size); }

QByteArray nestedArrays(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

QByteArray nestedObjects(int depth)
{
    return QByteArray("{\"a\":").repeated(depth - 1) + "{}" + QByteArray(depth - 1, '}');
}

}  // namespace

class TestJsonReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(devserver_seed); }

    void sameAsLibrary_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        const auto row = [](const char* name, const QByteArray& text, bool readable) {
            QTest::newRow(name) << text << readable;
        };
        // Layout and the end of the text.
        row("empty", "", false);
        row("only white space", " \t\r\n", false);
        row("white space around", "\r\n\t [ 1 , 2 ,{ } ] \n", true);
        row("form feed is not white space", "\f1", false);
        row("trailing garbage", "{} x", false);
        row("two values", "1 2", false);
        row("extra closer", "{}}", false);
        row("NUL first", bytes("\0", 1), false);
        row("NUL ends the text", bytes("[1]\0junk{", 9), true);
        row("too deep after a NUL", bytes("[1]\0", 4) + QByteArray(cjson::kMaxDepth + 1, '['), false);
        row("mark", "\xEF\xBB\xBF{\"a\":1}", true);
        row("cut mark", "\xEF\xBB{}", false);
        row("only a mark", "\xEF\xBB\xBF", false);
        row("mark after space", " \xEF\xBB\xBF{}", false);
        row("unclosed array", "[1,2", false);
        row("unclosed object", "{\"a\":1", false);
        row("trailing comma", "[1,]", false);
        row("object without member", "{,}", false);
        row("missing colon", "{\"a\" 1}", false);
        row("number as key", "{1:2}", false);
        row("key without value", "{\"a\"}", false);
        // Literals.
        row("literals", "[true,false,null]", true);
        row("cut literal", "tru", false);
        row("long literal", "nulll", false);
        row("capital literal", "True", false);
        // Numbers: kinds and edges.
        row("zero", "0", true);
        row("minus zero", "-0", true);
        row("minus zero float", "-0.0", true);
        row("largest unsigned", "18446744073709551615", true);
        row("beyond unsigned", "18446744073709551616", true);
        row("smallest signed", "-9223372036854775808", true);
        row("beyond signed", "-9223372036854775809", true);
        row("long digits", QByteArray(300, '9'), true);
        row("long fraction", "-0." + QByteArray(300, '3'), true);
        row("digits beyond a double", QByteArray(400, '9'), false);
        row("tenth", "0.1", true);
        row("exponents", "[1E+2,1e-2,2e0,0.5E1]", true);
        row("overflow", "1e400", false);
        row("negative overflow", "-1e400", false);
        row("underflow", "1e-400", true);
        row("leading zero", "01", false);
        row("bare point", "1.", false);
        row("point first", ".5", false);
        row("plus sign", "+1", false);
        row("lone minus", "-", false);
        row("minus space", "- 1", false);
        row("bare exponent", "1e", false);
        row("exponent sign only", "1e+", false);
        row("hex", "0x10", false);
        // Duplicate keys: the last value, at the first key's place.
        row("duplicate key", "{\"a\":1,\"b\":2,\"a\":3}", true);
        row("duplicate of another kind", "{\"a\":{\"x\":1},\"b\":0,\"a\":[2]}", true);
        row("duplicates nested", "[{\"k\":1,\"k\":{\"k\":2,\"k\":3}},{\"k\":4}]", true);
        row("duplicate written with an escape", "{\"a\":1,\"b\":2,\"\\u0061\":3}", true);
        row("three of a key", "{\"a\":1,\"b\":{\"c\":1},\"a\":2,\"a\":{\"d\":[3]}}", true);
        // A record as the accessors meet it: texts holding numbers and flags, every number kind.
        row("record of every kind",
            "{\"id\":\" 42 \",\"n\":-7,\"u\":18446744073709551615,\"r\":2.5,\"big\":1e30,\"huge\":"
                + QByteArray(25, '9')
                + ",\"t\":\"TRUE\",\"y\":\"yes\",\"b\":false,\"z\":null,\"one\":1,\"s\":\"12.5\",\"e\":\"\","
                  "\"list\":[1,{\"x\":\"\\u0000y\"}],\"data\":{\"data\":[{\"id\":1}]},\"nul\\u0000key\":[]}",
            true);
        // Texts.
        row("escapes", "\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\"", true);
        row("unicode escapes", "\"\\u00e9\\u20AC\\u0000x\"", true);
        row("surrogate pair", "\"\\ud83d\\ude00\"", true);
        row("short escape", "\"\\u12\"", false);
        row("non-hex escape", "\"\\uZZZZ\"", false);
        row("unknown escape", "\"\\x41\"", false);
        row("raw tab", "\"a\tb\"", false);
        row("raw NUL", bytes("\"a\0b\"", 5), false);
        row("delete character", "\"\x7f\"", true);
        row("unclosed text", "\"abc", false);
        row("brackets in texts", "[\"]]]\",\"{{\\\"[\",{\"}\":\"[\"}]", true);
        row("escaped quote then deep", "\"\\\"" + QByteArray(100, '[') + "\"", true);
        // UTF-8.
        row("two, three, four bytes", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", true);
        row("overlong", "\"\xC0\xAF\"", false);
        row("overlong three bytes", "\"\xE0\x80\xAF\"", false);
        row("overlong four bytes", "\"\xF0\x80\x80\xAF\"", false);
        row("encoded surrogate", "\"\xED\xA0\x80\"", false);
        row("beyond U+10FFFF", "\"\xF4\x90\x80\x80\"", false);
        row("cut sequence", "\"\xE2\x82\"", false);
        row("stray continuation", "\"\x80\"", false);
        row("non-ASCII outside a text", "\xC3\xA9", false);
        row("non-ASCII key", "{\"\xC3\xA9\":1}", true);
        // Depth.
        row("arrays at the limit", nestedArrays(cjson::kMaxDepth), true);
        row("arrays beyond", nestedArrays(cjson::kMaxDepth + 1), false);
        row("objects at the limit", nestedObjects(cjson::kMaxDepth), true);
        row("objects beyond", nestedObjects(cjson::kMaxDepth + 1), false);
        row("too deep but broken", QByteArray(cjson::kMaxDepth + 1, '['), false);
    }
    void sameAsLibrary()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        const std::optional<Json> read = cjson::parse(text);
        QCOMPARE(read.has_value(), readable);
        const std::optional<Json> expected = jsonoracle::libraryParse(text);
        QVERIFY2(jsonoracle::sameReading(read, expected),
                 qPrintable(QStringLiteral("read %1, library %2")
                                .arg(read ? cjson::dumpText(*read) : QStringLiteral("nothing"),
                                     expected ? cjson::dumpText(*expected) : QStringLiteral("nothing"))));
        QVERIFY(jsonoracle::documentReadsAs(text, expected));
    }

    // Half a surrogate pair in one record's text must not cost the whole reply: it reads as
    // U+FFFD (as other readers keep such text) wherever it stands, while a whole pair is still
    // its one character and a broken escape still refuses the text. `reads` is the same text
    // with U+FFFD written in its place, as the library reads it.
    void halfSurrogates_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("reads");
        const auto row = [](const char* name, const char* text, const char* reads) {
            QTest::newRow(name) << QByteArray(text) << QByteArray(reads);
        };
        row("lone high", "[\"\\ud800\"]", "[\"\\ufffd\"]");
        row("lone low", "[\"\\udc00\"]", "[\"\\ufffd\"]");
        row("high then a non-low escape", "[\"\\ud83d\\u0041\"]", "[\"\\ufffdA\"]");
        row("high then text", "[\"\\ud83dxy\"]", "[\"\\ufffdxy\"]");
        row("high then another high and its low", "[\"\\ud800\\ud83d\\ude00\"]", "[\"\\ufffd\\ud83d\\ude00\"]");
        row("high then a plain escape", "[\"\\ud800\\n\"]", "[\"\\ufffd\\n\"]");
        row("low then high", "[\"\\ude00\\ud83d\"]", "[\"\\ufffd\\ufffd\"]");
        row("whole pair", "[\"\\ud83d\\ude00\"]", "[\"\\ud83d\\ude00\"]");
        row("at the end of a long text", "[\"Order for Asha \\u00e9 and Ravi\\ud83d\"]",
            "[\"Order for Asha \\u00e9 and Ravi\\ufffd\"]");
        row("in a key", "{\"na\\ud800me\":\"x\",\"name\":\"y\"}", "{\"na\\ufffdme\":\"x\",\"name\":\"y\"}");
        row("one record among good ones",
            "{\"data\":[{\"id\":1,\"name\":\"Tea\"},{\"id\":2,\"name\":\"Bad \\udc00 one\"},{\"id\":3,\"name\":\"Rice \\ud83d\\ude00\"}]}",
            "{\"data\":[{\"id\":1,\"name\":\"Tea\"},{\"id\":2,\"name\":\"Bad \\ufffd one\"},{\"id\":3,\"name\":\"Rice \\ud83d\\ude00\"}]}");
        row("ASCII run after it", "[\"\\ud800abcdefghijklmnopqrstuvwxyz0123456789\\u0041\"]",
            "[\"\\ufffdabcdefghijklmnopqrstuvwxyz0123456789A\"]");
        row("high then a broken escape", "[\"\\ud800\\uZZZZ\"]", "");
        row("high then a cut escape", "[\"\\ud800\\u12\"]", "");
        row("high then an unknown escape", "[\"\\ud800\\x\"]", "");
        row("high at the end of the reply", "[\"\\ud800", "");
    }
    void halfSurrogates()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, reads);
        const std::optional<Json> expected = reads.isEmpty() ? std::nullopt : jsonoracle::libraryParse(reads);
        QCOMPARE(expected.has_value(), !reads.isEmpty());
        const std::optional<Json> read = cjson::parse(text);
        QVERIFY2(jsonoracle::sameReading(read, expected),
                 qPrintable(read ? cjson::dumpText(*read) : QStringLiteral("nothing")));
        QVERIFY(jsonoracle::documentReadsAs(text, expected));
        // The fuzzers' reference reads the same.
        QVERIFY(jsonoracle::sameReading(jsonoracle::libraryParse(jsonoracle::withHalvesReplaced(text)), expected));
    }

    // Reals of few digits and a small power of ten are read without strtod: each must be the
    // very double the library reads, at the edges of that shortcut and past them.
    void shortReals_data()
    {
        QTest::addColumn<QByteArray>("text");
        for (const char* real : {"0.1", "0.3", "-0.0", "0.30000000000000004", "4.35", "1e22", "1e23", "-1e-22",
                                 "1.5e-23", "9007199254740992.0", "9007199254740993.0", "123456789.123456789",
                                 "1234567890.1234567891", "0.0000000000000000000001", "2.2250738585072014e-308",
                                 "1.7976931348623157e308", "5e-324", "0e400", "3.14159E+0", "7E-0000000000000003",
                                 "[0.6,0.9,0.25,1.0e1,100.5e-2]"})
            QTest::newRow(real) << QByteArray(real);
    }
    void shortReals()
    {
        QFETCH(QByteArray, text);
        const std::optional<Json> read = cjson::parse(text);
        QVERIFY(read);
        QVERIFY(jsonoracle::sameReading(read, jsonoracle::libraryParse(text)));
        QVERIFY(jsonoracle::documentReadsAs(text, read));
    }

    // Escaped texts are written straight into the document's buffer, sixteen bytes at a time
    // between escapes: long ones that make it grow, many that share it, escapes near the reply's
    // end, UTF-8 and a control character after an escape.
    void escapedTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        const QByteArray run(40, 'x');
        QByteArray payloads = "[";
        for (int i = 0; i < 300; ++i)
            payloads += (i ? "," : "") + QByteArray("{\"payload\":\"{\\\"event\\\":\\\"order.paid\\\",\\\"n\\\":")
                        + QByteArray::number(i) + "}\",\"k\\u0065y\":\"" + run.left(i % 40) + "\\n\"}";
        payloads += "]";
        const auto row = [](const char* name, const QByteArray& text, bool readable) {
            QTest::newRow(name) << text << readable;
        };
        row("many sharing the buffer", payloads, true);
        row("one longer than the buffer's first block", "\"" + (run + "\\t").repeated(40) + "\"", true);
        row("escape at the very end", "\"abc\\n\"", true);
        row("escape then fifteen bytes", "\"\\n" + QByteArray(14, 'y') + "\"", true);
        row("escape then sixteen bytes", "\"\\n" + QByteArray(16, 'y') + "\"", true);
        row("UTF-8 after an escape", "[\"\\\"\xC3\xA9\xE2\x82\xAC" + run + "\\u00e9\xF0\x9F\x98\x80\"]", true);
        row("broken UTF-8 after an escape", "[\"\\\"" + run.left(5) + "\xC3\x28" + run + "\"]", false);
        row("control character after an escape", "[\"\\\"" + run.left(5) + "\x01" + run + "\"]", false);
        row("unclosed after an escape", "[\"\\\"" + run, false);
        row("escaped keys and duplicates", "{\"\\u0061" + run + "\":1,\"b\":2,\"a" + run + "\":[3,\"\\/\"]}", true);
    }
    void escapedTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        const std::optional<Json> expected = jsonoracle::libraryParse(text);
        QCOMPARE(expected.has_value(), readable);
        QVERIFY(jsonoracle::sameReading(cjson::parse(text), expected));
        QVERIFY(jsonoracle::documentReadsAs(text, expected));
    }

    // The records of a list mostly repeat the keys of the one before them, in order: the
    // document matches them against that one's, and must still find every repeated key.
    void recordLists_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        const auto row = [](const char* name, const QByteArray& text, bool readable) {
            QTest::newRow(name) << text << readable;
        };
        // Written with single quotes for the JSON's double ones.
        const auto q = [](const char* text) { return QByteArray(text).replace('\'', '"'); };
        row("a repeat past the keys before", q("[{'a':1,'b':2},{'a':3,'b':4,'a':5}]"), true);
        row("a repeat where the next key was expected", q("[{'a':1,'b':2,'c':3},{'a':1,'b':2,'a':9,'c':3}]"), true);
        row("repeats in the record before", q("[{'a':1,'a':2,'b':3},{'a':1,'a':2,'b':3,'b':4}]"), true);
        row("keys in another order, one repeated", q("[{'a':1,'b':2},{'b':1,'a':2,'b':3}]"), true);
        row("an escaped key before", q("[{'\\u0061':1,'b':2},{'a':1,'b':2,'a':3}]"), true);
        row("a key that starts another", q("[{'ab':1},{'abc':1,'ab':2},{'a':1,'ab':3}]"), true);
        row("nested lists of records",
            q("[{'a':1},{'a':{'a':1,'a':2}},{'a':[{'a':1},{'a':1,'a':3},{'a':4,'b':5,'a':6}]}]"), true);
        // A key written as the one expected but for one byte, then repeated: a byte missed in
        // the comparison would hide the repeat.
        const std::pair<const char*, const char*> nearKeys[] = {
            {"ab", "xb"}, {"ab", "ax"}, {"abc", "axc"}, {"four", "foXr"}, {"seven_k", "seXen_k"},
            {"medium_key", "mediXm_key"}, {"a_very_long_key_name_here", "a_very_long_Xey_name_here"},
            {"a_very_long_key_name_here", "a_very_long_key_name_herX"}};
        for (const auto& [expected, written] : nearKeys)
            QTest::newRow(qPrintable(QStringLiteral("keys %1 and %2").arg(expected, written)))
                << q(qPrintable(QStringLiteral("[{'%1':1,'%2':2},{'%2':3,'%2':4}]").arg(expected, written))) << true;
        row("blanks around keys", "[ {\"a\" : 1 , \"b\":2} , { \"a\" :3,\"b\" : 4 ,\"a\"\t:\n5} ]", true);
        row("non-ASCII keys", "[{\"\xC3\xA9\":1},{\"\xC3\xA9\":2,\"\xC3\xA9\":3}]", true);
        row("something else between records", q("[{'a':1},2,{'a':1,'a':2},'x',{'a':3}]"), true);
        row("a record cut in its key", q("[{'abc':1},{'ab"), false);
        row("a record cut after its key", q("[{'abc':1},{'abc'"), false);
        row("a key without its colon", q("[{'abc':1},{'abc'1}]"), false);
        row("an empty key", q("[{'':1,'b':2},{'':3,'':4}]"), true);
    }
    void recordLists()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        const std::optional<Json> expected = jsonoracle::libraryParse(text);
        QCOMPARE(expected.has_value(), readable);
        QVERIFY(jsonoracle::documentReadsAs(text, expected));
    }

    // One reading of whole numbers: the tree's and the document's integer() agree, and a number
    // no 64-bit integer holds is no whole number rather than a wrapped or undefined one.
    void wholeNumbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<qint64>("expected");
        const auto row = [](const char* name, const char* value, std::optional<qint64> n) {
            QTest::newRow(name) << QByteArray(value) << n.has_value() << n.value_or(0);
        };
        constexpr qint64 max = std::numeric_limits<qint64>::max(), min = std::numeric_limits<qint64>::min();
        row("integer", "42", 42);
        row("negative integer", "-7", -7);
        row("largest signed", "9223372036854775807", max);
        row("2^63 as an integer", "9223372036854775808", std::nullopt);
        row("largest unsigned", "18446744073709551615", std::nullopt);
        row("smallest signed", "-9223372036854775808", min);
        row("2^63 as a real", "9223372036854775808.0", std::nullopt);
        row("-2^63 as a real", "-9223372036854775808.0", min);
        row("largest real below 2^63", "9223372036854774784.0", qint64(9223372036854774784));
        row("4.2e85", "4.2e85", std::nullopt);
        row("-4.2e85", "-4.2e85", std::nullopt);
        row("minus zero", "-0.0", 0);
        row("fraction dropped", "1.5", 1);
        row("negative fraction dropped", "-1.5", -1);
        row("tiny real", "5e-324", 0);
        row("whole text with blanks", "\" 12 \"", 12);
        row("text past the range", "\"9223372036854775808\"", std::nullopt);
        row("text of a real", "\"1.5\"", std::nullopt);
        row("text of an overflowing real", "\"1e400\"", std::nullopt);
        row("text NaN", "\"NaN\"", std::nullopt);
        row("boolean", "true", std::nullopt);
        row("null", "null", std::nullopt);
        row("list", "[1]", std::nullopt);
    }
    void wholeNumbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, whole);
        QFETCH(qint64, expected);
        const QByteArray text = "{\"n\":" + value + "}";
        const std::optional<Json> tree = cjson::parse(text);
        const std::optional<cjson::Document> document = cjson::Document::parse(text);
        QVERIFY(tree && document);
        const std::optional<qint64> want = whole ? std::optional<qint64>(expected) : std::nullopt;
        QCOMPARE(cjson::integer(*tree, {"n"}), want);
        QCOMPARE(cjson::integer(document->root(), {"n"}), want);
        QCOMPARE(cjson::integer(*tree, {"n"}, -3), want.value_or(-3));
        QCOMPARE(cjson::integer(document->root(), {"n"}, -3), want.value_or(-3));
        // Numbers alone: the same reading without texts.
        const Json& n = tree->at("n");
        const std::optional<qint64> number = n.is_number() ? want : std::nullopt;
        QCOMPARE(cjson::wholeValue(n), number);
        QCOMPARE(cjson::wholeValue(cjson::find(document->root(), {"n"})), number);
    }

    // A number past the range cannot be written in JSON (1e400 is refused by both readers), and
    // no JSON text spells NaN or an infinity.
    void infiniteNumbersAreRefused()
    {
        for (const char* text : {"{\"n\":1e400}", "{\"n\":-1e400}", "{\"n\":NaN}", "{\"n\":Infinity}"}) {
            QVERIFY2(!cjson::parse(QByteArray(text)), text);
            QVERIFY2(!cjson::Document::parse(QByteArray(text)), text);
        }
        QVERIFY(!cjson::wholeOf(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!cjson::wholeOf(std::numeric_limits<double>::infinity()));
        QVERIFY(!cjson::wholeOf(-std::numeric_limits<double>::infinity()));
    }

    // Duplicate keys in objects large enough to be indexed: the same outcome as a small object's
    // (the last value at the first key's place), in both readers and as the library reads them.
    void duplicatesInLargeObjects_data()
    {
        QTest::addColumn<QByteArray>("text");
        const auto members = [](int count, int from = 0) {
            QByteArray out;
            for (int i = from; i < from + count; ++i)
                out += QByteArray(out.isEmpty() ? "" : ",") + "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
            return out;
        };
        const QByteArray many = members(100);
        QTest::newRow("repeat of the first key") << "{" + many + ",\"k0\":\"last\"}";
        QTest::newRow("repeat just past the index's start") << "{" + members(33) + ",\"k5\":true,\"k40\":1}";
        QTest::newRow("repeat before the index starts") << "{" + members(10) + ",\"k3\":\"x\"," + members(40, 10) + "}";
        QTest::newRow("three of a key") << "{" + many + ",\"k7\":1,\"z\":2,\"k7\":{\"a\":[3]}}";
        QTest::newRow("escaped repeat") << "{" + many + ",\"\\u006b42\":null}";
        QTest::newRow("escaped first, plain repeat") << "{\"\\u006b0\":1," + members(60, 1) + ",\"k0\":2}";
        QTest::newRow("nested large objects") << "{" + many + ",\"in\":{" + many + ",\"k1\":0},\"k1\":[]}";
        QTest::newRow("records of a list") << "[{" + many + "},{" + many + ",\"k99\":0,\"k0\":0},{" + many + "}]";
        QTest::newRow("empty key repeated") << "{" + many + ",\"\":1,\"\":2}";
    }
    void duplicatesInLargeObjects()
    {
        QFETCH(QByteArray, text);
        const std::optional<Json> expected = jsonoracle::libraryParse(text);
        QVERIFY(expected);
        QVERIFY(jsonoracle::sameReading(cjson::parse(text), expected));
        QVERIFY(jsonoracle::documentReadsAs(text, expected));
    }

    // One reply of one object with tens of thousands of distinct keys is read (the library's own
    // reader searches its keys one by one, so the two readers are compared with each other).
    void objectOfManyKeys()
    {
        QByteArray text = "{";
        constexpr int count = 80000;
        for (int i = 0; i < count; ++i)
            text += (i ? ",\"" : "\"") + QByteArray::number(i, 36) + "\":" + QByteArray::number(i);
        text += ",\"0\":\"again\"}";
        const std::optional<Json> tree = cjson::parse(text);
        QVERIFY(tree && tree->is_object());
        QCOMPARE(tree->size(), size_t(count));
        QCOMPARE(tree->begin()->get<std::string>(), std::string("again"));
        QCOMPARE(cjson::integer(*tree, {"zz"}), std::optional<qint64>(36 * 36 - 1));
        const std::optional<cjson::Document> document = cjson::Document::parse(text);
        QVERIFY(document);
        QCOMPARE(document->root().size(), size_t(count));
        QVERIFY(jsonoracle::sameTree(document->root().toJson(), *tree));
    }

    // A whole document as the service sends it, and its compact form read back.
    void seedDocument()
    {
        QFile seed(QStringLiteral(":/devserver/seed/demo.json"));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        const QByteArray text = seed.readAll();
        const std::optional<Json> read = cjson::parse(text);
        QVERIFY(read && read->is_object() && !read->empty());
        QVERIFY(jsonoracle::sameReading(read, jsonoracle::libraryParse(text)));
        const std::optional<Json> again = cjson::parse(cjson::dump(*read));
        QVERIFY(again && jsonoracle::sameTree(*again, *read));
        QVERIFY(jsonoracle::documentReadsAs(text, read));
    }
};

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_jsonreader.moc"
