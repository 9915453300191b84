/*
 * Accepts a URL only when it is valid, has a host, and is either https or http to a host the
 * transport reports as loopback.
 */
#include "core/api/SecureUrl.h"

#include "core/net/Transport.h"

bool isLoopbackHost(const QString& host) { return net::transport().isLoopbackHost(host); }

bool isSecureOrLoopback(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()));
}
