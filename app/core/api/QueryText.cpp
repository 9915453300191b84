/*
 * Parses, merges and spells query parameters. merged collects the endpoint's own query and the
 * caller's parameters into one list with unique keys. wire writes that list in form encoding, and
 * canonical sorts it and percent-encodes it for signing.
 */
#include "core/api/QueryText.h"

#include <QByteArray>
#include <QUrl>
#include <algorithm>

namespace {

QString decodeQueryComponent(QString s)
{
    // The plus becomes a blank before percent-decoding, so an encoded "%2B" still decodes to a
    // literal "+".
    s.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(s.toUtf8());
}

// A parameter without a name is dropped: its value cannot be read back, and written on the
// wire with an empty value it is no text at all, so the service would not sign what we sign.
void setParam(QueryParams& params, const QString& key, const QString& value)
{
    if (key.isEmpty())
        return;
    // A repeated key keeps its first position and takes the later value.
    for (auto& p : params) {
        if (p.first == key) {
            p.second = value;
            return;
        }
    }
    params.append({key, value});
}

QByteArray wireEncode(const QString& s)
{
    QByteArray e = QUrl::toPercentEncoding(s, " ");
    // For example, "a b&c" encodes as "a+b%26c".
    e.replace(' ', '+');
    return e;
}

}  // namespace

namespace querytext {

QString pathPart(const QString& endpoint)
{
    qsizetype end = endpoint.size();
    // Cuts at whichever of "?" or "#" comes first; for example, "x#y?z" gives "/x".
    for (QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype i = endpoint.indexOf(stop);
        if (i >= 0 && i < end)
            end = i;
    }
    QString path = endpoint.left(end);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return path;
}

QueryParams merged(const QString& endpoint, const QueryParams& queryParams)
{
    QueryParams params;
    const qsizetype q = endpoint.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        QString query = endpoint.mid(q + 1);
        const qsizetype hash = query.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            query.truncate(hash);
        // Empty pairs from "&&" are skipped. Both "a" and "a=" give the key a with an empty value.
        for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString key = decodeQueryComponent(eq < 0 ? pair : pair.left(eq));
            const QString value = eq < 0 ? QString() : decodeQueryComponent(pair.mid(eq + 1));
            setParam(params, key, value);
        }
    }
    // Added after the endpoint's own pairs, so a caller's value replaces one of the same name.
    for (const auto& p : queryParams)
        setParam(params, p.first, p.second);
    return params;
}

QString wire(const QueryParams& params)
{
    QByteArray out;
    for (const auto& p : params) {
        if (!out.isEmpty())
            out += '&';
        out += wireEncode(p.first);
        if (!p.second.isEmpty())
            out += '=' + wireEncode(p.second);
    }
    return QString::fromLatin1(out);
}

QString canonical(const QString& endpoint, const QueryParams& queryParams)
{
    const QString path = pathPart(endpoint);
    QueryParams params = merged(endpoint, queryParams);
    if (params.isEmpty())
        return path;
    // Keys are unique after merged, so the sort's lack of stability changes nothing.
    std::sort(params.begin(), params.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QByteArray out;
    for (const auto& p : params) {
        if (!out.isEmpty())
            out += '&';
        // Unlike wire, an empty value still writes "key=", and a blank becomes "%20" rather than
        // "+".
        out += QUrl::toPercentEncoding(p.first, "!*'()") + '=' + QUrl::toPercentEncoding(p.second, "!*'()");
    }
    return path + QLatin1Char('?') + QString::fromLatin1(out);
}

}  // namespace querytext
