/*
 * Builds the text a request signature covers and its HMAC. parseQuery splits the raw query and
 * form-decodes it, and canonicalPath merges repeated keys, sorts the keys and re-encodes them with
 * encodeUnreserved. signedText joins the method, the canonical path, the timestamp, the nonce and
 * the body's SHA-256 hex with newlines, and sign keys an HMAC-SHA-256 over that text with the
 * token. None of the functions keeps state; a signature comes from canonicalPath, then signedText,
 * then sign.
 */
#include "RequestSignature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <algorithm>

namespace devsig {

QString decodeComponent(QByteArrayView raw)
{
    QByteArray bytes = raw.toByteArray();
    // Plus signs become spaces before percent-decoding, so a literal plus sent as %2B survives:
    // "a+b%2B" decodes to "a b+".
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

QList<QPair<QString, QString>> parseQuery(QByteArrayView rawQuery)
{
    QList<QPair<QString, QString>> out;
    for (const QByteArray& piece : rawQuery.toByteArray().split('&')) {
        if (piece.isEmpty())
            continue;
        // Only the first '=' splits, so "k=a=b" gives key "k" and value "a=b".
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0)
            out.append({decodeComponent(piece), QString()});
        else
            out.append({decodeComponent(QByteArrayView(piece).first(eq)),
                decodeComponent(QByteArrayView(piece).sliced(eq + 1))});
    }
    return out;
}

QByteArray encodeUnreserved(const QString& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Each byte becomes at most three characters (%XX), so this reserve covers the worst case.
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // The unsigned value keeps bytes above 0x7F in range: c >> 4 and c & 0xF each land in
        // 0..15 for the hex table.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
        if (unreserved) {
            out.append(char(c));
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xF]);
        }
    }
    return out;
}

QByteArray canonicalPath(const QByteArray& decodedPath, QByteArrayView rawQuery)
{
    QByteArray path = decodedPath;
    // "users" and "/users" canonicalize to the same path.
    if (!path.startsWith('/'))
        path.prepend('/');

    QList<QPair<QString, QString>> params;
    for (const auto& [key, value] : parseQuery(rawQuery)) {
        // A repeated key keeps the position of its first occurrence but takes the later value, so
        // "b=1&a=2&b=3" yields b=3, a=2 before sorting.
        auto it = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.first == key; });
        if (it != params.end())
            it->second = value;
        else
            params.append({key, value});
    }
    // When every piece is empty, as in "&&", the result has no '?' at all.
    if (params.isEmpty())
        return path;

    // Code-unit order, spelled out rather than trusting any locale-aware comparison.
    std::sort(params.begin(), params.end(), [](const auto& a, const auto& b) {
        // Raw UTF-16 units order upper case before lower case: "B" (0x42) sorts before "a" (0x61).
        // Keys are unique after the merge, so ties never arise.
        const auto* pa = a.first.utf16();
        const auto* pb = b.first.utf16();
        return std::lexicographical_compare(pa, pa + a.first.size(), pb, pb + b.first.size());
    });
    QByteArrayList entries;
    for (const auto& [key, value] : params)
        entries.append(encodeUnreserved(key) + '=' + encodeUnreserved(value));
    return path + '?' + entries.join('&');
}

QByteArray signedText(const QByteArray& method, const QByteArray& canonical, const QByteArray& timestamp,
    const QByteArray& nonce, const QByteArray& body)
{
    const QByteArray bodyHash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    // Only the method is upper-cased, so "get" and "GET" sign alike; an empty body still
    // contributes the SHA-256 of zero bytes.
    return method.toUpper() + '\n' + canonical + '\n' + timestamp + '\n' + nonce + '\n' + bodyHash;
}

QByteArray sign(const QByteArray& token, const QByteArray& text)
{
    return QMessageAuthenticationCode::hash(text, token, QCryptographicHash::Sha256).toHex();
}

} // namespace devsig
