#pragma once
// The service's own reading of the V2 request signature, worked out from the request exactly
// as it arrived (not from anything the client reports about itself).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace devsig {

// A query component as a form decoder reads it: "+" is a space, then %XX from UTF-8.
QString decodeComponent(QByteArrayView raw);
// The query's parameters in wire order, decoded; empty pieces ("a=1&&b=2") are skipped and a
// piece without "=" has an empty value.
QList<QPair<QString, QString>> parseQuery(QByteArrayView rawQuery);
// RFC 2396 unreserved characters (letters, digits, - _ . ! ~ * ' ( )) stay, everything else
// is %XX of its UTF-8 bytes with upper-case hex digits.
QByteArray encodeUnreserved(const QString& text);
// path[?key=value&...] with the keys in UTF-16 code-unit order; a repeated key keeps its last
// value. `decodedPath` is the path with its percent-encoding undone.
QByteArray canonicalPath(const QByteArray& decodedPath, QByteArrayView rawQuery);
// method\ncanonical\ntimestamp\nnonce\nsha256hex(body)
QByteArray signedText(const QByteArray& method, const QByteArray& canonical, const QByteArray& timestamp,
    const QByteArray& nonce, const QByteArray& body);
// HMAC-SHA-256 keyed with the token, lower-case hex.
QByteArray sign(const QByteArray& token, const QByteArray& text);

} // namespace devsig
