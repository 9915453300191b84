#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A bare HTTP responder for replies the devserver cannot give (a wrong length, no length,
// silence in the middle of a body): every request gets the same head and the same part of
// the body, then the connection closes or goes quiet.
class RawHttpServer : public QObject {
public:
    QByteArray head;
    QByteArray body;
    qint64 bytesToSend = -1;  // -1: the whole body
    bool keepOpen = false;    // go quiet instead of closing

    RawHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    m_request.clear();
                    socket->write(head + (bytesToSend < 0 ? body : body.left(bytesToSend)));
                    if (!keepOpen)
                        socket->disconnectFromHost();
                });
            }
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // A 200 reply with `bytes` as its body that declares `declaredLength` (none when negative).
    void answerBinary(const QByteArray& bytes, qint64 declaredLength)
    {
        head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        head += declaredLength >= 0 ? "Content-Length: " + QByteArray::number(declaredLength) + "\r\n"
                                    : QByteArray("Connection: close\r\n");
        head += "\r\n";
        body = bytes;
    }

    void answerJson(const QByteArray& json)
    {
        head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(json.size())
            + "\r\nConnection: close\r\n\r\n";
        body = json;
    }

private:
    QTcpServer m_server;
    QByteArray m_request;
};
