// Feeds arbitrary replies (status, content type, body) through the reply handling and the
// JSON readers: nothing may crash, hang or throw out of them, and the one-pass reader and the
// document reader must read every body exactly as the JSON library's parser does (the document
// also through every accessor).
#include "core/api/ReplyParser.h"
#include "core/json/Json.h"
#include "tests/support/JsonOracle.h"

#include <QCoreApplication>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_reply";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    if (size < 2)
        return 0;
    static const QByteArray types[] = {"application/json", "application/json; charset=utf-8", "text/html",
                                       "application/json; charset=iso-8859-1", "text/plain; charset=utf-16"};
    const int status = 100 + data[0] * 2;
    const QByteArray& type = types[data[1] % 5];
    const QByteArray body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const RawReply reply{status, {{"Content-Type", type}}, body};
    const ApiResponse plain = parseReply(reply, Converter()).response;
    const ApiResponse converted = parseReply(reply, cjson::unwrapObjectOrEmpty).response;
    if (plain.success() != (plain.reaction == 1) || converted.success() != (converted.reaction == 1))
        __builtin_trap();
    // Read as a document, the reply means the same as read as a tree.
    const ParsedReply inPlace = parseReply(reply, ViewReader([](cjson::View data) { (void)cjson::dump(data); }));
    const ParsedReply asTree = parseReply(reply, Converter());
    if (inPlace.response.reaction != asTree.response.reaction || inPlace.response.message != asTree.response.message
        || inPlace.response.data.has_value() != asTree.response.data.has_value()
        || inPlace.refreshedToken != asTree.refreshedToken || inPlace.endsSession != asTree.endsSession)
        __builtin_trap();
    const std::optional<Json> read = cjson::parse(body);
    if (!jsonoracle::sameReading(read, jsonoracle::libraryParse(jsonoracle::withHalvesReplaced(body))))
        __builtin_trap();
    if (!jsonoracle::documentReadsAs(body, read))
        __builtin_trap();
    if (const auto& json = read) {
        const Json inner = cjson::unwrapData(*json);
        (void)cjson::str(inner, {"name", "title"});
        (void)cjson::integer(inner, {"id", "uid"});
        (void)cjson::boolean(inner, {"is_read"});
        (void)cjson::list(inner, {"data"}, true);
        (void)cjson::dump(inner);
    }
    // In a reply that reads, where the text of each element of data.data is found, it reads as
    // that element (the locator is only asked about replies that have been read).
    std::optional<std::vector<QByteArrayView>> texts;
    if (read)
        texts = cjson::elementTexts(body, {"data", "data"});
    if (texts) {
        const auto outer = read->is_object() ? read->find("data") : Json::const_iterator();
        if (!read->is_object() || outer == read->end() || !outer->is_object())
            __builtin_trap();
        const auto list = outer->find("data");
        if (list == outer->end() || !list->is_array() || list->size() != texts->size())
            __builtin_trap();
        for (size_t i = 0; i < texts->size(); ++i) {
            const std::optional<Json> element = cjson::parse((*texts)[i]);
            if (!element || *element != (*list)[i])
                __builtin_trap();
        }
    }
    return 0;
}
