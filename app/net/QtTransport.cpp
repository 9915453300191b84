// The network module: Qt Network behind the application's transport.
#include "core/net/Transport.h"

#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace {

// These checks make each net error code equal to its QNetworkReply counterpart, so error() can
// hand back the reply's code as a plain int and callers can compare it with the net constants; the
// build stops if the two enums ever disagree.
static_assert(int(net::connectionRefused) == int(QNetworkReply::ConnectionRefusedError));
static_assert(int(net::remoteHostClosed) == int(QNetworkReply::RemoteHostClosedError));
static_assert(int(net::hostNotFound) == int(QNetworkReply::HostNotFoundError));
static_assert(int(net::operationCanceled) == int(QNetworkReply::OperationCanceledError));
static_assert(int(net::sslHandshakeFailed) == int(QNetworkReply::SslHandshakeFailedError));
static_assert(int(net::temporaryNetworkFailure) == int(QNetworkReply::TemporaryNetworkFailureError));
static_assert(int(net::networkSessionFailed) == int(QNetworkReply::NetworkSessionFailedError));
static_assert(int(net::unknownNetwork) == int(QNetworkReply::UnknownNetworkError));
static_assert(int(net::proxyConnectionRefused) == int(QNetworkReply::ProxyConnectionRefusedError));
static_assert(int(net::proxyNotFound) == int(QNetworkReply::ProxyNotFoundError));
static_assert(int(net::proxyAuthenticationRequired) == int(QNetworkReply::ProxyAuthenticationRequiredError));
static_assert(int(net::contentAccessDenied) == int(QNetworkReply::ContentAccessDenied));
static_assert(int(net::protocolInvalidOperation) == int(QNetworkReply::ProtocolInvalidOperationError));
static_assert(int(net::protocolFailure) == int(QNetworkReply::ProtocolFailure));
static_assert(int(net::internalServerError) == int(QNetworkReply::InternalServerError));

// Wraps one reply. Each handler is moved into a connection whose context object is the reply
// itself, so the handlers go when the reply is deleted or disconnected.
class QtExchange final : public net::Exchange {
public:
    QtExchange(QNetworkReply* reply, Events events) : m_reply(reply)
    {
        // Each event is read from the exchange as it fires: the handler may delete the exchange,
        // and nothing of it is touched after the handler returns.
        auto* r = reply;
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [h = std::move(events.head)] { if (h) h(); });
        QObject::connect(r, &QNetworkReply::readyRead, r, [h = std::move(events.data)] { if (h) h(); });
        QObject::connect(r, &QNetworkReply::downloadProgress, r,
                         [h = std::move(events.progress)](qint64 received, qint64 total) { if (h) h(received, total); });
        QObject::connect(r, &QNetworkReply::redirected, r, [h = std::move(events.redirect)](const QUrl& target) { if (h) h(target); });
        QObject::connect(r, &QNetworkReply::finished, r, [h = std::move(events.finished)] { if (h) h(); });
    }

    // A null pointer means the session's manager has already deleted the reply, so there is
    // nothing to disconnect, stop or free.
    ~QtExchange() override
    {
        if (!m_reply)
            return;
        // Ended without another event; deleted once whatever signal is being delivered returns.
        QObject::disconnect(m_reply, nullptr, m_reply, nullptr);
        // With every connection to the reply already cut, the finished signal that abort() raises
        // reaches no handler.
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }

    void abort() override
    {
        if (m_reply)
            m_reply->abort();
    }
    // Under the user-verified policy set in send(), the reply waits after redirected() until this
    // signal lets it follow. Under the manual policy nothing waits for it.
    void allowRedirect() override
    {
        if (m_reply)
            emit m_reply->redirectAllowed();
    }
    // A reply that is already gone counts as finished and as not open.
    bool isFinished() const override { return !m_reply || m_reply->isFinished(); }
    bool isOpen() const override { return m_reply && m_reply->isOpen(); }
    QByteArray readAll() override
    {
        if (!m_reply)
            return {};
        // When what is there is one piece as the network delivered it (a reader that takes the
        // body as it arrives), a read of exactly its size hands over the piece itself; readAll()
        // would copy it.
        const qint64 available = m_reply->bytesAvailable();
        // With nothing buffered, readAll() is called anyway and simply returns what it finds,
        // which may be nothing.
        if (available <= 0)
            return m_reply->readAll();
        QByteArray all = m_reply->read(available);
        // Picks up anything beyond the piece read first, so the result holds everything readable
        // at this moment.
        const QByteArray rest = m_reply->readAll();
        if (!rest.isEmpty())
            all += rest;
        return all;
    }
    // Empty when no HTTP status came back, for example when the connection failed before any
    // response, or when the reply is gone.
    std::optional<int> status() const override
    {
        const QVariant code = m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        return code.isValid() ? std::optional<int>(code.toInt()) : std::nullopt;
    }
    bool hasRedirectTarget() const override
    {
        return m_reply && m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
    }
    // Empty when the response carried no Content-Length header.
    std::optional<qint64> contentLength() const override
    {
        const QVariant length = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        return length.isValid() ? std::optional<qint64>(length.toLongLong()) : std::nullopt;
    }
    net::Headers headers() const override
    {
        net::Headers all;
        if (m_reply)
            for (const auto& h : m_reply->rawHeaderPairs())
                all.append({h.first, h.second});
        return all;
    }
    // A gone reply reports operationCanceled, which the checks above tie to
    // OperationCanceledError.
    int error() const override { return m_reply ? int(m_reply->error()) : int(net::operationCanceled); }
    QString errorString() const override
    {
        return m_reply ? m_reply->errorString() : QStringLiteral("Operation canceled");
    }

