/*
 * Wraps each net::Exchange in a QObject so that its event callbacks become Qt signals. HttpReply
 * forwards every query and control call to the exchange it owns. HttpSession creates replies as
 * its children, wires the exchange's events to their signals, and keeps the net::Session whose
 * connections they share.
 */
#include "core/net/Http.h"

HttpReply::~HttpReply() = default;

// These forwarders rely on m_exchange, which is set in send(); a reply is created nowhere else.
void HttpReply::abort() { m_exchange->abort(); }
void HttpReply::allowRedirect() { m_exchange->allowRedirect(); }
bool HttpReply::isFinished() const { return m_exchange->isFinished(); }
bool HttpReply::isOpen() const { return m_exchange->isOpen(); }
QByteArray HttpReply::readAll() { return m_exchange->readAll(); }
std::optional<int> HttpReply::status() const { return m_exchange->status(); }
bool HttpReply::hasRedirectTarget() const { return m_exchange->hasRedirectTarget(); }
std::optional<qint64> HttpReply::contentLength() const { return m_exchange->contentLength(); }
net::Headers HttpReply::rawHeaderPairs() const { return m_exchange->headers(); }
int HttpReply::error() const { return m_exchange->error(); }
QString HttpReply::errorString() const { return m_exchange->errorString(); }

HttpSession::HttpSession(QObject* parent) : QObject(parent), m_session(net::transport().session()) {}

HttpSession::~HttpSession()
{
    // The replies end before the connections they run on.
    qDeleteAll(findChildren<HttpReply*>(Qt::FindDirectChildrenOnly));
    // Members are destroyed before the QObject base deletes its children, which is why the replies
    // were deleted by hand above, ahead of this reset.
    m_session.reset();
}

HttpReply* HttpSession::send(const net::Request& request)
{
    // The reply is a QObject child of the session. A caller may delete it earlier, and destroying
    // m_exchange with it ends the exchange without further events.
    auto* reply = new HttpReply(this);
    // The reply is the handlers' context: each emits only while the reply is there, and a
    // handler may delete it.
    net::Exchange::Events events;
    events.head = [reply] { emit reply->metaDataChanged(); };
    events.data = [reply] { emit reply->readyRead(); };
    events.progress = [reply](qint64 received, qint64 total) { emit reply->downloadProgress(received, total); };
    events.redirect = [reply](const QUrl& target) { emit reply->redirected(target); };
    events.finished = [reply] { emit reply->finished(); };
    reply->m_exchange = m_session->send(request, std::move(events));
    return reply;
}
