#include "core/api/ReplyParser.h"

#include <QStringDecoder>

namespace {
thread_local QByteArrayView t_replyText;

// Sets the text the converter may read for as long as it runs.
class ReplyTextScope {
public:
    explicit ReplyTextScope(QByteArrayView text) : _previous(t_replyText) { t_replyText = text; }
    ~ReplyTextScope() { t_replyText = _previous; }
    ReplyTextScope(const ReplyTextScope&) = delete;
    ReplyTextScope& operator=(const ReplyTextScope&) = delete;

private:
    QByteArrayView _previous;
};

QByteArray headerValue(const HeaderList& headers, const QByteArray& name)
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// Decodes by the reply's charset; JSON defaults to UTF-8, anything else to Latin-1.
std::optional<QByteArray> bodyAsUtf8(const RawReply& reply)
{
    const QByteArray contentType = headerValue(reply.headers, "content-type").toLower();
    QByteArray charset;
    for (QByteArray part : contentType.split(';')) {
        part = part.trimmed();
        if (part.startsWith("charset=")) {
            charset = part.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (charset.isEmpty())
        charset = contentType.contains("application/json") ? QByteArray("utf-8") : QByteArray("iso-8859-1");
    // Well-formed UTF-8 decodes to itself: a long reply is not converted twice. (The decoder
    // drops a leading mark, so a body with one takes the long way.)
    if ((charset == "utf-8" || charset == "utf8") && !reply.body.startsWith("\xEF\xBB\xBF") && reply.body.isValidUtf8())
        return reply.body;
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    const QString text = decoder.decode(reply.body);
    if (decoder.hasError())
        return std::nullopt;
    return text.toUtf8();
}
}  // namespace

QByteArrayView replyTextBeingRead() { return t_replyText; }

namespace {
std::optional<QString> tokenOf(const Json& additional)
{
    const Json* token = cjson::find(additional, {"token_refreshed"});
    if (token && token->is_string())
        return QString::fromStdString(token->get<std::string>());
    return std::nullopt;
}
std::optional<QString> tokenOf(cjson::View additional)
{
    const cjson::View token = cjson::find(additional, {"token_refreshed"});
    if (token.is_string())
        return token.qtext();
    return std::nullopt;
}

// The steps every reply takes: its charset, `parse` reading the text (nothing when it is not
// JSON), `root` giving the top value, `envelope` the response from it.
template <typename Parse, typename Root, typename Envelope>
ParsedReply parseWith(const RawReply& reply, Parse parse, Root root, Envelope envelope)
{
    ParsedReply parsed;
    // A token in the header counts whatever the body turns out to be.
    parsed.refreshedToken = QString::fromUtf8(headerValue(reply.headers, "x-refreshed-token"));

    const auto unreadable = [&] {
        parsed.response = ApiResponse::error(reply.status >= 200 && reply.status <= 299
                                                 ? QStringLiteral("Failed to parse server response")
                                                 : QStringLiteral("Server error (HTTP %1)").arg(reply.status));
        return parsed;
    };
    const auto utf8 = bodyAsUtf8(reply);
    if (!utf8)
        return unreadable();
    auto json = parse(*utf8);
    if (!json)
        return unreadable();
    auto&& top = root(*json);
    if (!top.is_object()) {
        parsed.response = ApiResponse::error(QStringLiteral("Unexpected server response format"));
        return parsed;
    }

    try {
        if (parsed.refreshedToken.isEmpty()) {
            const auto additional = cjson::find(top, {"additional"});
            if (additional && additional->is_object())
                if (const auto token = tokenOf(*additional))
                    parsed.refreshedToken = *token;
        }
        const ReplyTextScope text(*utf8);
        parsed.response = envelope(std::move(top));
        parsed.endsSession = reply.status == 401 || parsed.response.reaction == 9;
        // A 401 means the session is already gone: whatever the body claims, nothing was done.
        if (reply.status == 401 && parsed.response.success())
            parsed.response.reaction = 2;
        return parsed;
    } catch (const std::exception&) {
        return unreadable();
    }
}
}  // namespace

ParsedReply parseReply(const RawReply& reply, const Converter& fromJson)
{
    return parseWith(
        reply, [](const QByteArray& utf8) { return cjson::parse(utf8); }, [](Json& json) -> Json& { return json; },
        [&fromJson](Json&& json) { return ApiResponse::fromJson(std::move(json), fromJson); });
}

ParsedReply parseReply(const RawReply& reply, const ViewReader& read)
{
    return parseWith(
        reply, [](const QByteArray& utf8) { return cjson::Document::parse(utf8); },
        [](const cjson::Document& document) { return document.root(); },
        [&read](cjson::View root) { return ApiResponse::fromView(root, read); });
}
