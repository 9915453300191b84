// The texts of a list's elements as they stand in a reply: each must read back as the element
// the reader built, and no text is offered where the path is not found for certain.
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/json/RecordTexts.h"
#include "core/json/SearchText.h"
#include "core/json/SharedJson.h"
#include "support/JsonOracle.h"

#include <QtTest>

class TestJsonTexts : public QObject
{
    Q_OBJECT

private slots:
    void elementTexts_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<QByteArray>>("texts");  // empty with `found` false: none offered
        QTest::addColumn<bool>("found");
        using L = QList<QByteArray>;
        QTest::newRow("compact") << QByteArray(R"({"data":{"data":[{"a":1},{"b":[2,3]}]}})")
                                 << L{R"({"a":1})", R"({"b":[2,3]})"} << true;
        QTest::newRow("spaced, scalars kept") << QByteArray("{ \"data\" : { \"total\": 2, \"data\" : [ 1 ,\t\"x\" , {\"k\" : null} ] } }")
                                              << L{"1", "\"x\"", "{\"k\" : null}"} << true;
        // {"data":{"data":[{"t":"a]}\"[{"},{"u":"\\"}]}} : brackets, a quote and a backslash inside texts
        QTest::newRow("brackets and quotes inside texts")
            << QByteArray("{\"data\":{\"data\":[{\"t\":\"a]}\\\"[{\"},{\"u\":\"\\\\\"}]}}")
            << L{"{\"t\":\"a]}\\\"[{\"}", "{\"u\":\"\\\\\"}"} << true;
        QTest::newRow("the last of duplicate keys")
            << QByteArray(R"({"data":{"data":[1]},"data":{"data":[2,3],"data":[4]}})") << L{"4"} << true;
        QTest::newRow("an earlier key inside a value") << QByteArray(R"({"x":{"data":[9]},"data":{"data":[5]}})") << L{"5"}
                                                       << true;
        QTest::newRow("with the UTF-8 mark") << QByteArray("\xEF\xBB\xBF{\"data\":{\"data\":[1]}}") << L{"1"} << true;
        QTest::newRow("empty list") << QByteArray(R"({"data":{"data":[ ]}})") << L{} << true;
        QTest::newRow("NUL after the text") << QByteArray("{\"data\":{\"data\":[7]}}\0[", 23) << L{"7"} << true;
        QTest::newRow("escaped key could be the one") << QByteArray(R"({"data":{"d\u0061ta":[1],"data":[2]}})") << L{}
                                                      << false;
        QTest::newRow("no list there") << QByteArray(R"({"data":{"data":{"a":1}}})") << L{} << false;
        QTest::newRow("no inner key") << QByteArray(R"({"data":{"items":[1]}})") << L{} << false;
        QTest::newRow("data is a list") << QByteArray(R"({"data":[{"data":[1]}]})") << L{} << false;
        QTest::newRow("top is a list") << QByteArray(R"([{"data":{"data":[1]}}])") << L{} << false;
    }

    void elementTexts()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QList<QByteArray>, texts);
        QFETCH(bool, found);
        const std::optional<Json> tree = cjson::parse(reply);
        QVERIFY(tree);
        const auto read = cjson::elementTexts(reply, {"data", "data"});
        QCOMPARE(read.has_value(), found);
        if (!read)
            return;
        QList<QByteArray> got;
        for (QByteArrayView text : *read)
            got << text.toByteArray();
        QCOMPARE(got, texts);
        // Each text reads as the element the reader kept.
        const Json& list = (*tree)["data"]["data"];
        QCOMPARE(list.size(), read->size());
        for (size_t i = 0; i < read->size(); ++i)
            QCOMPARE(cjson::parse((*read)[i]), std::optional<Json>(list[i]));
    }

    // A record kept as its row's bytes in the reply reads as that row's tree when asked; a
    // change to one copy leaves the others as received.
    void sharedRowText()
    {
        const QByteArray reply = R"({"data":[{"uid":"w1","title":"Réunion","n":18446744073709551615,"n":2,"flow":{"a":[1,2.5]}},{"uid":"w2"}]})";
        const std::optional<cjson::Document> doc = cjson::Document::parse(reply);
        QVERIFY(doc);
        const cjson::View row = *doc->root().member("data").begin();
        const cjson::SharedJson kept = cjson::SharedJson::fromText(row.source().toByteArray());
        cjson::SharedJson copy = kept;
        const Json expected = (*cjson::parse(reply))["data"][0];
        QCOMPARE(kept.get(), expected);
        QCOMPARE(copy.get()["n"], Json(2));
        copy.edit()["title"] = "Changed";
        QCOMPARE(kept.get(), expected);
        QCOMPARE(cjson::str(copy.get(), {"title"}), QStringLiteral("Changed"));
        // A fresh copy edited before it was ever read.
        cjson::SharedJson unread = cjson::SharedJson::fromText(row.source().toByteArray());
        cjson::SharedJson other = unread;
        other.edit()["uid"] = "w9";
        QCOMPARE(cjson::str(unread.get(), {"uid"}), QStringLiteral("w1"));
        QVERIFY(cjson::SharedJson::fromText("{\"broken\"").get().is_null());
        QVERIFY(cjson::SharedJson().get().is_null());
    }

    // Texts are read sixteen (or eight) bytes at a time: a byte that ends or breaks a text must
    // be seen at every place in such a block, and both readers still read as the library does.
    void bytesAtEveryPlaceOfABlock()
    {
        const QList<QByteArray> marks = {"\\\"", "\\\\", "\\u00e9", "\xC3\xA9", "\xF0\x9F\x98\x80", "\x7F", "~",
                                         QByteArray(1, '\x1F'), QByteArray(1, '\0'), "\x80", "\xC3", "\"", "\\"};
        for (int before = 0; before <= 33; ++before) {
            for (const QByteArray& mark : marks) {
                for (int after : {0, 1, 8, 9}) {
                    const QByteArray text = "[\"" + QByteArray(before, 'a') + mark + QByteArray(after, 'b') + "\",1]";
                    const std::optional<Json> expected = jsonoracle::libraryParse(text);
                    QVERIFY2(jsonoracle::sameReading(cjson::parse(text), expected), text.toHex().constData());
                    QVERIFY2(jsonoracle::documentReadsAs(text, expected), text.toHex().constData());
                }
            }
        }
    }

    // A record's fields read through its shared block read as toText() reads each value: texts
    // with every kind of character at every place of the block's fast runs, numbers of every
    // kind, and values that are not texts; a null or missing value is nothing.
    void recordTextsReadAsToText()
    {
        static constexpr std::string_view names[]{"t", "u", "n", "m", "missing"};
        const QList<QByteArray> marks = {"\\\"", "\\u00e9", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                         "\\u0000", "\xEF\xBB\xBF", "\x7F", "~"};
        const QList<QByteArray> others = {"0", "-1", "18446744073709551615", "-9223372036854775808", "2.5", "true",
                                          "null", "[1,\"x\"]", "{\"x\":1}", "\"\""};
        for (int before = 0; before <= 17; ++before) {
            for (const QByteArray& mark : marks) {
                const QByteArray text = "\"" + QByteArray(before, 'a') + mark + QByteArray(before % 5, 'b') + "\"";
                for (const QByteArray& other : others) {
                    const QByteArray record = "{\"t\":" + text + ",\"u\":" + text + ",\"n\":" + other + ",\"m\":" + other
                                              + ",\"t\":\"the last\"}";
                    const std::optional<cjson::Document> document = cjson::Document::parse(record);
                    QVERIFY2(document, record.constData());
                    const auto values = cjson::membersOf<names>(document->root());
                    cjson::RecordTexts texts(values);
                    for (size_t k = 0; k < values.size(); ++k) {
                        const cjson::View value = document->root().member(names[k]);
                        QVERIFY2(bool(values[k]) == bool(value) && cjson::dump(values[k]) == cjson::dump(value),
                                 record.constData());
                        const std::optional<QString> read = texts.optional(values[k]);
                        QCOMPARE(read.has_value(), value && !value.is_null());
                        if (read)
                            QVERIFY2(*read == cjson::toText(value) && read->isNull() == cjson::toText(value).isNull(),
                                     record.constData());
                    }
                }
            }
        }
    }

    // A text joined in a record's block from the text it wrote last and further parts reads as
    // their texts one after another (a part value as strText() reads it), with room to spare, with
    // the room short, and when another text was written after the first; the texts around it keep
    // theirs.
    void joinedTextsReadAsTheirParts()
    {
        static constexpr std::string_view names[]{"a", "b", "c"};
        const QList<QByteArray> values = {"\"Asha\"", "\"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80\"", "\"\\u00e9\"", "\"\xEF\xBB\xBFx\"",
                                          "919845012399", "-7", "2.5", "true", "null", "[1]", "{\"x\":1}"};
        const auto asText = [](cjson::View v) { return cjson::readsAsText(v) ? cjson::toText(v) : QString(); };
        for (const QByteArray& first : values) {
            for (const QByteArray& part : values) {
                const QByteArray record = "{\"a\":" + first + ",\"b\":" + part + ",\"c\":\"after\"}";
                const std::optional<cjson::Document> document = cjson::Document::parse(record);
                QVERIFY2(document, record.constData());
                const auto v = cjson::membersOf<names>(document->root());
                const QString expected = asText(v[0]) + QStringLiteral(" (") + asText(v[1]) + u')';
                for (const int extra : {2, 0}) {
                    for (const bool between : {false, true}) {
                        // Room for the first two, and for the text written between when there is one.
                        const std::array<cjson::View, 2> two{v[0], v[1]};
                        cjson::RecordTexts texts = between ? cjson::RecordTexts(v, cjson::RecordTexts::LeadingMark::dropped, extra)
                                                           : cjson::RecordTexts(two, cjson::RecordTexts::LeadingMark::dropped, extra);
                        QString name = cjson::strText(texts, v[0]);
                        const QString after = between ? cjson::strText(texts, v[2]) : QString();
                        const QString joined = texts.joined(std::move(name), u" (", v[1], u")");
                        const QString last = cjson::strText(texts, v[2]);
                        QVERIFY2(joined == expected, (record + " extra " + QByteArray::number(extra)).constData());
                        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(joined.utf16())), expected);  // ends in its own end mark
                        QCOMPARE(last, QStringLiteral("after"));
                        if (between)
                            QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(after.utf16())), QStringLiteral("after"));
                    }
                }
            }
        }
    }

    // Repeated keys are found however many keys an object has (more than the marks a reader
    // keeps per object), with the last value at the first key's place.
    void repeatedKeysAmongMany()
    {
        for (const int keys : {3, 64, 70, 200}) {
            QByteArray text = "{";
            for (int i = 0; i < keys; ++i)
                text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
            for (int i = 0; i < keys; i += 7)
                text += "\"k" + QByteArray::number(i) + "\":\"again\",";
            text += "\"\":0,\"\":1}";
            const std::optional<Json> expected = jsonoracle::libraryParse(text);
            QVERIFY(expected);
            QVERIFY(jsonoracle::sameReading(cjson::parse(text), expected));
            QVERIFY(jsonoracle::documentReadsAs(text, expected));
        }
    }

    // A search text is lowered once, when first searched; a copy taken before keeps its own.
    void searchTextLoweredWhenSearched()
    {
        const cjson::SearchText text(QStringLiteral("Grüße ÉTÉ Sale"));
        const cjson::SearchText copy = text;
        QVERIFY(text.contains(QStringLiteral("grüße été")));
        QVERIFY(!text.contains(QStringLiteral("Sale")));
        QCOMPARE(text.lowered(), QStringLiteral("grüße été sale"));
        QCOMPARE(copy.lowered(), QStringLiteral("grüße été sale"));
        QVERIFY(!cjson::SearchText().contains(QStringLiteral("a")));
    }
};

QTEST_GUILESS_MAIN(TestJsonTexts)
#include "tst_jsontexts.moc"