private:
    // The session's manager deletes its replies when it goes.
    QPointer<QNetworkReply> m_reply;
};

class QtSession final : public net::Session {
public:
    // Under the manual policy a redirect ends the reply and leaves its target in an attribute,
    // which hasRedirectTarget() reads. A limit or timeout of zero or less is not set, so Qt's
    // defaults apply.
    std::unique_ptr<net::Exchange> send(const net::Request& request, net::Exchange::Events events) override
    {
        QNetworkRequest out(request.url);
        for (const auto& h : request.headers)
            out.setRawHeader(h.first, h.second);
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         request.askBeforeRedirect ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                   : QNetworkRequest::ManualRedirectPolicy);
        if (request.maxRedirects > 0)
            out.setMaximumRedirectsAllowed(request.maxRedirects);
        if (request.transferTimeoutMs > 0)
            out.setTransferTimeout(request.transferTimeoutMs);
        QNetworkReply* reply = nullptr;
        // A non-empty form overrides both the method and the body: it is always sent as a
        // multipart POST.
        if (!request.form.isEmpty()) {
            auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            for (const net::FormPart& field : request.form) {
                QHttpPart part;
                part.setHeader(QNetworkRequest::ContentDispositionHeader, field.disposition);
                if (!field.contentType.isEmpty())
                    part.setHeader(QNetworkRequest::ContentTypeHeader, field.contentType);
                part.setBody(field.body);
                multipart->append(part);
            }
            reply = m_manager.post(out, multipart);
            // Parenting to the reply keeps the multipart alive while the reply reads from it and
            // deletes it together with the reply.
            multipart->setParent(reply);
        } else if (request.method == "GET") {
            reply = m_manager.get(out);
        } else if (request.method == "POST") {
            reply = m_manager.post(out, request.body);
        } else {
            // Any other method, such as PUT or DELETE, goes out as a custom verb carrying the
            // body.
            reply = m_manager.sendCustomRequest(out, request.method, request.body);
        }
        return std::make_unique<QtExchange>(reply, std::move(events));
    }

private:
    // Destroying the session destroys this manager and, with it, every reply it made; each
    // exchange's pointer then reads null.
    QNetworkAccessManager m_manager;
};

class QtTransport final : public net::Transport {
public:
    // Each session gets its own manager, so deleting one session ends only that session's replies.
    std::unique_ptr<net::Session> session() override { return std::make_unique<QtSession>(); }
    bool isLoopbackHost(const QString& host) const override
    {
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            return true;
        QHostAddress address;
        return address.setAddress(host) && address.isLoopback();
    }
    // Asking whether TLS is supported makes Qt load its TLS backend now instead of at the first
    // secure request.
    void warmUp() override
    {
#if QT_CONFIG(ssl)
        (void)QSslSocket::supportsSsl();
#endif
    }
};

}  // namespace

// The instance is a function-level static that lives until program exit, so the caller must never
// delete the pointer.
extern "C" Q_DECL_EXPORT net::Transport* corvani_net_transport()
{
    static QtTransport transport;
    return &transport;
}
