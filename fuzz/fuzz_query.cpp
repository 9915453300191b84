// The request signature's canonical query: whatever the endpoint and parameters, the
// canonical form is stable, spelled in plain ASCII after the path, and is what the service
// gets back when it reads the query the client sent.
#include "core/api/QueryText.h"

#include <cstdint>

namespace {

bool plainQuery(const QString& canonical)
{
    const qsizetype q = canonical.indexOf(QLatin1Char('?'));
    if (q < 0)
        return true;
    for (qsizetype i = q + 1; i < canonical.size(); ++i) {
        const char16_t c = canonical.at(i).unicode();
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || QStringView(u"-._~!*'()%=&").contains(QChar(c));
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

// Input: the endpoint, then keys and values of extra parameters, separated by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> parts =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const QString endpoint = QString::fromUtf8(parts.first());
    QueryParams params;
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2)
        params.append({QString::fromUtf8(parts[i]), QString::fromUtf8(parts[i + 1])});

    const QString canonical = querytext::canonical(endpoint, params);
    if (!canonical.startsWith(QLatin1Char('/')) || !plainQuery(canonical))
        __builtin_trap();
    // Canonical once is canonical for good.
    if (querytext::canonical(canonical) != canonical)
        __builtin_trap();
    // The service reads the query that went on the wire; it must sign the same text.
    const QString path = querytext::pathPart(endpoint);
    const QString wire = querytext::wire(querytext::merged(endpoint, params));
    const QString received = wire.isEmpty() ? path : path + QLatin1Char('?') + wire;
    if (querytext::canonical(received) != canonical)
        __builtin_trap();
    return 0;
}
