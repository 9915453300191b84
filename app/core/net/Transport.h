#pragma once
// What the application asks of the network, in Qt Core types only. Qt Network and what it
// brings with it (TLS, Kerberos, proxy discovery) load with the network module, after the
// first frame or at the first exchange, never with the application library.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace net {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// How an exchange failed: Qt Network's own codes (the module checks that they match).
enum Error : int {
    noError = 0,
    connectionRefused = 1,
    remoteHostClosed = 2,
    hostNotFound = 3,
    operationCanceled = 5,
    sslHandshakeFailed = 6,
    temporaryNetworkFailure = 7,
    networkSessionFailed = 8,
    unknownNetwork = 99,
    proxyConnectionRefused = 101,
    proxyNotFound = 103,
    proxyAuthenticationRequired = 105,
    contentAccessDenied = 201,
    protocolInvalidOperation = 302,
    protocolFailure = 399,
    internalServerError = 401,
};

// One part of a multipart/form-data body.
struct FormPart {
    QString disposition;
    QString contentType;  // none when empty
    QByteArray body;
};

struct Request {
    QByteArray method = "GET";  // GET, POST or another verb
    QUrl url;
    Headers headers;
    QByteArray body;
    QList<FormPart> form;  // a multipart/form-data body instead of `body` when not empty
    // Redirects are either handed back as the reply, or offered to the caller, who allows
    // each one or aborts.
    bool askBeforeRedirect = false;
    int maxRedirects = 0;        // 0: the network's own limit
    int transferTimeoutMs = 0;   // 0: none
};

// One exchange under way. Its events run on the thread that sent it; deleting it ends it
// without another event.
class Exchange {
public:
    struct Events {
        std::function<void()> head;  // the reply's head (or a newer one) arrived
        std::function<void()> data;  // body bytes are there to read
        std::function<void(qint64 received, qint64 total)> progress;
        std::function<void(const QUrl& target)> redirect;  // answer with allowRedirect() or abort()
        std::function<void()> finished;
    };
    virtual ~Exchange() = default;
    virtual void abort() = 0;
    virtual void allowRedirect() = 0;
    virtual bool isFinished() const = 0;
    virtual bool isOpen() const = 0;
    virtual QByteArray readAll() = 0;
    // The HTTP status, none before a head arrived or when there was none.
    virtual std::optional<int> status() const = 0;
    virtual bool hasRedirectTarget() const = 0;
    virtual std::optional<qint64> contentLength() const = 0;
    virtual Headers headers() const = 0;
    virtual int error() const = 0;
    virtual QString errorString() const = 0;
};

// A pool of connections: exchanges of one session share them.
class Session {
public:
    virtual ~Session() = default;
    virtual std::unique_ptr<Exchange> send(const Request& request, Exchange::Events events) = 0;
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual std::unique_ptr<Session> session() = 0;
    // Whether `host` names this machine: "localhost" or a loopback address.
    virtual bool isLoopbackHost(const QString& host) const = 0;
    // Readies the TLS back-end; any thread.
    virtual void warmUp() = 0;
};

// The network module's transport, loaded on first use from any thread (a second caller waits
// for the first). When the module cannot be loaded, every exchange fails with the reason.
Transport& transport();
// Loads the module and readies TLS on a pool thread, so the first exchange does not wait.
void warmUpInBackground();

}  // namespace net

// The one symbol the module exports.
extern "C" {
using NetTransportEntry = net::Transport* (*)();
}
#define CORVANI_NET_ENTRY "corvani_net_transport"
