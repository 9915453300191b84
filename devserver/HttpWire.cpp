/*
 * Parses raw HTTP/1.1 requests and multipart form bodies out of byte buffers, and names the reason
 * phrase for a reply status. takeRequest works on a connection's accumulated bytes. It answers
 * Incomplete until the head and the whole body (by Content-Length or chunked encoding) have
 * arrived, and Bad on malformed input. On Complete it fills head and body and removes exactly that
 * request's bytes, so a following pipelined request stays in the buffer. parseMultipart then
 * splits a form body at its boundary, sharing the case-insensitive header lookups with
 * takeRequest.
 */
#include "HttpWire.h"

namespace devhttp {

// Scans in order, so with repeated names the first wins; an absent header and an empty value both
// give an empty result.
QByteArray headerValue(const HeaderList& headers, QByteArrayView name)
{
    for (const auto& [key, value] : headers)
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

namespace {

// Decodes a chunked body that starts at `from`; sets `end` to the first byte after it.
Take decodeChunked(const QByteArray& buffer, qsizetype from, QByteArray& body, qsizetype& end)
{
    QByteArray out;
    qsizetype pos = from;
    for (;;) {
        // Each chunk begins with a hex size line; for "1a;ext=x\r\n" the extension is cut at the
        // semicolon and the size is 26.
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return Take::Incomplete;
        QByteArray sizeText = buffer.mid(pos, lineEnd - pos);
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        // Rejects a size line that is not hex or is negative, such as "-5", which toLongLong would
        // otherwise accept.
        if (!ok || size < 0)
            return Take::Bad;
        pos = lineEnd + 2;
        // A zero-size chunk ends the body; `end` then covers the trailers and the closing empty
        // line.
        if (size == 0) {
            // Optional trailers, then the empty line.
            if (buffer.mid(pos, 2) == "\r\n") {
                end = pos + 2;
            } else {
                const qsizetype trailersEnd = buffer.indexOf("\r\n\r\n", pos);
                if (trailersEnd < 0)
                    return Take::Incomplete;
                end = trailersEnd + 4;
            }
            body = out;
            return Take::Complete;
        }
        // Needs the chunk data plus its CRLF. Nothing is kept between calls, so a later call
        // decodes again from `from`.
        if (buffer.size() < pos + size + 2)
            return Take::Incomplete;
        out.append(buffer.constData() + pos, size);
        // Chunk data not followed by CRLF means the size line lied.
        if (buffer.mid(pos + size, 2) != "\r\n")
            return Take::Bad;
        pos += size + 2;
    }
}

// Strips one pair of surrounding quotes only when both are present; a lone quote stays.
QByteArray unquote(QByteArray v)
{
    v = v.trimmed();
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
        v = v.mid(1, v.size() - 2);
    return v;
}

// The value of `name` among the "; "-separated parameters of a header value.
std::optional<QByteArray> headerParam(const QByteArray& value, QByteArrayView name)
{
    const QList<QByteArray> pieces = value.split(';');
    // Starts at 1 because piece 0 is the main value, e.g. "multipart/form-data" before ";
    // boundary=...".
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces[i].trimmed();
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0)
            continue;
        if (name.compare(piece.left(eq).trimmed(), Qt::CaseInsensitive) == 0)
            return unquote(piece.mid(eq + 1));
    }
    return std::nullopt;
}

} // namespace

Take takeRequest(QByteArray& buffer, RequestHead& head, QByteArray& body)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return Take::Incomplete;

    // Splitting on '\n' leaves a trailing '\r' on each line; the loop below chops it and the
    // request line is trimmed.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // Requires exactly three space-separated words, as in "GET /path HTTP/1.1".
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || requestLine[1].isEmpty() ||
        !requestLine[2].startsWith("HTTP/"))
        return Take::Bad;

    RequestHead parsed;
    parsed.method = requestLine[0].toUpper();
    parsed.target = requestLine[1];
    parsed.version = requestLine[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or with one at its very start (no name), makes the whole request
        // Bad.
        if (colon <= 0)
            return Take::Bad;
        parsed.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    const qsizetype bodyStart = headEnd + 4;
    qsizetype end = bodyStart;
    QByteArray parsedBody;
    // Chunked encoding takes precedence over Content-Length; with neither, the body is empty and
    // `end` stays at bodyStart.
    if (headerValue(parsed.headers, "Transfer-Encoding").toLower().contains("chunked")) {
        const Take t = decodeChunked(buffer, bodyStart, parsedBody, end);
        if (t != Take::Complete)
            return t;
    } else if (const QByteArray lengthText = headerValue(parsed.headers, "Content-Length"); !lengthText.isEmpty()) {
        bool ok = false;
        const qlonglong length = lengthText.toLongLong(&ok);
        if (!ok || length < 0)
            return Take::Bad;
        // For headEnd 100 and Content-Length 10, the body spans bytes 104..113, so 114 bytes must
        // be buffered.
        if (buffer.size() < bodyStart + length)
            return Take::Incomplete;
        parsedBody = buffer.mid(bodyStart, length);
        end = bodyStart + length;
    }

    // The outputs and the buffer change only on Complete, so an Incomplete or Bad call leaves them
    // as they were.
    head = std::move(parsed);
    body = std::move(parsedBody);
    buffer.remove(0, end);
    return Take::Complete;
}

std::optional<QList<Part>> parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const auto boundary = headerParam(contentType, "boundary");
    if (!boundary || boundary->isEmpty())
        return std::nullopt;

    // Bytes before the first delimiter are preamble and are skipped.
    const QByteArray delimiter = "--" + *boundary;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    QList<Part> parts;
    for (;;) {
        pos += delimiter.size();
        // "--" right after a delimiter closes the body; the parts found so far are returned,
        // possibly none.
        if (body.mid(pos, 2) == "--")
            return parts; // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            return std::nullopt;
        // The CRLF before the next delimiter belongs to the delimiter, so it is excluded from the
        // part's bytes.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            return std::nullopt;

        HeaderList headers;
        for (const QByteArray& line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon > 0)
                headers.append({l.left(colon).trimmed(), l.mid(colon + 1).trimmed()});
        }
        const QByteArray disposition = headerValue(headers, "Content-Disposition");
        Part part;
        part.name = headerParam(disposition, "name").value_or(QByteArray());
        // A present filename parameter marks a file part even when its value is empty.
        if (const auto fileName = headerParam(disposition, "filename")) {
            part.isFile = true;
            part.fileName = *fileName;
        }
        part.contentType = headerValue(headers, "Content-Type");
        part.bytes = body.mid(headEnd + 4, next - (headEnd + 4));
        parts.append(part);
        // Moves past the CRLF to the delimiter itself, which the next loop pass then skips.
        pos = next + 2;
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Any status not listed gets the generic phrase "Status".
    default: return "Status";
    }
}

} // namespace devhttp
