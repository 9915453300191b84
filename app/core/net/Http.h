#pragma once
// Exchanges with the network as Qt objects: their events are signals, so a screen or a
// coroutine waits on them as on any other object.
#include "core/net/Transport.h"

#include <QObject>

class HttpReply : public QObject {
    Q_OBJECT
public:
    ~HttpReply() override;
    void abort();
    // Follows the redirect being offered (a request that asks before redirects).
    void allowRedirect();
    bool isFinished() const;
    bool isOpen() const;
    QByteArray readAll();
    std::optional<int> status() const;
    bool hasRedirectTarget() const;
    std::optional<qint64> contentLength() const;
    net::Headers rawHeaderPairs() const;
    // One of net::Error, noError when the exchange went through.
    int error() const;
    QString errorString() const;

signals:
    void metaDataChanged();
    void readyRead();
    void downloadProgress(qint64 received, qint64 total);
    void redirected(const QUrl& target);
    void finished();

private:
    friend class HttpSession;
    explicit HttpReply(QObject* parent) : QObject(parent) {}
    std::unique_ptr<net::Exchange> m_exchange;
};

// A pool of connections. Its replies are its children: they go with it.
class HttpSession : public QObject {
    Q_OBJECT
public:
    explicit HttpSession(QObject* parent = nullptr);
    ~HttpSession() override;
    HttpReply* send(const net::Request& request);

private:
    std::unique_ptr<net::Session> m_session;
};
