#pragma once
// Just enough HTTP/1.1 for the client and the tests: request heads, Content-Length and
// chunked bodies, multipart forms, status lines.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <optional>

namespace devhttp {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

QByteArray headerValue(const HeaderList& headers, QByteArrayView nameCaseInsensitive);

struct RequestHead {
    QByteArray method;
    QByteArray target;
    QByteArray version;
    HeaderList headers;
};

enum class Take { Incomplete, Complete, Bad };
// Takes one complete request off the front of `buffer`; leaves the buffer alone unless Complete.
Take takeRequest(QByteArray& buffer, RequestHead& head, QByteArray& body);

struct Part {
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray bytes;
    bool isFile = false;
};
// The parts of a multipart/form-data body; nothing when the content type or body do not parse.
std::optional<QList<Part>> parseMultipart(const QByteArray& contentType, const QByteArray& body);

QByteArray reasonPhrase(int status);

} // namespace devhttp
